#pragma once
// Reads a tick straight from its text into the typed TickMessage, without building a JSON tree.

#include "arena/sim/TickMessage.h"

#include "engine/json/PaddedText.h"
#include "rules/TeamId.h"

#include <QString>
#include <QVector3D>

#include <memory>
#include <optional>

// The fields follow the same rules as TickMessage::from_json on the whole message parsed with
// Json::MESSAGE_BOUNDS: a missing or wrongly typed field takes its default, numbers are clamped,
// texts cut, lists capped, a repeated key counts once with its last value, and an object's members
// past the bound are read past. Values the tick does not use are read through too, so that text
// which is not one well-formed JSON object (broken anywhere, nested deeper than Json::MAX_DEPTH,
// invalid UTF-8) gives no tick at all, never a half-read one.
//
// The reader keeps its parser's buffers from tick to tick; one reader serves one thread.
class TickTextReader {
public:
    TickTextReader();
    ~TickTextReader();
    TickTextReader(const TickTextReader&) = delete;
    TickTextReader& operator=(const TickTextReader&) = delete;

    // The own entry (id equal to local_player_id) falls back on the own team and position for
    // missing fields.
    std::optional<TickMessage> read(const Json::PaddedText& text, const QString& local_player_id, TeamId local_team,
                                    const QVector3D& local_pos);

private:
    struct Parser;
    std::unique_ptr<Parser> _parser;
};

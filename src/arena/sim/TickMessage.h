#pragma once
// The server's state of the match, sent many times a second: scores, clock, players, balls, events.

#include "arena/sim/MatchEvent.h"
#include "arena/sim/TickPlayerState.h"
#include "arena/sim/TickSnowball.h"

#include "engine/json/Json.h"

#include <QString>
#include <QVector3D>

#include <vector>

// Every field may be missing and then takes its default; a tick without `time` counts as the
// end of the match, as the server sends 0 once the clock has run out.
struct TickMessage {
    // Penguins' and Seals' scores.
    int score_a = 0;
    int score_b = 0;
    // Seconds left in the match.
    float time = 0.0f;
    // Seconds of the pre-match countdown; above 0 holds all play back.
    float start_countdown = 0.0f;
    bool match_ended = false;
    // "Penguins", "Seals", anything else a draw.
    QString winner;
    // Every player in the room, the own one included.
    std::vector<TickPlayerState> players;
    std::vector<TickSnowball> balls;
    std::vector<MatchEvent> events;

    // The own entry (id equal to local_player_id) falls back on the own team and position for
    // missing fields. Entries that are not objects read as all defaults. The client reads its
    // ticks from their text with TickTextReader under the same rules; this reads a tick already
    // parsed into a JSON tree.
    static TickMessage from_json(const Json::JsonValue& tick, const QString& local_player_id, TeamId local_team,
                                 const QVector3D& local_pos);

    // Ended by the flag or by the clock reaching 0.
    bool has_ended() const;
    // The match clock, "%02d:%02d" of the whole seconds left (59.9 s shows 00:59).
    QString clock_text() const;
    // The entry with this id, or nullptr.
    const TickPlayerState* find_player(const QString& id) const;
};

#pragma once
// Reads the keys of a worn item's record that decide how it looks and where it sits.

#include "engine/json/Json.h"

#include <QColor>
#include <QString>
#include <QVector3D>

#include <string_view>

// Every reader falls back to the key's default on a missing or unreadable value, so a record from
// the server or an old file never stops an item from being shown.
class CosmeticItemReader {
public:
    CosmeticItemReader() = delete;

    static QString slot(const Json::JsonValue& item);
    static QString mesh_type(const Json::JsonValue& item);
    static QString item_id(const Json::JsonValue& item);
    // Trimmed; empty means the built-in shape.
    static QString model_url(const Json::JsonValue& item);
    static float glow_energy(const Json::JsonValue& item);

    // An HTML colour text, `default_text` when the key is missing; the fallback when it does not parse.
    static QColor color(const Json::JsonValue& item, std::string_view key, const QString& default_text,
                        const QColor& fallback);

    // A vector text "x, y, z" (or a JSON array of three numbers): parts that are not numbers read 0;
    // fewer than three parts, or anything else, give the fallback.
    static QVector3D vector(const Json::JsonValue& item, std::string_view key, const QVector3D& fallback = {});
    static QVector3D parse_vector(const QString& text, const QVector3D& fallback = {});

    // The uniform scale of a model: "scaleSeal" on a seal whose item has it, else "modelScale";
    // 0 or less counts as 1.
    static float model_scale(const Json::JsonValue& item, bool seal);
};

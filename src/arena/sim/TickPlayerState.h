#pragma once
// One player as a tick lists it: identity, team, position and velocity, health and score.

#include "engine/json/Json.h"
#include "rules/TeamId.h"

#include <QString>
#include <QVector3D>

struct TickPlayerState {
    QString id;
    // The server's number as a team; a number of neither team keeps its value.
    TeamId team = TeamId::Penguins;
    QString name = QStringLiteral("Player");
    bool bot = false;
    // Feet position.
    QVector3D position;
    // Horizontal velocity; y is always 0.
    QVector3D velocity;
    // Degrees.
    float yaw = 0.0f;
    // 0 or less is dead.
    int hp = 100;
    // At least 1, so a health bar can divide by it.
    int max_hp = 100;
    // The highest input seq the server has applied for this player.
    int last_seq = 0;
    int kills = 0;
    int deaths = 0;
    // The worn items as listed (an array, empty when absent or of another type).
    Json::JsonValue cosmetics = Json::JsonValue::array();

    // A missing team or position takes the given fallback: the own entry falls back on the own
    // player's current team and position, every other entry on the penguins at the origin.
    static TickPlayerState from_json(const Json::JsonValue& entry, TeamId fallback_team = TeamId::Penguins,
                                     const QVector3D& fallback_position = {});
};

#pragma once
// Something that happened in the match since the last tick: a hit, a kill, a join, the end...

#include "engine/json/Json.h"

#include <QString>

struct MatchEvent {
    // "hit", "join", "leave", "kill", "match_end", "team_balance", "match_start", "respawn".
    QString type;
    // Player ids; for "hit" the thrower and the player hit.
    QString source;
    QString target;
    // A server text in English.
    QString msg;

    static MatchEvent from_json(const Json::JsonValue& entry);
};

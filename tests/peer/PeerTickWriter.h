#pragma once
// Writes a room's state as the tick message the client reads, with every field it knows.

#include "peer/PeerPlayer.h"
#include "peer/PeerRoom.h"
#include "peer/PeerSnowball.h"

#include "arena/sim/MatchEvent.h"
#include "engine/json/Json.h"

#include <vector>

// Keys are written in a fixed order; positions and speeds are rounded to a tenth of a millimetre,
// far below anything the client corrects, which keeps every tick short.
class PeerTickWriter {
public:
    static Json::JsonValue tick(const PeerRoom& room, const std::vector<MatchEvent>& events);
    static Json::JsonValue player(const PeerPlayer& player);
    static Json::JsonValue ball(const PeerSnowball& ball);
    static Json::JsonValue event(const MatchEvent& event);

private:
    static double rounded(float value);
};

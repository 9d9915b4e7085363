#pragma once
// Every solid piece of each map as a box: what the scenery makes bodies of and the server's balls end in.

#include "arena/sim/MapKind.h"
#include "arena/sim/SolidBox.h"

#include <vector>

// The arena makes one static physics body of each box (the aim ray and the snowballs meet them)
// and the peer server one box of its own, so a ball ends in the same solids on both sides. The
// canyon's boats move: their boxes are placed at the boats' positions at match time. Pieces that
// are not boxes (the pyramid's tilted stair slabs) are stood on through the ground rules instead,
// which end a ball that comes down on them.
class MapSolids {
public:
    MapSolids() = delete;

    // The pieces that never move, in the order the scenery builds them.
    static std::vector<SolidBox> static_boxes(MapKind kind);
    // A boat's hull and deck as one box, centred on the boat at x = 0; the boat's position
    // at match time adds get_boat_x along x.
    static SolidBox boat_box();
    static int boat_count(MapKind kind);

    // The canyon's bridge pieces for the bridge across x = pos_x: deck, curbs, posts, pillars.
    static std::vector<SolidBox> canyon_bridge(float pos_x);
};

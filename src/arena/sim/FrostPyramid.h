#pragma once
// The data of the map "Frost Pyramid": the stepped pyramid, its stairways, the blocks and the bounds.

#include "arena/sim/MapObstacle.h"

#include <array>

// A snowfield with a pyramid of seven tiers in its middle (4.2 m high, 20 m wide at the base),
// centred on the vertical axis through the origin; four stairways run up the middle of its sides.
struct FrostPyramid {
    static constexpr const char* NAME = "Frost Pyramid";

    static constexpr float PYRAMID_BASE_HALF = 10.0f;
    static constexpr float PYRAMID_TOP_HEIGHT = 4.2f;
    static constexpr int STEP_COUNT = 7;
    static constexpr float STEP_HEIGHT = 0.6f;
    static constexpr float STAIR_HALF_WIDTH = 2.6f;
    // The summit plateau is |x| and |z| up to this, at PYRAMID_TOP_HEIGHT.
    static constexpr float SUMMIT_HALF = 2.2f;
    // The stairway ramps start at this distance from the middle (height 0) and reach the summit.
    static constexpr float STAIR_FOOT = 10.5f;

    static constexpr float BOUND_X = 20.5f;
    static constexpr float BOUND_Z = 15.5f;

    // Outer half side of tier s (0 lowest): from the base's 10.0 toward the summit's 2.2 in sevenths.
    static constexpr float tier_outer(int s)
    {
        return PYRAMID_BASE_HALF + (SUMMIT_HALF - PYRAMID_BASE_HALF) * float(s) / float(STEP_COUNT);
    }
    static constexpr float tier_top(int s) { return float(s + 1) * STEP_HEIGHT; }

    // Blocks of cover standing on the floor, rows of min_x, max_x, min_z, max_z, height. There is
    // no block at the +x, +z corner.
    static constexpr std::array<MapObstacle, 6> PYRAMID_OBSTACLES{{
        {-14.5f, -12.5f, -12.5f, -10.5f, 3.2f, ObstacleKind::CornerBlock},
        {-14.5f, -12.5f, 10.5f, 12.5f, 3.2f, ObstacleKind::CornerBlock},
        {12.5f, 14.5f, -12.5f, -10.5f, 3.2f, ObstacleKind::CornerBlock},
        {14.0f, 15.5f, -4.5f, -3.0f, 1.6f, ObstacleKind::Wall},
        {14.0f, 15.5f, 3.0f, 4.5f, 1.6f, ObstacleKind::Wall},
        {-17.0f, -14.5f, -2.0f, 2.0f, 2.0f, ObstacleKind::CentreBlock},
    }};
};

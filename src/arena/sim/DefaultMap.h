#pragma once
// The data of the default map, "Dazudoziz Arena": its solid blocks and its play area.

#include "arena/sim/MapObstacle.h"

#include <array>

// The walls leave a 2.4 m gap at z 0.55 to 2.95 on each side, so the layout is not symmetric
// about z = 0. The map is flat at height 0 and has no ramps.
struct DefaultMap {
    static constexpr const char* NAME = "Dazudoziz Arena";

    // Rows of min_x, max_x, min_z, max_z, top. The push-out walks them in this order.
    static constexpr std::array<MapObstacle, 9> OBSTACLES{{
        {-1.5f, 1.5f, -1.5f, 1.5f, 2.2f, ObstacleKind::CentreBlock},
        {-13.5f, -10.5f, -7.5f, -4.5f, 2.2f, ObstacleKind::CornerBlock},
        {10.5f, 13.5f, -7.5f, -4.5f, 2.2f, ObstacleKind::CornerBlock},
        {-13.5f, -10.5f, 4.5f, 7.5f, 2.2f, ObstacleKind::CornerBlock},
        {10.5f, 13.5f, 4.5f, 7.5f, 2.2f, ObstacleKind::CornerBlock},
        {-7.4f, -4.6f, -6.95f, 0.55f, 2.6f, ObstacleKind::Wall},
        {-7.4f, -4.6f, 2.95f, 10.45f, 2.6f, ObstacleKind::Wall},
        {4.6f, 7.4f, -6.95f, 0.55f, 2.6f, ObstacleKind::Wall},
        {4.6f, 7.4f, 2.95f, 10.45f, 2.6f, ObstacleKind::Wall},
    }};

    static constexpr float PLAY_MIN_X = -17.2f;
    static constexpr float PLAY_MAX_X = 17.2f;
    static constexpr float PLAY_MIN_Z = -11.2f;
    static constexpr float PLAY_MAX_Z = 11.2f;
};

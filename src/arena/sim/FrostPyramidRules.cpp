#include "arena/sim/FrostPyramidRules.h"

#include "arena/sim/FootprintPushOut.h"
#include "arena/sim/FrostPyramid.h"

#include <algorithm>
#include <cmath>

namespace {

using Pyramid = FrostPyramid;

// A block's footprint counts as ground this far beyond its sides...
constexpr float BLOCK_EDGE_MARGIN = 0.2f;
// ...for a body no lower than this below its top.
constexpr float BLOCK_STEP_UP = 0.4f;
// A block pushes a body whose feet are more than this below its top.
constexpr float BLOCK_ABOVE_TOP_MARGIN = 0.3f;
// A tier pushes a body whose feet are more than this below its top.
constexpr float TIER_ABOVE_TOP_MARGIN = 0.35f;

}  // namespace

bool FrostPyramidRules::is_in_stair_corridor(float abs_x, float abs_z)
{
    return abs_x <= Pyramid::STAIR_HALF_WIDTH || abs_z <= Pyramid::STAIR_HALF_WIDTH;
}

// The first rule that applies: summit, stairway ramp, tiers, blocks, floor. The first three do
// not look at y.
float FrostPyramidRules::get_pyramid_ground_height(const QVector3D& pos)
{
    const float ax = std::fabs(pos.x());
    const float az = std::fabs(pos.z());
    const float m = std::max(ax, az);
    if (ax <= Pyramid::SUMMIT_HALF && az <= Pyramid::SUMMIT_HALF) {
        return Pyramid::PYRAMID_TOP_HEIGHT;
    }
    if (is_in_stair_corridor(ax, az) && m <= Pyramid::STAIR_FOOT) {
        const float rise = (Pyramid::STAIR_FOOT - m) / (Pyramid::STAIR_FOOT - Pyramid::SUMMIT_HALF);
        return Pyramid::PYRAMID_TOP_HEIGHT * std::clamp(rise, 0.0f, 1.0f);
    }
    if (ax <= Pyramid::PYRAMID_BASE_HALF && az <= Pyramid::PYRAMID_BASE_HALF) {
        for (int s = Pyramid::STEP_COUNT - 1; s >= 0; --s) {
            if (m <= Pyramid::tier_outer(s)) {
                return Pyramid::tier_top(s);
            }
        }
    }
    for (const MapObstacle& block : Pyramid::PYRAMID_OBSTACLES) {
        const bool over = pos.x() >= block.min_x - BLOCK_EDGE_MARGIN && pos.x() <= block.max_x + BLOCK_EDGE_MARGIN &&
                          pos.z() >= block.min_z - BLOCK_EDGE_MARGIN && pos.z() <= block.max_z + BLOCK_EDGE_MARGIN;
        if (over && pos.y() >= block.top - BLOCK_STEP_UP) {
            return block.top;
        }
    }
    return 0.0f;
}

QVector3D FrostPyramidRules::resolve_pyramid_collision(const QVector3D& pos, float radius)
{
    QVector3D result = pos;
    const float ax = std::fabs(result.x());
    const float az = std::fabs(result.z());
    const float reach = Pyramid::PYRAMID_BASE_HALF + radius;
    // The highest tier the body is too low for pushes it out past that tier's side.
    if (ax <= reach && az <= reach && !is_in_stair_corridor(ax, az)) {
        const float m = std::max(ax, az);
        for (int s = Pyramid::STEP_COUNT - 1; s >= 0; --s) {
            const float side = Pyramid::tier_outer(s) + radius;
            if (result.y() < Pyramid::tier_top(s) - TIER_ABOVE_TOP_MARGIN && m < side) {
                if (ax >= az) {
                    result.setX(result.x() >= 0.0f ? side : -side);
                } else {
                    result.setZ(result.z() >= 0.0f ? side : -side);
                }
                break;
            }
        }
    }
    for (const MapObstacle& block : Pyramid::PYRAMID_OBSTACLES) {
        if (result.y() >= block.top - BLOCK_ABOVE_TOP_MARGIN) {
            continue;
        }
        const float min_x = block.min_x - radius;
        const float max_x = block.max_x + radius;
        const float min_z = block.min_z - radius;
        const float max_z = block.max_z + radius;
        if (result.x() > min_x && result.x() < max_x && result.z() > min_z && result.z() < max_z) {
            result = FootprintPushOut::onto_nearest_side(result, min_x, max_x, min_z, max_z);
        }
    }
    result.setX(std::clamp(result.x(), -Pyramid::BOUND_X, Pyramid::BOUND_X));
    result.setZ(std::clamp(result.z(), -Pyramid::BOUND_Z, Pyramid::BOUND_Z));
    return result;
}

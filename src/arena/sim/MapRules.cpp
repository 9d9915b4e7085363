#include "arena/sim/MapRules.h"

#include "arena/sim/DefaultMap.h"
#include "arena/sim/FootprintPushOut.h"

#include <QVector2D>

#include <algorithm>
#include <cmath>

namespace {

// A block's rectangle counts as ground this far beyond its edges, so a player on the rim stays up.
constexpr float GROUND_EDGE_MARGIN = 0.15f;
// A block is stood on only from no lower than this below its top: a player beside it stays down.
constexpr float GROUND_STEP_UP = 0.6f;
// From this far below a block's top the player is above it and is not pushed.
constexpr float ABOVE_TOP_MARGIN = 0.45f;
// Closer than this to a block or player there is no usable direction to push along.
constexpr float SAME_SPOT_DISTANCE = 0.001f;
// Players whose heights differ by more than this (one on a block) do not push each other.
constexpr float ENTITY_HEIGHT_RANGE = 1.5f;

}  // namespace

float MapRules::get_ground_height(const QVector3D& pos)
{
    float height = 0.0f;
    for (const MapObstacle& block : DefaultMap::OBSTACLES) {
        const bool over_block = pos.x() >= block.min_x - GROUND_EDGE_MARGIN &&
                                pos.x() <= block.max_x + GROUND_EDGE_MARGIN &&
                                pos.z() >= block.min_z - GROUND_EDGE_MARGIN &&
                                pos.z() <= block.max_z + GROUND_EDGE_MARGIN;
        if (over_block && block.top - GROUND_STEP_UP <= pos.y()) {
            height = std::max(height, block.top);
        }
    }
    return height;
}

QVector3D MapRules::resolve_obstacle_collision(const QVector3D& pos, float radius)
{
    QVector3D result = pos;
    for (const MapObstacle& block : DefaultMap::OBSTACLES) {
        if (result.y() >= block.top - ABOVE_TOP_MARGIN) {
            continue;
        }
        result = FootprintPushOut::push_out(result, block.min_x, block.max_x, block.min_z, block.max_z, radius);
    }
    result.setX(std::clamp(result.x(), DefaultMap::PLAY_MIN_X, DefaultMap::PLAY_MAX_X));
    result.setZ(std::clamp(result.z(), DefaultMap::PLAY_MIN_Z, DefaultMap::PLAY_MAX_Z));
    return result;
}

QVector3D MapRules::resolve_entity_collision(const QVector3D& pos, const std::vector<QVector3D>& remote_positions,
                                             float radius)
{
    const float combined = radius * 2.0f;
    QVector3D result = pos;
    for (const QVector3D& other : remote_positions) {
        if (std::fabs(other.y() - result.y()) > ENTITY_HEIGHT_RANGE) {
            continue;
        }
        const QVector2D away(result.x() - other.x(), result.z() - other.z());
        const float distance = away.length();
        if (distance >= combined) {
            continue;
        }
        if (distance > SAME_SPOT_DISTANCE) {
            const QVector2D pushed = QVector2D(result.x(), result.z()) + away / distance * (combined - distance);
            result.setX(pushed.x());
            result.setZ(pushed.y());
        } else {
            result.setX(result.x() + combined);
        }
    }
    return result;
}

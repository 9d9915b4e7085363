/*
 * Clamps the centre to the rectangle to find its nearest point, then moves the centre straight
 * away from that point until the gap equals the radius. A centre inside the rectangle is its own
 * nearest point and gives no direction, so onto_nearest_side picks a side instead.
 */
#include "arena/sim/FootprintPushOut.h"

#include <QVector2D>

#include <algorithm>

namespace {

// Closer than this to the footprint there is no usable direction to push along.
constexpr float SAME_SPOT_DISTANCE = 0.001f;

}  // namespace

QVector3D FootprintPushOut::push_out(const QVector3D& pos, float min_x, float max_x, float min_z, float max_z,
                                     float radius)
{
    const QVector2D centre(pos.x(), pos.z());
    const QVector2D nearest(std::clamp(pos.x(), min_x, max_x), std::clamp(pos.z(), min_z, max_z));
    const QVector2D away = centre - nearest;
    const float distance = away.length();
    // Exactly touching counts as clear.
    if (distance >= radius) {
        return pos;
    }
    if (distance > SAME_SPOT_DISTANCE) {
        // With radius 0.35 and a gap of 0.25, the centre moves 0.10 further along the unit vector.
        const QVector2D pushed = centre + away / distance * (radius - distance);
        return QVector3D(pushed.x(), pos.y(), pushed.y());
    }
    // The centre is inside: out of the nearest side, `radius` beyond it.
    return onto_nearest_side(pos, min_x, max_x, min_z, max_z, radius);
}

QVector3D FootprintPushOut::onto_nearest_side(QVector3D pos, float min_x, float max_x, float min_z, float max_z,
                                              float margin)
{
    const float to_min_x = pos.x() - min_x;
    const float to_max_x = max_x - pos.x();
    const float to_min_z = pos.z() - min_z;
    const float to_max_z = max_z - pos.z();
    const float nearest = std::min({to_min_x, to_max_x, to_min_z, to_max_z});
    // std::min returns one of the four values unchanged, so exact float comparison finds its side.
    if (to_min_x == nearest) {
        pos.setX(min_x - margin);
    } else if (to_max_x == nearest) {
        pos.setX(max_x + margin);
    } else if (to_min_z == nearest) {
        pos.setZ(min_z - margin);
    } else {
        pos.setZ(max_z + margin);
    }
    return pos;
}

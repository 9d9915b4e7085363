/*
 * Keeps a box as a centre and non-negative half extents, and answers whether it takes part in
 * queries and whether it holds a point.
 */
#include "engine/physics/PhysicsBox.h"

#include <cmath>

namespace {

QVector3D absolute(const QVector3D& v)
{
    return QVector3D(std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z()));
}

}  // namespace

PhysicsBox::PhysicsBox(const QVector3D& center, const QVector3D& half_extents)
    : _center(center), _half_extents(absolute(half_extents))
{
}

void PhysicsBox::set_half_extents(const QVector3D& half_extents)
{
    _half_extents = absolute(half_extents);
}

bool PhysicsBox::is_solid() const
{
    // The flag is tested first, so a switched-off box does not run its check.
    return _enabled && (!_enabled_check || _enabled_check());
}

bool PhysicsBox::contains(const QVector3D& point) const
{
    const QVector3D low = min_corner();
    const QVector3D high = max_corner();
    for (int axis = 0; axis < 3; ++axis) {
        if (point[axis] < low[axis] || point[axis] > high[axis]) {
            return false;
        }
    }
    return true;
}

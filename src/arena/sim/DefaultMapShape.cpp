/*
 * Hands both queries unchanged to MapRules, so the shape itself keeps no state or collision logic.
 */
#include "arena/sim/DefaultMapShape.h"

#include "arena/sim/MapRules.h"

float DefaultMapShape::ground_height(const QVector3D& pos) const
{
    return MapRules::get_ground_height(pos);
}

QVector3D DefaultMapShape::push_out(const QVector3D& pos, float radius) const
{
    return MapRules::resolve_obstacle_collision(pos, radius);
}

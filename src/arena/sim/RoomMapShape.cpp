/*
 * Routes each terrain query to the rule set that the flags select. The switches have no default,
 * so a kind that matches no case ends at the MapRules call, just as the arena's case does by
 * breaking out.
 */
#include "arena/sim/RoomMapShape.h"

#include "arena/sim/FrostPyramidRules.h"
#include "arena/sim/GlacierCanyonRules.h"
#include "arena/sim/MapRules.h"

RoomMapShape::RoomMapShape(const MapFlags& flags, const double* canyon_time) : _flags(flags), _canyon_time(canyon_time)
{
}

double RoomMapShape::canyon_time() const
{
    // The clock is borrowed, not owned, so the double must outlive this shape. Reading it afresh
    // on each call lets ground height and drift follow the owner's clock without a setter.
    return _canyon_time ? *_canyon_time : 0.0;
}

float RoomMapShape::ground_height(const QVector3D& pos) const
{
    switch (kind()) {
    case MapKind::FrostPyramid:
        return FrostPyramidRules::get_pyramid_ground_height(pos);
    case MapKind::GlacierCanyon:
        return GlacierCanyonRules::get_canyon_ground_height(pos, canyon_time());
    case MapKind::DazudozizArena:
        break;
    }
    return MapRules::get_ground_height(pos);
}

QVector3D RoomMapShape::push_out(const QVector3D& pos, float radius) const
{
    switch (kind()) {
    case MapKind::FrostPyramid:
        return FrostPyramidRules::resolve_pyramid_collision(pos, radius);
    case MapKind::GlacierCanyon:
        return GlacierCanyonRules::resolve_canyon_collision(pos, radius);
    case MapKind::DazudozizArena:
        break;
    }
    return MapRules::resolve_obstacle_collision(pos, radius);
}

float RoomMapShape::river_drift(const QVector3D& pos) const
{
    return _flags.is_canyon ? GlacierCanyonRules::get_river_current_drift(pos, canyon_time()) : 0.0f;
}

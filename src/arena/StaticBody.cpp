#include "arena/StaticBody.h"

#include "engine/physics/PhysicsBox.h"
#include "engine/physics/PhysicsWorld.h"

#include <QPointer>

StaticBody::StaticBody(PhysicsWorld& world, const QVector3D& center, const QVector3D& half_extents,
                       Node3D* parent)
    : Node3D(parent), _world(world), _box(world.add_box(center, half_extents))
{
    set_position(center);
    _box->set_user_data(this);
    // A weak handle: the check must stay safe even if it were asked after the node went away.
    const QPointer<StaticBody> self(this);
    _box->set_enabled_check([self] { return self && self->is_enabled_in_tree(); });
}

StaticBody::~StaticBody()
{
    _world.remove_box(_box);
}

void StaticBody::follow_node()
{
    _box->set_center(global_position());
}

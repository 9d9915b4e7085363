/*
 * Turns a map name into one visible map. sync() derives the flags and the kind, builds the pyramid
 * or canyon on first need, then switches all three sceneries so that at most one is active.
 * animate_canyon() relies on the flags and build result that sync() left behind and does nothing
 * without them.
 */
#include "arena/MapEnvironment.h"

#include "arena/FrostPyramidBuilder.h"
#include "arena/GlacierCanyonBuilder.h"
#include "arena/StaticBody.h"
#include "engine/render3d/Node3D.h"

MapEnvironment::MapEnvironment(Node3D* environment, Node3D* maps_parent, PhysicsWorld& physics)
    : _environment(environment), _maps_parent(maps_parent), _physics(physics)
{
}

void MapEnvironment::sync(const QString& map_name)
{
    _flags = MapFlags::from_map_name(map_name);
    _shown = _flags.kind();
    const bool pyramid = _shown == MapKind::FrostPyramid;
    const bool canyon = _shown == MapKind::GlacierCanyon;
    set_scenery_active(_environment, _shown == MapKind::DazudozizArena);
    // is_built() watches the root through a QPointer, so a map whose root was deleted is built
    // anew.
    if (pyramid && !_pyramid_data.is_built()) {
        _pyramid_data = FrostPyramidBuilder::build_pyramid_nodes(_maps_parent, _physics);
    }
    if (canyon && !_canyon_data.is_built()) {
        _canyon_data = GlacierCanyonBuilder::build_canyon_nodes(_maps_parent, _physics);
    }
    set_built_map_active(_pyramid_data, pyramid);
    set_built_map_active(_canyon_data, canyon);
}

void MapEnvironment::animate_canyon(double canyon_time, double delta)
{
    if (!_flags.is_canyon || !_canyon_data.is_built() || _canyon_data.boats.empty()) {
        return;
    }
    GlacierCanyonBuilder::animate(_canyon_data, canyon_time, delta);
}

void MapEnvironment::set_built_map_active(const MapBuildResult& map, bool active)
{
    // A map that has not been built has a null root and is skipped.
    if (Node3D* root = map.root) {
        root->set_visible(active);
        root->set_enabled(active);
    }
}

void MapEnvironment::set_scenery_active(Node3D* root, bool active)
{
    if (root == nullptr) {
        return;
    }
    root->set_visible(active);
    for (Node3D* child : root->child_nodes()) {
        if (qobject_cast<StaticBody*>(child) != nullptr) {
            child->set_enabled(active);
        }
    }
}

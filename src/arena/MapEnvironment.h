#pragma once
// Chooses the map from the room's map name and shows its scenery: the map flags, the shown map, the canyon's animation.

#include "arena/MapBuildResult.h"
#include "arena/sim/MapFlags.h"
#include "arena/sim/MapKind.h"

#include <QPointer>
#include <QString>

class Node3D;
class PhysicsWorld;

// Holds the default map's "Environment" node and builds the other two maps under the arena's
// scene root the first time they are needed; a map built once is kept and reused. A map is
// switched off by hiding it and switching its solid bodies off (the default map's direct
// StaticBody children, a built map's whole root), so a hidden map is neither drawn nor met by
// rays and balls, and its pickup neither animates nor detects.
class MapEnvironment {
public:
    MapEnvironment(Node3D* environment, Node3D* maps_parent, PhysicsWorld& physics);

    // Sets the flags from the map name and shows the map they choose. Running it again with the
    // same name changes nothing.
    void sync(const QString& map_name);

    const MapFlags& flags() const { return _flags; }
    // The map whose scenery is on screen.
    MapKind shown_kind() const { return _shown; }
    const MapBuildResult& pyramid_data() const { return _pyramid_data; }
    const MapBuildResult& canyon_data() const { return _canyon_data; }

    // The canyon's boats at match time `canyon_time` and its water flowing on by `delta`; only
    // while the room is a canyon's and the canyon has been built with its boats.
    void animate_canyon(double canyon_time, double delta);

    // Shows or hides the root and switches its direct StaticBody children on or off.
    static void set_scenery_active(Node3D* root, bool active);

private:
    static void set_built_map_active(const MapBuildResult& map, bool active);

    QPointer<Node3D> _environment;
    QPointer<Node3D> _maps_parent;
    PhysicsWorld& _physics;
    MapFlags _flags;
    MapKind _shown = MapKind::DazudozizArena;
    MapBuildResult _pyramid_data;
    MapBuildResult _canyon_data;
};

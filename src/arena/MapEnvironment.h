#pragma once
// Chooses the map from the room's map name and shows its scenery: the map flags, the shown map and its ground.

#include "arena/sim/MapFlags.h"
#include "arena/sim/MapKind.h"

#include <QPointer>
#include <QString>
#include <QVector3D>

class Node3D;

// Holds the default map's "Environment" node. A map's scenery is switched on by showing its root
// and switching its direct StaticBody children on again, and switched off the other way round,
// so a hidden map is neither drawn nor met by rays and bodies.
//
// The Frost Pyramid and Glacier Canyon have no builders yet: their names set the flags as usual,
// but the default map stays on screen and its ground answers, so such a room still plays.
class MapEnvironment {
public:
    explicit MapEnvironment(Node3D* environment);

    // Sets the flags from the map name and shows the map they choose. Running it again with the
    // same name changes nothing.
    void sync(const QString& map_name);

    const MapFlags& flags() const { return _flags; }
    // The map whose scenery is on screen.
    MapKind shown_kind() const { return _shown; }

    // The ground height under the point on the shown map.
    float ground_height(const QVector3D& pos) const;

    // Shows or hides the root and switches its direct StaticBody children on or off.
    static void set_scenery_active(Node3D* root, bool active);

private:
    QPointer<Node3D> _environment;
    MapFlags _flags;
    MapKind _shown = MapKind::DazudozizArena;
    // The map last reported as not built, so a repeated sync does not repeat the line.
    MapKind _reported_unbuilt = MapKind::DazudozizArena;
};

#include "arena/MapEnvironment.h"

#include "arena/StaticBody.h"
#include "arena/sim/MapRules.h"
#include "engine/os/Log.h"
#include "engine/render3d/Node3D.h"

MapEnvironment::MapEnvironment(Node3D* environment) : _environment(environment) {}

void MapEnvironment::sync(const QString& map_name)
{
    _flags = MapFlags::from_map_name(map_name);
    const MapKind wanted = _flags.kind();
    if (wanted != MapKind::DazudozizArena && wanted != _reported_unbuilt) {
        _reported_unbuilt = wanted;
        Log::warning(QStringLiteral("[ArenaGame] This room's map has no scenery yet; showing the default map."));
    }
    _shown = MapKind::DazudozizArena;
    set_scenery_active(_environment, true);
}

float MapEnvironment::ground_height(const QVector3D& pos) const
{
    return MapRules::get_ground_height(pos);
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

#pragma once
// What a map builder hands back: the map's root and the nodes its users animate or read.

#include "engine/render3d/Node3D.h"

#include <QPointer>

#include <vector>

class PurpleSnowballPickup;

// Every node is a descendant of `root`, which the builder has already added under the given
// parent. Empty pointers and lists stand for what a map does not have.
struct MapBuildResult {
    QPointer<Node3D> root;
    // The canyon's boats in the index order that GlacierCanyonRules::get_boat_x takes; their users
    // place boat i at (get_boat_x(i, time), 0, 0) every frame. The builder leaves them at the origin.
    std::vector<QPointer<Node3D>> boats;
    // The river surface; on the canyon a FlowingWater whose texture offset flows toward +x.
    QPointer<Node3D> water_mesh;
    // Always empty on the built-in maps; a preview spins one when present.
    QPointer<Node3D> super_bazooka;
    // The pyramid's pickup on the summit altar.
    QPointer<PurpleSnowballPickup> purple_pickup;
    // Always empty on the built-in maps.
    std::vector<QPointer<Node3D>> floating_crystals;

    bool is_built() const { return !root.isNull(); }
};

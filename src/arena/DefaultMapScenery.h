#pragma once
// Builds what the default map shows and what is solid in it: the snowfield, its blocks and walls.

#include <QVector3D>

class Node3D;
class PhysicsWorld;

// The solid parts are StaticBody nodes placed as direct children of the given root, so the map
// is switched off with its root's direct children; their looks hang below them. The blocks are
// the rows of DefaultMap::OBSTACLES, one body each, matching the map's movement rules exactly.
class DefaultMapScenery {
public:
    DefaultMapScenery() = delete;

    // Adds the ground ("Ground", solid, top at y = 0), one body per obstacle row and the
    // snowbanks along the play area's edge (looks only) under environment.
    static void build(Node3D* environment, PhysicsWorld& physics);

    // The names of the obstacle bodies, by row: "CentreBlock", "CornerBlock1".."CornerBlock4",
    // "Wall1".."Wall4".
    static QString obstacle_body_name(int row);
};

#pragma once
// A solid box of the arena's scenery: a scene node that owns one static box in the arena's physics world.

#include "engine/render3d/Node3D.h"

#include <QVector3D>

class PhysicsBox;
class PhysicsWorld;

// The box is solid only while this node is enabled in the tree, so switching a map's root off
// takes its bodies out of every ray query without visiting them. The node sits at the box's
// centre; its visible parts are its children. The physics world must outlive the node.
class StaticBody : public Node3D {
    Q_OBJECT

public:
    // center is in world coordinates, and the node is placed there: give it a parent at the origin.
    StaticBody(PhysicsWorld& world, const QVector3D& center, const QVector3D& half_extents,
               Node3D* parent = nullptr);
    ~StaticBody() override;

    PhysicsBox* box() const { return _box; }
    // Moves the box to where the node now stands in the world, for a body that moves with its
    // parent (a boat); call it after every move.
    void follow_node();

private:
    PhysicsWorld& _world;
    PhysicsBox* _box = nullptr;
};

#pragma once
// Builds the snowman that decorates every map: a plain group of primitive meshes.

#include <QVector3D>

class Node3D;

// No collision, animation or sound: players and snowballs pass through it.
class SnowmanBuilder {
public:
    SnowmanBuilder() = delete;

    // A new node named "Snowman", about 2.64 m high, not in any scene yet, standing at pos and
    // turned rot_y_deg degrees about the vertical axis; unturned, its face looks towards +z.
    // Every call makes its own nodes and materials.
    static Node3D* create_snowman(const QVector3D& pos = {}, float rot_y_deg = 0.0f);
};

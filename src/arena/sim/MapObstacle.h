#pragma once
// One solid block of a map: a rectangle on the ground, filled from height 0 up to its top.

#include <QVector3D>

// What the block is, so the scenery can give each kind its own look.
enum class ObstacleKind {
    CentreBlock,
    CornerBlock,
    Wall,
};

struct MapObstacle {
    float min_x = 0.0f;
    float max_x = 0.0f;
    float min_z = 0.0f;
    float max_z = 0.0f;
    float top = 0.0f;
    ObstacleKind kind = ObstacleKind::CentreBlock;

    // The same block as a box standing on the ground, for scenery and static bodies.
    QVector3D center() const { return QVector3D((min_x + max_x) * 0.5f, top * 0.5f, (min_z + max_z) * 0.5f); }
    QVector3D half_extents() const { return QVector3D((max_x - min_x) * 0.5f, top * 0.5f, (max_z - min_z) * 0.5f); }
};

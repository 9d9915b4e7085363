#pragma once
// Where a ray query met a box: the point, the outward normal of the face it entered and the box.

#include <QVector3D>

class PhysicsBox;

struct RayHit {
    QVector3D position;
    // Unit length, along one axis: the face the ray came in through.
    QVector3D normal;
    PhysicsBox* body = nullptr;
    // From the ray's start to position, in metres.
    float distance = 0.0f;
};

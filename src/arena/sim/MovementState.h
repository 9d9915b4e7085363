#pragma once
// Where a moving player is: feet position, velocity and whether it stands on the ground.

#include <QVector3D>

struct MovementState {
    QVector3D position;
    QVector3D velocity;
    bool grounded = true;
};

#pragma once
// Where the aim ray met a solid body, as the arena's physics reports it.

#include <QVector3D>

#include <optional>

struct AimRayHit {
    QVector3D point;
    // From the ray's origin, in metres.
    float distance = 0.0f;
    // The surface normal; a hit without one counts as floor.
    std::optional<QVector3D> normal;
};

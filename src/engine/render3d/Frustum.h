#pragma once
// The six planes of a view volume, for telling what a camera can see.

#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>

#include <array>

class Frustum {
public:
    // From a projection * view matrix (OpenGL clip space).
    explicit Frustum(const QMatrix4x4& view_projection);

    // Conservative: true for everything inside or crossing the volume, and for a few objects
    // near its corners that are just outside.
    bool intersects_sphere(const QVector3D& centre, float radius) const;
    bool intersects_aabb(const QVector3D& min, const QVector3D& max) const;

private:
    // (normal, distance) with the normal pointing inside, unit length.
    std::array<QVector4D, 6> _planes;
};

/*
 * Derives six inward-facing planes once from the matrix, then tests spheres and boxes against
 * them, rejecting a shape as soon as it lies wholly behind one plane.
 */
#include "engine/render3d/Frustum.h"

Frustum::Frustum(const QMatrix4x4& m)
{
    const QVector4D row0 = m.row(0), row1 = m.row(1), row2 = m.row(2), row3 = m.row(3);
    // A clip-space point is inside when -w <= x, y, z <= w, so each limit gives one plane: x >= -w
    // becomes (row3 + row0) . p >= 0.
    _planes = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (QVector4D& plane : _planes) {
        const float length = plane.toVector3D().length();
        // Unit normals make the plane value a true distance, which the sphere test compares with
        // the radius.
        if (length > 0.0f) {
            plane /= length;
        }
    }
}

bool Frustum::intersects_sphere(const QVector3D& centre, float radius) const
{
    for (const QVector4D& plane : _planes) {
        if (QVector3D::dotProduct(plane.toVector3D(), centre) + plane.w() < -radius) {
            return false;
        }
    }
    return true;
}

bool Frustum::intersects_aabb(const QVector3D& min, const QVector3D& max) const
{
    for (const QVector4D& plane : _planes) {
        // The corner furthest along the plane's inward normal.
        const QVector3D corner(plane.x() >= 0.0f ? max.x() : min.x(), plane.y() >= 0.0f ? max.y() : min.y(),
                               plane.z() >= 0.0f ? max.z() : min.z());
        if (QVector3D::dotProduct(plane.toVector3D(), corner) + plane.w() < 0.0f) {
            return false;
        }
    }
    return true;
}

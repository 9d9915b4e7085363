/*
 * Converts between world space and viewport points. The view matrix comes from the node's global
 * transform and the projection from the lens settings; their product places a world point on
 * screen, and its inverse turns a screen point into a ray.
 */
#include "engine/render3d/Camera3D.h"

#include <QVector4D>

void Camera3D::set_viewport_size(const QSize& size)
{
    // Keeping the last non-empty size spares aspect() and the ray code a division by zero.
    if (!size.isEmpty()) {
        _viewport_size = size;
    }
}

QMatrix4x4 Camera3D::view_matrix() const
{
    const QMatrix4x4 global = global_transform();
    const QVector3D eye = global.map(QVector3D());
    // Local +Z is the viewing direction; mapVector() leaves out the translation, and normalizing
    // removes the node's scale.
    const QVector3D forward = global.mapVector({0.0f, 0.0f, 1.0f}).normalized();
    const QVector3D up = global.mapVector({0.0f, 1.0f, 0.0f}).normalized();
    QMatrix4x4 view;
    view.lookAt(eye, eye + forward, up);
    return view;
}

QMatrix4x4 Camera3D::projection_matrix(float aspect) const
{
    QMatrix4x4 projection;
    projection.perspective(_fov, aspect, _near, _far);
    return projection;
}

QMatrix4x4 Camera3D::view_projection_matrix() const { return projection_matrix(aspect()) * view_matrix(); }

float Camera3D::aspect() const { return float(_viewport_size.width()) / float(_viewport_size.height()); }

QVector3D Camera3D::project_ray_origin(const QPointF& /*screen_point*/) const { return global_position(); }

QVector3D Camera3D::project_ray_normal(const QPointF& screen_point) const
{
    // In a 1280x720 viewport (0, 0) becomes (-1, 1) and (640, 360) becomes (0, 0); y is flipped
    // because screen y grows downwards.
    const float x = 2.0f * float(screen_point.x()) / float(_viewport_size.width()) - 1.0f;
    const float y = 1.0f - 2.0f * float(screen_point.y()) / float(_viewport_size.height());
    const QMatrix4x4 to_world = view_projection_matrix().inverted();
    const QVector3D near_point = to_world.map(QVector3D(x, y, -1.0f));
    const QVector3D far_point = to_world.map(QVector3D(x, y, 1.0f));
    return (far_point - near_point).normalized();
}

QPointF Camera3D::unproject_position(const QVector3D& world_position) const
{
    const QVector4D clip = view_projection_matrix() * QVector4D(world_position, 1.0f);
    // w is 0 for points in the eye's own plane, where the divide has no result; they come back as
    // (0, 0).
    if (qFuzzyIsNull(clip.w())) {
        return {};
    }
    const float x = clip.x() / clip.w();
    const float y = clip.y() / clip.w();
    return {(x + 1.0f) * 0.5 * _viewport_size.width(), (1.0f - y) * 0.5 * _viewport_size.height()};
}

bool Camera3D::is_position_behind(const QVector3D& world_position) const
{
    // Points in front of the eye but nearer than the near plane count as behind too.
    return QVector3D::dotProduct(world_position - global_position(), forward()) < _near;
}

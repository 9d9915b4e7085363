#pragma once
// The eye a scene is drawn through: a perspective projection along the node's forward.

#include "engine/render3d/Node3D.h"

#include <QMatrix4x4>
#include <QPointF>
#include <QSize>

// Screen points are in the viewport's own coordinates (logical pixels, origin top-left); the
// viewport that shows the camera keeps viewport_size up to date.
class Camera3D : public Node3D {
    Q_OBJECT
    Q_PROPERTY(float fov READ fov WRITE set_fov)

public:
    explicit Camera3D(Node3D* parent = nullptr) : Node3D(parent) {}

    // Vertical field of view in degrees.
    float fov() const { return _fov; }
    void set_fov(float degrees) { _fov = degrees; }
    float near_plane() const { return _near; }
    void set_near_plane(float distance) { _near = distance; }
    float far_plane() const { return _far; }
    void set_far_plane(float distance) { _far = distance; }

    QSize viewport_size() const { return _viewport_size; }
    void set_viewport_size(const QSize& size);

    QMatrix4x4 view_matrix() const;
    QMatrix4x4 projection_matrix(float aspect) const;
    // For the current viewport size.
    QMatrix4x4 view_projection_matrix() const;

    // Where a ray through the screen point starts (the camera's position) and its unit direction.
    QVector3D project_ray_origin(const QPointF& screen_point) const;
    QVector3D project_ray_normal(const QPointF& screen_point) const;
    // The screen point the world position shows at; check is_position_behind first.
    QPointF unproject_position(const QVector3D& world_position) const;
    bool is_position_behind(const QVector3D& world_position) const;

private:
    float aspect() const;

    float _fov = 75.0f;
    float _near = 0.05f;
    float _far = 500.0f;
    QSize _viewport_size{1280, 720};
};

/*
 * Works out a shot's yaw and pitch in stages: solve asks target for a point, target weighs the
 * enemy found by lock_on against what the ray cast hit, and solve turns the line from muzzle to
 * point into angles. When there is no ray or that line is unusable, the camera's own angles come
 * back. Nothing is kept between calls.
 */
#include "arena/sim/AimSolver.h"

#include <QVector2D>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Below this the ray looks straight up or down and passes every enemy at the same distance.
constexpr float MIN_HORIZONTAL_SQUARED = 0.0001f;

}  // namespace

std::optional<QVector3D> AimSolver::lock_on(const Ray& ray, const std::vector<QVector3D>& enemy_feet,
                                            float* distance)
{
    const QVector3D& o = ray.origin;
    const QVector3D& d = ray.direction;
    const float horizontal_squared = d.x() * d.x() + d.z() * d.z();
    // The value also divides t below, so this check keeps that division away from zero.
    if (horizontal_squared <= MIN_HORIZONTAL_SQUARED) {
        return std::nullopt;
    }
    float best = LOCK_RANGE;
    std::optional<QVector3D> point;
    for (const QVector3D& e : enemy_feet) {
        // How far along the ray it passes horizontally closest to the enemy.
        const float t = ((e.x() - o.x()) * d.x() + (e.z() - o.z()) * d.z()) / horizontal_squared;
        // best shrinks with each lock, so a later enemy wins only when strictly nearer along the
        // ray; on a tie the earlier one stays.
        if (t <= LOCK_MIN_DISTANCE || t >= best) {
            continue;
        }
        const QVector3D p = o + d * t;
        const bool beside = QVector2D(p.x() - e.x(), p.z() - e.z()).length() <= LOCK_RADIUS;
        const bool level = p.y() >= e.y() - LOCK_BELOW && p.y() <= e.y() + LOCK_ABOVE;
        if (beside && level) {
            best = t;
            point = p;
        }
    }
    // Without a lock the caller's distance is left as it was.
    if (point && distance) {
        *distance = best;
    }
    return point;
}

QVector3D AimSolver::target(const Ray& ray, const std::vector<QVector3D>& enemy_feet, const RayCast& cast)
{
    float enemy_distance = 0.0f;
    const std::optional<QVector3D> enemy = lock_on(ray, enemy_feet, &enemy_distance);
    const std::optional<AimRayHit> hit =
        cast ? cast(ray.origin, ray.origin + ray.direction * RAY_LENGTH) : std::nullopt;
    const QVector3D far_point = ray.origin + ray.direction * FAR_POINT;
    if (!hit) {
        return enemy.value_or(far_point);
    }
    // A wall at 9.5 m hides an enemy at 10 m, because 9.5 is below 10 - 0.4 = 9.6; a wall at 9.7 m
    // does not.
    const bool wall = hit->normal && hit->normal->y() < WALL_NORMAL_Y;
    // A low crate or the floor in front of an enemy does not hide it; a wall clearly nearer does.
    if (enemy && (!wall || hit->distance >= enemy_distance - WALL_MARGIN)) {
        return *enemy;
    }
    // A floor hit 25 m away with direction y -0.1 meets none of these, so the shot goes to the far
    // point instead.
    if (wall || ray.direction.y() < STEEP_DOWN_Y || hit->distance < NEAR_HIT) {
        return hit->point;
    }
    return far_point;
}

AimSolver::Aim AimSolver::solve(const std::optional<Ray>& ray, float camera_yaw, float camera_pitch,
                                const QVector3D& muzzle, const std::vector<QVector3D>& enemy_feet,
                                const RayCast& cast)
{
    const Aim along_camera{camera_yaw, camera_pitch};
    if (!ray) {
        return along_camera;
    }
    const QVector3D v = target(*ray, enemy_feet, cast) - muzzle;
    if (v.length() <= MIN_AIM_LENGTH) {
        return along_camera;
    }
    const QVector3D direction = v.normalized();
    // Both vectors have unit length, so the dot product is a cosine: 0.25 rejects targets about
    // 75.5 degrees or more off the view.
    if (QVector3D::dotProduct(direction, camera_forward(camera_yaw, camera_pitch)) <= MIN_FORWARD_DOT) {
        return along_camera;
    }
    Aim aim;
    // The inverse of camera_forward: yaw 0 points along +z and 90 along +x.
    aim.yaw = qRadiansToDegrees(std::atan2(direction.x(), direction.z()));
    // Rounding can leave y just past 1, where asin gives NaN, hence the clamp.
    aim.pitch = -qRadiansToDegrees(std::asin(std::clamp(direction.y(), -1.0f, 1.0f)));
    return aim;
}

QVector3D AimSolver::camera_forward(float camera_yaw, float camera_pitch)
{
    const float yaw = qDegreesToRadians(camera_yaw);
    const float pitch = qDegreesToRadians(camera_pitch);
    return QVector3D(std::sin(yaw) * std::cos(pitch), -std::sin(pitch), std::cos(yaw) * std::cos(pitch));
}

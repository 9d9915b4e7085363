#pragma once
// The aim from the camera through the centre of the screen, with a small lock onto enemies.

#include "arena/sim/AimRayHit.h"

#include <QVector3D>

#include <functional>
#include <optional>
#include <vector>

// Turns what the player looks at into the yaw and pitch a shot leaves the muzzle with, so the
// snowball flies to the point under the crosshair although the muzzle sits beside the camera.
class AimSolver {
public:
    // An enemy is locked on from this far along the ray at most...
    static constexpr float LOCK_RANGE = 60.0f;
    // ...and not nearer than this (the own character stands in front of the camera).
    static constexpr float LOCK_MIN_DISTANCE = 1.2f;
    // The ray passes within this horizontal distance of the enemy's feet...
    static constexpr float LOCK_RADIUS = 0.75f;
    // ...between this far below its feet and this far above them.
    static constexpr float LOCK_BELOW = 0.15f;
    static constexpr float LOCK_ABOVE = 1.65f;
    static constexpr float RAY_LENGTH = 70.0f;
    // A hit surface whose normal points less upward than this is a wall.
    static constexpr float WALL_NORMAL_Y = 0.7f;
    // A wall nearer than the locked enemy by more than this hides it.
    static constexpr float WALL_MARGIN = 0.4f;
    // Looking this steeply down, or at a floor nearer than NEAR_HIT, the shot goes to the hit.
    static constexpr float STEEP_DOWN_Y = -0.32f;
    static constexpr float NEAR_HIT = 18.0f;
    // With nothing better, the shot goes to this point along the view ray.
    static constexpr float FAR_POINT = 50.0f;
    // A target nearer the muzzle than this, or not ahead of the camera, aims along the camera.
    static constexpr float MIN_AIM_LENGTH = 1.8f;
    static constexpr float MIN_FORWARD_DOT = 0.25f;

    // The camera's centre ray: origin and unit direction.
    struct Ray {
        QVector3D origin;
        QVector3D direction;
    };

    // Degrees; a positive pitch looks down.
    struct Aim {
        float yaw = 0.0f;
        float pitch = 0.0f;
    };

    using RayCast = std::function<std::optional<AimRayHit>(const QVector3D& from, const QVector3D& to)>;

    // The point on the ray nearest along it that passes through an enemy's body, and its distance
    // along the ray in `distance`; nullopt when the ray passes no enemy. `enemy_feet` holds the
    // feet of every enemy character (dead ones too).
    static std::optional<QVector3D> lock_on(const Ray& ray, const std::vector<QVector3D>& enemy_feet,
                                            float* distance = nullptr);

    // The point the shot should reach: the locked enemy unless a wall stands before it, else what
    // the ray hit, else a far point along the ray.
    static QVector3D target(const Ray& ray, const std::vector<QVector3D>& enemy_feet, const RayCast& cast);

    // The aim from the muzzle at the target. Without a camera (no ray) it is the camera's angles.
    static Aim solve(const std::optional<Ray>& ray, float camera_yaw, float camera_pitch, const QVector3D& muzzle,
                     const std::vector<QVector3D>& enemy_feet, const RayCast& cast);

    // The camera's forward direction at these angles.
    static QVector3D camera_forward(float camera_yaw, float camera_pitch);
};

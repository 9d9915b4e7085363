#pragma once
// What the own player's step asks of the arena around it: the physics ray and the character's muzzle.

#include "arena/sim/AimRayHit.h"

#include <QVector3D>

#include <optional>

// The arena screen implements this over its physics world and its own character. The defaults
// stand for an arena without either: nothing is hit and there is no muzzle.
class LocalPlayerHost {
public:
    virtual ~LocalPlayerHost() = default;

    // The ray from `from` to `to` against solid bodies (not trigger areas), leaving out the
    // collision bodies that are direct children of the own character.
    virtual std::optional<AimRayHit> cast_aim_ray(const QVector3D& from, const QVector3D& to) const
    {
        (void)from;
        (void)to;
        return std::nullopt;
    }

    // Puts the own character at `feet` turned to `yaw_degrees` and gives the world position of its
    // launcher's mouth; nullopt when there is no character or it has no muzzle.
    virtual std::optional<QVector3D> place_and_find_muzzle(const QVector3D& feet, float yaw_degrees)
    {
        (void)feet;
        (void)yaw_degrees;
        return std::nullopt;
    }
};

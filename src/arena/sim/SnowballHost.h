#pragma once
// The snowball nodes behind SnowballSync: the arena makes, steers and ends them by key.

#include "arena/sim/SnowballLaunch.h"

#include <QString>
#include <QVector3D>

#include <optional>

// SnowballSync decides which balls exist and where they start; the arena's balls fly by
// themselves between ticks and may burst on their own, so the sync asks about them here.
class SnowballHost {
public:
    virtual ~SnowballHost() = default;

    // Makes a ball under `key`: setup(start, velocity, team, is_mega, is_local, is_purple).
    // is_local marks the own predicted ball, the only kind that reports its hit.
    virtual void spawn_ball(int key, const SnowballLaunch& launch, bool is_local) = 0;
    // Ends the ball: explode() if it can, else it is freed. A key without a ball is ignored.
    virtual void end_ball(int key) = 0;
    // The ball still exists (not freed or being freed).
    virtual bool ball_exists(int key) const = 0;
    virtual bool ball_exploded(int key) const = 0;
    virtual QVector3D ball_position(int key) const = 0;
    virtual void set_ball_position(int key, const QVector3D& position) = 0;
    virtual void set_ball_velocity(int key, const QVector3D& velocity) = 0;

    // The own character's muzzle (its launcher's mouth, else its muzzle point); nullopt without one.
    virtual std::optional<QVector3D> own_muzzle() const = 0;
    // The same for a remote player's character; nullopt when its character is gone.
    virtual std::optional<QVector3D> remote_muzzle(const QString& id) const = 0;
    // The remote character plays its throw.
    virtual void play_remote_fire(const QString& id) = 0;
};

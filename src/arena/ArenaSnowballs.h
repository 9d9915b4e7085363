#pragma once
// The snowballs in flight as nodes under "Projectiles": the own predictions and the server's balls.

#include "arena/components/SnowballProjectile.h"
#include "arena/sim/SnowballHost.h"
#include "arena/sim/SnowballSync.h"

#include <QPointer>

#include <map>

class ArenaLocalPlayer;
class ArenaRemotePlayers;
class Node3D;

// SnowballSync decides which balls exist; this class is its SnowballHost, keeping one
// SnowballProjectile per key. A ball that burst and freed itself simply reads as gone.
class ArenaSnowballs : public SnowballHost {
public:
    // The own player's launcher and the remote players' are the muzzles the balls leave from;
    // both must outlive this object.
    ArenaSnowballs(Node3D* projectiles, const ArenaRemotePlayers& remotes, const ArenaLocalPlayer& own);

    // The own shot flies at once and waits for the server's ball.
    void add_prediction(const SnowballLaunch& shot);
    void apply_tick(const std::vector<TickSnowball>& balls, const SnowballSync::Context& context);
    // Frees every ball and forgets them.
    void clear();

    const SnowballSync& sync() const { return _sync; }
    SnowballProjectile* ball(int key) const;

    // SnowballHost
    void spawn_ball(int key, const SnowballLaunch& launch, bool is_local) override;
    void end_ball(int key) override;
    bool ball_exists(int key) const override;
    bool ball_exploded(int key) const override;
    QVector3D ball_position(int key) const override;
    void set_ball_position(int key, const QVector3D& position) override;
    void set_ball_velocity(int key, const QVector3D& velocity) override;
    std::optional<QVector3D> own_muzzle() const override;
    std::optional<QVector3D> remote_muzzle(const QString& id) const override;
    void play_remote_fire(const QString& id) override;

private:
    QPointer<Node3D> _projectiles;
    const ArenaRemotePlayers& _remotes;
    const ArenaLocalPlayer& _own;
    SnowballSync _sync;
    std::map<int, QPointer<SnowballProjectile>> _balls;
};

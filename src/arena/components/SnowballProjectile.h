#pragma once
// A snowball in flight: flies by itself between ticks, lands on the map's ground, bursts on a hit.

#include "engine/render3d/Node3D.h"
#include "rules/TeamId.h"

#include <QVector3D>

class MeshInstance3D;

// Reaches the arena only through ArenaHost::instance(): the ground under it, the solids in its
// way (it ends where it meets one), the distance it flies before dropping, and hits. Without a
// live arena it flies over flat ground at height 0 and bursts there. A ball the arena never ends bursts after MAX_LIFETIME seconds.
//
// The flight runs on the SceneTree's frame clock from setup() on, in world coordinates; the
// arena may overwrite `velocity` (and the position) at any tick until the ball has exploded.
class SnowballProjectile : public Node3D {
    Q_OBJECT

public:
    static constexpr float RADIUS = 0.12f;
    static constexpr float MEGA_SCALE = 1.8f;
    // The drop start distance without a live arena.
    static constexpr float DEFAULT_DROP_START_DISTANCE = 12.0f;
    static constexpr double MAX_LIFETIME = 10.0;
    // How long the burst shows before the ball frees itself.
    static constexpr double BURST_SECONDS = 0.6;

    explicit SnowballProjectile(Node3D* parent = nullptr);

    // is_local: the local player's own predicted ball, the only kind that reports its hit.
    void setup(const QVector3D& position, const QVector3D& velocity, TeamId team, bool is_mega = false,
               bool is_local = false, bool is_purple = false);
    // Ends the ball with a small burst of snow; the ball frees itself shortly after. Once only.
    void explode();

    // Metres per second, world space.
    QVector3D velocity;
    // True once exploded: the ball no longer moves and the arena stops steering it.
    bool _exploded = false;

    TeamId team() const { return _team; }
    bool is_mega() const { return _is_mega; }
    bool is_local() const { return _is_local; }
    bool is_purple() const { return _is_purple; }

private:
    void process_flight(double delta);

    MeshInstance3D* _ball = nullptr;
    TeamId _team{};
    bool _is_mega = false;
    bool _is_local = false;
    bool _is_purple = false;
    bool _flying = false;
    bool _hit_reported = false;
    float _drop_start_distance = DEFAULT_DROP_START_DISTANCE;
    float _travelled = 0.0f;
    double _age = 0.0;
};

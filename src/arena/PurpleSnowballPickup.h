#pragma once
// The pile of purple snowballs on the pyramid's summit: taken by walking into it, back after a while.

#include "engine/render3d/Node3D.h"

#include <QString>
#include <QVector3D>

class Label3D;
class MeshInstance3D;
class Particles3D;
class ArenaHost;

// Its state is each client's own: every client decides from the positions it shows whether its
// own player or a remote player reached the pile, and only the client whose own player took it
// gets the snowballs. It finds the arena through ArenaHost::instance(); without one (the
// lobby's preview) the pile floats and turns but is never taken.
//
// It runs on the SceneTree's frame clock when one exists at construction (else the owner calls
// process()); while it is switched off in the tree (its map hidden) it neither animates nor detects.
class PurpleSnowballPickup : public Node3D {
    Q_OBJECT

public:
    static constexpr float DEFAULT_RESPAWN_TIME = 45.0f;
    static constexpr int DEFAULT_AMMO = 10;
    static constexpr float DEFAULT_PICKUP_RADIUS = 2.4f;
    // The light's energy before the first pickup, while cooling down, and after a return.
    static constexpr float LIGHT_ENERGY = 1.7f;
    static constexpr float LIGHT_ENERGY_COOLING = 0.4f;
    static constexpr float LIGHT_ENERGY_RETURNED = 2.4f;

    explicit PurpleSnowballPickup(Node3D* parent = nullptr);

    // A new pickup at `pos`, not yet added to any scene.
    static PurpleSnowballPickup* create(const QVector3D& pos, float respawn_sec = DEFAULT_RESPAWN_TIME,
                                        int ammo = DEFAULT_AMMO);

    // Settings.
    float respawn_time = DEFAULT_RESPAWN_TIME;
    int ammo_amount = DEFAULT_AMMO;
    // Measured in 3D from the pickup's base to a player's feet.
    float pickup_radius = DEFAULT_PICKUP_RADIUS;

    bool is_active() const { return _is_active; }
    float cooldown_timer() const { return _cooldown_timer; }
    double animation_clock() const { return _animation_clock; }
    float light_energy() const { return _light_energy; }

    // One frame: the animation, then detection while active or the countdown while cooling down.
    void process(double delta);
    // The own player takes the pile; `arena` gets the snowballs. Only while active.
    void collect_by_player(ArenaHost* arena);
    // A remote player takes the pile: no snowballs here. Only while active.
    void trigger_remote_pickup(const QString& entity_id);
    // The pile comes back.
    void respawn();

    Node3D* visual_root() const { return _visual_root; }
    Node3D* ghost_root() const { return _ghost_root; }
    Label3D* countdown_label() const { return _countdown_label; }
    Particles3D* aura_particles() const { return _aura_particles; }
    Particles3D* burst_particles() const { return _burst_particles; }

signals:
    // "local" for the own player, else the remote player's id.
    void picked_up(const QString& collector_id, int ammo_count);

private:
    void build_visuals();
    void detect();
    void count_down(double delta);
    void take();
    void set_light_energy(float energy);
    void show_seconds(float seconds);

    bool _is_active = true;
    float _cooldown_timer = 0.0f;
    double _animation_clock = 0.0;
    float _light_energy = LIGHT_ENERGY;

    MeshInstance3D* _pedestal_ring = nullptr;
    Node3D* _visual_root = nullptr;
    Node3D* _ghost_root = nullptr;
    Particles3D* _aura_particles = nullptr;
    Particles3D* _burst_particles = nullptr;
    Label3D* _countdown_label = nullptr;
    MeshInstance3D* _pickup_light = nullptr;
};

#pragma once
// A player's figure in the arena: a body under "VisualRoot", a snowball launcher, a health bar and a nickname.

#include "engine/render3d/Node3D.h"
#include "rules/TeamId.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVector3D>

class HealthBar3D;
class Label3D;
class MeshInstance3D;
class Tween;

// The arena sets position, yaw and visibility directly; the figure animates itself on the
// SceneTree's frame clock (a waddle while moving, lying down while dead, the hit flash, the
// launcher's recoil). Without a tree it simply holds its pose.
//
// Local +z is forward. The body's parts sit in character coordinates (feet at y = 0) under
// "VisualRoot", which the pose moves as a whole, so cosmetics placed there move with the body.
// "HealthBar3D" and the nickname stay upright above the head; callers may free the bar.
class ArenaCharacter : public Node3D {
    Q_OBJECT
    // The server's number of the team, read by name by the worn-item attacher, which knows
    // characters only as nodes.
    Q_PROPERTY(int team READ team_number_of_character)

public:
    // The body's accent colours by team.
    static const QColor TEAM_BLUE;
    static const QColor TEAM_ORANGE;

    // Seconds of the falling-over while dying, of the hit flash and of the launcher's recoil.
    static constexpr double FALL_SECONDS = 0.35;
    static constexpr double FLASH_SECONDS = 0.18;
    static constexpr double RECOIL_SECONDS = 0.2;

    // Called once after the character joins the scene.
    void setup(const QString& nickname, TeamId team_id, bool is_bot);
    // hp <= 0 marks the character dead until a later call gives hp > 0.
    void update_state(float hp, float max_hp, bool moving, bool sprint = false);
    // A short white-red glow over the body.
    void play_hit_flash();
    // The launcher kicks back and returns.
    void play_fire();
    // World position of the launcher's mouth; the character's position plus 0.6 up when the
    // launcher is gone.
    QVector3D get_muzzle_position() const;

    // The team given to setup(); of neither team (number 0) before setup.
    TeamId team{};
    int team_number_of_character() const { return team_number(team); }
    // True while the last hp given is 0 or less.
    bool _is_dead = false;

    QString nickname() const { return _nickname; }
    bool is_bot() const { return _is_bot; }
    Node3D* visual_root() const { return _visual_root; }
    // nullptr once a caller has freed it.
    HealthBar3D* health_bar() const;

protected:
    ArenaCharacter(const QString& name, Node3D* parent);

    // Builds the launcher ("DizuVodazez" with its "MuzzlePoint") under VisualRoot at the mount,
    // pointing forward, with its tube in the accent colour.
    void build_launcher(const QVector3D& mount, const QColor& accent);
    // Puts the health bar this high above the feet and the nickname just above it.
    void place_overhead(float bar_height);

private:
    void process_pose(double delta);
    void apply_pose();
    void set_flash(float strength);
    void end_flash();

    QPointer<Node3D> _visual_root;
    QPointer<HealthBar3D> _health_bar;
    QPointer<Label3D> _name_label;
    QPointer<Node3D> _launcher;
    QPointer<Node3D> _muzzle;
    QVector3D _launcher_rest;

    QString _nickname;
    bool _is_bot = false;
    bool _moving = false;
    bool _sprint = false;

    // 0 standing .. 1 lying on its back.
    float _fall = 0.0f;
    // 0 still .. 1 full waddle, eased so starting and stopping do not jerk.
    float _waddle = 0.0f;
    double _waddle_phase = 0.0;

    struct FlashedMesh {
        QPointer<MeshInstance3D> mesh;
        QColor emission;
        float emission_energy = 1.0f;
    };
    QList<FlashedMesh> _flashed;
    QPointer<Tween> _flash_tween;
    QPointer<Tween> _recoil_tween;
};

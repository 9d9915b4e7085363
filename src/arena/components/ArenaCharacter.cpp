/*
 * Builds and animates an arena figure: a visual root for the body and launcher, with the health
 * bar and name label beside it so that they don't tip or sway along. update_state only records
 * what the character is doing; process_pose, run by the SceneTree each frame, advances the fall
 * and waddle from that, and apply_pose writes them to the visual root. Hit flash and recoil run as
 * separate tweens, on the materials and on the launcher, so they don't disturb the pose. Without a
 * SceneTree nothing is animated, and the methods go straight to a resting result.
 */
#include "arena/components/ArenaCharacter.h"

#include "arena/components/HealthBar3D.h"
#include "arena/components/MergedParts.h"
#include "engine/SceneTree.h"
#include "engine/Tween.h"
#include "engine/render3d/Label3D.h"
#include "engine/render3d/MeshInstance3D.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

const QColor ArenaCharacter::TEAM_BLUE(40, 115, 245);
const QColor ArenaCharacter::TEAM_ORANGE(255, 140, 25);

namespace {

// The waddle: a hop per half turn of the phase, a sway side to side per whole turn.
constexpr double WADDLE_RADIANS_PER_SECOND = 11.0;
// A hop spans π radians of phase, so 11 radians a second give about 3.5 hops a second and 16 about
// 5.
constexpr double SPRINT_RADIANS_PER_SECOND = 16.0;
constexpr float BOB_HEIGHT = 0.05f;
constexpr float SWAY_DEGREES = 7.0f;
// Time for the waddle's strength to go all the way between 0 and 1, so starting and stopping don't
// jerk.
constexpr float WADDLE_EASE_SECONDS = 0.15f;

// Dead, the figure tips onto its left side (+x, away from the launcher) and rises by about its
// half width so it lies on the snow rather than in it.
constexpr float LIE_DEGREES = -90.0f;
constexpr float LIE_LIFT = 0.36f;

const QColor FLASH_COLOR(255, 120, 110);
constexpr float FLASH_ENERGY = 0.9f;

// Back against the aim, which is +z, and slightly up.
const QVector3D RECOIL_KICK(0.0f, 0.025f, -0.1f);
constexpr double RECOIL_OUT_SECONDS = 0.05;

const QVector3D MUZZLE_FALLBACK_OFFSET(0.0f, 0.6f, 0.0f);
const QVector3D MUZZLE_IN_LAUNCHER(0.0f, 0.0f, 0.37f);

const QColor LAUNCHER_DARK(55, 60, 70);
const QColor SNOW(245, 248, 255);

constexpr float NAME_ABOVE_BAR = 0.17f;

// Stops exactly at the target and never passes it, provided step is not negative.
float move_toward(float value, float target, float step)
{
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

}  // namespace

ArenaCharacter::ArenaCharacter(const QString& name, Node3D* parent) : Node3D(parent)
{
    set_name(name);
    _visual_root = new Node3D(this);
    _visual_root->set_name(QStringLiteral("VisualRoot"));
    _health_bar = new HealthBar3D(this);

    auto* label = new Label3D(this);
    label->set_name(QStringLiteral("NameLabel"));
    label->set_font_size(30);
    label->set_outline_size(4);
    label->set_outline_color(QColor(15, 20, 35));
    _name_label = label;

    if (SceneTree* tree = SceneTree::get()) {
        tree->add_process_callback(this, [this](double delta) { process_pose(delta); });
    }
}

void ArenaCharacter::setup(const QString& nickname, TeamId team_id, bool is_bot)
{
    team = team_id;
    _nickname = nickname;
    _is_bot = is_bot;
    if (_name_label) {
        _name_label->set_text(nickname);
    }
}

// Death only sets the flag here when a tree is running: process_pose then tips the figure over
// across the following frames.
void ArenaCharacter::update_state(float hp, float max_hp, bool moving, bool sprint)
{
    const bool was_dead = _is_dead;
    // A hp that is not a number counts as no hp at all.
    _is_dead = !(hp > 0.0f);
    _moving = moving;
    _sprint = sprint;
    if (_health_bar) {
        _health_bar->set_health(hp, max_hp);
    }
    if (was_dead && !_is_dead) {
        // A respawn: stand up at once where the arena puts the character.
        _fall = 0.0f;
        // Applied now, so the figure isn't seen lying at its new place until the next frame.
        apply_pose();
    } else if (_is_dead && SceneTree::get() == nullptr) {
        // No frame callback will advance the fall, so the figure lies down in one step.
        _fall = 1.0f;
        apply_pose();
    }
}

HealthBar3D* ArenaCharacter::health_bar() const { return _health_bar; }

// The muzzle is a child of the launcher, so the result includes the recoil of the moment. Before
// build_launcher has run, a point 0.6 above the character's origin stands in.
QVector3D ArenaCharacter::get_muzzle_position() const
{
    if (_muzzle) {
        return _muzzle->global_position();
    }
    return global_position() + MUZZLE_FALLBACK_OFFSET;
}

void ArenaCharacter::place_overhead(float bar_height)
{
    if (_health_bar) {
        _health_bar->set_position({0.0f, bar_height, 0.0f});
    }
    if (_name_label) {
        _name_label->set_position({0.0f, bar_height + NAME_ABOVE_BAR, 0.0f});
    }
}

void ArenaCharacter::build_launcher(const QVector3D& mount, const QColor& accent)
{
    auto* launcher = new Node3D(_visual_root);
    launcher->set_name(QStringLiteral("DizuVodazez"));
    launcher->set_position(mount);
    _launcher = launcher;
    // Kept because each recoil starts from this position and returns to it.
    _launcher_rest = mount;

    // Cylinders stand along +y; turned +90 degrees about x they lie along +z, the aim. The
    // launcher recoils as a whole, so its pieces merge by colour under it.
    const QVector3D along_z(90.0f, 0.0f, 0.0f);
    MergedParts tube(QStringLiteral("Tube"), Material::coloured(accent));
    MergedParts dark(QStringLiteral("Fittings"), Material::coloured(LAUNCHER_DARK));
    MergedParts snow(QStringLiteral("SightAndBall"), Material::coloured(SNOW));
    tube.add(Mesh::cylinder(0.075f, 0.075f, 0.56f), {0.0f, 0.0f, 0.06f}, along_z);
    dark.add(Mesh::torus(0.06f, 0.1f), {0.0f, 0.0f, 0.34f}, along_z);
    dark.add(Mesh::cylinder(0.085f, 0.085f, 0.07f), {0.0f, 0.0f, -0.22f}, along_z);
    dark.add(Mesh::box({0.05f, 0.15f, 0.06f}), {0.0f, -0.12f, 0.02f});
    snow.add(Mesh::box({0.03f, 0.05f, 0.1f}), {0.0f, 0.095f, -0.02f});
    snow.add_sphere(0.058f, 0.116f, {0.0f, 0.0f, 0.31f});
    MergedParts::add_figure(launcher, {&tube, &dark, &snow});

    // Sits at z 0.37, just ahead of the ring centred at 0.34 and the snow ball at 0.31.
    auto* muzzle = new Node3D(launcher);
    muzzle->set_name(QStringLiteral("MuzzlePoint"));
    muzzle->set_position(MUZZLE_IN_LAUNCHER);
    _muzzle = muzzle;
}

void ArenaCharacter::process_pose(double delta)
{
    const float dt = float(delta);
    if (_is_dead) {
        _fall = std::min(1.0f, _fall + dt / float(FALL_SECONDS));
    }
    // Death also sets the target to 0, so a character killed while walking eases out of its waddle
    // as it falls.
    const float waddle_target = _moving && !_is_dead ? 1.0f : 0.0f;
    _waddle = move_toward(_waddle, waddle_target, dt / WADDLE_EASE_SECONDS);
    if (_waddle > 0.0f) {
        _waddle_phase += delta * (_sprint ? SPRINT_RADIANS_PER_SECOND : WADDLE_RADIANS_PER_SECOND);
    } else {
        // Reset only once the strength is 0, when the phase no longer shows, so there is no jump
        // and the next walk starts upright.
        _waddle_phase = 0.0;
    }
    apply_pose();
}

void ArenaCharacter::apply_pose()
{
    if (!_visual_root) {
        return;
    }
    // Falls fast at first and settles, like a body tipping over.
    const float fall = 1.0f - (1.0f - _fall) * (1.0f - _fall);
    const float bob = float(std::abs(std::sin(_waddle_phase))) * BOB_HEIGHT * _waddle;
    const float sway = float(std::sin(_waddle_phase)) * SWAY_DEGREES * _waddle;
    _visual_root->set_position({0.0f, bob + fall * LIE_LIFT, 0.0f});
    _visual_root->set_rotation_degrees({0.0f, 0.0f, sway + fall * LIE_DEGREES});
}

void ArenaCharacter::play_hit_flash()
{
    // Restores the materials before they are saved again. Otherwise a second hit during a flash
    // would store the flash colour as the normal look, and the figure would keep it.
    end_flash();
    if (!_visual_root) {
        return;
    }
    // The search goes down the whole visual root, so the launcher flashes too; the health bar is
    // outside it.
    for (MeshInstance3D* mesh : _visual_root->findChildren<MeshInstance3D*>()) {
        _flashed.append({mesh, mesh->material().emission, mesh->material().emission_energy});
    }
    SceneTree* tree = SceneTree::get();
    if (tree == nullptr) {
        // Nothing would fade it out again.
        _flashed.clear();
        return;
    }
    set_flash(1.0f);
    Tween* tween = tree->create_tween(this);
    tween->tween_method([this](const QVariant& strength) { set_flash(strength.toFloat()); }, 1.0, 0.0,
                        FLASH_SECONDS);
    tween->tween_callback([this] { end_flash(); });
    _flash_tween = tween;
}

void ArenaCharacter::set_flash(float strength)
{
    for (const FlashedMesh& entry : std::as_const(_flashed)) {
        if (entry.mesh) {
            // Works on a copy of the current material, so only the emission changes. A strength of
            // 0.5 gives an energy of 0.45.
            Material material = entry.mesh->material();
            material.emission = FLASH_COLOR;
            material.emission_energy = strength * FLASH_ENERGY;
            entry.mesh->set_material(material);
        }
    }
}

// Runs when the fade finishes and again at the start of each hit; with nothing saved it changes no
// mesh.
void ArenaCharacter::end_flash()
{
    // The tween goes first, so that no later step of it can paint over the restored materials.
    if (_flash_tween) {
        _flash_tween->kill();
        _flash_tween.clear();
    }
    for (const FlashedMesh& entry : std::as_const(_flashed)) {
        if (entry.mesh) {
            Material material = entry.mesh->material();
            material.emission = entry.emission;
            material.emission_energy = entry.emission_energy;
            entry.mesh->set_material(material);
        }
    }
    _flashed.clear();
}

void ArenaCharacter::play_fire()
{
    if (!_launcher) {
        return;
    }
    if (_recoil_tween) {
        _recoil_tween->kill();
    }
    // Rapid shots each kick from the rest position, so the offsets can't add up and push the
    // launcher away.
    _launcher->set_position(_launcher_rest);
    SceneTree* tree = SceneTree::get();
    if (tree == nullptr) {
        return;
    }
    Tween* tween = tree->create_tween(this);
    tween->tween_property(_launcher, "position", QVariant::fromValue(_launcher_rest + RECOIL_KICK), RECOIL_OUT_SECONDS)
        .set_trans(Tween::Trans::Quad)
        .set_ease(Tween::Ease::Out);
    // The way back gets what the kick left of RECOIL_SECONDS, so the whole recoil lasts exactly
    // that long.
    tween->tween_property(_launcher, "position", QVariant::fromValue(_launcher_rest),
                          RECOIL_SECONDS - RECOIL_OUT_SECONDS)
        .set_trans(Tween::Trans::Quad)
        .set_ease(Tween::Ease::InOut);
    _recoil_tween = tween;
}

/*
 * Runs a pickup that alternates between two states, ready and cooling down, with process() as its
 * frame step. While ready, the pile bobs and turns and detect() looks for a player in reach; a hit
 * goes through collect_by_player() or trigger_remote_pickup(), which both use take() to switch to
 * cooling down. From then on count_down() runs the timer and the label until respawn() switches
 * back. The nodes for both states are built once in the constructor, and the switches just show,
 * hide or restart them.
 */
#include "arena/PurpleSnowballPickup.h"

#include "arena/MapPieces.h"
#include "arena/ArenaHost.h"
#include "arena/components/MeshParts.h"
#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/Tween.h"
#include "engine/render3d/Label3D.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Particles3D.h"

#include <QtMath>

#include <cmath>

namespace {

const QColor PILE_PURPLE(150, 60, 220);
// The alpha of 90 out of 255 makes the ghost see-through.
const QColor GHOST_PURPLE(190, 140, 240, 90);
const QColor RING_PURPLE(70, 20, 110);
const QColor SPARK_PURPLE(200, 120, 255);
const QColor LABEL_LILAC(225, 195, 255);
const QColor LABEL_OUTLINE(55, 10, 85);
const QColor LIGHT_PURPLE(170, 80, 255);

// The pile floats about this height over the base and bobs.
constexpr float FLOAT_HEIGHT = 1.05f;
constexpr float BOB_HEIGHT = 0.14f;
constexpr float BOB_RATE = 2.2f;
// Turning speeds, radians per second.
constexpr float PILE_TURN_RATE = 1.4f;
constexpr float RING_TURN_RATE = 0.9f;
// A returning pile grows from this scale in this long.
constexpr float RESPAWN_START_SCALE = 0.01f;
constexpr double RESPAWN_GROW_SECONDS = 0.35;
// The renderer has no point lights, so the light is a soft halo whose strength follows its energy.
constexpr float LIGHT_HALO_RADIUS = 1.1f;
// With this factor the three energies give halo alphas of 1.7 * 0.05 = 0.085 before the first
// pickup, 0.4 * 0.05 = 0.02 while cooling down and 2.4 * 0.05 = 0.12 after a return.
constexpr float LIGHT_HALO_ALPHA_PER_ENERGY = 0.05f;

// Four balls at the corners of a square and one on top in the middle. The pile and its ghost share
// this layout; the prefix keeps their node names apart.
void add_pile(Node3D* root, const QString& name_prefix, float small_radius, float top_radius, const Material& material)
{
    for (const float x : {-0.24f, 0.24f}) {
        for (const float z : {-0.24f, 0.24f}) {
            MeshParts::add(root, name_prefix + QStringLiteral("Ball"), Mesh::sphere(small_radius), material,
                           {x, 0.14f, z});
        }
    }
    MeshParts::add(root, name_prefix + QStringLiteral("TopBall"), Mesh::sphere(top_radius), material,
                   {0.0f, 0.42f, 0.0f});
}

Particles3D* add_sparks(Node3D* parent, const QString& name, int amount, float lifetime, const QVector3D& at)
{
    auto* sparks = new Particles3D(parent);
    sparks->set_name(name);
    sparks->set_position(at);
    sparks->set_amount(amount);
    sparks->set_lifetime(lifetime);
    // The ramp ends in the same colour with alpha 0, so a spark fades out without changing its
    // hue.
    sparks->set_color_ramp(SPARK_PURPLE, QColor(SPARK_PURPLE.red(), SPARK_PURPLE.green(), SPARK_PURPLE.blue(), 0));
    sparks->set_size(0.1f, 0.1f);
    return sparks;
}

}  // namespace

PurpleSnowballPickup::PurpleSnowballPickup(Node3D* parent) : Node3D(parent)
{
    set_name(QStringLiteral("PurpleSnowballPickup"));
    build_visuals();
    if (SceneTree* tree = SceneTree::get()) {
        tree->add_process_callback(this, [this](double delta) { process(delta); });
    }
}

// The settings are assigned after the constructor has built the visuals, so build_visuals() must
// not depend on them. take() reads respawn_time when the pile is taken.
PurpleSnowballPickup* PurpleSnowballPickup::create(const QVector3D& pos, float respawn_sec, int ammo)
{
    auto* pickup = new PurpleSnowballPickup;
    pickup->set_position(pos);
    pickup->respawn_time = respawn_sec;
    pickup->ammo_amount = ammo;
    return pickup;
}

void PurpleSnowballPickup::build_visuals()
{
    Material ring = MapPieces::glowing(RING_PURPLE, 0.8f);
    _pedestal_ring = MeshParts::add(this, QStringLiteral("PedestalRing"), Mesh::torus(0.65f, 0.85f), ring,
                                    {0.0f, 0.04f, 0.0f});

    // The pile and the ghost hang under separate roots, so each can be shown without the other.
    // Bobbing and turning move this root alone; the ghost stays still at the middle height.
    _visual_root = new Node3D(this);
    _visual_root->set_name(QStringLiteral("VisualRoot"));
    _visual_root->set_position({0.0f, FLOAT_HEIGHT, 0.0f});
    add_pile(_visual_root, QString(), 0.23f, 0.25f, MapPieces::glowing(PILE_PURPLE, 0.9f));

    _ghost_root = new Node3D(this);
    _ghost_root->set_name(QStringLiteral("GhostRoot"));
    _ghost_root->set_position({0.0f, FLOAT_HEIGHT, 0.0f});
    Material ghost = Material::coloured(GHOST_PURPLE);
    ghost.unshaded = true;
    add_pile(_ghost_root, QStringLiteral("Ghost"), 0.21f, 0.23f, ghost);
    _ghost_root->set_visible(false);

    _aura_particles = add_sparks(this, QStringLiteral("AuraParticles"), 22, 1.6f, {0.0f, FLOAT_HEIGHT, 0.0f});
    _aura_particles->set_emission_radius(0.65f);
    _aura_particles->set_gravity({0.0f, 0.75f, 0.0f});
    _aura_particles->set_initial_velocity(0.0f, 0.2f);

    _burst_particles = add_sparks(this, QStringLiteral("BurstParticles"), 36, 0.8f, {0.0f, 1.15f, 0.0f});
    _burst_particles->set_one_shot(true);
    _burst_particles->set_emission_radius(0.45f);
    _burst_particles->set_spread_degrees(180.0f);
    _burst_particles->set_initial_velocity(3.5f, 6.0f);
    _burst_particles->set_gravity({});
    // The burst stays quiet until take() or respawn() restarts it.
    _burst_particles->set_emitting(false);

    _countdown_label = new Label3D(this);
    _countdown_label->set_name(QStringLiteral("CountdownLabel"));
    _countdown_label->set_billboard(true);
    _countdown_label->set_font_size(46);
    _countdown_label->set_outline_size(14);
    _countdown_label->set_color(LABEL_LILAC);
    _countdown_label->set_outline_color(LABEL_OUTLINE);
    _countdown_label->set_position({0.0f, 2.05f, 0.0f});
    // A placeholder while the label is hidden; take() writes the real number when it shows the
    // label.
    _countdown_label->set_text(QStringLiteral("45s"));
    _countdown_label->set_visible(false);

    Material halo = Material::coloured(LIGHT_PURPLE);
    halo.transparent = true;
    halo.unshaded = true;
    _pickup_light = MeshParts::add(this, QStringLiteral("PickupLight"), Mesh::sphere(LIGHT_HALO_RADIUS), halo,
                                   {0.0f, 1.35f, 0.0f});
    set_light_energy(LIGHT_ENERGY);
}

void PurpleSnowballPickup::process(double delta)
{
    if (!is_enabled_in_tree()) {
        return;
    }
    _animation_clock += delta;
    // The rates are in radians per second but the nodes turn in degrees: 0.9 rad/s is about 51.6
    // degrees per second, or 0.86 degrees in a frame of 1/60 s.
    const float turn_ring = float(qRadiansToDegrees(RING_TURN_RATE * delta));
    _pedestal_ring->set_rotation_degrees(_pedestal_ring->rotation_degrees() + QVector3D(0.0f, turn_ring, 0.0f));
    if (_is_active) {
        // The height swings between 0.91 and 1.19, once in about 2 * pi / 2.2 = 2.86 s. The clock
        // also runs on during the cooldown, so the bob does not restart from the middle when the
        // pile returns.
        const float bob = BOB_HEIGHT * float(std::sin(BOB_RATE * _animation_clock));
        _visual_root->set_position({0.0f, FLOAT_HEIGHT + bob, 0.0f});
        const float turn_pile = float(qRadiansToDegrees(PILE_TURN_RATE * delta));
        _visual_root->set_rotation_degrees(_visual_root->rotation_degrees() + QVector3D(0.0f, turn_pile, 0.0f));
        detect();
    } else {
        count_down(delta);
    }
    // Without a frame clock of their own the sparks follow the pickup's.
    if (SceneTree::get() == nullptr) {
        _aura_particles->process(delta);
        _burst_particles->process(delta);
    }
}

// The own player first, then the remote players in the arena's order; the first in reach takes it.
void PurpleSnowballPickup::detect()
{
    ArenaHost* arena = ArenaHost::instance();
    if (arena == nullptr) {
        return;
    }
    // This is the pickup's own position, which the bob does not touch, so the reach stays the same
    // throughout the swing.
    const QVector3D base = global_position();
    if (const std::optional<QVector3D> own = arena->local_collector_position()) {
        // Height counts as well. With the default radius of 2.4, feet 2 away and 1 above are at
        // 2.24 and take the pile; 2 away and 1.5 above are at 2.5 and do not.
        if ((*own - base).length() <= pickup_radius) {
            collect_by_player(arena);
            // Returning after the first hit gives the pile to one collector; when both are in
            // reach in the same frame, the own player wins over a remote one.
            return;
        }
    }
    for (const ArenaHost::Collector& remote : arena->remote_collectors()) {
        if ((remote.position - base).length() <= pickup_radius) {
            trigger_remote_pickup(remote.id);
            return;
        }
    }
}

// The label never shows a number below 1: it reads 1 for the last second.
void PurpleSnowballPickup::count_down(double delta)
{
    _cooldown_timer -= float(delta);
    show_seconds(_cooldown_timer);
    if (_cooldown_timer <= 0.0f) {
        respawn();
    }
}

void PurpleSnowballPickup::show_seconds(float seconds)
{
    // Rounds up, so 44.2 reads 45 and 0.3 reads 1. In the last frame the timer may be at or below
    // 0, where the ceiling gives 0 or less and the lower limit of 1 takes over.
    const int whole = std::max(1, int(std::ceil(seconds)));
    _countdown_label->set_text(QStringLiteral("%1s").arg(whole));
}

void PurpleSnowballPickup::collect_by_player(ArenaHost* arena)
{
    if (!_is_active) {
        return;
    }
    // The state switches before the arena, the sound and the signal are reached, so a call back
    // into this method from one of them finds the pile inactive and gives nothing twice. A null
    // arena still uses up the pile, without handing out snowballs.
    take();
    if (arena) {
        arena->add_purple_snowballs(ammo_amount);
    }
    if (AudioManager* audio = AudioManager::get()) {
        audio->play_notification_chime();
    }
    emit picked_up(QStringLiteral("local"), ammo_amount);
}

void PurpleSnowballPickup::trigger_remote_pickup(const QString& entity_id)
{
    if (!_is_active) {
        return;
    }
    take();
    emit picked_up(entity_id, ammo_amount);
}

// Does not check the state itself; both callers have done so. The label gets its number here, so
// it is right before the first count_down().
void PurpleSnowballPickup::take()
{
    _is_active = false;
    _cooldown_timer = respawn_time;
    _visual_root->set_visible(false);
    _aura_particles->set_emitting(false);
    _ghost_root->set_visible(true);
    _countdown_label->set_visible(true);
    show_seconds(respawn_time);
    set_light_energy(LIGHT_ENERGY_COOLING);
    _burst_particles->restart();
}

void PurpleSnowballPickup::respawn()
{
    // Active from here on, so the pile can be taken from the next frame, while it is still
    // growing.
    _is_active = true;
    _cooldown_timer = 0.0f;
    _visual_root->set_visible(true);
    // Set before the tween starts, as this is the size it grows from; without a tree the pile goes
    // straight to full size.
    _visual_root->set_scale(QVector3D(1.0f, 1.0f, 1.0f) * RESPAWN_START_SCALE);
    if (SceneTree* tree = SceneTree::get()) {
        Tween* grow = tree->create_tween(_visual_root);
        grow->tween_property(_visual_root, "scale", QVector3D(1.0f, 1.0f, 1.0f), RESPAWN_GROW_SECONDS)
            .set_trans(Tween::Trans::Back)
            .set_ease(Tween::Ease::Out);
    } else {
        _visual_root->set_scale({1.0f, 1.0f, 1.0f});
    }
    _aura_particles->set_emitting(true);
    _ghost_root->set_visible(false);
    _countdown_label->set_visible(false);
    set_light_energy(LIGHT_ENERGY_RETURNED);
    _burst_particles->restart();
}

// Keeps the energy for light_energy() and turns it into the halo's alpha. The clamp holds the
// alpha in the 0 to 1 range that QColor accepts.
void PurpleSnowballPickup::set_light_energy(float energy)
{
    _light_energy = energy;
    QColor halo = LIGHT_PURPLE;
    halo.setAlphaF(std::clamp(energy * LIGHT_HALO_ALPHA_PER_ENERGY, 0.0f, 1.0f));
    _pickup_light->set_albedo(halo);
}

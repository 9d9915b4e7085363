/*
 * Flies one snowball from setup() until it meets something solid, the ground, a player or the end
 * of its lifetime. A frame callback cuts each frame into short steps, asks the arena about each
 * one, and writes the result back to the node. Every ending goes through explode(), which swaps
 * the ball for a burst and later removes the node.
 */
#include "arena/components/SnowballProjectile.h"

#include "arena/ArenaHost.h"
#include "arena/components/MeshParts.h"
#include "arena/components/SnowballFlight.h"
#include "engine/SceneTree.h"
#include "engine/render3d/Particles3D.h"

namespace {

const QColor SNOW_WHITE(246, 249, 255);
const QColor PURPLE(150, 70, 255);
constexpr float PURPLE_GLOW = 0.45f;

}  // namespace

SnowballProjectile::SnowballProjectile(Node3D* parent) : Node3D(parent)
{
    set_name(QStringLiteral("SnowballProjectile"));
    _ball = MeshParts::add_sphere(this, QStringLiteral("Ball"), RADIUS, 2.0f * RADIUS, SNOW_WHITE, {});
}

void SnowballProjectile::setup(const QVector3D& position, const QVector3D& start_velocity, TeamId team, bool is_mega,
                               bool is_local, bool is_purple)
{
    set_global_position(position);
    velocity = start_velocity;
    _team = team;
    _is_mega = is_mega;
    _is_local = is_local;
    _is_purple = is_purple;
    _travelled = 0.0f;
    _age = 0.0;

    if (ArenaHost* host = ArenaHost::instance()) {
        _drop_start_distance = host->get_snowball_drop_start_distance();
    }

    // Scales the ball's mesh rather than this node, so the burst, a child of this node, is not
    // enlarged with it.
    const float size = is_mega ? MEGA_SCALE : 1.0f;
    _ball->set_scale({size, size, size});
    Material material = Material::coloured(is_purple ? PURPLE : SNOW_WHITE);
    if (is_purple) {
        material.emission = PURPLE;
        material.emission_energy = PURPLE_GLOW;
    }
    _ball->set_material(material);

    // A repeated setup() must not register a second callback, or the ball would move twice per
    // frame.
    if (!_flying) {
        _flying = true;
        if (SceneTree* tree = SceneTree::get()) {
            tree->add_process_callback(this, [this](double delta) { process_flight(delta); });
        }
    }
}

void SnowballProjectile::process_flight(double delta)
{
    // The callback can still run while the burst plays, so a ball that has ended must stay put.
    if (_exploded || delta <= 0.0) {
        return;
    }
    _age += delta;
    if (_age >= MAX_LIFETIME) {
        explode();
        return;
    }

    SnowballFlight::State state{global_position(), velocity, _travelled};
    const int steps = SnowballFlight::step_count(velocity, delta);
    // The count is at least 1, so the division is sound; a 0.05 s frame in 5 steps gives 0.01 s
    // each.
    const float dt = float(delta / steps);
    bool ended = false;
    for (int i = 0; i < steps && !ended; ++i) {
        const QVector3D before = state.position;
        state = SnowballFlight::step(state, dt, _drop_start_distance);
        // Looked up every step: the arena may close while balls are still in the air.
        ArenaHost* host = ArenaHost::instance();
        // Without an arena the ground lies at height 0 and only it or the lifetime ends the
        // flight.
        const float ground = host != nullptr ? host->get_map_ground_height(state.position) : 0.0f;
        // A block, wall or deck ends the ball where it is met, before anyone behind it is tried.
        const std::optional<QVector3D> solid =
            host != nullptr ? host->solid_hit_between(before, state.position) : std::nullopt;
        if (solid) {
            // Moves back to the point of contact, so the burst shows on the surface and not behind
            // it.
            state.position = *solid;
            ended = true;
        } else if (!(state.position.y() > ground)) {
            // The negated test above also catches a NaN height, which ends the flight instead of
            // letting it run on.
            state.position.setY(ground);
            ended = true;
        } else if (host != nullptr) {
            const QString target = host->check_projectile_hit(state.position, _team);
            if (!target.isEmpty()) {
                // Only the local player's own ball tells the arena, so each hit is sent once.
                if (_is_local && !_hit_reported) {
                    // Set before the call, so the report cannot go out twice even if the arena
                    // calls back into this ball.
                    _hit_reported = true;
                    host->on_projectile_hit_enemy(target, _is_purple);
                }
                // Other players' balls burst on their target too; just the report is left out.
                ended = true;
            }
        }
    }
    // Must come before explode(), because the burst hangs under this node and appears where the
    // ball stopped.
    set_global_position(state.position);
    velocity = state.velocity;
    _travelled = state.travelled;
    if (ended) {
        explode();
    }
}

void SnowballProjectile::explode()
{
    if (_exploded) {
        return;
    }
    _exploded = true;
    // Hides the mesh alone; hiding the whole node would take the burst with it.
    _ball->set_visible(false);

    auto* burst = new Particles3D(this);
    burst->set_name(QStringLiteral("Burst"));
    burst->set_one_shot(true);
    burst->set_amount(_is_mega ? 26 : 14);
    burst->set_lifetime(0.45f);
    burst->set_direction({0.0f, 1.0f, 0.0f});
    burst->set_spread_degrees(75.0f);
    burst->set_initial_velocity(1.2f, _is_mega ? 4.0f : 3.0f);
    burst->set_emission_radius(RADIUS * 0.5f);
    burst->set_gravity({0.0f, -SnowballFlight::GRAVITY, 0.0f});
    const QColor tint = _is_purple ? PURPLE : SNOW_WHITE;
    QColor faded = tint;
    // Same colour with zero alpha, so the flakes fade out without changing hue.
    faded.setAlpha(0);
    burst->set_color_ramp(tint, faded);
    burst->set_size(_is_mega ? 0.14f : 0.09f, 0.03f);

    if (SceneTree* tree = SceneTree::get()) {
        tree->create_timer(BURST_SECONDS, this, [this] {
            // The tree is looked up afresh, as it may be gone by the time the timer fires.
            if (SceneTree* current = SceneTree::get()) {
                current->queue_free(this);
            }
        });
    } else {
        // With no tree there is no timer to wait for. Deletion is deferred because
        // process_flight() may still be running on this object.
        deleteLater();
    }
}

/*
 * Simulates particles on the CPU in world space. Each process step ages and moves the live ones,
 * drops the expired, then releases new ones through emit_particles, either as one burst or at a
 * steady rate carried over in _emit_accumulator. The emitting flag and the pending burst decide
 * which of these happens, and set_emitting and restart arm them.
 */
#include "engine/render3d/Particles3D.h"

#include "engine/SceneTree.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Any vector at right angles to a unit vector.
QVector3D perpendicular(const QVector3D& v)
{
    // Switching axes keeps the cross product away from zero: for v = (0, 1, 0) the y axis would
    // give a null vector, while x gives (0, 0, -1).
    const QVector3D other = std::abs(v.y()) < 0.9f ? QVector3D(0, 1, 0) : QVector3D(1, 0, 0);
    return QVector3D::crossProduct(v, other).normalized();
}

}  // namespace

Particles3D::Particles3D(Node3D* parent) : Node3D(parent)
{
    if (SceneTree* tree = SceneTree::get()) {
        tree->add_process_callback(this, [this](double delta) { process(delta); });
    }
    _particles.reserve(size_t(_amount));
}

void Particles3D::set_emitting(bool emitting)
{
    // Only the change from off to on arms a burst; a repeated call while emitting leaves the
    // accumulator alone.
    if (emitting && !_emitting) {
        _burst_pending = true;
        _emit_accumulator = 0.0;
    }
    _emitting = emitting;
}

void Particles3D::restart()
{
    _particles.clear();
    // Forced off so that set_emitting sees a change and arms the burst.
    _emitting = false;
    set_emitting(true);
}

void Particles3D::set_amount(int amount)
{
    _amount = std::max(amount, 1);
    _particles.reserve(size_t(_amount));
}

// The floor keeps the divisions by _lifetime finite.
void Particles3D::set_lifetime(float seconds) { _lifetime = std::max(seconds, 0.001f); }

void Particles3D::set_initial_velocity(float min_speed, float max_speed)
{
    _speed_min = std::min(min_speed, max_speed);
    _speed_max = std::max(min_speed, max_speed);
}

void Particles3D::set_color_ramp(const QColor& start, const QColor& end)
{
    _color_start = start;
    _color_end = end;
}

void Particles3D::set_size(float start, float end)
{
    _size_start = std::max(start, 0.0f);
    _size_end = std::max(end, 0.0f);
}

void Particles3D::process(double delta)
{
    if (delta <= 0.0) {
        return;
    }
    const float dt = float(delta);
    const bool had_particles = !_particles.empty();

    // Age and move the live ones first, so particles born this frame start at the emitter.
    for (size_t i = 0; i < _particles.size();) {
        Particle& p = _particles[i];
        p.age += dt;
        if (p.age >= _lifetime) {
            // The last particle fills the gap, so i stays put for it to be aged next; the order of
            // particles is not kept.
            p = _particles.back();
            _particles.pop_back();
            continue;
        }
        p.velocity += _gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }

    if (_emitting) {
        if (_one_shot) {
            if (_burst_pending) {
                emit_particles(_amount);
                _burst_pending = false;
                _emitting = false;
            }
        } else {
            // With 16 particles per 1 s and steps of 1/60 s this adds about 0.27, so the first is
            // born on the fourth step and 0.07 is carried over.
            _emit_accumulator += delta * double(_amount) / double(_lifetime);
            const int count = int(_emit_accumulator);
            _emit_accumulator -= count;
            emit_particles(count);
        }
    }

    // A continuous emitter sends this too, once switched off and its last particle dies.
    if (had_particles && _particles.empty() && !_emitting) {
        emit finished();
    }
}

void Particles3D::emit_particles(int count)
{
    // Live particles never exceed _amount through emission: with 16 allowed and 10 alive at most 6
    // are born, and the rest are dropped, not postponed.
    count = std::min(count, _amount - int(_particles.size()));
    if (count <= 0) {
        return;
    }
    const QMatrix4x4 global = global_transform();
    const QVector3D origin = global.map(QVector3D());
    // Normalizing keeps the node's scale out of the particle speed.
    const QVector3D axis = global.mapVector(_direction).normalized();
    const QVector3D side = perpendicular(axis);
    const QVector3D other_side = QVector3D::crossProduct(axis, side);
    const float spread = qDegreesToRadians(std::clamp(_spread_degrees, 0.0f, 180.0f));
    for (int i = 0; i < count; ++i) {
        // Uniform over the cone's cap of directions.
        const float cos_angle = 1.0f - float(_random.generateDouble()) * (1.0f - std::cos(spread));
        const float sin_angle = std::sqrt(std::max(0.0f, 1.0f - cos_angle * cos_angle));
        const float turn = float(_random.generateDouble()) * 2.0f * float(M_PI);
        const QVector3D dir = axis * cos_angle + (side * std::cos(turn) + other_side * std::sin(turn)) * sin_angle;
        const float speed = _speed_min + float(_random.generateDouble()) * (_speed_max - _speed_min);

        QVector3D offset;
        if (_emission_radius > 0.0f) {
            // A random point in the ball, by rejection (a few tries on average).
            do {
                offset = QVector3D(float(_random.generateDouble()), float(_random.generateDouble()),
                                   float(_random.generateDouble())) * 2.0f - QVector3D(1, 1, 1);
            } while (offset.lengthSquared() > 1.0f);
            offset *= _emission_radius;
        }
        _particles.push_back({origin + offset, dir * speed, 0.0f});
    }
}

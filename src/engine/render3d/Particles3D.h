#pragma once
// CPU particles: emitted from the node, moving in world space, drawn as round camera-facing quads.

#include "engine/render3d/Node3D.h"

#include <QColor>
#include <QRandomGenerator>
#include <QVector3D>

#include <vector>

// A continuous emitter releases `amount` particles per `lifetime`; a one-shot emitter releases all
// of them at once and stops emitting (emitting() turns false, `finished` is sent once the last one
// dies). Particles keep moving where they were emitted when the node moves afterwards.
//
// While a SceneTree exists at construction the emitter advances on its frame clock; otherwise the
// owner calls process(delta).
class Particles3D : public Node3D {
    Q_OBJECT

public:
    struct Particle {
        QVector3D position;
        QVector3D velocity;
        float age = 0.0f;
    };

    explicit Particles3D(Node3D* parent = nullptr);

    void process(double delta);
    // Clears the live particles and starts emitting again (a one-shot emitter bursts anew).
    void restart();

    bool is_emitting() const { return _emitting; }
    void set_emitting(bool emitting);
    bool is_one_shot() const { return _one_shot; }
    void set_one_shot(bool one_shot) { _one_shot = one_shot; }
    int amount() const { return _amount; }
    void set_amount(int amount);
    float lifetime() const { return _lifetime; }
    void set_lifetime(float seconds);

    // The initial direction in the node's frame; the speed is picked in [min, max] and the
    // direction within a cone of spread degrees around it.
    QVector3D direction() const { return _direction; }
    void set_direction(const QVector3D& direction) { _direction = direction; }
    float spread_degrees() const { return _spread_degrees; }
    void set_spread_degrees(float degrees) { _spread_degrees = degrees; }
    void set_initial_velocity(float min_speed, float max_speed);
    float initial_velocity_min() const { return _speed_min; }
    float initial_velocity_max() const { return _speed_max; }
    // Particles start anywhere within this radius of the node.
    float emission_radius() const { return _emission_radius; }
    void set_emission_radius(float radius) { _emission_radius = radius; }
    // World-space acceleration.
    QVector3D gravity() const { return _gravity; }
    void set_gravity(const QVector3D& gravity) { _gravity = gravity; }

    // Colour and diameter move linearly from start to end over each particle's life; the default
    // end colour is the start colour faded out.
    void set_color_ramp(const QColor& start, const QColor& end);
    QColor color_start() const { return _color_start; }
    QColor color_end() const { return _color_end; }
    void set_size(float start, float end);
    float size_start() const { return _size_start; }
    float size_end() const { return _size_end; }

    const std::vector<Particle>& particles() const { return _particles; }
    int alive_count() const { return int(_particles.size()); }
    // Life fraction 0..1 of a particle, for its colour and size.
    float life_fraction(const Particle& particle) const { return particle.age / _lifetime; }

signals:
    void finished();

private:
    void emit_particles(int count);

    std::vector<Particle> _particles;
    QRandomGenerator _random{0x6b656c76u};
    bool _emitting = true;
    bool _one_shot = false;
    bool _burst_pending = true;
    int _amount = 16;
    float _lifetime = 1.0f;
    double _emit_accumulator = 0.0;
    QVector3D _direction{0.0f, 1.0f, 0.0f};
    float _spread_degrees = 45.0f;
    float _speed_min = 1.0f;
    float _speed_max = 2.0f;
    float _emission_radius = 0.0f;
    QVector3D _gravity{0.0f, -9.8f, 0.0f};
    QColor _color_start = Qt::white;
    QColor _color_end = QColor(255, 255, 255, 0);
    float _size_start = 0.2f;
    float _size_end = 0.2f;
};

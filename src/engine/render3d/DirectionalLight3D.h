#pragma once
// Sunlight: parallel rays travelling along the node's forward, with a colour and an energy.

#include "engine/render3d/Node3D.h"

#include <QColor>

class DirectionalLight3D : public Node3D {
    Q_OBJECT

public:
    explicit DirectionalLight3D(Node3D* parent = nullptr) : Node3D(parent) {}

    // The way the light travels (towards the lit surfaces), unit length.
    QVector3D direction() const { return forward(); }
    // Turns the node so that its rays travel along the given direction.
    void set_direction(const QVector3D& direction) { look_at(global_position() + direction); }

    QColor color() const { return _color; }
    void set_color(const QColor& color) { _color = color; }
    float energy() const { return _energy; }
    void set_energy(float energy) { _energy = energy; }

private:
    QColor _color = Qt::white;
    float _energy = 1.0f;
};

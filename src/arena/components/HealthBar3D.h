#pragma once
// The overhead health bar: a camera-facing strip whose fill shrinks and turns from green to red.

#include "engine/render3d/Sprite3D.h"

#include <QColor>

// One billboard quad whose image holds the dark back and the coloured fill, so the fill stays
// anchored at the left edge from every view. The images are made once per whole percent and
// shared by every bar.
class HealthBar3D : public Sprite3D {
    Q_OBJECT

public:
    static constexpr float WORLD_WIDTH = 0.8f;

    explicit HealthBar3D(Node3D* parent = nullptr);

    // A max_hp of zero or less counts as 1, so a bad maximum can never divide by zero.
    void set_health(float hp, float max_hp);
    // 0 (empty) .. 1 (full).
    float fraction() const { return _fraction; }
    QColor fill_color() const { return color_for(_fraction); }

    static float fraction_for(float hp, float max_hp);
    // Green when full, through yellow, to red when empty.
    static QColor color_for(float fraction);

private:
    float _fraction = 1.0f;
};

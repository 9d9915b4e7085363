#pragma once
// The scene's surroundings: background, ambient light and distance fog.

#include <QColor>

struct Environment3D {
    enum class FogMode { Off, Linear, Exponential };

    QColor background = QColor(77, 77, 77);
    QColor ambient_color = Qt::white;
    float ambient_energy = 0.3f;

    FogMode fog_mode = FogMode::Off;
    QColor fog_color = QColor(200, 210, 225);
    // Linear fog: none before fog_start, full fog from fog_end (metres from the camera).
    float fog_start = 20.0f;
    float fog_end = 100.0f;
    // Exponential fog: the fraction of the fog colour is 1 - exp(-fog_density * distance).
    float fog_density = 0.02f;
};

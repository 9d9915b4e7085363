#pragma once
// The snowball's flight between server ticks: straight for a while, then falling under gravity.

#include <QVector3D>

// Plain maths without nodes, so the flight can be checked without a scene or GL.
class SnowballFlight {
public:
    static constexpr float GRAVITY = 9.8f;
    // Each step moves the ball at most this far, so a fast ball cannot pass through a player
    // (about 0.7 m wide) or a thin ledge between two hit and ground checks.
    static constexpr float MAX_STEP_LENGTH = 0.2f;
    static constexpr int MAX_STEPS = 64;

    struct State {
        QVector3D position;
        QVector3D velocity;
        // Path length flown so far.
        float travelled = 0.0f;
    };

    // One step of dt seconds. Gravity acts once the ball has flown drop_start_distance.
    static State step(const State& state, float dt, float drop_start_distance);
    // How many steps a frame of delta seconds takes at this velocity (1 .. MAX_STEPS).
    static int step_count(const QVector3D& velocity, double delta);
};

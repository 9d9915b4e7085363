/*
 * Advances a ball by value, one small step at a time, and tells how many steps a frame needs.
 */
#include "arena/components/SnowballFlight.h"

#include <algorithm>
#include <cmath>

SnowballFlight::State SnowballFlight::step(const State& state, float dt, float drop_start_distance)
{
    State next = state;
    if (dt <= 0.0f) {
        return next;
    }
    if (state.travelled >= drop_start_distance) {
        next.velocity.setY(next.velocity.y() - GRAVITY * dt);
    }
    // Uses the velocity gravity has just changed, so the fall shows within the same step.
    const QVector3D move = next.velocity * dt;
    next.position += move;
    next.travelled += move.length();
    return next;
}

int SnowballFlight::step_count(const QVector3D& velocity, double delta)
{
    const double distance = double(velocity.length()) * delta;
    if (!std::isfinite(distance) || distance <= 0.0) {
        return 1;
    }
    // At 20 units a second a 0.05 s frame covers 1.0 and takes 5 steps. Clamping before the cast
    // keeps huge values within int.
    return int(std::clamp(std::ceil(distance / MAX_STEP_LENGTH), 1.0, double(MAX_STEPS)));
}

#pragma once
// Turning one angle toward another along the shorter way round.

#include <cmath>

namespace AngleMath {

inline constexpr float FULL_TURN_DEGREES = 360.0f;
inline constexpr float FULL_TURN_RADIANS = 6.28318530717958647692f;

// Moves `from` toward `to` by `fraction` of the shorter arc between them. The result stays near
// `from`, so an angle that is never wrapped (the camera's yaw) can be followed without a jump.
inline float turn_toward(float from, float to, float fraction, float full_turn)
{
    const float difference = std::fmod(to - from, full_turn);
    const float shorter = std::fmod(2.0f * difference, full_turn) - difference;
    return from + shorter * fraction;
}

inline float turn_toward_degrees(float from, float to, float fraction)
{
    return turn_toward(from, to, fraction, FULL_TURN_DEGREES);
}

inline float turn_toward_radians(float from, float to, float fraction)
{
    return turn_toward(from, to, fraction, FULL_TURN_RADIANS);
}

}  // namespace AngleMath

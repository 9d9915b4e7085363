#pragma once
// One fixed step of a player's body: walking, collision, gravity and landing, the river, standstill.

#include "arena/sim/MapShape.h"
#include "arena/sim/MovementState.h"

#include <QVector3D>

#include <vector>

// The own player's step, the replay of unacknowledged input and the peer server's players and
// bots all move through these functions, so the client's prediction and the server agree.
// The wished direction (mx, mz) is on world x and z, of length at most 1.
class MovementStep {
public:
    static constexpr float MAX_SPEED = 7.4f;
    static constexpr float ACCELERATION = 16.0f;
    static constexpr float FRICTION = 5.0f;
    static constexpr float JUMP_FORCE = 10.5f;
    static constexpr float GRAVITY = 18.0f;
    // A grounded player is pulled down onto ground at most this far below its feet...
    static constexpr float GROUND_CATCH = 0.35f;
    // ...as long as that ground lies above this height.
    static constexpr float GROUND_CATCH_FLOOR = -0.6f;
    // A wished direction at least this long accelerates; a shorter one lets friction act.
    static constexpr float ACCELERATE_THRESHOLD = 0.01f;
    // A wished direction longer than this counts as input (standstill, facing, footsteps).
    static constexpr float INPUT_THRESHOLD = 0.05f;
    // With input, faster than this counts as moving.
    static constexpr float MOVING_SPEED = 0.3f;
    // Without input, slower than this stops dead.
    static constexpr float STOP_SPEED = 0.25f;
    static constexpr float MAP_RADIUS = 0.35f;
    static constexpr float PLAYER_RADIUS = 0.38f;

    struct Result {
        bool has_input = false;
        bool moving = false;
    };

    // Takes off when grounded; true when it did. The catch of this step then no longer holds it.
    static bool jump(MovementState& state);

    // The x and z velocity blend toward the wished velocity (ACCELERATION with input, FRICTION
    // without), then x and z move by it.
    static void move_horizontally(MovementState& state, float mx, float mz, float dt);

    // A whole step after the take-off: horizontal motion; map, player and map push-out; gravity
    // and landing; the river; standstill. `players` are the shown positions of the other living
    // players that push this one.
    static Result step(MovementState& state, float mx, float mz, float dt, const MapShape& map,
                       const std::vector<QVector3D>& players);

    // One replayed step of unacknowledged input: the river, horizontal motion and the map
    // push-out only. The server has already placed the player vertically and among the others.
    static void replay(MovementState& state, float mx, float mz, float dt, const MapShape& map);

private:
    static void collide(MovementState& state, const MapShape& map, const std::vector<QVector3D>& players);
    static void fall_and_land(MovementState& state, float dt, const MapShape& map);
    static void drift_with_river(MovementState& state, float dt, const MapShape& map);
    static Result settle(MovementState& state, float mx, float mz);
};

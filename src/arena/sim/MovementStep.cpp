/*
 * Advances a player's body by one time step, changing the caller's state in place and keeping none
 * of its own. A full step walks, resolves collisions, applies gravity and the river, then reports
 * input and motion. Replay repeats only the horizontal parts. A jump belongs before the step,
 * whose gravity then already slows the take-off.
 */
#include "arena/sim/MovementStep.h"

#include "arena/sim/MapRules.h"

#include <QVector2D>

bool MovementStep::jump(MovementState& state)
{
    if (!state.grounded) {
        return false;
    }
    state.velocity.setY(JUMP_FORCE);
    state.grounded = false;
    return true;
}

void MovementStep::move_horizontally(MovementState& state, float mx, float mz, float dt)
{
    const float wish_length = QVector2D(mx, mz).length();
    // Without a wish the target speed is zero and the lower FRICTION rate lets the player slide
    // out. At dt 0.02, full input from rest gives a fraction of 0.32 and a speed of about 2.37.
    const float rate = wish_length > ACCELERATE_THRESHOLD ? ACCELERATION : FRICTION;
    // Not capped at 1: the blend is meant for the fixed rate, where it stays well below.
    const float fraction = rate * dt;
    QVector3D& vel = state.velocity;
    vel.setX(vel.x() + (mx * MAX_SPEED - vel.x()) * fraction);
    vel.setZ(vel.z() + (mz * MAX_SPEED - vel.z()) * fraction);
    state.position.setX(state.position.x() + vel.x() * dt);
    state.position.setZ(state.position.z() + vel.z() * dt);
}

MovementStep::Result MovementStep::step(MovementState& state, float mx, float mz, float dt, const MapShape& map,
                                        const std::vector<QVector3D>& players)
{
    move_horizontally(state, mx, mz, dt);
    collide(state, map, players);
    fall_and_land(state, dt, map);
    drift_with_river(state, dt, map);
    return settle(state, mx, mz);
}

void MovementStep::replay(MovementState& state, float mx, float mz, float dt, const MapShape& map)
{
    const float drift = map.river_drift(state.position);
    state.position.setX(state.position.x() + drift * dt);
    move_horizontally(state, mx, mz, dt);
    state.position = map.push_out(state.position, MAP_RADIUS);
}

// The map push-out runs again after the players' push so nobody is shoved into a block.
void MovementStep::collide(MovementState& state, const MapShape& map, const std::vector<QVector3D>& players)
{
    state.position = map.push_out(state.position, MAP_RADIUS);
    state.position = MapRules::resolve_entity_collision(state.position, players, PLAYER_RADIUS);
    state.position = map.push_out(state.position, MAP_RADIUS);
}

// A grounded player that walks over a small step down stays on the ground instead of hopping
// off it; a larger drop (the edge of a block) lets it fall.
void MovementStep::fall_and_land(MovementState& state, float dt, const MapShape& map)
{
    const bool was_grounded = state.grounded;
    state.velocity.setY(state.velocity.y() - GRAVITY * dt);
    state.position.setY(state.position.y() + state.velocity.y() * dt);
    const float ground = map.ground_height(state.position);
    const float y = state.position.y();
    // Gravity has already run, so a standing player has a small downward speed here. At dt 0.02 it
    // sinks 0.0072: ground 0.3 lower leaves a gap of about 0.293 and catches it, a drop of 0.5
    // does not.
    const bool caught = was_grounded && state.velocity.y() <= 0.0f && y - ground <= GROUND_CATCH &&
                        ground > GROUND_CATCH_FLOOR;
    if (y <= ground || caught) {
        state.position.setY(ground);
        state.velocity.setY(0.0f);
        state.grounded = true;
    } else {
        state.grounded = false;
    }
}

void MovementStep::drift_with_river(MovementState& state, float dt, const MapShape& map)
{
    const float drift = map.river_drift(state.position);
    if (drift == 0.0f) {
        return;
    }
    state.position.setX(state.position.x() + drift * dt);
    // The drift may have carried the body into a solid after collide() had run.
    state.position = map.push_out(state.position, MAP_RADIUS);
}

MovementStep::Result MovementStep::settle(MovementState& state, float mx, float mz)
{
    Result result;
    result.has_input = QVector2D(mx, mz).length() > INPUT_THRESHOLD;
    const float speed = state.velocity.length();
    result.moving = result.has_input && speed > MOVING_SPEED;
    // Friction only takes a share of the speed each step, so without this cut the player would
    // creep on. The speed includes the vertical part, so a fast fall keeps its glide.
    if (!result.has_input && speed < STOP_SPEED) {
        state.velocity.setX(0.0f);
        state.velocity.setZ(0.0f);
    }
    return result;
}

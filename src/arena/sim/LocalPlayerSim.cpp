#include "arena/sim/LocalPlayerSim.h"

#include "arena/sim/AngleMath.h"
#include "arena/sim/MovementStep.h"
#include "rules/TeamId.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

constexpr float JOYSTICK_DEAD_ZONE = 0.05f;
constexpr float TEAM_START_DISTANCE = 10.0f;
constexpr float CANYON_START_DISTANCE = 11.0f;
// The cooldown falls by the step's length in float, so after exactly 0.75 s of steps it may
// sit a rounding error above 0; counting that as run out keeps the cadence at 45 steps.
constexpr float COOLDOWN_ROUNDING = 1.0e-4f;

}  // namespace

// The own player's fixed step, in the game's order. Only the own body and its records change
// here; the character, the sounds and the socket follow from the outcome.
LocalPlayerSim::StepOutcome LocalPlayerSim::step(const StepInput& input, const MapShape& map, LocalPlayerHost& host)
{
    const float dt = input.dt;
    const PlayerControls& controls = input.controls;
    StepOutcome outcome;

    // 1. Once the match has ended nothing moves and nothing is sent.
    if (input.match_ended) {
        return outcome;
    }
    outcome.ran = true;

    // 2. The fire cooldown runs down, also while dead.
    if (_fire_cooldown > 0.0f) {
        _fire_cooldown -= dt;
    }

    // 3. A dead player only counts down and sends an empty message.
    if (_is_local_dead) {
        return dead_step(input);
    }

    // 4. The wished direction from the movement keys and the joystick.
    const QVector2D wish = wished_direction(input);

    // 5. The jump.
    const bool jumped = take_jump(input);

    // 6. Whether a shot leaves in this step.
    const FireDecision fire = decide_fire(input);

    // 7. Facing: the camera's direction while shooting, else the walking direction.
    face(input, fire, wish);

    // 8. The aim through the centre of the screen.
    const AimSolver::RayCast cast = [&host](const QVector3D& from, const QVector3D& to) {
        return host.cast_aim_ray(from, to);
    };
    const AimSolver::Aim aim = AimSolver::solve(input.aim_ray, controls.camera_yaw, controls.camera_pitch,
                                                muzzle(host), input.enemy_feet, cast);

    // 9-13. Walking, collision, gravity and landing, the river, standstill.
    MovementState body{local_pos, local_vel, _is_grounded};
    const MovementStep::Result movement =
        MovementStep::step(body, wish.x(), wish.y(), dt, map, input.pushing_players);
    local_pos = body.position;
    local_vel = body.velocity;
    _is_grounded = body.grounded;

    // 14. Footsteps while moving on the ground.
    outcome.footstep = movement.moving && _is_grounded;

    // 15. The character's pose at local_pos and local_yaw, moving or not.
    outcome.moving = movement.moving;

    // 16. Whether this step sends an input message.
    const bool sends = take_send_turn(fire.firing, jumped, dt);

    // 17. The record of this step.
    InputRecord record;
    record.seq = sends ? _input_sequence : _input_sequence + 1;
    record.mx = wish.x();
    record.mz = wish.y();
    record.yaw = fire.firing ? aim.yaw : local_yaw;
    record.pitch = aim.pitch;
    record.jump = jumped;
    record.fire = fire.firing;
    record.dt = dt;
    record.ts = input.now_ms;
    keep_record(record);

    // 18. The shot and its predicted ball.
    if (fire.firing) {
        outcome.shot = make_shot(aim, host, input.now_ms);
    }

    // 19. The message, with the record's values.
    if (sends) {
        outcome.message = record;
    }

    // 20. A fire request lasts one step.
    _fire_requested = false;
    return outcome;
}

void LocalPlayerSim::request_jump()
{
    if (_is_grounded) {
        _jump_requested = true;
    }
}

void LocalPlayerSim::request_fire()
{
    _fire_requested = true;
    _fire_buffer_timer = FIRE_BUFFER;
}

LocalPlayerSim::SpawnPoint LocalPlayerSim::team_start(TeamId team, bool is_canyon)
{
    const float distance = is_canyon ? CANYON_START_DISTANCE : TEAM_START_DISTANCE;
    if (team == TeamId::Penguins) {
        return {QVector3D(0.0f, 0.0f, -distance), 0.0f};
    }
    return {QVector3D(0.0f, 0.0f, distance), 180.0f};
}

void LocalPlayerSim::move_to_team_start(bool is_canyon)
{
    const SpawnPoint start = team_start(local_team, is_canyon);
    local_pos = start.position;
    local_yaw = start.yaw;
}

// A dead player keeps telling the server it is there, one message per step. The jump request
// and the fire buffer are left alone so a press made while dead acts once the player lives.
LocalPlayerSim::StepOutcome LocalPlayerSim::dead_step(const StepInput& input)
{
    StepOutcome outcome;
    outcome.ran = true;
    outcome.dead = true;
    _respawn_countdown = std::max(0.0f, _respawn_countdown - input.dt);
    _fire_requested = false;
    local_vel = QVector3D();
    ++_input_sequence;
    InputRecord message;
    message.seq = _input_sequence;
    message.yaw = local_yaw;
    message.dt = input.dt;
    message.ts = input.now_ms;
    outcome.message = message;
    return outcome;
}

// x of the result is world x, y is world z.
QVector2D LocalPlayerSim::wished_direction(const StepInput& input)
{
    if (input.start_countdown > 0.0f) {
        return {};
    }
    const PlayerControls& controls = input.controls;
    const float yaw = qDegreesToRadians(controls.camera_yaw);
    const QVector2D forward(std::sin(yaw), std::cos(yaw));
    const QVector2D right(-std::cos(yaw), std::sin(yaw));
    QVector2D wish;
    if (controls.move_forward) {
        wish += forward;
    }
    if (controls.move_backward) {
        wish -= forward;
    }
    if (controls.move_left) {
        wish -= right;
    }
    if (controls.move_right) {
        wish += right;
    }
    if (controls.joystick.length() > JOYSTICK_DEAD_ZONE) {
        // Pushing the stick up gives a negative y on screen, which walks forward.
        wish += forward * -controls.joystick.y() + right * controls.joystick.x();
    }
    if (wish.length() > 1.0f) {
        wish.normalize();
    }
    return wish;
}

bool LocalPlayerSim::take_jump(const StepInput& input)
{
    const bool wants = input.controls.jump_pressed || _jump_requested;
    bool jumped = false;
    if (input.start_countdown <= 0.0f && wants) {
        MovementState body{local_pos, local_vel, _is_grounded};
        jumped = MovementStep::jump(body);
        local_vel = body.velocity;
        _is_grounded = body.grounded;
    }
    _jump_requested = false;
    return jumped;
}

// Holding any fire control fires at once and then every FIRE_COOLDOWN; a short press waits up to
// FIRE_BUFFER for the cooldown to end.
LocalPlayerSim::FireDecision LocalPlayerSim::decide_fire(const StepInput& input)
{
    const PlayerControls& controls = input.controls;
    const bool counting_down = input.start_countdown > 0.0f;
    const bool desktop_fire = !controls.is_phone && !counting_down &&
                              (controls.fire_action_held || (controls.mouse_captured && controls.mouse_left_held));
    if (_fire_buffer_timer > 0.0f) {
        _fire_buffer_timer -= input.dt;
    }
    FireDecision decision;
    decision.can_fire = !counting_down &&
                        (controls.is_firing_held || controls.fire_touch_active || controls.fire_button_pressed ||
                         desktop_fire || _fire_requested || _fire_buffer_timer > 0.0f);
    if (decision.can_fire && _fire_cooldown <= COOLDOWN_ROUNDING) {
        decision.firing = true;
        _fire_requested = true;
        _fire_cooldown = FIRE_COOLDOWN;
        _fire_buffer_timer = 0.0f;
    } else {
        _fire_requested = false;
    }
    return decision;
}

// While shooting the body faces where the camera looks, until the cooldown after the last shot.
void LocalPlayerSim::face(const StepInput& input, const FireDecision& fire, const QVector2D& wish)
{
    if (fire.firing || fire.can_fire || _fire_cooldown > COOLDOWN_ROUNDING) {
        local_yaw = input.controls.camera_yaw;
        return;
    }
    if (wish.length() > MovementStep::INPUT_THRESHOLD) {
        const float walking_yaw = qRadiansToDegrees(std::atan2(wish.x(), wish.y()));
        local_yaw = AngleMath::turn_toward_degrees(local_yaw, walking_yaw, std::min(1.0f, TURN_RATE * input.dt));
    }
}

QVector3D LocalPlayerSim::muzzle(LocalPlayerHost& host) const
{
    return host.place_and_find_muzzle(local_pos, local_yaw)
        .value_or(local_pos + QVector3D(0.0f, MUZZLE_FALLBACK_HEIGHT, 0.0f));
}

// A jump or a shot goes out in its own step; everything else at most every SEND_INTERVAL.
bool LocalPlayerSim::take_send_turn(bool firing, bool jumped, float dt)
{
    _input_send_timer += dt;
    if (_input_send_timer < SEND_INTERVAL && !firing && !jumped) {
        return false;
    }
    _input_send_timer = 0.0f;
    ++_input_sequence;
    return true;
}

void LocalPlayerSim::keep_record(const InputRecord& record)
{
    _unacknowledged_inputs.push_back(record);
    while (static_cast<int>(_unacknowledged_inputs.size()) > MAX_UNACKNOWLEDGED_INPUTS) {
        _unacknowledged_inputs.pop_front();
    }
}

SnowballLaunch LocalPlayerSim::make_shot(const AimSolver::Aim& aim, LocalPlayerHost& host, int64_t now_ms)
{
    SnowballLaunch shot;
    shot.is_purple = purple_snowball_ammo > 0;
    if (shot.is_purple) {
        --purple_snowball_ammo;
    }
    // The muzzle again, now that the body has moved this step.
    shot.start = muzzle(host);
    const float yaw = qDegreesToRadians(aim.yaw);
    const float elevation = qDegreesToRadians(-aim.pitch);
    const QVector3D direction(std::sin(yaw) * std::cos(elevation), std::sin(elevation),
                              std::cos(yaw) * std::cos(elevation));
    shot.velocity = direction * (shot.is_purple ? PURPLE_SNOWBALL_SPEED : SNOWBALL_SPEED);
    shot.team = local_team;
    shot.spawn_ms = now_ms;
    return shot;
}

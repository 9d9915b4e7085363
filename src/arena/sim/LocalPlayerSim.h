#pragma once
// The own player between server ticks: its fixed step, its input records, its shots and its spawn.

#include "arena/sim/AimSolver.h"
#include "arena/sim/InputRecord.h"
#include "arena/sim/LocalPlayerHost.h"
#include "arena/sim/MapShape.h"
#include "arena/sim/PlayerControls.h"
#include "arena/sim/SnowballLaunch.h"
#include "rules/TeamId.h"

#include <QVector2D>
#include <QVector3D>

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// The server decides where every player is, but the own player answers the controls at once:
// the arena runs step() at the fixed rate, the Reconciler corrects the result on every tick, and
// every living step's input is kept in `_unacknowledged_inputs` until a tick acknowledges it.
// The step touches no node, sound or socket; what the arena has to do comes back in StepOutcome.
class LocalPlayerSim {
public:
    static constexpr float FIXED_DT = 1.0f / 60.0f;
    static constexpr float FIRE_COOLDOWN = 0.75f;
    // How long a fire press waits for the cooldown to end.
    static constexpr float FIRE_BUFFER = 0.22f;
    // The least time between two routine input messages.
    static constexpr float SEND_INTERVAL = 0.032f;
    // How fast the body turns toward the walking direction, per second.
    static constexpr float TURN_RATE = 14.0f;
    static constexpr float SNOWBALL_SPEED = 30.0f;
    static constexpr float PURPLE_SNOWBALL_SPEED = 36.0f;
    // Shown on the respawn label from the death until the server brings the player back.
    static constexpr float RESPAWN_SECONDS = 2.8f;
    // Without a muzzle, shots leave this far above the feet.
    static constexpr float MUZZLE_FALLBACK_HEIGHT = 0.6f;
    // Records are acknowledged only by ticks; while none arrive, only the newest three seconds
    // of steps are kept, so the list cannot grow without bound (and the watchdog reconnects
    // after 2.8 s anyway).
    static constexpr int MAX_UNACKNOWLEDGED_INPUTS = 180;
    static constexpr int FULL_HP = 100;

    struct SpawnPoint {
        QVector3D position;
        float yaw = 0.0f;
    };

    // What one fixed step reads from outside the own player.
    struct StepInput {
        float dt = FIXED_DT;
        bool match_ended = false;
        // Seconds of the pre-match countdown; above 0 holds movement, jumps and shots back.
        float start_countdown = 0.0f;
        PlayerControls controls;
        // The camera's ray through the centre of the visible screen; none without a camera.
        std::optional<AimSolver::Ray> aim_ray;
        // Feet of every enemy character, for the aim's lock.
        std::vector<QVector3D> enemy_feet;
        // Shown positions of the living remote players, in the order they are held, for the push-out.
        std::vector<QVector3D> pushing_players;
        // Milliseconds since the program started.
        int64_t now_ms = 0;
    };

    // What the arena does after the step.
    struct StepOutcome {
        // False once the match has ended: the step changed nothing.
        bool ran = false;
        // A dead step: the respawn label shows `_respawn_countdown`, the character stands at
        // local_pos with update_state(0, 100, false).
        bool dead = false;
        // Send an input message with these values (send_player_input(seq, mx, mz, yaw, pitch,
        // jump, fire, ts, sprint)).
        std::optional<InputRecord> message;
        // The character gets update_state(local_hp, 100, moving, false) at local_pos, local_yaw.
        bool moving = false;
        // Moving on the ground: play a footstep (the sound service spaces them).
        bool footstep = false;
        // A shot left: the character plays its throw, the purple badge is updated when the shot is
        // purple, and the predicted ball is made.
        std::optional<SnowballLaunch> shot;
    };

    // One fixed step: the game's order of the own player's step, see the .cpp.
    StepOutcome step(const StepInput& input, const MapShape& map, LocalPlayerHost& host);

    // The controls' requests, read and cleared by the step.
    void request_jump();
    void request_fire();

    // Where a team's new character starts: team 1 on the south side facing north, any other team
    // opposite; the canyon's start points lie one metre further out.
    static SpawnPoint team_start(TeamId team, bool is_canyon);
    // A new own character: local_pos and local_yaw take the team's start point.
    void move_to_team_start(bool is_canyon);

    QVector3D local_pos{0.0f, 0.0f, -10.0f};
    QVector3D local_vel;
    // Degrees.
    float local_yaw = 0.0f;
    TeamId local_team = TeamId::Penguins;
    int local_hp = FULL_HP;
    int purple_snowball_ammo = 0;
    bool _is_local_dead = false;
    float _respawn_countdown = 0.0f;
    bool _is_grounded = true;
    bool _jump_requested = false;
    bool _fire_requested = false;
    float _fire_cooldown = 0.0f;
    float _fire_buffer_timer = 0.0f;
    int _input_sequence = 0;
    float _input_send_timer = 0.0f;
    // Oldest first.
    std::deque<InputRecord> _unacknowledged_inputs;

private:
    struct FireDecision {
        bool can_fire = false;
        bool firing = false;
    };

    StepOutcome dead_step(const StepInput& input);
    static QVector2D wished_direction(const StepInput& input);
    bool take_jump(const StepInput& input);
    FireDecision decide_fire(const StepInput& input);
    void face(const StepInput& input, const FireDecision& fire, const QVector2D& wish);
    QVector3D muzzle(LocalPlayerHost& host) const;
    bool take_send_turn(bool firing, bool jumped, float dt);
    void keep_record(const InputRecord& record);
    SnowballLaunch make_shot(const AimSolver::Aim& aim, LocalPlayerHost& host, int64_t now_ms);
};

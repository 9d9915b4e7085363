#pragma once
// Corrects the own player by the server's state on each tick: team, health, death, replay.

#include "arena/sim/LocalPlayerSim.h"
#include "arena/sim/MapShape.h"
#include "arena/sim/TickPlayerState.h"

// The server's position is some steps old when it arrives, so the own player is not simply put
// there: the steps the server has not applied yet are replayed from it, and only a clear
// difference between that and the predicted position moves the player.
class Reconciler {
public:
    // Above this horizontal error the player is put at the replayed position...
    static constexpr float SNAP_DISTANCE = 3.0f;
    // ...above this it moves part of the way each tick; below it the prediction stands.
    static constexpr float BLEND_DISTANCE = 1.2f;
    static constexpr float BLEND_FRACTION = 0.12f;

    struct Context {
        const MapShape& map;
        bool is_canyon = false;
        // The own character exists and is not being freed.
        bool own_character_present = true;
    };

    // What the arena does after the correction.
    struct Outcome {
        // The team changed: NetworkManager's current team takes `local_team`.
        bool team_changed = false;
        // Make a new own character (the team changed or the old one is gone); local_pos and
        // local_yaw already hold the team's start point, or the server's position after a death
        // or respawn in the same tick.
        bool respawn_character = false;
        // Health fell but the player lives: the character flashes.
        bool hit_flash = false;
        // The player died with this tick: show the death overlay.
        bool died = false;
        // The player lives again: hide the death overlay; the character stands at local_pos with
        // update_state(hp, 100, false).
        bool respawned = false;
        // The health bar and text always show local_hp afterwards.
    };

    static Outcome apply(LocalPlayerSim& player, const TickPlayerState& own, const Context& context);
};

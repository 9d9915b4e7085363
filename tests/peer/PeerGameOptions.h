#pragma once
// How the peer server's match behaves: its clock, its timings, its bots and its damage.

#include <cstdint>

struct PeerGameOptions {
    // Ticks per second while the clock runs by itself.
    double tick_rate = 20.0;
    // The program runs its clock on a timer; tests leave it off and step with PeerGame::advance.
    bool run_clock = false;
    // Bots take every empty place, so a lone player always plays five against five.
    bool fill_with_bots = true;
    int team_size = 5;
    double match_seconds = 300.0;
    // The pause before the clock starts, in which nobody moves or throws.
    double start_countdown_seconds = 5.0;
    // After the end the result stays up this long, then the next match begins in the same room.
    double end_phase_seconds = 15.0;
    double respawn_seconds = 3.0;
    // A quick match waits this long for more players before bots fill it.
    double matchmaking_seconds = 20.0;
    // One snowball's damage; a purple one does twice this.
    int hit_damage = 28;
    // Bots wander and throw by this seed, so a stepped match plays the same way every time.
    uint32_t seed = 1;
};

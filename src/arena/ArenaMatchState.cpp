/*
 * Copies each tick's values unchanged and clamps the countdown: -0.5 is stored as 0, 2.5 stays
 * 2.5.
 */
#include "arena/ArenaMatchState.h"

#include "arena/sim/TickMessage.h"

#include <algorithm>

void ArenaMatchState::take_tick(const TickMessage& tick)
{
    _score_a = tick.score_a;
    _score_b = tick.score_b;
    _time_rem = tick.time;
    _players = tick.players;
}

void ArenaMatchState::set_start_countdown(float seconds)
{
    _start_countdown = std::max(0.0f, seconds);
}

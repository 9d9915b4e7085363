#pragma once
// Applies each server tick to the arena in the game's order: scores, clock, match end, players, balls, events.

#include "engine/json/Json.h"

class ArenaGame;
struct TickMessage;

// The server decides positions, health, teams, scores, the clock and which balls exist; a tick
// is applied whole between frames, so the fixed step and the frame step always see one state.
class ArenaTickHandler {
public:
    explicit ArenaTickHandler(ArenaGame& game);

    void apply(const Json::JsonValue& tick_data);

private:
    void show_scores_and_clock(const TickMessage& tick);
    void follow_match_end(const TickMessage& tick);
    void apply_players(const TickMessage& tick);
    void apply_balls(const TickMessage& tick);

    ArenaGame& _game;
};

#pragma once
// Applies each server tick to the arena's match in the game's order: clock, scores, match end, players, balls, events.

#include <QtGlobal>

class ArenaEventFeed;
class ArenaHud;
class ArenaLocalPlayer;
class ArenaMatchState;
class ArenaRemotePlayers;
class ArenaSnowballs;
class MapEnvironment;
class MatchEndFlow;
class TabScoreboard;
struct TickMessage;

// The server decides positions, health, teams, scores, the clock and which balls exist; a tick
// is applied whole between frames, so the fixed step and the frame step always see one state.
// The screen reads the tick once and handles the link and the start countdown itself before it
// hands the tick on here.
class ArenaTickHandler {
public:
    // The parts of the arena a tick changes; each must outlive the handler.
    struct Parts {
        ArenaMatchState& state;
        const ArenaHud& hud;
        const MapEnvironment& map;
        ArenaLocalPlayer& own;
        ArenaRemotePlayers& remotes;
        ArenaSnowballs& snowballs;
        TabScoreboard& scoreboard;
        MatchEndFlow& match_end;
        ArenaEventFeed& event_feed;
    };

    explicit ArenaTickHandler(const Parts& parts);

    // `now_ms` is the frame clock's time of the tick.
    void apply(const TickMessage& tick, qint64 now_ms);

private:
    void show_scores_and_clock(const TickMessage& tick) const;
    void apply_players(const TickMessage& tick);
    void apply_balls(const TickMessage& tick, qint64 now_ms);

    Parts _parts;
};

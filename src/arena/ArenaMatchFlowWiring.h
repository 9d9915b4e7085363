#pragma once
// Builds the arena screen's match-end flow, score board and event feed over the screen's own state.

#include <memory>

class ArenaEventFeed;
class ArenaGame;
class MatchEndFlow;
class TabScoreboard;

// The three collaborators know nothing of ArenaGame; this is where their hooks are pointed at
// the screen's members, the services and the HUD nodes, so ArenaGame keeps only the calls.
class ArenaMatchFlowWiring {
public:
    static std::unique_ptr<TabScoreboard> make_scoreboard(ArenaGame& game);
    // Needs the score board made first: the end phase drives it.
    static std::unique_ptr<MatchEndFlow> make_match_end(ArenaGame& game);
    // Owned by the screen as a QObject child.
    static ArenaEventFeed* make_event_feed(ArenaGame& game);
};

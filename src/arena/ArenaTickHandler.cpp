/*
 * Spreads one server tick over the arena's parts, in the order of the numbered steps in apply().
 * The handler keeps nothing from one tick to the next; what lasts is held by the parts it refers
 * to. The order carries data: the score board is refreshed from the state, and the ball step reads
 * the own team, own position and remote players that the player step has just updated.
 */
#include "arena/ArenaTickHandler.h"

#include "arena/ArenaEventFeed.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaMatchState.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/ArenaSnowballs.h"
#include "arena/MapEnvironment.h"
#include "arena/MatchEndFlow.h"
#include "arena/TabScoreboard.h"
#include "arena/sim/TickMessage.h"
#include "network/NetworkManager.h"
#include "rules/MatchRules.h"

#include <QLabel>

#include <algorithm>

ArenaTickHandler::ArenaTickHandler(const Parts& parts) : _parts(parts) {}

void ArenaTickHandler::apply(const TickMessage& tick, qint64 now_ms)
{
    ArenaMatchState& state = _parts.state;

    // 3. The canyon's boats and river follow the server's clock; a match is taken to last
    // MATCH_SECONDS.
    if (_parts.map.flags().is_canyon) {
        // The subtraction turns time left into time elapsed: for a 180-second match, 170 left
        // gives 10. A clock above MATCH_SECONDS is held at 0.
        state.set_canyon_time(std::max(0.0, MatchRules::MATCH_SECONDS - double(tick.time)));
    }

    // 4-5. Scores and clock, kept for the score board with the tick's players.
    show_scores_and_clock(tick);
    // Must come before the score board's refresh, which is handed no tick of its own.
    state.take_tick(tick);
    _parts.scoreboard.update_tab_scoreboard();

    // 6. The end of the match, or a new match after it.
    _parts.match_end.follow_tick(tick);

    // 7-8. The own player's correction and the remote players.
    apply_players(tick);

    // 9. The snowballs.
    apply_balls(tick, now_ms);

    // 10. The events, in order.
    for (const MatchEvent& event : tick.events) {
        _parts.event_feed.add_event_notification(event);
    }
}

void ArenaTickHandler::show_scores_and_clock(const TickMessage& tick) const
{
    const ArenaHud::Nodes& nodes = _parts.hud.nodes();
    // Each label is checked by itself, so a missing one does not stop the others from being set.
    if (nodes.score_a) {
        nodes.score_a->setText(QString::number(tick.score_a));
    }
    if (nodes.score_b) {
        nodes.score_b->setText(QString::number(tick.score_b));
    }
    if (nodes.match_timer) {
        nodes.match_timer->setText(tick.clock_text());
    }
}

void ArenaTickHandler::apply_players(const TickMessage& tick)
{
    ArenaLocalPlayer& own = _parts.own;
    const QString& local_id = _parts.state.local_player_id();
    NetworkManager* network = NetworkManager::get();
    const QString nickname = network ? network->nickname() : QString();
    // A tick without the own player skips the correction, but the remote players are still
    // applied.
    if (const TickPlayerState* entry = tick.find_player(local_id)) {
        const bool team_changed = own.reconcile(*entry, nickname, _parts.map.flags().is_canyon);
        // The network is told of a team change after reconcile(), when own.sim holds the new team.
        if (team_changed && network) {
            network->set_current_team(team_number(own.sim.local_team));
        }
    }
    _parts.remotes.apply_tick(tick.players, local_id);
}

void ArenaTickHandler::apply_balls(const TickMessage& tick, qint64 now_ms)
{
    ArenaLocalPlayer& own = _parts.own;
    SnowballSync::Context context;
    context.local_player_id = _parts.state.local_player_id();
    context.local_team = own.sim.local_team;
    // Without a figure, own_position keeps the value the context started with.
    if (ArenaCharacter* figure = own.character()) {
        context.own_position = figure->global_position();
    }
    context.remotes = &_parts.remotes.set();
    context.now_ms = now_ms;
    _parts.snowballs.apply_tick(tick.balls, context);
}

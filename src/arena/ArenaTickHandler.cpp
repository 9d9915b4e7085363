#include "arena/ArenaTickHandler.h"

#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/ArenaSnowballs.h"
#include "arena/sim/TickFields.h"
#include "arena/sim/TickMessage.h"
#include "engine/SceneTree.h"
#include "network/NetworkManager.h"
#include "rules/MatchRules.h"

#include <QLabel>

#include <algorithm>

namespace {

// A match is taken to last this long; the canyon's clock runs from its start.

}  // namespace

ArenaTickHandler::ArenaTickHandler(ArenaGame& game) : _game(game) {}

void ArenaTickHandler::apply(const Json::JsonValue& tick_data)
{
    ArenaLocalPlayer& own = _game.local_player();
    const TickMessage tick =
        TickMessage::from_json(tick_data, _game.local_player_id, own.sim.local_team, own.sim.local_pos);

    // 1. A tick proves the link.
    _game._time_since_last_tick = 0.0;
    _game._show_tick_connection_status();

    // 2. The start countdown holds the play back until it reaches 0.
    _game._update_start_countdown(tick.start_countdown);

    // 3. The canyon's boats and river follow the server's clock.
    if (_game._is_canyon) {
        _game._canyon_time = std::max(0.0, MatchRules::MATCH_SECONDS - double(tick.time));
    }

    // 4-5. Scores and clock, kept for the score board.
    show_scores_and_clock(tick);
    _game._latest_score_a = tick.score_a;
    _game._latest_score_b = tick.score_b;
    _game._latest_time_rem = tick.time;
    // The board reads the same players the tick did, no more.
    Json::JsonValue players = Json::JsonValue::array();
    TickFields::for_each_entry(tick_data, "players", TickFields::MAX_TICK_PLAYERS,
                               [&players](const Json::JsonValue& entry) { players.push_back(entry); });
    _game._latest_players_cache = std::move(players);
    _game._rebuild_scoreboard_if_open();

    // 6. The end of the match, or a new match after it.
    follow_match_end(tick);

    // 7-8. The own player's correction and the remote players.
    apply_players(tick);

    // 9. The snowballs.
    apply_balls(tick);

    // 10. The events, in order.
    for (const MatchEvent& event : tick.events) {
        _game._handle_match_event(event);
    }
}

void ArenaTickHandler::show_scores_and_clock(const TickMessage& tick)
{
    const ArenaHud::Nodes& nodes = _game.hud().nodes();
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

void ArenaTickHandler::follow_match_end(const TickMessage& tick)
{
    _game._follow_match_end(tick);
}

void ArenaTickHandler::apply_players(const TickMessage& tick)
{
    ArenaLocalPlayer& own = _game.local_player();
    NetworkManager* network = NetworkManager::get();
    const QString nickname = network ? network->nickname() : QString();
    if (const TickPlayerState* entry = tick.find_player(_game.local_player_id)) {
        const bool team_changed = own.reconcile(*entry, nickname, _game._is_canyon);
        _game.local_team = own.sim.local_team;
        if (team_changed && network) {
            network->set_current_team(own.sim.local_team);
        }
    }
    _game.remote_players().apply_tick(tick.players, _game.local_player_id);
}

void ArenaTickHandler::apply_balls(const TickMessage& tick)
{
    ArenaLocalPlayer& own = _game.local_player();
    SnowballSync::Context context;
    context.local_player_id = _game.local_player_id;
    context.local_team = own.sim.local_team;
    if (ArenaCharacter* figure = own.character()) {
        context.own_position = figure->global_position();
    }
    context.remotes = &_game.remote_players().set();
    context.now_ms = _game.now_ms();
    _game.snowballs().apply_tick(tick.balls, context);
}

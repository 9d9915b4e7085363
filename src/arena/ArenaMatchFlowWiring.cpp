/*
 * Fills the hook structs of the score board, the match-end flow and the event feed with lambdas.
 * Those that need the screen capture `game` by reference, so they read its values at the moment of
 * the call, not at wiring time, and must not run after it is gone. Control runs from the match-end
 * flow through its hooks into the board, which in turn pulls its data from the screen through the
 * snapshot hook. The HUD must exist before the board and the feed are made, since its nodes are
 * read during the wiring.
 */
#include "arena/ArenaMatchFlowWiring.h"

#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "arena/ArenaEventFeed.h"
#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/MatchEndFlow.h"
#include "arena/TabScoreboard.h"
#include "engine/Input.h"
#include "network/NetworkManager.h"

#include <QLabel>
#include <QWidget>

std::unique_ptr<TabScoreboard> ArenaMatchFlowWiring::make_scoreboard(ArenaGame& game)
{
    TabScoreboard::Inputs in;
    // The temporary byte array from toLatin1() lives until the whole expression ends, so the
    // pointer stays valid for the duration of the text() call.
    in.text = [&game](const QString& key) { return game.text(key.toLatin1().constData()); };
    in.local_player_id = [&game] { return game.local_player_id; };
    in.is_match_ended = [&game] { return game._is_match_ended; };
    // Each call parses the cached JSON entries afresh and returns a separate Snapshot, so the
    // board holds no reference into the screen's cache.
    in.snapshot = [&game] {
        TabScoreboard::Snapshot snapshot;
        for (const auto& entry : game._latest_players_cache) {
            snapshot.players.push_back(TickPlayerState::from_json(entry));
        }
        snapshot.score_a = game._latest_score_a;
        snapshot.score_b = game._latest_score_b;
        snapshot.time_rem = game._latest_time_rem;
        return snapshot;
    };
    return std::make_unique<TabScoreboard>(game._hud->nodes().board, in);
}

std::unique_ptr<MatchEndFlow> ArenaMatchFlowWiring::make_match_end(ArenaGame& game)
{
    // Capturing this local reference by reference binds the hooks to the TabScoreboard itself, so
    // they still work after the function returns. They do not follow `_scoreboard`: if another
    // board is put there, the match-end flow has to be made again.
    TabScoreboard& board = *game._scoreboard;
    MatchEndFlow::Host h;
    h.text = [&game](const QString& key) { return game.text(key.toLatin1().constData()); };
    h.local_team = [&game] { return game.local_team; };
    h.latest_time_rem = [&game] { return game._latest_time_rem; };
    h.is_mobile = [&game] { return game._is_mobile(); };
    h.mobile_controls_visible = [&game] { return game._mobile_controls_visible; };
    // Nothing stays held through the end phase: no finger keeps firing, the stick springs back.
    h.release_mouse = [&game] {
        game._release_held_controls();
        Input::set_mouse_mode(Input::MouseMode::Visible);
    };
    h.capture_mouse = [] { Input::set_mouse_mode(Input::MouseMode::Captured); };
    h.set_controls_visible = [&game](bool visible) { game._hud->set_controls_visible(visible); };
    h.hide_match_end_overlay = [&game] {
        // The overlay is looked up at each call, and a HUD without one is simply passed over.
        if (QWidget* overlay = game._hud->nodes().match_end_overlay) {
            overlay->hide();
        }
    };
    h.enter_post_match_board = [&board] { board.enter_post_match(); };
    h.show_winner_banner = [&board](const QString& text, const QColor& color) { board.set_winner_banner(text, color); };
    h.refresh_scoreboard = [&board] { board.update_tab_scoreboard(); };
    h.keep_scoreboard_open = [&board] { board.keep_open(); };
    h.set_post_match_status = [&board](const QString& text, const QColor& color) {
        board.set_post_match_status(text, color);
    };
    h.leave_post_match_board = [&board] { board.leave_post_match(); };
    // The services here are fetched when the hook runs, not when it is wired, so one that is
    // absent at that moment just means the call is skipped.
    h.record_local_match_result = [](bool won) {
        if (NetworkManager* network = NetworkManager::get()) {
            network->record_local_match_result(won);
        }
    };
    h.log_match_complete = [](const QString& map_name, int duration, int score, bool won, int kills) {
        if (AnalyticsManager* analytics = AnalyticsManager::get()) {
            analytics->log_match_complete(map_name, duration, score, won, kills);
        }
    };
    h.on_match_finished = [] {
        if (AdManager* ads = AdManager::get()) {
            ads->on_match_finished();
        }
    };
    h.revive_local_player = [&game] { game._revive_local_player(); };
    h.spawn_local_player = [&game] { game._spawn_local_player(); };
    // The team is written to the simulation, the screen and NetworkManager together so that the
    // three agree. The camera takes the same yaw as the player and a level pitch, so the view
    // starts out along the figure's facing. The figure itself is not touched: a following
    // spawn_character() compares its team with sim.local_team and replaces it if they differ.
    // _sync_public_state() comes last, when the new values are in place.
    h.place_for_rejoin = [&game](int team, const QVector3D& position, float yaw) {
        LocalPlayerSim& sim = game._local->sim;
        sim.local_team = team;
        sim.local_pos = position;
        sim.local_yaw = yaw;
        game.local_team = team;
        if (NetworkManager* network = NetworkManager::get()) {
            network->set_current_team(team);
        }
        game._controls->camera_yaw = yaw;
        game._controls->camera_pitch = 0.0f;
        game._sync_public_state();
    };
    h.join_room = [](int team) {
        if (NetworkManager* network = NetworkManager::get()) {
            // An empty room id falls back to the default room; the current invite code is passed
            // along in both cases.
            const QString room = network->current_room_id().isEmpty() ? QString::fromLatin1(ArenaGame::DEFAULT_ROOM_ID)
                                                                     : network->current_room_id();
            network->join_room({room, team, network->current_invite_code()});
        }
    };
    return std::make_unique<MatchEndFlow>(h);
}

ArenaEventFeed* ArenaMatchFlowWiring::make_event_feed(ArenaGame& game)
{
    ArenaEventFeed::Hooks hooks;
    hooks.local_player_id = [&game] { return game.local_player_id; };
    hooks.show_hitmarker = [&game] { game._show_hitmarker(false); };
    // The result tells the feed whether a figure was there to flash; false means nothing was
    // shown.
    hooks.flash_local_player = [&game] {
        if (ArenaCharacter* figure = game.local_character()) {
            figure->play_hit_flash();
            return true;
        }
        return false;
    };
    hooks.flash_remote_player = [&game](const QString& id) {
        // An id without a live figure in the scene gives nullptr, and the flash is dropped.
        if (ArenaCharacter* figure = game._remotes->character(id)) {
            figure->play_hit_flash();
        }
    };
    const ArenaHud::Nodes& nodes = game._hud->nodes();
    return new ArenaEventFeed(nodes.hud, nodes.event_feed, hooks, &game);
}

// Matchmaking from the lobby: quick matches, invitations, the cancel, and the way into the arena
// once the server seats the player.

#include "lobby/MainMenu.h"

#include "lobby/LobbyPlayerState.h"
#include "lobby/MatchmakingModal.h"
#include "network/JoinRequest.h"
#include "network/NetworkManager.h"

#include <utility>

void MainMenu::_build_matchmaking_modal()
{
    if (_matchmaking_modal) {
        return;
    }
    _matchmaking_modal = new MatchmakingModal(this);
    connect(_matchmaking_modal, &MatchmakingModal::cancel_pressed, this, &MainMenu::_cancel_matchmaking);
}

void MainMenu::_start_quick_matchmaking(const QString& map_name)
{
    if (_is_transitioning) {
        return;
    }
    _build_matchmaking_modal();
    _is_matchmaking_active = true;
    _leave_late_matchmaking_room = false;
    _matchmaking_modal->show_quick_match_start(map_name);
    restack_windows();
    _matchmaking_modal->show();
    _pending_quick_match_map = map_name;
    send_or_queue_quick_match();
}

// A quick match is never queued by the socket, so one asked for while it is closed waits here
// and goes out when the socket opens.
void MainMenu::send_or_queue_quick_match()
{
    NetworkManager* nm = NetworkManager::get();
    if (!nm || !_is_matchmaking_active || _pending_quick_match_map.isEmpty()) {
        return;
    }
    if (!nm->is_connected_to_server()) {
        nm->connect_websocket();
        return;
    }
    const QString map_name = std::exchange(_pending_quick_match_map, QString());
    nm->send_quick_match(map_name, _selected_team);
}

void MainMenu::join_matchmaking_from_invite(const QString& room_id, const QString& map_name)
{
    NetworkManager* nm = NetworkManager::get();
    if (room_id.isEmpty() || !nm || _is_transitioning) {
        return;
    }
    _build_matchmaking_modal();
    _is_matchmaking_active = true;
    _leave_late_matchmaking_room = false;
    _pending_quick_match_map.clear();
    _matchmaking_modal->show_invitation(map_name);
    restack_windows();
    _matchmaking_modal->show();
    nm->join_room(JoinRequest{room_id, _selected_team, {}});
}

void MainMenu::_cancel_matchmaking()
{
    _is_matchmaking_active = false;
    _pending_quick_match_map.clear();
    if (_matchmaking_modal) {
        _matchmaking_modal->hide();
    }
    _leave_late_matchmaking_room = true;
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->leave_room();
    }
}

// A matchmaking room that the server confirms after a cancel is left again at once.
void MainMenu::leave_a_cancelled_match()
{
    if (!_leave_late_matchmaking_room || _is_transitioning || LobbyPlayerState::current_room_id().isEmpty()) {
        return;
    }
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->leave_room();
    }
}

void MainMenu::_on_matchmaking_status(const Json::JsonValue& data)
{
    if (!_is_matchmaking_active || !_matchmaking_modal || !_matchmaking_modal->isVisible()) {
        return;
    }
    _matchmaking_modal->apply_status(data);
}

void MainMenu::_on_match_start_received(const Json::JsonValue&)
{
    // A start for a match the player cancelled is not followed into the arena.
    if (!_is_matchmaking_active) {
        return;
    }
    if (_matchmaking_modal) {
        _matchmaking_modal->hide();
    }
    _is_matchmaking_active = false;
    _enter_arena();
}

void MainMenu::_on_room_joined(const QString&, const QString&)
{
    if (_is_matchmaking_active) {
        _is_matchmaking_active = false;
        if (_matchmaking_modal) {
            _matchmaking_modal->hide();
        }
        _enter_arena();
    }
}

bool MainMenu::_enter_arena()
{
    NetworkManager* nm = NetworkManager::get();
    if (_is_transitioning || !nm || LobbyPlayerState::current_room_id().isEmpty()) {
        return false;
    }
    if (!nm->change_scene_safely(QString::fromLatin1(ARENA_SCENE))) {
        return false;
    }
    _is_transitioning = true;
    return true;
}

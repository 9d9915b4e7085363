// The lobby's entry points to its join-by-code, nickname and friends windows and its toast.

#include "lobby/FriendsModal.h"
#include "lobby/JoinByCodeWindow.h"
#include "lobby/LobbyToast.h"
#include "lobby/MainMenu.h"
#include "lobby/NicknameWindow.h"

#include <QAbstractButton>
#include <QLabel>

namespace {

const QString EDIT_NICK_BUTTON = QStringLiteral("BodyContainer/MainVBox/TabContainer/LobbyBrowser/TopBar/EditNickBtn");

}  // namespace

// Until this has run, the open and apply methods below do nothing, because each checks its window
// pointer first.
void MainMenu::setup_code_and_nickname_windows()
{
    _nickname_window = NicknameWindow::attach(
        _root, [this](const QString& name) { _n.nickname_label->setText(_format_display_nickname(name)); }, this);
    if (auto* edit_nick = qobject_cast<QAbstractButton*>(node(EDIT_NICK_BUTTON))) {
        connect(edit_nick, &QAbstractButton::clicked, this, &MainMenu::_open_edit_nick_modal);
    }
    JoinByCodeWindow::Lobby lobby;
    // Passed as a callback rather than a value, so the window reads the team selected when it
    // asks, not the one selected during set-up.
    lobby.team = [this] { return _selected_team; };
    lobby.join_room = [this](const QString& room_id, int team, const QString& code) { return _join_room(room_id, team, code); };
    _join_by_code = JoinByCodeWindow::attach(_root, std::move(lobby), this);
    if (_n.enter_code) {
        connect(_n.enter_code, &QAbstractButton::clicked, this, &MainMenu::_open_enter_code_modal);
    }
}

void MainMenu::apply_code_and_nickname_texts()
{
    if (_nickname_window) {
        _nickname_window->apply_texts();
    }
    if (_join_by_code) {
        _join_by_code->apply_texts();
    }
}

void MainMenu::_open_enter_code_modal()
{
    // Stays shut once _enter_arena has begun the scene change, so no join by code starts from a
    // lobby that is being left.
    if (_join_by_code && !_is_transitioning) {
        _join_by_code->_open_enter_code_modal();
    }
}

void MainMenu::_open_edit_nick_modal()
{
    if (_nickname_window) {
        _nickname_window->_open_edit_nick_modal();
    }
}

void MainMenu::_open_friends_modal()
{
    if (!_is_ready) {
        return;
    }
    // Made on the first opening and kept for later ones, so the toast signal is connected once and
    // one request shows one toast.
    if (!_friends_modal) {
        _friends_modal = new FriendsModal(this);
        connect(_friends_modal, &FriendsModal::toast_requested, this, &MainMenu::_show_global_toast);
    }
    restack_windows();
    _friends_modal->open();
}

void MainMenu::_show_global_toast(const QString& msg)
{
    // No pointer is kept here: the toast is handed the menu and is on its own from then on.
    new LobbyToast(msg, this);
    restack_windows();
}

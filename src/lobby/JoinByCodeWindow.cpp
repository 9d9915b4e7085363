/*
 * Drives the join-by-code window: it binds the widgets found in the layout, keeps the typed or
 * pasted code in upper case and looks it up through the network manager. One lookup runs at a
 * time, and its reply either shows a status line or hands the room to the lobby's join callback.
 * Widgets other than the window itself may be absent from the layout, so they are checked before
 * use.
 */
#include "lobby/JoinByCodeWindow.h"

#include "engine/json/Json.h"
#include "engine/layout/NodePath.h"
#include "lobby/InviteCode.h"
#include "lobby/LayoutOverlay.h"
#include "lobby/LobbyModal.h"
#include "lobby/LobbyPlayerState.h"
#include "lobby/RoomRecord.h"
#include "network/NetworkManager.h"
#include "ui/ButtonCaption.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

const QString DEFAULT_MAP = QStringLiteral("Dazudoziz Arena");
// Bounds what a clipboard of any size puts through the paste rule.
constexpr qsizetype MAX_PASTED_CHARS = 256;

QString not_found_text()
{
    return lobby_pick(
        QStringLiteral("Oda bulunamadı! Arkadaşınızın oyunu başlattığından ve maçın sürdüğünden emin olun."),
        QStringLiteral("Room not found! Make sure your friend has started the game."));
}

}  // namespace

JoinByCodeWindow* JoinByCodeWindow::attach(QWidget* root, Lobby lobby, QObject* parent)
{
    auto* window = root ? NodePath::find<QWidget>(root, QString::fromLatin1(WINDOW_NAME)) : nullptr;
    // An object exists only around a window that was found, which is why the other methods use
    // _window without a null check.
    return window ? new JoinByCodeWindow(window, std::move(lobby), parent) : nullptr;
}

JoinByCodeWindow::JoinByCodeWindow(QWidget* window, Lobby lobby, QObject* parent)
    : QObject(parent), _window(window), _lobby(std::move(lobby))
{
    const QString base = QString::fromLatin1(BASE);
    _input = NodePath::find<QLineEdit>(window, base + QStringLiteral("CodeRow/CodeInput"));
    _paste = NodePath::find<QAbstractButton>(window, base + QStringLiteral("CodeRow/PasteCodeBtn"));
    _status = NodePath::find<QLabel>(window, base + QStringLiteral("StatusLabel"));
    _title = NodePath::find<QLabel>(window, base + QStringLiteral("Title"));
    _cancel = NodePath::find<QAbstractButton>(window, base + QStringLiteral("Buttons/CancelBtn"));
    _join = NodePath::find<QAbstractButton>(window, base + QStringLiteral("Buttons/JoinBtn"));
    LayoutOverlay::attach(window);
    window->hide();
    if (_status) {
        // Plain text keeps Qt from reading markup into whatever the status line is given.
        _status->setTextFormat(Qt::PlainText);
    }
    if (_input) {
        // textEdited reports the user's edits and not setText, so the upper-casing in
        // on_code_edited does not call itself again.
        connect(_input, &QLineEdit::textEdited, this, &JoinByCodeWindow::on_code_edited);
        connect(_input, &QLineEdit::returnPressed, this, &JoinByCodeWindow::_on_join_by_code_confirmed);
    }
    if (_paste) {
        connect(_paste, &QAbstractButton::clicked, this, &JoinByCodeWindow::_on_paste_code_pressed);
    }
    if (_cancel) {
        connect(_cancel, &QAbstractButton::clicked, window, &QWidget::hide);
    }
    if (_join) {
        connect(_join, &QAbstractButton::clicked, this, &JoinByCodeWindow::_on_join_by_code_confirmed);
    }
    apply_texts();
}

void JoinByCodeWindow::apply_texts()
{
    if (_title) {
        _title->setText(lobby_pick(QStringLiteral("🔑 ODA KODU İLE KATIL"), QStringLiteral("🔑 JOIN WITH A ROOM CODE")));
    }
    if (_paste) {
        ButtonCaption::set(_paste, lobby_pick(QStringLiteral("📋 Yapıştır"), QStringLiteral("📋 Paste")));
    }
    if (_cancel) {
        ButtonCaption::set(_cancel, lobby_pick(QStringLiteral("İptal"), QStringLiteral("Cancel")));
    }
    if (_join) {
        ButtonCaption::set(_join, lobby_pick(QStringLiteral("Katıl"), QStringLiteral("Join")));
    }
}

void JoinByCodeWindow::show_status(const QString& text, const QColor& color)
{
    if (_status) {
        _status->setText(text);
        // name() gives the colour as #rrggbb without alpha: RED becomes #ff6666.
        _status->setStyleSheet(QStringLiteral("color: %1; font-size: 14px; font-weight: bold;").arg(color.name()));
    }
}

void JoinByCodeWindow::_open_enter_code_modal()
{
    _window->show();
    if (_status) {
        _status->clear();
    }
    if (_input) {
        _input->clear();
        _input->setFocus(Qt::OtherFocusReason);
    }
}

void JoinByCodeWindow::open_with_prompt(const QString& text, const QColor& color)
{
    // Opening clears the status line, so the prompt has to be written afterwards.
    _open_enter_code_modal();
    show_status(text, color);
}

// Typed letters become upper case at once; the caret stays where it was.
void JoinByCodeWindow::on_code_edited()
{
    // QString::toUpper ignores the system locale, so "i" becomes a plain "I" under a Turkish
    // locale too.
    const QString upper = _input->text().toUpper();
    if (upper != _input->text()) {
        // setText moves the caret to the end, so its position is read first and put back
        // afterwards.
        const int caret = _input->cursorPosition();
        _input->setText(upper);
        _input->setCursorPosition(caret);
    }
}

void JoinByCodeWindow::_on_paste_code_pressed()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!_input || !clipboard) {
        return;
    }
    const QString code = InviteCode::from_pasted_text(clipboard->text().left(MAX_PASTED_CHARS));
    // This setText does not pass through on_code_edited; the code is already in upper case.
    _input->setText(code);
    _input->setCursorPosition(static_cast<int>(code.size()));
}

void JoinByCodeWindow::_on_join_by_code_confirmed()
{
    // Enter in the input reaches here while the join button is disabled: one lookup at a time.
    if (!_input || _lookup_in_flight) {
        return;
    }
    NetworkManager* nm = NetworkManager::get();
    // Spaces at the ends do not count towards the length: "AB7 " is three characters and is
    // refused below.
    const QString code = _input->text().trimmed().toUpper();
    if (code.size() < InviteCode::LENGTH) {
        show_status(QStringLiteral("Lütfen 4 haneli oda kodunu eksiksiz girin!"), RED);
        return;
    }
    // Leaving here, before the flag is set and the button disabled, matters: without a request no
    // reply would come to undo either.
    if (!nm) {
        return;
    }
    show_status(QStringLiteral("Oda aranıyor..."), CYAN);
    // Set before the call, so that a reply delivered during the call itself would still find the
    // flag to clear.
    _lookup_in_flight = true;
    if (_join) {
        _join->setEnabled(false);
    }
    nm->find_room_by_code_http(
        code,
        [this, code](bool ok, const Json::JsonValue& room) {
            // A failed call and a reply that is no object both go on with an empty room id and end
            // in the same "not found" text.
            const bool is_record = ok && room.is_object();
            on_lookup_reply(is_record,
                            is_record ? Json::get_line(room, "roomId", RoomRecord::MAX_TEXT_CHARS) : QString(),
                            is_record ? Json::get_line(room, "mapName", RoomRecord::MAX_TEXT_CHARS, DEFAULT_MAP)
                                      : QString(),
                            code);
        },
        this);
}

void JoinByCodeWindow::on_lookup_reply(bool ok, const QString& room_id, const QString& map_name, const QString& code)
{
    // The lookup state is undone before any of the returns below, so the player can try again
    // whatever the outcome.
    _lookup_in_flight = false;
    if (_join) {
        _join->setEnabled(true);
    }
    // A player who closed the window meanwhile has given up on this code.
    if (!_window->isVisible()) {
        return;
    }
    // A room without an id cannot be joined: the arena would fall back to some other room.
    if (!ok || room_id.isEmpty()) {
        show_status(not_found_text(), RED);
        return;
    }
    LobbyPlayerState::set_current_room_map(map_name);
    _window->hide();
    // Team 1 stands in when the lobby gave no team callback.
    const int team = _lobby.team ? _lobby.team() : 1;
    // A missing join callback counts as a refusal, the same as one that returns false.
    if (!_lobby.join_room || !_lobby.join_room(room_id, team, code)) {
        // The lobby could not leave yet (another screen change under way): the code stays.
        _window->show();
        // The input stays editable during the lookup, so the code that was looked up is written
        // back over whatever it holds now.
        _input->setText(code);
    }
}

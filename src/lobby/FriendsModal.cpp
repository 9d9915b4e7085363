/*
 * Builds the friends dialog and keeps its lists in step with the server. The constructor lays out
 * three tab pages in one scroll area and a confirmation layer above them; open() shows the dialog
 * and asks for fresh data. A successful reply is parsed into records, from which the friends and
 * requests pages are emptied and rebuilt. Removing a friend or answering a request does not touch
 * the cards directly: it calls NetworkManager and then reloads. Two counters number the reloads
 * and the sent requests, so that an answer overtaken by a newer call is dropped.
 */
#include "lobby/FriendsModal.h"

#include "lobby/LobbyPlayerState.h"
#include "network/NetworkManager.h"
#include "ui/ButtonCaption.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QSize PANEL_MIN_SIZE(540, 480);
constexpr int SCROLL_MIN_HEIGHT = 320;
// A server message longer than this is cut before it is shown.
constexpr qsizetype MAX_MESSAGE_CHARS = 200;
const QColor ONLINE_GREEN = QColor::fromRgbF(0.35f, 0.95f, 0.65f);
const QColor OFFLINE_GREY = QColor::fromRgbF(0.62f, 0.66f, 0.72f);
const QColor HEADING = QColor::fromRgbF(0.75f, 0.88f, 1.0f);
const QColor QUIET = QColor::fromRgbF(0.62f, 0.7f, 0.8f);
const QColor BLUE_BUTTON = QColor::fromRgbF(0.2f, 0.5f, 0.9f);
const QColor GREEN_BUTTON = QColor::fromRgbF(0.15f, 0.65f, 0.4f);
const QColor RED_BUTTON = QColor::fromRgbF(0.78f, 0.22f, 0.25f);
const QColor DARK_RED_BUTTON = QColor::fromRgbF(0.5f, 0.1f, 0.13f);
const QColor GREY_BUTTON = QColor::fromRgbF(0.3f, 0.36f, 0.45f);

QString css(const QColor& color)
{
    // Gives "#AARRGGBB", alpha first, which is the order Qt reads; plain white becomes
    // "#ffffffff".
    return color.name(QColor::HexArgb);
}

QPushButton* make_button(const QString& name, const QString& text, const QColor& color, const QSize& size,
                         QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    ButtonCaption::set(button, text);
    button->setFixedSize(size);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 12px; font-weight: bold;"
                                         " padding: 0px; border-radius: 8px; }")
                              .arg(css(color)));
    return button;
}

QFrame* make_card(const QString& name, QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(name);
    // The "#name" selector keeps border and background on the frame itself; a bare declaration
    // would pass them on to the labels and buttons inside the card.
    card->setStyleSheet(QStringLiteral("#%1 { background: rgba(255, 255, 255, 18); border: 1px solid rgba(140, 200, 255, 60);"
                                       " border-radius: 12px; }")
                            .arg(name));
    return card;
}

void style_tab(QAbstractButton* button, const QColor& color)
{
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; font-size: 14px; font-weight: bold;"
                                         " padding: 0px 8px; border-radius: 10px; }")
                              .arg(css(color)));
}

}  // namespace

FriendsModal::FriendsModal(QWidget* parent)
    : LobbyModal(QStringLiteral("FriendsModal"), QColor::fromRgbF(0.0f, 0.0f, 0.0f, 0.72f), DRAW_ORDER, parent)
{
    QWidget* panel = card();
    panel->setMinimumSize(PANEL_MIN_SIZE);
    panel->setStyleSheet(QStringLiteral("#MainCard { background: rgba(10, 24, 48, 250); border: 2px solid #7fd4ff;"
                                        " border-radius: 18px; }"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(14);

    auto* header = new QHBoxLayout();
    header->setSpacing(8);
    QLabel* title = make_label(QStringLiteral("👥 Arkadaşlar & İstekler"), 19, Qt::white, panel);
    title->setObjectName(QStringLiteral("FriendsTitle"));
    header->addWidget(title, 1);
    _close_button = make_button(QStringLiteral("FriendsCloseBtn"), QStringLiteral("✕"), GREY_BUTTON, QSize(36, 36), panel);
    // Closing hides the dialog and destroys nothing, so the lists and the active tab are still
    // there at the next open().
    connect(_close_button, &QAbstractButton::clicked, this, &QWidget::hide);
    header->addWidget(_close_button);
    column->addLayout(header);

    auto* tabs = new QHBoxLayout();
    tabs->setSpacing(8);
    const QStringList captions{QStringLiteral("Arkadaşlarım"), QStringLiteral("İstekler"), QStringLiteral("Arkadaş Ekle")};
    QList<QAbstractButton*> buttons;
    for (int i = 0; i < captions.size(); ++i) {
        auto* tab = new QPushButton(panel);
        tab->setObjectName(QStringLiteral("FriendsTab%1").arg(i));
        ButtonCaption::set(tab, captions.at(i));
        tab->setFixedHeight(36);
        // An ignored width hint, together with the equal stretch below, keeps the three tabs
        // equally wide even when a count makes one caption longer than the others.
        tab->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The index is captured by value, so each tab keeps its own number after the loop has
        // moved on.
        connect(tab, &QAbstractButton::clicked, this, [this, i] { _switch_friends_tab(i); });
        tabs->addWidget(tab, 1);
        buttons.append(tab);
    }
    // The order of the captions defines the tab numbers: 0 friends, 1 requests, 2 add.
    // tab_button(), page() and _switch_friends_tab() rely on the same numbers, so a reordering has
    // to be made in all of them.
    _friends_tab_friends_btn = buttons.at(0);
    _friends_tab_requests_btn = buttons.at(1);
    _friends_tab_add_btn = buttons.at(2);
    column->addLayout(tabs);

    _scroll = new QScrollArea(panel);
    _scroll->setObjectName(QStringLiteral("FriendsScroll"));
    _scroll->setMinimumHeight(SCROLL_MIN_HEIGHT);
    // Lets the pages follow the width of the viewport; with the horizontal bar switched off, wider
    // content could not be scrolled into view.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto* pages = new QWidget();
    pages->setObjectName(QStringLiteral("FriendsPages"));
    pages->setStyleSheet(QStringLiteral("#FriendsPages { background: transparent; }"));
    auto* pages_column = new QVBoxLayout(pages);
    pages_column->setContentsMargins(0, 0, 4, 0);
    // Builds an empty page in the shared column. All three pages sit under one another there, and
    // since a layout gives hidden widgets no space, the visible one moves to the top. The spacing
    // is the gap between the cards or rows of that page.
    const auto make_page = [pages, pages_column](const QString& name, int spacing) {
        auto* page = new QWidget(pages);
        page->setObjectName(name);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(spacing);
        layout->setAlignment(Qt::AlignTop);
        pages_column->addWidget(page);
        return page;
    };
    _friends_content_friends = make_page(QStringLiteral("FriendsPage"), 8);
    _friends_content_requests = make_page(QStringLiteral("RequestsPage"), 10);
    _friends_content_add = make_page(QStringLiteral("AddFriendPage"), 12);
    pages_column->addStretch(1);
    _scroll->setWidget(pages);
    column->addWidget(_scroll, 1);

    build_add_page();
    build_remove_confirmation();
    // Hides the two inactive pages and colours the tabs. Without this call all three pages would
    // show at once, as nothing before it sets their visibility.
    _switch_friends_tab(_friends_active_tab);
}

void FriendsModal::build_add_page()
{
    // The cast is unchecked and holds because make_page() gives every page a QVBoxLayout. The two
    // render methods depend on the same thing.
    auto* page = static_cast<QVBoxLayout*>(_friends_content_add->layout());
    QLabel* hint = make_label(QStringLiteral("Arkadaşının oyun içi takma adını (Nickname) girerek hemen istek gönder:"), 14,
                              HEADING, _friends_content_add);
    hint->setWordWrap(true);
    page->addWidget(hint);
    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    _friends_add_input = new QLineEdit(_friends_content_add);
    _friends_add_input->setObjectName(QStringLiteral("FriendNameInput"));
    _friends_add_input->setPlaceholderText(QStringLiteral("Oyuncu Adı..."));
    _friends_add_input->setFixedHeight(42);
    // The line edit itself enforces the limit, so a longer pasted name is cut as well as a typed
    // one.
    _friends_add_input->setMaxLength(FriendsReply::MAX_NICKNAME_CHARS);
    _friends_add_input->setStyleSheet(QStringLiteral("QLineEdit { min-width: 0px; }"));
    row->addWidget(_friends_add_input, 1);
    _send_button = make_button(QStringLiteral("SendFriendRequestBtn"), QStringLiteral("İstek Gönder"), GREEN_BUTTON,
                               QSize(120, 42), _friends_content_add);
    connect(_send_button, &QAbstractButton::clicked, this, &FriendsModal::_on_send_friend_request);
    row->addWidget(_send_button);
    page->addLayout(row);
    _friends_add_status_lbl = make_label(QString(), 14, Qt::white, _friends_content_add);
    _friends_add_status_lbl->setObjectName(QStringLiteral("FriendAddStatus"));
    _friends_add_status_lbl->setAlignment(Qt::AlignCenter);
    _friends_add_status_lbl->setWordWrap(true);
    page->addWidget(_friends_add_status_lbl);
}

void FriendsModal::build_remove_confirmation()
{
    // A child of the dialog rather than of the card, and in no layout, so it can cover the whole
    // dialog, card included. Its size therefore has to be set by hand, here, in resizeEvent() and
    // in ask_to_remove().
    _confirm = new QWidget(this);
    _confirm->setObjectName(QStringLiteral("RemoveFriendConfirm"));
    _confirm->setAttribute(Qt::WA_StyledBackground);
    _confirm->setStyleSheet(QStringLiteral("#RemoveFriendConfirm { background: rgba(0, 0, 0, 120); }"
                                           " #ConfirmCard { background: rgba(40, 16, 26, 250); border: 2px solid #ff8a8a;"
                                           " border-radius: 14px; }"));
    auto* centring = new QVBoxLayout(_confirm);
    centring->setAlignment(Qt::AlignCenter);
    auto* box = new QWidget(_confirm);
    box->setObjectName(QStringLiteral("ConfirmCard"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setMinimumWidth(360);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    _confirm_question = make_label(QString(), 15, Qt::white, box);
    _confirm_question->setAlignment(Qt::AlignCenter);
    _confirm_question->setWordWrap(true);
    column->addWidget(_confirm_question);
    auto* row = new QHBoxLayout();
    row->setSpacing(10);
    _confirm_no = make_button(QStringLiteral("KeepFriendBtn"), QStringLiteral("Vazgeç"), GREY_BUTTON, QSize(110, 36), box);
    _confirm_yes = make_button(QStringLiteral("ConfirmRemoveBtn"), QStringLiteral("Evet, Sil"), DARK_RED_BUTTON,
                               QSize(110, 36), box);
    row->addStretch(1);
    row->addWidget(_confirm_no);
    row->addWidget(_confirm_yes);
    row->addStretch(1);
    column->addLayout(row);
    centring->addWidget(box, 0, Qt::AlignCenter);
    // Declining only hides the layer. The stored id stays behind, and the next ask_to_remove()
    // overwrites it.
    connect(_confirm_no, &QAbstractButton::clicked, _confirm, &QWidget::hide);
    connect(_confirm_yes, &QAbstractButton::clicked, this, [this] {
        _confirm->hide();
        // std::exchange() hands over the id and empties the member in one step, so a confirmed id
        // is used for one removal and does not linger.
        remove_then_reload(std::exchange(_remove_user_id, QString()));
    });
    _confirm->setGeometry(rect());
    _confirm->hide();
}

void FriendsModal::resizeEvent(QResizeEvent* event)
{
    LobbyModal::resizeEvent(event);
    // Keeps the confirmation covering the dialog when its size changes. _confirm is used without a
    // null test, so it has to exist before a resize event can arrive; the constructor sees to
    // that.
    _confirm->setGeometry(rect());
}

QAbstractButton* FriendsModal::tab_button(int tab_idx) const
{
    switch (tab_idx) {
    case 0: return _friends_tab_friends_btn;
    case 1: return _friends_tab_requests_btn;
    case 2: return _friends_tab_add_btn;
    default: return nullptr;
    }
}

QWidget* FriendsModal::page(int tab_idx) const
{
    switch (tab_idx) {
    case 0: return _friends_content_friends;
    case 1: return _friends_content_requests;
    case 2: return _friends_content_add;
    default: return nullptr;
    }
}

void FriendsModal::open()
{
    // A question left open when the dialog was last closed must not reappear, as it would still
    // refer to the earlier choice.
    _confirm->hide();
    // Showing comes before the reload at the end: _refresh_friends_data() returns at once while
    // the dialog is not visible, so the reverse order would leave the old lists in place.
    show();
    raise();
    pop_in(card()->minimumSize());
    _switch_friends_tab(_friends_active_tab);
    _refresh_friends_data();
}

void FriendsModal::_switch_friends_tab(int tab_idx)
{
    // An index outside 0 to 2 matches no page and would hide all three, so it is ignored and the
    // current tab stays.
    if (tab_idx < 0 || tab_idx > 2) {
        return;
    }
    _friends_active_tab = tab_idx;
    for (int i = 0; i < 3; ++i) {
        page(i)->setVisible(i == tab_idx);
        style_tab(tab_button(i), i == tab_idx ? TAB_ACTIVE : TAB_IDLE);
    }
}

void FriendsModal::_refresh_friends_data()
{
    NetworkManager* nm = NetworkManager::get();
    // A hidden dialog does not ask the server for anything. Changes that are missed meanwhile are
    // picked up by the reload in open().
    if (!isVisible() || !nm) {
        return;
    }
    // Numbers this reload so that a late answer can be recognised. If reload 4 is still waiting
    // when reload 5 starts, the answer to 4 finds 4 != 5 and is dropped, whichever of the two
    // arrives first. It also leaves _reload_in_flight set, because that flag now belongs to reload
    // 5.
    const quint64 generation = ++_reload_generation;
    _reload_in_flight = true;
    nm->get_friends(
        [this, generation](bool ok, const Json::JsonValue& reply) {
            if (generation != _reload_generation) {
                return;
            }
            _reload_in_flight = false;
            // After a failure the previous cards and counts stay on screen instead of giving way
            // to empty lists.
            if (!ok) {
                return;
            }
            const FriendsReply lists = FriendsReply::read(reply);
            _render_friends_list(lists.friends);
            _render_requests_list(lists.pendingIncoming, lists.pendingOutgoing);
            ButtonCaption::set(_friends_tab_friends_btn, QStringLiteral("Arkadaşlarım (%1)").arg(lists.friends.size()));
            // Both directions count here: 2 incoming and 1 outgoing requests give "İstekler (3)",
            // while the headings on the page show 2 and 1 separately.
            ButtonCaption::set(_friends_tab_requests_btn,
                               QStringLiteral("İstekler (%1)").arg(lists.pendingIncoming.size() + lists.pendingOutgoing.size()));
        },
        this);
}

void FriendsModal::clear_page(QVBoxLayout* page)
{
    // takeAt() gives up ownership of the item, and the item does not own its widget, so both are
    // deleted; it returns null once the layout is empty, which ends the loop. The widgets go at
    // once, with their child buttons, so calling this straight from a card button's click handler
    // would destroy the button while it is still emitting its signal.
    while (QLayoutItem* item = page->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void FriendsModal::_render_friends_list(const QList<FriendRecord>& friends)
{
    auto* page = static_cast<QVBoxLayout*>(_friends_content_friends->layout());
    // The page is rebuilt from nothing each time, so neither old cards nor an earlier "no friends"
    // label can remain beside the new content.
    clear_page(page);
    if (friends.isEmpty()) {
        QLabel* empty = make_label(QStringLiteral("Henüz arkadaş eklemediniz.\n'Arkadaş Ekle' sekmesinden bir oyuncu adı "
                                                  "girerek istek gönderebilirsiniz."),
                                   14, QUIET, _friends_content_friends);
        empty->setObjectName(QStringLiteral("NoFriendsLabel"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        page->addWidget(empty);
        return;
    }
    for (const FriendRecord& person : friends) {
        QFrame* card = make_card(QStringLiteral("FriendCard"), _friends_content_friends);
        // All friend cards share one object name, which the style sheet selector needs; the
        // property is what tells one card from another.
        card->setProperty("userId", person.userId);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(10);
        // A font without colour emoji draws the dot in the label's colour.
        QLabel* dot = make_label(person.isOnline ? QStringLiteral("🟢") : QStringLiteral("⚪"), 14,
                                 person.isOnline ? ONLINE_GREEN : Qt::white, card);
        dot->setObjectName(QStringLiteral("OnlineDot"));
        row->addWidget(dot);
        auto* names = new QVBoxLayout();
        names->setSpacing(2);
        QLabel* name = make_label(person.nickname, 15, Qt::white, card);
        name->setObjectName(QStringLiteral("FriendName"));
        QLabel* state = make_label(person.isOnline ? QStringLiteral("Çevrimiçi") : QStringLiteral("Çevrimdışı"), 12,
                                   person.isOnline ? ONLINE_GREEN : OFFLINE_GREY, card);
        state->setObjectName(QStringLiteral("OnlineState"));
        names->addWidget(name);
        names->addWidget(state);
        row->addLayout(names, 1);
        QPushButton* invite = make_button(QStringLiteral("InviteFriendBtn"), QStringLiteral("Maça Çağır"), BLUE_BUTTON,
                                          QSize(100, 34), card);
        // The slot takes no person, so the button does the same thing on every card.
        connect(invite, &QAbstractButton::clicked, this, &FriendsModal::invite_friends);
        row->addWidget(invite);
        QPushButton* remove = make_button(QStringLiteral("RemoveFriendBtn"), QStringLiteral("Sil"), DARK_RED_BUTTON,
                                          QSize(44, 34), card);
        // Captures a copy of the record, since the list passed in belongs to the reply handler and
        // is gone by the time someone clicks.
        connect(remove, &QAbstractButton::clicked, this, [this, person] { ask_to_remove(person); });
        row->addWidget(remove);
        page->addWidget(card);
    }
}

void FriendsModal::_render_requests_list(const QList<FriendRequestRecord>& incoming,
                                         const QList<FriendRequestRecord>& outgoing)
{
    auto* page = static_cast<QVBoxLayout*>(_friends_content_requests->layout());
    clear_page(page);
    QWidget* host = _friends_content_requests;
    const auto heading = [host, page](const QString& name, const QString& text) {
        QLabel* label = make_label(text, 15, HEADING, host);
        label->setObjectName(name);
        // setStyleSheet() replaces the whole sheet, so the bold weight is appended to what the
        // label already has instead of being set alone.
        label->setStyleSheet(label->styleSheet() + QStringLiteral(" font-weight: bold;"));
        page->addWidget(label);
    };
    const auto quiet = [host, page](const QString& name, const QString& text) {
        QLabel* label = make_label(text, 13, QUIET, host);
        label->setObjectName(name);
        page->addWidget(label);
    };

    // The heading is added even for an empty list, with a count of 0 and the quiet line under it,
    // so the page keeps both sections whatever the reply holds.
    heading(QStringLiteral("IncomingHeading"), QStringLiteral("📥 Gelen Arkadaşlık İstekleri (%1)").arg(incoming.size()));
    if (incoming.isEmpty()) {
        quiet(QStringLiteral("NoIncomingLabel"), QStringLiteral("Gelen arkadaşlık isteği yok."));
    }
    for (const FriendRequestRecord& request : incoming) {
        QFrame* card = make_card(QStringLiteral("IncomingRequestCard"), host);
        card->setProperty("userId", request.userId);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(8);
        QLabel* name = make_label(request.nickname, 14, Qt::white, card);
        name->setObjectName(QStringLiteral("RequestName"));
        row->addWidget(name, 1);
        QPushButton* accept = make_button(QStringLiteral("AcceptRequestBtn"), QStringLiteral("Kabul Et"), GREEN_BUTTON,
                                          QSize(80, 32), card);
        QPushButton* decline = make_button(QStringLiteral("DeclineRequestBtn"), QStringLiteral("Reddet"), RED_BUTTON,
                                           QSize(75, 32), card);
        // Copied into a local for the two handlers, which outlive the loop variable and the list
        // behind it.
        const QString user_id = request.userId;
        connect(accept, &QAbstractButton::clicked, this, [this, user_id] { respond_then_reload(user_id, true); });
        connect(decline, &QAbstractButton::clicked, this, [this, user_id] { respond_then_reload(user_id, false); });
        row->addWidget(accept);
        row->addWidget(decline);
        page->addWidget(card);
    }

    heading(QStringLiteral("OutgoingHeading"), QStringLiteral("📤 Giden Arkadaşlık İstekleri (%1)").arg(outgoing.size()));
    if (outgoing.isEmpty()) {
        quiet(QStringLiteral("NoOutgoingLabel"), QStringLiteral("Giden istek bulunmuyor."));
    }
    for (const FriendRequestRecord& request : outgoing) {
        QFrame* card = make_card(QStringLiteral("OutgoingRequestCard"), host);
        card->setProperty("userId", request.userId);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(8);
        QLabel* name = make_label(QStringLiteral("%1 (Beklemede)").arg(request.nickname), 14, Qt::white, card);
        name->setObjectName(QStringLiteral("RequestName"));
        row->addWidget(name, 1);
        QPushButton* withdraw = make_button(QStringLiteral("CancelRequestBtn"), QStringLiteral("İptal Et"), GREY_BUTTON,
                                            QSize(75, 32), card);
        const QString user_id = request.userId;
        // Withdrawing a request uses the same server call as deleting a friend, but goes ahead
        // without the confirmation step.
        connect(withdraw, &QAbstractButton::clicked, this, [this, user_id] { remove_then_reload(user_id); });
        row->addWidget(withdraw);
        page->addWidget(card);
    }
}

void FriendsModal::ask_to_remove(const FriendRecord& person)
{
    // Holds the choice until the yes button takes it. There is one slot, so asking about another
    // friend replaces the earlier id along with the question text.
    _remove_user_id = person.userId;
    _confirm_question->setText(QStringLiteral("%1 arkadaş listenden silinsin mi?").arg(person.nickname));
    _confirm->setGeometry(rect());
    _confirm->show();
    // Raised last so that the layer lies above the card and receives the clicks meant for the
    // buttons beneath it.
    _confirm->raise();
}

// The server's call invites all of the player's friends at once, to the room the player is in
// (none while in the lobby) on the player's map; the toast says exactly that.
void FriendsModal::invite_friends()
{
    NetworkManager* nm = NetworkManager::get();
    if (!nm) {
        return;
    }
    const QString map = LobbyPlayerState::current_room_map();
    nm->invite_friends_to_game(
        LobbyPlayerState::current_room_id(), map.isEmpty() ? DEFAULT_INVITE_MAP : map,
        [this](bool ok, const QString&) {
            // A failed invitation shows no toast, and the message that comes with the answer is
            // not used.
            if (ok) {
                emit toast_requested(QStringLiteral("Tüm arkadaşlarına maç daveti ve bildirimi gönderildi!"));
            }
        },
        this);
}

void FriendsModal::remove_then_reload(const QString& user_id)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        // The result is ignored on purpose of the reload: whether the removal worked or failed,
        // the lists are fetched again and show what the server holds. Friend removal and request
        // withdrawal both end here.
        nm->remove_friend(user_id, [this](bool, const QString&) { _refresh_friends_data(); }, this);
    }
}

void FriendsModal::respond_then_reload(const QString& user_id, bool accept)
{
    if (NetworkManager* nm = NetworkManager::get()) {
        // Reloads after either answer and after a failure too. An accepted player should move from
        // one list to the other, and both are redrawn from a single reply.
        nm->respond_friend_request(user_id, accept, [this](bool, const QString&) { _refresh_friends_data(); }, this);
    }
}

void FriendsModal::set_add_message(const QString& text, const QColor& color)
{
    // Handles the dialog's own texts and messages from the server alike, so the length limit is
    // applied here and not by the callers.
    _friends_add_status_lbl->setText(Json::one_line(text, MAX_MESSAGE_CHARS));
    // The sheet is replaced as a whole to change the colour, so font size and transparent
    // background have to be repeated with it.
    _friends_add_status_lbl->setStyleSheet(QStringLiteral("font-size: 14pt; color: %1; background: transparent;").arg(css(color)));
}

void FriendsModal::_on_send_friend_request()
{
    // Outer spaces are dropped, so "  Ali " is sent as "Ali", and input made of spaces counts as
    // empty and is stopped before any network call.
    const QString target = _friends_add_input->text().trimmed();
    if (target.isEmpty()) {
        set_add_message(QStringLiteral("Lütfen bir oyuncu adı girin."), MESSAGE_RED);
        return;
    }
    NetworkManager* nm = NetworkManager::get();
    if (!nm) {
        return;
    }
    set_add_message(QStringLiteral("İstek gönderiliyor..."), MESSAGE_BLUE);
    // A second click while the first request is waiting sends another one, and only the answer to
    // the latest may set the message. The counter is separate from _reload_generation, so a reload
    // in between does not suppress the answer.
    const quint64 generation = ++_send_generation;
    nm->send_friend_request(
        target,
        [this, generation](bool ok, const QString& message) {
            if (generation != _send_generation) {
                return;
            }
            set_add_message(message, ok ? MESSAGE_GREEN : MESSAGE_RED);
            // The field is cleared on success only, so a name that was refused stays there to be
            // corrected. The reload then brings the outgoing list and the tab count up to date.
            if (ok) {
                _friends_add_input->clear();
                _refresh_friends_data();
            }
        },
        this);
}

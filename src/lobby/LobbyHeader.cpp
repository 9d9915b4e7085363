/*
 * Finds the header's nodes in the lobby's layout, adds the online, friends and level widgets to
 * them, and redraws captions, tints and badges from the services. The constructor only looks nodes
 * up; set_up() then builds and wires, connect_services() subscribes to signals, and the apply_
 * methods refresh texts whenever the lobby calls them. Signal handlers end in the same _update_
 * methods, which read the managers again and tolerate a missing one. The profile menu is built at
 * its first opening, and opening and closing it both go through _toggle_user_dropdown(). Built
 * widgets belong to their Qt parents, so the header deletes none of them.
 */
#include "lobby/LobbyHeader.h"

#include "ads/AdManager.h"
#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "engine/layout/NodePath.h"
#include "lobby/FriendsButton.h"
#include "lobby/LobbyHeaderTexts.h"
#include "lobby/LobbyModal.h"
#include "lobby/ProfileMenu.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "ui/ButtonCaption.h"
#include "ui/HelpLegalModal.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTouchEvent>

#include <algorithm>

namespace {

// Node paths below the layout's root. CARD_BOX and COINS end with a slash, so a node name is
// appended to them directly; ROW has none, so its users add "/NotifBellBtn" and the like.
const QString ROW = QStringLiteral("Header/ProfileRow");
const QString CARD = QStringLiteral("Header/ProfileRow/UserProfileCard");
const QString CARD_BOX = QStringLiteral("Header/ProfileRow/UserProfileCard/Margin/HBox/");
const QString COINS = QStringLiteral("Header/ProfileRow/CoinBadge/Margin/HBox/");

const QColor BELL_UNREAD_TINT = QColor::fromRgbF(1.0f, 0.88f, 0.25f);
const QColor BELL_IDLE_TINT = QColor::fromRgbF(0.85f, 0.95f, 1.0f, 0.9f);
const QColor SERVER_ONLINE_TINT = QColor::fromRgbF(0.35f, 0.95f, 0.45f);
const QColor SERVER_OFFLINE_TINT = QColor::fromRgbF(0.95f, 0.35f, 0.35f);
constexpr double ONLINE_PULSE_SCALE = 1.06;
constexpr double ONLINE_PULSE_UP_SECONDS = 0.12;
constexpr double ONLINE_PULSE_DOWN_SECONDS = 0.16;
constexpr double COIN_PULSE_SCALE = 1.15;
constexpr double COIN_PULSE_UP_SECONDS = 0.12;
constexpr double COIN_PULSE_DOWN_SECONDS = 0.15;

void set_tint(QWidget* widget, const QColor& tint)
{
    if (widget) {
        TransformEffect::of(widget)->set_modulate(tint);
    }
}

// Scales a widget about its centre up to a size and back.
void pulse(QWidget* widget, double scale, double up_seconds, Tween::Trans up_trans, Tween::Ease up_ease,
           double down_seconds)
{
    SceneTree* tree = SceneTree::get();
    if (!widget || !tree) {
        return;
    }
    TransformEffect* look = TransformEffect::of(widget);
    // The pivot is set at every pulse because the widget may have changed size since the last one:
    // a badge of 150 by 48 gets (75, 24). With a stale pivot it would grow off centre.
    look->set_pivot_offset(QPointF(widget->width() / 2.0, widget->height() / 2.0));
    Tween* tween = tree->create_tween(widget);
    tween->tween_property(look, "scale", QPointF(scale, scale), up_seconds).set_trans(up_trans).set_ease(up_ease);
    // The way back aims at a fixed 1.0, not at the scale the widget had before the pulse, so a
    // widget that rests at another scale would lose it here.
    tween->tween_property(look, "scale", QPointF(1.0, 1.0), down_seconds)
        .set_trans(Tween::Trans::Sine)
        .set_ease(Tween::Ease::InOut);
}

// Puts a built widget into the header row right after another one, or at its end.
void insert_after(QWidget* row, QWidget* before, QWidget* widget)
{
    // Only a box layout has positions to insert at. With another layout, or none, the widget
    // merely becomes a child of the row and nothing places it.
    auto* line = qobject_cast<QBoxLayout*>(row->layout());
    if (!line) {
        widget->setParent(row);
        return;
    }
    // indexOf gives -1 for a widget outside this layout, just as for a null one, and both cases go
    // to the end. In a row of five, a neighbour at index 1 puts the new widget at 2.
    const int at = before ? line->indexOf(before) : -1;
    line->insertWidget(at < 0 ? line->count() : at + 1, widget, 0, Qt::AlignVCenter);
}

bool contains_global(const QWidget* widget, const QPointF& global)
{
    // A hidden or null widget contains no point, so a press where it would have stood counts as
    // outside. The test is made in global coordinates because the widgets compared do not share a
    // parent.
    return widget && widget->isVisible()
           && QRectF(widget->mapToGlobal(QPointF(0, 0)), QSizeF(widget->size())).contains(global);
}

}  // namespace

LobbyHeader::LobbyHeader(QWidget* root, QWidget* layers, Hooks hooks, QObject* parent)
    : QObject(parent), _root(root), _layers(layers), _hooks(std::move(hooks))
{
    // The slot's type picks the type that is searched for. Later code tests these pointers before
    // using them, so one that stays null switches off its own part of the header and leaves the
    // rest working.
    const auto find = [root]<class T>(T*& slot, const QString& path) { slot = NodePath::find<T>(root, path); };
    find(_row, ROW);
    find(_card, CARD);
    find(_avatar_icon, CARD_BOX + QStringLiteral("AvatarCircle/AvatarIcon"));
    find(_nick_box, CARD_BOX + QStringLiteral("NickBox"));
    find(_nickname_label, CARD_BOX + QStringLiteral("NickBox/NicknameLabel"));
    find(_dropdown_arrow, CARD_BOX + QStringLiteral("DropdownArrow"));
    find(_notif_bell_btn, ROW + QStringLiteral("/NotifBellBtn"));
    find(_coin_badge, ROW + QStringLiteral("/CoinBadge"));
    find(_coin_label, COINS + QStringLiteral("CoinLabel"));
    find(_coin_plus, COINS + QStringLiteral("CoinPlusBtn"));
    find(_faq_btn, ROW + QStringLiteral("/FaqBtn"));
    find(_legal_btn, ROW + QStringLiteral("/LegalBtn"));
    find(_lang_toggle_btn, ROW + QStringLiteral("/LangToggleBtn"));
    // QLabel guesses the format by default and would render a nickname such as "<b>Ada</b>" in
    // bold. As plain text it shows exactly the characters it has.
    for (QLabel* label : {_nickname_label, _avatar_icon, _coin_label}) {
        if (label) {
            label->setTextFormat(Qt::PlainText);
        }
    }
}

LobbyHeader::~LobbyHeader() = default;

bool LobbyHeader::in_tree() const
{
    // Without the hook the lobby counts as being in the tree, so updates are shown.
    return !_hooks.in_tree || _hooks.in_tree();
}

// Call this once, after construction: a second call would build another set of badges and connect
// the buttons again, so that one click acted twice.
void LobbyHeader::set_up()
{
    if (_notif_bell_btn) {
        connect(_notif_bell_btn, &QAbstractButton::clicked, this, [] {
            if (NotificationManager* notifications = NotificationManager::get()) {
                notifications->open_notification_center();
            }
        });
        // The signal reports later changes only, so the count that already stands is read here.
        const NotificationManager* notifications = NotificationManager::get();
        _update_notif_bell_text(notifications ? notifications->get_unread_count() : 0);
    }
    // The online badge has to come first, since the friends button is inserted right after it. In
    // the other order _online_badge_panel would still be null and the button would land at the end
    // of the row.
    if (_row) {
        build_online_badge();
        build_friends_button();
    }
    if (_nick_box) {
        build_level_badge();
        // The level label is created without text; this call fills it from NetworkManager, or
        // leaves it empty when there is no manager.
        _update_level_ui();
    }
    if (_card) {
        _card->setCursor(Qt::PointingHandCursor);
        _card->installEventFilter(this);
    }

    if (auto* help = qobject_cast<HelpLegalModal*>(NodePath::find(_root, QStringLiteral("HelpLegalModal")))) {
        // The window covers the whole lobby, above its other windows but under the profile menu.
        _help_modal = help;
        // The window is looked up under _root before it moves to _layers; from then on _help_modal
        // leads to it. The explicit hide afterwards keeps Qt from showing it together with its new
        // parent.
        help->setParent(_layers);
        help->setProperty(LobbyModal::DRAW_ORDER_PROPERTY, HELP_DRAW_ORDER);
        help->hide();
    }
    if (_faq_btn) {
        connect(_faq_btn, &QAbstractButton::clicked, this, [this] { open_help(0); });
    }
    if (_legal_btn) {
        connect(_legal_btn, &QAbstractButton::clicked, this, [this] { open_help(1); });
    }
    if (AdManager* ads = AdManager::get()) {
        connect(ads, &AdManager::ad_mode_changed, this, &LobbyHeader::apply_ad_availability);
    }
    // Applied once by hand, because ad_mode_changed says nothing of the mode that is already set.
    apply_ad_availability();
}

void LobbyHeader::connect_services(QList<QMetaObject::Connection>& tree_connections)
{
    if (AudioManager* audio = AudioManager::get()) {
        // This connection is not added to tree_connections, so it outlasts the lobby's leaving the
        // tree and ends when either object is destroyed. Before the menu exists the handler does
        // nothing.
        connect(audio, &AudioManager::mute_changed, this, [this] { _update_user_dropdown_texts(); });
    }
    if (NotificationManager* notifications = NotificationManager::get()) {
        tree_connections << connect(notifications, &NotificationManager::notifications_updated, this,
                                    &LobbyHeader::_on_notifications_updated);
    }
    if (NetworkManager* nm = NetworkManager::get()) {
        tree_connections << connect(nm, &NetworkManager::online_count_updated, this,
                                    &LobbyHeader::_on_online_count_updated);
    }
}

// --- Built parts ---------------------------------------------------------------------------

void LobbyHeader::build_online_badge()
{
    auto* badge = new QFrame(_row);
    // The object names are the selectors of the style sheet below. Renaming a widget without
    // changing its selector drops its style silently.
    badge->setObjectName(QStringLiteral("OnlineUsersBadge"));
    badge->setMinimumSize(150, 48);
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(QStringLiteral(
        "#OnlineUsersBadge { background-color: rgba(8, 40, 36, 215); border: 2px solid rgb(70, 215, 130);"
        " border-radius: 14px; }"
        "#OnlineUsersBadge QLabel { background: transparent; }"
        "#OnlineCountLabel { color: rgb(150, 255, 200); font-size: 15px; font-weight: 800; }"
        "#ServerStatusIcon { font-size: 16px; }"
        "#OnlineBadgeSeparator { background-color: rgba(150, 255, 200, 120); }"));
    auto* line = new QHBoxLayout(badge);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(8);
    line->setAlignment(Qt::AlignCenter);
    _online_count_lbl = new QLabel(badge);
    _online_count_lbl->setObjectName(QStringLiteral("OnlineCountLabel"));
    _online_count_lbl->setTextFormat(Qt::PlainText);
    auto* bar = new QFrame(badge);
    bar->setObjectName(QStringLiteral("OnlineBadgeSeparator"));
    bar->setFixedSize(2, 16);
    _server_status_icon = new QLabel(badge);
    _server_status_icon->setObjectName(QStringLiteral("ServerStatusIcon"));
    _server_status_icon->setTextFormat(Qt::PlainText);
    line->addWidget(_online_count_lbl);
    line->addWidget(bar);
    line->addWidget(_server_status_icon);
    _online_badge_panel = badge;
    insert_after(_row, _notif_bell_btn, badge);

    const NetworkManager* nm = NetworkManager::get();
    // The first count goes straight to the text method, so the badge appears without the pulse
    // that _on_online_count_updated() adds.
    _update_online_badge_text(nm ? nm->online_players_count() : 0);
    _update_server_status_ui();
}

void LobbyHeader::build_friends_button()
{
    _friends_btn = new FriendsButton(_row);
    insert_after(_row, _online_badge_panel, _friends_btn);
    connect(_friends_btn, &QAbstractButton::clicked, this, [this] {
        if (_hooks.open_friends) {
            _hooks.open_friends();
        }
    });
}

void LobbyHeader::build_level_badge()
{
    auto* badge = new QFrame(_nick_box);
    badge->setObjectName(QStringLiteral("UserLevelBadge"));
    badge->setMinimumSize(40, 18);
    badge->setAttribute(Qt::WA_StyledBackground);
    // Presses fall through to the profile card.
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setStyleSheet(QStringLiteral(
        "#UserLevelBadge { background-color: rgb(255, 150, 40); border-radius: 9px; }"
        "#UserLevelLabel { color: rgb(40, 22, 6); font-size: 10px; font-weight: 900; background: transparent; }"));
    auto* line = new QHBoxLayout(badge);
    line->setContentsMargins(6, 1, 6, 1);
    _user_level_lbl = new QLabel(badge);
    _user_level_lbl->setObjectName(QStringLiteral("UserLevelLabel"));
    _user_level_lbl->setAlignment(Qt::AlignCenter);
    line->addWidget(_user_level_lbl);
    _user_level_badge = badge;
    // Without a layout in the name box the badge stays a plain child at its default position.
    if (QLayout* box = _nick_box->layout()) {
        box->addWidget(badge);
    }
}

void LobbyHeader::build_menu()
{
    // _toggle_user_dropdown() calls this when there is no menu yet. The menu must be hidden here:
    // the toggle that follows reads the hidden state to decide that it should open.
    auto* menu = new ProfileMenu(_layers);
    menu->setProperty(LobbyModal::DRAW_ORDER_PROPERTY, ProfileMenu::DRAW_ORDER);
    menu->setProperty(LobbyModal::KEEPS_GEOMETRY_PROPERTY, true);
    menu->hide();
    // Stored before the connections and the first redraw, because the click handlers use the
    // member and both update methods return at once while it is null.
    _user_dropdown_panel = menu;

    connect(menu->edit_button(), &QAbstractButton::clicked, this, [this] {
        // The click comes from the open menu, so the toggle closes it before the nickname window
        // opens. The status, language and sound buttons leave the menu open and redraw it instead.
        _toggle_user_dropdown();
        if (_hooks.open_edit_nick) {
            _hooks.open_edit_nick();
        }
    });
    connect(menu->dnd_button(), &QAbstractButton::clicked, this, [this] {
        if (NetworkManager* nm = NetworkManager::get()) {
            nm->set_dnd_mode(!nm->dnd_mode());
        }
        _update_dnd_btn_ui();
    });
    connect(menu->lang_button(), &QAbstractButton::clicked, this, [this] {
        _user_dropdown_panel->lang_button()->clearFocus();
        if (LocaleManager* locale = LocaleManager::get()) {
            locale->toggle_language();
        }
        // The texts are chosen by lobby_is_turkish(), so they are redrawn after the language has
        // changed. These two calls cover the menu and the level badge; the row's other captions
        // follow through the apply_ methods.
        _update_dnd_btn_ui();
        _update_user_dropdown_texts();
    });
    connect(menu->audio_button(), &QAbstractButton::clicked, this, [this] {
        _user_dropdown_panel->audio_button()->clearFocus();
        if (AudioManager* audio = AudioManager::get()) {
            audio->toggle_mute();
        }
        _update_user_dropdown_texts();
    });
    connect(menu->logout_button(), &QAbstractButton::clicked, this, &LobbyHeader::log_out);

    _update_dnd_btn_ui();
    _update_user_dropdown_texts();
    // Runs last, when the menu already carries the draw order it is to be stacked by.
    if (_hooks.restack) {
        _hooks.restack();
    }
}

// --- Profile card and menu -------------------------------------------------------------------

bool LobbyHeader::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _card && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Taking the press ends its delivery to the card. Presses with other buttons pass on
        // unchanged.
        _toggle_user_dropdown();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void LobbyHeader::_toggle_user_dropdown()
{
    if (!_user_dropdown_panel) {
        build_menu();
    }
    // isHidden() asks about the menu's own state, whereas isVisible() is also false while a parent
    // is hidden. A menu left open in a hidden lobby therefore still counts as open and gets
    // closed.
    if (_user_dropdown_panel->isHidden()) {
        place_menu();
        // Updates that arrived before the menu was built were dropped, so its status and texts are
        // read afresh at each opening.
        _update_dnd_btn_ui();
        _update_user_dropdown_texts();
        _user_dropdown_panel->show();
        _user_dropdown_panel->raise();
        if (_dropdown_arrow) {
            _dropdown_arrow->setText(QStringLiteral("▲"));
        }
    } else {
        _user_dropdown_panel->hide();
        if (_dropdown_arrow) {
            _dropdown_arrow->setText(QStringLiteral("▼"));
        }
    }
}

// Right edges lined up, 6 below the card, at least 224 wide; as tall as its content.
void LobbyHeader::place_menu()
{
    ProfileMenu* menu = _user_dropdown_panel;
    if (!_card) {
        return;
    }
    // With a card 180 wide whose bottom right corner is at (400, 60), the width becomes 224, the
    // left edge 400 - 224 = 176 and the top 60 + 6 = 66. The menu then reaches 44 beyond the
    // card's left edge, while a card 300 wide gets a menu exactly as wide.
    const int width = std::max(ProfileMenu::MIN_WIDTH, _card->width());
    const int height = menu->hasHeightForWidth() ? menu->heightForWidth(width) : menu->sizeHint().height();
    // mapTo() works only towards an ancestor, so _layers has to be one of the card's. The result
    // is in the coordinates setGeometry() needs, because the menu is a child of _layers.
    const QPoint card_corner = _card->mapTo(_layers, QPoint(_card->width(), _card->height()));
    menu->setGeometry(card_corner.x() - width, card_corner.y() + ProfileMenu::GAP_BELOW_CARD, width,
                      std::max(height, menu->minimumSizeHint().height()));
}

void LobbyHeader::close_menu_on_outside_press(const QEvent* event)
{
    if (!_user_dropdown_panel || !_user_dropdown_panel->isVisible()) {
        return;
    }
    QPointF global;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<const QMouseEvent*>(event);
        // Other mouse buttons leave the menu open.
        if (press->button() != Qt::LeftButton) {
            return;
        }
        global = press->globalPosition();
    } else if (event->type() == QEvent::TouchBegin) {
        const auto* touch = static_cast<const QTouchEvent*>(event);
        if (touch->points().isEmpty()) {
            return;
        }
        // The first touch point decides, and the list is tested beforehand because first() needs
        // an element. If Qt also makes a mouse press from the same touch, it finds the menu closed
        // and does nothing.
        global = touch->points().first().globalPosition();
    } else {
        return;
    }
    // The card is left out because its own press filter toggles the menu. Were the menu closed
    // here as well, the same press would go on to the card and open it again.
    if (!contains_global(_user_dropdown_panel, global) && !contains_global(_card, global)) {
        _toggle_user_dropdown();
    }
}

// The sign-in screen is asked for first: when the change is refused (another change is under
// way), the player stays signed in where they are instead of being signed out in the lobby.
void LobbyHeader::log_out()
{
    // The toggle would open a closed menu, hence the test. The menu closes even when the scene
    // change is then refused.
    if (_user_dropdown_panel && _user_dropdown_panel->isVisible()) {
        _toggle_user_dropdown();
    }
    NetworkManager* nm = NetworkManager::get();
    if (!nm || !nm->change_scene_safely(QString::fromLatin1(AUTH_SCENE))) {
        return;
    }
    nm->logout();
}

void LobbyHeader::_update_dnd_btn_ui()
{
    if (!_user_dropdown_panel) {
        return;
    }
    // Without a manager the status is shown as off.
    const NetworkManager* nm = NetworkManager::get();
    _user_dropdown_panel->show_status(nm && nm->dnd_mode(), lobby_is_turkish());
}

void LobbyHeader::_update_user_dropdown_texts()
{
    if (!_user_dropdown_panel) {
        return;
    }
    // The level lines of the menu depend on the language too, so they are redrawn along with the
    // other texts.
    _update_level_ui();
    const AudioManager* audio = AudioManager::get();
    _user_dropdown_panel->show_texts(audio && audio->is_muted(), lobby_is_turkish());
}

void LobbyHeader::_update_level_ui()
{
    const NetworkManager* nm = NetworkManager::get();
    if (!nm) {
        return;
    }
    if (_user_level_lbl) {
        _user_level_lbl->setText(LobbyHeaderTexts::level_badge(nm->player_level()));
    }
    // The badge can exist long before the menu does, so the two are updated independently.
    if (_user_dropdown_panel) {
        _user_dropdown_panel->show_level(nm->player_level(), nm->matches_won(), nm->matches_played(),
                                         nm->next_level_wins_needed(), lobby_is_turkish());
    }
}

void LobbyHeader::_on_player_stats_updated(int, int, int)
{
    // The signal's three numbers are ignored and the level is read again from NetworkManager,
    // which must therefore hold the new figures before this is called.
    if (in_tree()) {
        _update_level_ui();
    }
}

// --- Badges ----------------------------------------------------------------------------------

void LobbyHeader::_on_online_count_updated(int count)
{
    if (!in_tree() || !_online_badge_panel) {
        return;
    }
    _update_online_badge_text(count);
    pulse(_online_badge_panel, ONLINE_PULSE_SCALE, ONLINE_PULSE_UP_SECONDS, Tween::Trans::Linear, Tween::Ease::InOut,
          ONLINE_PULSE_DOWN_SECONDS);
}

void LobbyHeader::_update_online_badge_text(int count)
{
    if (_online_count_lbl) {
        _online_count_lbl->setText(LobbyHeaderTexts::online_count(count, lobby_is_turkish()));
    }
}

void LobbyHeader::_update_server_status_ui()
{
    if (!_server_status_icon) {
        return;
    }
    const NetworkManager* nm = NetworkManager::get();
    // A missing manager counts as offline, so the icon has just two states.
    const bool online = nm && nm->is_connected_to_server();
    _server_status_icon->setText(online ? QStringLiteral("📶") : QStringLiteral("📵"));
    _server_status_icon->setToolTip(online ? QStringLiteral("Server: Online") : QStringLiteral("Server: Offline"));
    set_tint(_server_status_icon, online ? SERVER_ONLINE_TINT : SERVER_OFFLINE_TINT);
}

void LobbyHeader::_on_notifications_updated(int unread)
{
    _update_notif_bell_text(unread);
}

void LobbyHeader::_update_notif_bell_text(int unread)
{
    if (!_notif_bell_btn) {
        return;
    }
    ButtonCaption::set(_notif_bell_btn, LobbyHeaderTexts::bell(unread));
    // The minimum width grows with the caption: 3 unread give at least 48 by 36 and the yellow
    // tint, 0 gives 40 by 36 and the pale one.
    _notif_bell_btn->setMinimumSize(unread > 0 ? QSize(48, 36) : QSize(40, 36));
    set_tint(_notif_bell_btn, unread > 0 ? BELL_UNREAD_TINT : BELL_IDLE_TINT);
}

void LobbyHeader::_update_friends_btn_ui()
{
    if (_friends_btn) {
        _friends_btn->_update_friends_btn_ui();
    }
}

// --- Coins -----------------------------------------------------------------------------------

void LobbyHeader::show_coins(int coins)
{
    if (_coin_label) {
        _coin_label->setText(QString::number(coins));
    }
}

void LobbyHeader::pulse_coin_badge()
{
    pulse_coin(_coin_badge);
}

void LobbyHeader::pulse_coin(QWidget* badge)
{
    // Works on any widget and needs no header, so a coin badge elsewhere can pulse in the same
    // way.
    pulse(badge, COIN_PULSE_SCALE, COIN_PULSE_UP_SECONDS, Tween::Trans::Back, Tween::Ease::Out,
          COIN_PULSE_DOWN_SECONDS);
}

void LobbyHeader::apply_ad_availability()
{
    if (!_coin_plus) {
        return;
    }
    const AdManager* ads = AdManager::get();
    // Without an AdManager the button is hidden, the same as when ads are disabled.
    _coin_plus->setVisible(ads && ads->current_mode() != AdMobMode::DISABLED);
}

// --- Texts -----------------------------------------------------------------------------------

void LobbyHeader::apply_nickname()
{
    if (_nickname_label) {
        const NetworkManager* nm = NetworkManager::get();
        _nickname_label->setText(LobbyHeaderTexts::display_nickname(nm ? nm->nickname() : QString(), lobby_is_turkish()));
    }
}

void LobbyHeader::apply_avatar()
{
    if (_avatar_icon) {
        const NetworkManager* nm = NetworkManager::get();
        // Any other provider, and a missing manager, gets the crown.
        const bool google = nm && nm->auth_provider() == QLatin1String("google");
        _avatar_icon->setText(google ? QStringLiteral("⭐") : QStringLiteral("👑"));
    }
}

void LobbyHeader::apply_lang_toggle()
{
    const LocaleManager* locale = LocaleManager::get();
    // Without a LocaleManager the button keeps the caption it has.
    if (_lang_toggle_btn && locale) {
        ButtonCaption::set(_lang_toggle_btn, locale->get_lang_button_text());
    }
}

void LobbyHeader::apply_menu_texts()
{
    _update_dnd_btn_ui();
    _update_user_dropdown_texts();
    _update_friends_btn_ui();
}

void LobbyHeader::apply_help_texts()
{
    if (_faq_btn) {
        ButtonCaption::set(_faq_btn, lobby_pick(QStringLiteral("SSS"), QStringLiteral("FAQ")));
    }
    if (_legal_btn) {
        ButtonCaption::set(_legal_btn, lobby_pick(QStringLiteral("Sözleşmeler"), QStringLiteral("Legal / Privacy")));
    }
}

void LobbyHeader::apply_badge_texts()
{
    const NotificationManager* notifications = NotificationManager::get();
    // The online text depends on the language, so the lobby can call this after a switch as well
    // as at the start. It sets the texts directly and no badge pulses.
    _update_notif_bell_text(notifications ? notifications->get_unread_count() : 0);
    const NetworkManager* nm = NetworkManager::get();
    _update_online_badge_text(nm ? nm->online_players_count() : 0);
    _update_server_status_ui();
}

void LobbyHeader::open_help(int tab_idx)
{
    // Null when the layout had no such window or the window has since been destroyed; the click
    // then does nothing.
    if (!_help_modal) {
        return;
    }
    if (_hooks.restack) {
        _hooks.restack();
    }
    // The index picks the page: the FAQ button passes 0 and the legal button 1. The layers are put
    // in order first, so the window opens at its proper height among them.
    _help_modal->open(tab_idx);
}

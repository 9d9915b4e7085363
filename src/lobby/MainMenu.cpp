/*
 * Builds the lobby screen from a layout and drives its tabs, rooms, store, coins and the way into
 * a match. The constructor loads the layout and find_nodes fills _n with its widgets; _ready goes
 * on only if the required ones were found, creating the helpers, connecting signals and then
 * asking the server for data. _selected_team is shared by the store, the preparation window and
 * joining, while _is_ready and _is_transitioning hold back work when the lobby is not active. A
 * match starts from a room card or from the map and preparation windows; room cards and private
 * rooms both end in _join_room.
 */
#include "lobby/MainMenu.h"

#include "ads/AdManager.h"
#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "engine/os/Log.h"
#include "lobby/JoinByCodeWindow.h"
#include "lobby/CharacterDragTurn.h"
#include "lobby/KineticScroller.h"
#include "lobby/LobbyHeader.h"
#include "lobby/LobbyHeaderTexts.h"
#include "lobby/LobbyModal.h"
#include "lobby/LobbyPlayerState.h"
#include "lobby/MapPreview.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/MatchmakingModal.h"
#include "lobby/RefreshLoadingOverlay.h"
#include "lobby/RoomCard.h"
#include "lobby/RoomList.h"
#include "lobby/store/PrepWardrobe.h"
#include "lobby/store/StoreCatalogue.h"
#include "lobby/store/StorePage.h"
#include "network/JoinRequest.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "ui/ButtonCaption.h"
#include "ui/HelpLegalModal.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Prefixes end in a slash so that a node name can be appended; SECTIONS has none because it is
// itself a node's path.
const QString HEADER = QStringLiteral("Header/ProfileRow/");
const QString TABS = QStringLiteral("BodyContainer/MainVBox/TabNavBar/");
const QString SECTIONS = QStringLiteral("BodyContainer/MainVBox/TabContainer");
const QString LOBBY = QStringLiteral("BodyContainer/MainVBox/TabContainer/LobbyBrowser/");
// Built from LOBBY, so it must stay below it: constants in one file are initialised in the order
// they are written.
const QString SELECTOR = LOBBY + QStringLiteral("CharacterSelector/Margin/HBox/");
const QString MAPS = QStringLiteral("BodyContainer/MainVBox/TabContainer/MapsShowcase/VBox/");
const QString STORE_ITEMS =
    QStringLiteral("BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/BodyHBox/ItemsAreaVBox/");
const QString STORE_PREVIEW = QStringLiteral(
    "BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/BodyHBox/PreviewCard/Margin/VBox/");

const QColor FULL_TINT(255, 255, 255, 255);
const QColor DIM_TINT = QColor::fromRgbF(0.7f, 0.8f, 0.9f, 0.75f);
// Serves twice: as the tint of the unselected store button and as the low end of its glow in
// _start_store_button_effects.
const QColor STORE_DIM_TINT = QColor::fromRgbF(0.92f, 0.9f, 0.82f, 0.95f);
const QColor STORE_BRIGHT_TINT = QColor::fromRgbF(1.0f, 1.0f, 0.95f, 1.0f);
const QColor TEAM_OFF_TINT = QColor::fromRgbF(0.72f, 0.72f, 0.72f, 0.7f);
const QColor PENGUIN_BADGE = QColor::fromRgbF(0.35f, 0.9f, 1.0f);
const QColor SEAL_BADGE = QColor::fromRgbF(1.0f, 0.8f, 0.35f);
const QColor CODE_PROMPT_AMBER = QColor::fromRgbF(1.0f, 0.85f, 0.35f);

QString t(const char* key)
{
    const LocaleManager* locale = LocaleManager::get();
    // Without a locale service the key itself is shown.
    return locale ? locale->t(QString::fromLatin1(key)) : QString::fromLatin1(key);
}

}  // namespace

QMargins MainMenu::responsive_margins(const QSize& visible)
{
    // The width to height ratio picks one of three margin sets: 2400 by 1080 is 2.22 and gets 36
    // and 10, 1920 by 1080 is 1.78 and gets 24 and 12, 1024 by 768 is 1.33 and gets 16 and 14.
    // Ratios of exactly 1.85 or 1.6 fall in the middle set. The height is raised to at least 1 so
    // that an empty size does not divide by zero.
    const double r = double(visible.width()) / double(std::max(1, visible.height()));
    int horizontal = 24;
    int vertical = 12;
    if (r > 1.85) {
        horizontal = 36;
        vertical = 10;
    } else if (r < 1.6) {
        horizontal = 16;
        vertical = 14;
    }
    return QMargins(horizontal, vertical, horizontal, vertical);
}

MainMenu::MainMenu(const QString& layout_path, QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("MainMenuHost"));
    // Registered ahead of the load, so that a layout naming this class can be built.
    HelpLegalModal::register_layout_class();
    _root = LayoutLoader::load(layout_path, this);
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    if (_root) {
        // The notification service knows the lobby by its root's name.
        _root->setObjectName(QStringLiteral("MainMenu"));
        fill->addWidget(_root);
        // The result decides whether _ready does anything; find_nodes searches below _root, so it
        // needs a loaded layout.
        _nodes_ok = find_nodes();
    }
}

MainMenu::~MainMenu() = default;

QWidget* MainMenu::node(const QString& path) const
{
    if (!_root) {
        return nullptr;
    }
    // Windows of the layout that the lobby lifted into its layers stand beside the root.
    QWidget* found = NodePath::find<QWidget>(_root, path);
    // The root is searched first, and the host widget only when that finds nothing. The cast is
    // needed because this method is const while the search starts from a non-const widget.
    return found ? found : NodePath::find<QWidget>(const_cast<MainMenu*>(this), path);
}

bool MainMenu::find_nodes()
{
    // Missing required nodes are collected rather than reported one by one, so a single warning
    // names them all.
    QStringList missing;
    const auto required = [this, &missing]<class T>(T*& slot, const QString& path) {
        slot = NodePath::find<T>(_root, path);
        if (!slot) {
            missing << path;
        }
    };
    // An optional node that is not found stays null, and the code using it has to check for that.
    const auto optional = [this]<class T>(T*& slot, const QString& path) { slot = NodePath::find<T>(_root, path); };

    required(_n.nickname_label, HEADER + QStringLiteral("UserProfileCard/Margin/HBox/NickBox/NicknameLabel"));
    required(_n.tab_lobby, TABS + QStringLiteral("TabLobbyBtn"));
    required(_n.tab_map, TABS + QStringLiteral("TabMapBtn"));
    optional(_n.tab_store, TABS + QStringLiteral("TabStoreBtn"));
    optional(_n.refresh_store, TABS + QStringLiteral("RefreshStoreBtn"));
    optional(_n.action_buttons, TABS + QStringLiteral("ActionButtons"));
    optional(_n.quick_play, TABS + QStringLiteral("ActionButtons/QuickPlayButton"));
    optional(_n.create_room, TABS + QStringLiteral("ActionButtons/CreateRoomButton"));
    optional(_n.enter_code, TABS + QStringLiteral("ActionButtons/EnterCodeBtn"));
    required(_n.tab_container, SECTIONS);
    optional(_n.lobby_title, LOBBY + QStringLiteral("TopBar/LobbyTitle"));
    optional(_n.rooms_scroll, LOBBY + QStringLiteral("RoomsScroll"));
    optional(_n.rooms_list, LOBBY + QStringLiteral("RoomsScroll/RoomsVBox"));
    optional(_n.search_input, SELECTOR + QStringLiteral("SearchInput"));
    optional(_n.search_stats, SELECTOR + QStringLiteral("SearchStatsLabel"));
    optional(_n.refresh_button, SELECTOR + QStringLiteral("RefreshButton"));
    optional(_n.hero_caption, SELECTOR + QStringLiteral("Label"));
    optional(_n.active_team_badge, SELECTOR + QStringLiteral("ActiveTeamBadge"));
    // These two are looked up only so that a layout without them is refused; the pointers are not
    // kept.
    QWidget* maps_title = nullptr;
    QWidget* maps_subtitle = nullptr;
    required(maps_title, MAPS + QStringLiteral("HeaderRow/TitleVBox/MapsHeaderTitle"));
    required(maps_subtitle, MAPS + QStringLiteral("HeaderRow/TitleVBox/MapsHeaderSubtitle"));
    required(_n.refresh_maps, MAPS + QStringLiteral("HeaderRow/RefreshMapsBtn"));
    required(_n.maps_container, MAPS + QStringLiteral("MapsScroll/ScrollMargin/MapsContainer"));
    optional(_n.maps_scroll, MAPS + QStringLiteral("MapsScroll"));
    optional(_n.items_scroll, STORE_ITEMS + QStringLiteral("ItemsScroll"));
    optional(_n.penguin_btn, STORE_PREVIEW + QStringLiteral("CharSelectHBox/PenguinBtn"));
    optional(_n.seal_btn, STORE_PREVIEW + QStringLiteral("CharSelectHBox/SealBtn"));
    optional(_n.body_container, QStringLiteral("BodyContainer"));
    required(_n.edit_nick_modal, QStringLiteral("EditNickModal"));
    required(_n.map_preview_modal, QStringLiteral("MapPreviewModal"));
    // The preview's 3D root may stand at any depth of the window's card.
    if (_n.map_preview_modal
        && !NodePath::find_by_name<QWidget>(_n.map_preview_modal, QStringLiteral("PreviewArenaRoot"))) {
        missing << QStringLiteral("MapPreviewModal/.../PreviewArenaRoot");
    }
    optional(_n.create_room_modal, QStringLiteral("CreateRoomModal"));
    // The badge is searched for below the store button, so it can be found only when that button
    // exists.
    if (_n.tab_store) {
        _n.store_hot_badge = _n.tab_store->findChild<QWidget*>(QStringLiteral("StoreHotBadge"));
    }
    // These two may stand anywhere below the root.
    if (!_n.refresh_button) {
        _n.refresh_button = NodePath::find_by_name<QAbstractButton>(_root, QStringLiteral("RefreshButton"));
    }
    if (!_n.enter_code) {
        _n.enter_code = NodePath::find_by_name<QAbstractButton>(_root, QStringLiteral("EnterCodeBtn"));
    }
    if (!missing.isEmpty()) {
        Log::warning(QStringLiteral("[MainMenu] The layout lacks required nodes: ") + missing.join(u','));
        return false;
    }
    // A nickname is free text, so these labels must not read it as rich text. Two of the three are
    // optional, hence the check for null.
    for (QLabel* label : {_n.nickname_label, _n.active_team_badge, _n.search_stats}) {
        if (label) {
            label->setTextFormat(Qt::PlainText);
        }
    }
    return true;
}

// --- Start-up --------------------------------------------------------------------------------

void MainMenu::_ready()
{
    // With required nodes missing, nothing below is created, so _header, _room_list and the other
    // helpers are not set up here; the methods that can run regardless check for them.
    if (!_nodes_ok) {
        return;
    }
    // Set before the services are connected, because _on_server_connected and the header's last
    // callback both read it.
    _is_ready = true;
    NetworkManager* nm = NetworkManager::get();

    if (AudioManager* audio = AudioManager::get()) {
        audio->play_arena_ambient();
        audio->set_in_game_music(false);
    }
    // The header comes before connect_services, which calls into it, and before the server
    // handlers, which use it without a check.
    _header = new LobbyHeader(_root, this,
                              {[this] { _open_edit_nick_modal(); }, [this] { _open_friends_modal(); },
                               [this] { restack_windows(); }, [this] { return _is_ready; }},
                              this);
    _header->apply_nickname();
    for (QWidget* window : {_n.create_room_modal, _n.edit_nick_modal, _n.map_preview_modal}) {
        if (window) {
            window->hide();
        }
    }

    setup_map_preview();
    _loading_overlay = new RefreshLoadingOverlay(this);
    // The property makes the overlay one of the layers that restack_windows sizes and sorts.
    _loading_overlay->setProperty(LobbyModal::DRAW_ORDER_PROPERTY, OVERLAY_DRAW_ORDER);
    _message_label = new QLabel(this);
    _message_label->setObjectName(QStringLiteral("LobbyMessage"));
    // Messages may carry text from outside, so it is shown literally.
    _message_label->setTextFormat(Qt::PlainText);
    _message_label->setAlignment(Qt::AlignCenter);
    _message_label->setStyleSheet(QStringLiteral("QLabel { background: rgba(90,20,28,0.92); color: white; font-size: 14pt;"
                                                 " font-weight: bold; border: 1px solid #ff8a8a; border-radius: 12px;"
                                                 " padding: 10px 18px; }"));
    _message_label->hide();

    _header->set_up();
    _update_coin_display();
    if (nm) {
        // Connected before the balance is asked for below, so that a change signalled by the reply
        // finds its listener.
        connect(nm, &NetworkManager::coins_updated, this, &MainMenu::_on_coins_updated);
    }
    if (_header->coin_plus()) {
        connect(_header->coin_plus(), &QAbstractButton::clicked, this, &MainMenu::_on_coin_plus_btn_pressed);
    }
    if (nm) {
        nm->fetch_user_balance_http();
        connect(nm, &NetworkManager::player_stats_updated, _header, &LobbyHeader::_on_player_stats_updated);
        nm->fetch_user_profile();
    }

    connect_services();
    // The store page has to exist before the drag rotation, the first _switch_tab and
    // _select_team, which all look at _store_page.
    build_store();
    _setup_store_drag_rotation();

    connect(_n.tab_lobby, &QAbstractButton::clicked, this, [this] { _switch_tab(0); });
    // Hiding the button does not renumber the sections: the lobby stays 0, the maps 1 and the
    // store 2.
    _n.tab_map->hide();
    if (_n.tab_store) {
        connect(_n.tab_store, &QAbstractButton::clicked, this, [this] { _switch_tab(2); });
    }
    // Besides choosing the section, this first call sets the button tints and hides the controls
    // that belong to the store.
    _switch_tab(0);

    if (_n.refresh_button) {
        connect(_n.refresh_button, &QAbstractButton::clicked, this, [this] { _refresh_rooms(true); });
    }
    connect(_n.refresh_maps, &QAbstractButton::clicked, this, [this] { _fetch_maps(true); });
    if (_n.quick_play) {
        // Quick play also starts with the map window. Whether it ends in a private room or a quick
        // match is decided later, by the invite code, in _on_prep_start_game_pressed.
        connect(_n.quick_play, &QAbstractButton::clicked, this, &MainMenu::_open_map_select_modal);
    }
    if (_n.create_room) {
        _n.create_room->hide();
    }
    if (_n.create_room_modal) {
        _n.create_room_modal->hide();
    }

    // The list asks the callback whether the lobby is on screen, so it sees the state at that
    // moment and not the one at start-up.
    _room_list = new RoomList({_n.rooms_scroll, _n.rooms_list, _n.search_input, _n.search_stats},
                              [this] { return isVisible() && !_is_transitioning; }, this);
    connect(_room_list, &RoomList::card_join_clicked, this, &MainMenu::_on_room_card_join);
    _room_list->_setup_search_and_lazy_load();

    _kinetic = new KineticScroller(this);
    // The item and room lists scroll vertically, the map showcase sideways.
    _kinetic->add_list(_n.items_scroll, Qt::Vertical);
    _kinetic->add_list(_n.rooms_scroll, Qt::Vertical);
    _kinetic->add_list(_n.maps_scroll, Qt::Horizontal);

    if (_n.penguin_btn) {
        connect(_n.penguin_btn, &QAbstractButton::clicked, this, [this] { _select_team(1); });
    }
    if (_n.seal_btn) {
        connect(_n.seal_btn, &QAbstractButton::clicked, this, [this] { _select_team(2); });
    }
    const int team = LobbyPlayerState::current_team();
    // A stored team other than 1 or 2 becomes 1, and _select_team writes that back: a stored 0 is
    // replaced by 1.
    _select_team(team == 1 || team == 2 ? team : 1);

    setup_code_and_nickname_windows();
    _apply_translations();
    _adjust_responsive_layout();

    if (nm) {
        // The socket opens once the handlers are connected and the room list exists, so that an
        // early connection or room message is not lost.
        nm->connect_websocket();
    }
    // Needs _room_list, without which _refresh_rooms returns at once.
    _refresh_rooms();
    _fetch_maps();
    if (_store_page) {
        _store_page->_fetch_cosmetics();
    }
    if (nm) {
        nm->fetch_online_count_http({}, this);
    }
    // Comes after the first _switch_tab, which has given the store button its resting tint; from
    // here on the glow owns that tint.
    _start_store_button_effects();
    // The windows created above are put in order in one go, now that they all exist.
    restack_windows();
}

void MainMenu::connect_services()
{
    if (LocaleManager* locale = LocaleManager::get()) {
        // Connections kept in _tree_connections are cut by _exit_tree, so these signals no longer
        // reach a lobby that has left the tree.
        _tree_connections << connect(locale, &LocaleManager::language_changed, this, &MainMenu::_on_language_changed);
    }
    _header->connect_services(_tree_connections);
    NetworkManager* nm = NetworkManager::get();
    if (!nm) {
        return;
    }
    // These two are not kept in _tree_connections: leaving the tree does not cut them, and they
    // last as long as both objects do.
    connect(nm, &NetworkManager::matchmaking_status_received, this, &MainMenu::_on_matchmaking_status);
    connect(nm, &NetworkManager::match_start_received, this, &MainMenu::_on_match_start_received);
    _tree_connections << connect(nm, &NetworkManager::connected_to_server, this, &MainMenu::_on_server_connected);
    _tree_connections << connect(nm, &NetworkManager::connection_closed, this, &MainMenu::_on_server_disconnected);
    _tree_connections << connect(nm, &NetworkManager::rooms_updated, this, &MainMenu::_update_rooms_list);
    _tree_connections << connect(nm, &NetworkManager::room_joined, this, &MainMenu::_on_room_joined);
    if (NotificationManager* notifications = NotificationManager::get()) {
        _tree_connections << connect(notifications, &NotificationManager::map_inspect_requested, this,
                                     &MainMenu::_on_map_inspect_requested);
    }
}

void MainMenu::_exit_tree()
{
    // Cleared before the disconnecting, so that callbacks still on their way, such as the store's
    // on_screen, already see an inactive lobby.
    _is_ready = false;
    for (const QMetaObject::Connection& connection : std::as_const(_tree_connections)) {
        disconnect(connection);
    }
    _tree_connections.clear();
}

void MainMenu::_process(double delta)
{
    // The overlay and the preview move on by the delta handed to them here. Both can still be
    // null, as they are set up during _ready.
    if (_loading_overlay) {
        _loading_overlay->advance(delta);
    }
    if (_map_preview) {
        _map_preview->process(delta);
    }
    leave_a_cancelled_match();
}

// A press outside the open profile menu closes it first; the press then goes on.
bool MainMenu::_input(QEvent* event)
{
    if (_header) {
        _header->close_menu_on_outside_press(event);
    }
    // Only the scroller's answer is returned; closing the profile menu does not mark the event as
    // handled.
    return _kinetic && _kinetic->handle_input(event);
}

// The store's character turns as the player drags across its preview.
void MainMenu::_setup_store_drag_rotation()
{
    // Depends on build_store having run, and does nothing when the store has no preview area.
    if (!_store_page || !_store_page->preview_area()) {
        return;
    }
    // The character is asked for anew through the page rather than captured, so a replaced one is
    // picked up. The QPointer yields null once the page is gone.
    new CharacterDragTurn(
        _store_page->preview_area(), [page = QPointer<StorePage>(_store_page)] { return page ? page->char_root() : nullptr; },
        this);
}

bool MainMenu::is_press_guarded() const
{
    // Asked by the store page and by _on_room_card_join before they act on a press. Without a
    // scroller no press is held back.
    return _kinetic && _kinetic->is_press_guarded();
}

void MainMenu::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // A resize can come before _ready; both calls cope with that, as they check for the container
    // and for the message label.
    _adjust_responsive_layout();
    restack_windows();
}

// The windows built in code fill the screen and draw by their order, lowest first.
void MainMenu::restack_windows()
{
    QList<QWidget*> layers;
    // Only direct children carrying the draw order property count as layers. The layout root is
    // given none here, so the raised layers end up above it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->property(LobbyModal::DRAW_ORDER_PROPERTY).isValid()) {
            if (!child->property(LobbyModal::KEEPS_GEOMETRY_PROPERTY).toBool()) {
                child->setGeometry(rect());
            }
            layers.append(child);
        }
    }
    // A stable sort keeps layers of equal order as they stood among the children: two toasts, both
    // at 250, do not swap places.
    std::stable_sort(layers.begin(), layers.end(), [](QWidget* a, QWidget* b) {
        return a->property(LobbyModal::DRAW_ORDER_PROPERTY).toInt() < b->property(LobbyModal::DRAW_ORDER_PROPERTY).toInt();
    });
    // Each raise puts a widget on top of its siblings, so going from lowest to highest leaves the
    // highest order in front.
    for (QWidget* layer : layers) {
        layer->raise();
    }
    // The message is not a layer: it keeps the size of its text, sits 90 pixels from the top and
    // is raised last, above every window.
    if (_message_label) {
        _message_label->adjustSize();
        _message_label->move((width() - _message_label->width()) / 2, 90);
        _message_label->raise();
    }
}

void MainMenu::show_message(const QString& text)
{
    if (!_message_label) {
        return;
    }
    _message_label->setText(text);
    _message_label->show();
    // Sizes and centres the label for the new text and brings it to the front.
    restack_windows();
    // The timer outlives this call, so it needs its own copy of the text. It hides the label only
    // while that text still stands: if B replaces A, the timer started for A leaves B alone.
    const QString shown = text;
    if (SceneTree* tree = SceneTree::get()) {
        tree->create_timer(MESSAGE_SECONDS, _message_label, [label = _message_label, shown] {
            if (label->text() == shown) {
                label->hide();
            }
        });
    }
}

// --- Frame -------------------------------------------------------------------------------------

void MainMenu::set_tint(QWidget* widget, const QColor& tint)
{
    // Null is accepted, so callers can pass optional nodes straight in.
    if (widget) {
        TransformEffect::of(widget)->set_modulate(tint);
    }
}

int MainMenu::current_tab() const
{
    // The section container may be either of two widget types. With any other type the answer is
    // 0, the lobby section.
    if (auto* stack = qobject_cast<QStackedWidget*>(_n.tab_container)) {
        return stack->currentIndex();
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(_n.tab_container)) {
        return tabs->currentIndex();
    }
    return 0;
}

void MainMenu::_switch_tab(int idx)
{
    if (!_nodes_ok) {
        return;
    }
    // The section changes before the store page is told, so that its store_tab_current callback
    // already gives the new answer.
    if (auto* stack = qobject_cast<QStackedWidget*>(_n.tab_container)) {
        stack->setCurrentIndex(idx);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(_n.tab_container)) {
        tabs->setCurrentIndex(idx);
    }
    set_tint(_n.tab_lobby, idx == 0 ? FULL_TINT : DIM_TINT);
    set_tint(_n.tab_map, idx == 1 ? FULL_TINT : DIM_TINT);
    // While the button pulses, the endlessly changing glow sets its tint, and a fixed one set here
    // would clash with it.
    if (_n.tab_store && !_n.tab_store->property("pulsing").toBool()) {
        set_tint(_n.tab_store, idx == 2 ? FULL_TINT : STORE_DIM_TINT);
    }
    if (_n.action_buttons) {
        _n.action_buttons->setVisible(idx == 0);
    }
    if (_n.refresh_store) {
        _n.refresh_store->setVisible(idx == 2);
    }
    if (_store_page) {
        // on_tab_left runs on every switch to another section, even if the store was not open, as
        // on the first call from _ready.
        idx == 2 ? _store_page->on_tab_entered() : _store_page->on_tab_left();
    }
}

void MainMenu::_select_team(int team)
{
    // Both the member and the stored state are set before any widget, so the store preview rebuilt
    // at the end sees the new team.
    _selected_team = team;
    LobbyPlayerState::set_current_team(team);
    // Any value but 1 is shown as the seal; _ready narrows the stored team to 1 or 2 before
    // calling.
    const bool penguin = team == 1;
    if (_n.penguin_btn) {
        ButtonCaption::set(_n.penguin_btn, penguin ? lobby_pick(QStringLiteral("PENGUEN (SEÇİLİ)"),
                                                                QStringLiteral("PENGUIN (SELECTED)"))
                                                   : lobby_pick(QStringLiteral("PENGUEN"), QStringLiteral("PENGUIN")));
        set_tint(_n.penguin_btn, penguin ? FULL_TINT : TEAM_OFF_TINT);
    }
    if (_n.seal_btn) {
        ButtonCaption::set(_n.seal_btn, penguin ? lobby_pick(QStringLiteral("KUTUP FOKU"), QStringLiteral("POLAR SEAL"))
                                                : lobby_pick(QStringLiteral("KUTUP FOKU (SEÇİLİ)"),
                                                             QStringLiteral("POLAR SEAL (SELECTED)")));
        set_tint(_n.seal_btn, penguin ? TEAM_OFF_TINT : FULL_TINT);
    }
    if (_n.active_team_badge) {
        _n.active_team_badge->setText(t(penguin ? "menu_active_hero_penguin" : "menu_active_hero_seal"));
        _n.active_team_badge->setStyleSheet(
            QStringLiteral("color: %1;").arg((penguin ? PENGUIN_BADGE : SEAL_BADGE).name()));
    }
    // The preview is rebuilt only while the store is the open section.
    if (_store_page && current_tab() == 2) {
        _store_page->_setup_store_character_preview();
    }
}

void MainMenu::_show_refresh_loading(const QString& title_text, const QString& sub_text, std::function<void()> on_finish)
{
    if (!_loading_overlay) {
        // With no overlay to wait for, the finish callback runs at once, so a caller that depends
        // on it is not left hanging.
        if (on_finish) {
            on_finish();
        }
        return;
    }
    // Gives the overlay the current screen size and its place in the order before it appears.
    restack_windows();
    _loading_overlay->show_for(title_text, sub_text, std::move(on_finish));
}

void MainMenu::_on_server_connected()
{
    // A connection made while the lobby is inactive or already moving to a match must not restart
    // its requests.
    if (!_is_ready || _is_transitioning) {
        return;
    }
    _header->_update_server_status_ui();
    // A quick match still waiting for its map to be sent goes out ahead of the refreshes.
    if (!_pending_quick_match_map.isEmpty()) {
        send_or_queue_quick_match();
    }
    _refresh_rooms();
    _fetch_maps();
    if (NetworkManager* nm = NetworkManager::get()) {
        nm->fetch_online_count_http({}, this);
    }
}

void MainMenu::_on_server_disconnected()
{
    // Unlike the connected handler, this one also updates the status during a transition.
    if (_is_ready) {
        _header->_update_server_status_ui();
    }
}

void MainMenu::_adjust_responsive_layout()
{
    if (!_n.body_container) {
        return;
    }
    const QMargins margins = responsive_margins(size());
    if (QLayout* body = _n.body_container->layout()) {
        body->setContentsMargins(margins);
    }
}

void MainMenu::_start_store_button_effects()
{
    SceneTree* tree = SceneTree::get();
    if (!_n.tab_store || !tree) {
        return;
    }
    // Tells _switch_tab to leave this button's tint to the glow.
    _n.tab_store->setProperty("pulsing", true);
    if (_n.store_hot_badge) {
        TransformEffect* badge = TransformEffect::of(_n.store_hot_badge);
        // Centres the pivot so that the badge grows evenly instead of away from its corner.
        badge->set_pivot_offset(QPointF(_n.store_hot_badge->width() / 2.0, _n.store_hot_badge->height() / 2.0));
        Tween* pulse = tree->create_tween(_n.store_hot_badge);
        pulse->set_loops(0);
        pulse->set_trans(Tween::Trans::Sine).set_ease(Tween::Ease::InOut);
        // One round is 0.65 s up to 1.18 and 0.65 s back to 1, so each ends at the size where the
        // next begins.
        pulse->tween_property(badge, "scale", QPointF(1.18, 1.18), 0.65);
        pulse->tween_property(badge, "scale", QPointF(1.0, 1.0), 0.65);
    }
    // Tints above 1 brighten; the drawn tint is capped at full colour.
    Tween* glow = tree->create_tween(_n.tab_store);
    glow->set_loops(0);
    glow->set_trans(Tween::Trans::Sine).set_ease(Tween::Ease::InOut);
    TransformEffect* look = TransformEffect::of(_n.tab_store);
    // A glow round takes 2.2 s and ends at STORE_DIM_TINT, the tint the button has when its
    // section is closed.
    glow->tween_property(look, "modulate", STORE_BRIGHT_TINT, 1.1);
    glow->tween_property(look, "modulate", STORE_DIM_TINT, 1.1);
}

void MainMenu::_update_coin_display(int coins)
{
    if (_header) {
        // A negative number asks for the stored balance, while 0 is a real balance and is shown as
        // such.
        _header->show_coins(coins >= 0 ? coins : LobbyPlayerState::user_coins());
    }
    if (_match_prep_modal) {
        _match_prep_modal->update_coin_label();
    }
}

void MainMenu::_on_coins_updated(int new_coins)
{
    _update_coin_display(new_coins);
}

void MainMenu::_pulse_coin_badge()
{
    if (_header) {
        _header->pulse_coin_badge();
    }
    // The preparation window has a coin badge of its own, which is pulsed along with the header's.
    if (_match_prep_modal && _match_prep_modal->coin_badge()) {
        LobbyHeader::pulse_coin(_match_prep_modal->coin_badge());
    }
}

QString MainMenu::_format_display_nickname(const QString& raw_name) const
{
    return LobbyHeaderTexts::display_nickname(raw_name, lobby_is_turkish());
}

void MainMenu::set_coin_plus_enabled(bool on)
{
    // Either button may be absent: the header's by layout, the other whenever no preparation
    // window is open.
    if (_header && _header->coin_plus()) {
        _header->coin_plus()->setEnabled(on);
    }
    if (_match_prep_modal && _match_prep_modal->coin_plus_button()) {
        _match_prep_modal->coin_plus_button()->setEnabled(on);
    }
}

// The rewarded ad for one coin. Both "+" buttons stay disabled while the ad runs and come back
// however it ends. With ads switched off by the server there is no "+" and no coin: a coin is
// only ever claimed for an ad that was shown.
void MainMenu::_on_coin_plus_btn_pressed()
{
    AdManager* ads = AdManager::get();
    // The flag turns away a second press from either "+" button while one ad is running.
    if (!ads || _prep_ad_running) {
        return;
    }
    // The mode is checked again at the press, as it may have changed since the button was shown;
    // the header then brings its button up to date.
    if (ads->current_mode() == AdMobMode::DISABLED) {
        _header->apply_ad_availability();
        return;
    }
    lobby_play_click();
    // Flag and buttons are set before the ad is requested, so that a callback arriving at once
    // undoes them in the right order.
    _prep_ad_running = true;
    set_coin_plus_enabled(false);
    // The reward notice uses the language at the time of the press, even if it changes during the
    // ad.
    const bool was_turkish = lobby_is_turkish();
    // No context: an ad watched to its end earns its coin even when the lobby has been left
    // meanwhile; only the lobby's own part is skipped then.
    ads->show_rewarded_ad([lobby = QPointer<MainMenu>(this), was_turkish](bool granted) {
        // Comes before the check of granted, so that a skipped or failed ad also gives the buttons
        // back.
        if (lobby) {
            lobby->_prep_ad_running = false;
            lobby->set_coin_plus_enabled(true);
        }
        NetworkManager* nm = NetworkManager::get();
        if (!granted || !nm) {
            return;
        }
        // Chime, pulse and notice wait for the server to confirm the claim; a refused claim shows
        // none of them.
        nm->claim_ad_coins_http(1, [lobby, was_turkish](bool ok, int) {
            if (!ok) {
                return;
            }
            if (AudioManager* audio = AudioManager::get()) {
                audio->play_notification_chime();
            }
            if (lobby) {
                lobby->_pulse_coin_badge();
            }
            if (NotificationManager* notifications = NotificationManager::get()) {
                notifications->show_local_notification(
                    QStringLiteral("Ödül!"),
                    was_turkish ? QStringLiteral("+1 Bakiye eklendi! 🎉") : QStringLiteral("+1 Balance added! 🎉"));
            }
        });
    });
}

// --- Store -------------------------------------------------------------------------------------

void MainMenu::_store_page_pulse()
{
    _pulse_coin_badge();
}

void MainMenu::_render_store_category_bar()
{
    if (_store_page) {
        _store_page->_render_store_category_bar();
    }
}

void MainMenu::build_store()
{
    const QString store = QStringLiteral("BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/BodyHBox/");
    StorePage::Nodes nodes;
    // Each store node is looked up by its exact path first and then by name anywhere below the
    // root, so a rearranged layout can still work.
    nodes.category_bar = node(store + QStringLiteral("ItemsAreaVBox/CategoryBar"));
    if (!nodes.category_bar) {
        nodes.category_bar = NodePath::find_by_name<QWidget>(_root, QStringLiteral("CategoryBar"));
    }
    nodes.items_scroll = qobject_cast<QScrollArea*>(node(store + QStringLiteral("ItemsAreaVBox/ItemsScroll")));
    if (!nodes.items_scroll) {
        nodes.items_scroll = NodePath::find_by_name<QScrollArea>(_root, QStringLiteral("ItemsScroll"));
    }
    // The grid is normally the scroll area's own content. If that content has another name, for
    // instance because a wrapper holds the grid, the grid is searched for by name.
    nodes.items_grid = nodes.items_scroll ? nodes.items_scroll->widget() : nullptr;
    if (!nodes.items_grid || nodes.items_grid->objectName() != QLatin1String("ItemsGrid")) {
        nodes.items_grid = NodePath::find_by_name<QWidget>(_root, QStringLiteral("ItemsGrid"));
    }
    // STORE_PREVIEW ends in a slash for appending names; dropping that character gives the path of
    // the box itself.
    nodes.preview_box = node(STORE_PREVIEW.chopped(1));
    StorePage::Lobby lobby;
    // The page gets callbacks instead of values, so each question about the tab, the team or the
    // lobby is answered with the state at that moment.
    lobby.on_screen = [this] { return _is_ready && !_is_transitioning; };
    lobby.store_tab_current = [this] { return current_tab() == 2; };
    lobby.team = [this] { return _selected_team; };
    lobby.press_guarded = [this] { return is_press_guarded(); };
    lobby.pulse_coin_badge = [this] { _store_page_pulse(); };
    lobby.show_refresh_loading = [this](const QString& title, const QString& line, std::function<void()> done) {
        _show_refresh_loading(title, line, std::move(done));
    };
    // One catalogue serves both the store page and the wardrobe of the preparation window.
    _store_catalogue = new StoreCatalogue(this);
    _store_page = new StorePage(_store_catalogue, nodes, std::move(lobby), this);
    if (_n.refresh_store) {
        connect(_n.refresh_store, &QAbstractButton::clicked, this, [this] { _store_page->_fetch_cosmetics(true); });
    }
}

// --- Rooms -------------------------------------------------------------------------------------

void MainMenu::_refresh_rooms(bool show_loading)
{
    NetworkManager* nm = NetworkManager::get();
    if (!nm || !_room_list) {
        return;
    }
    // Rooms are asked for twice: over the socket, whose answer comes through the rooms_updated
    // signal, and over HTTP, whose reply goes to apply.
    nm->fetch_rooms_ws();
    const auto apply = [this, show_loading](bool ok, const Json::JsonValue& rooms) {
        // A failed or empty HTTP reply does not clear the list. Rooms that arrived earlier stay,
        // and placeholders appear only if none have ever arrived.
        if (ok && rooms.is_array() && !rooms.empty()) {
            _update_rooms_list(rooms);
        } else if (!_rooms_ever_arrived) {
            _room_list->show_records(RoomRecord::placeholder_rooms());
        }
        // The fade-in belongs to refreshes with the loading overlay; background ones change the
        // list without it.
        if (show_loading && _n.rooms_scroll) {
            TransformEffect* look = TransformEffect::of(_n.rooms_scroll);
            look->set_opacity(0.0);
            if (SceneTree* tree = SceneTree::get()) {
                tree->create_tween(_n.rooms_scroll)->tween_property(look, "opacity", 1.0, ROOM_LIST_FADE_SECONDS);
            }
        }
    };
    if (!show_loading) {
        nm->fetch_rooms_http(apply, this);
        return;
    }
    // The join hears of two events, the end of the overlay and the HTTP reply, and both lambdas
    // share it, so it lives until the last of them is gone.
    auto join = RefreshJoin<Json::JsonValue>::create(apply);
    // Without an overlay the finish callback runs before the request is even sent, so the two
    // events can come in either order.
    _show_refresh_loading(lobby_pick(QStringLiteral("❄\uFE0F ARENALAR YENİLENİYOR..."),
                                     QStringLiteral("❄\uFE0F REFRESHING ARENAS...")),
                          lobby_pick(QStringLiteral("Canlı oda listesi ve oyuncu sayıları güncelleniyor..."),
                                     QStringLiteral("Updating live rooms and player counts...")),
                          [join] { join->overlay_finished(); });
    nm->fetch_rooms_http([join](bool ok, const Json::JsonValue& rooms) { join->reply_arrived(ok, rooms); }, this);
}

void MainMenu::_update_rooms_list(const Json::JsonValue& rooms)
{
    if (!_room_list) {
        return;
    }
    // Set for an empty list too: from now on _refresh_rooms no longer falls back to placeholders.
    _rooms_ever_arrived = true;
    _room_list->_update_rooms_list(rooms);
}

void MainMenu::_on_room_card_join(RoomCard* card, const RoomRecord& record, int team, bool has_code)
{
    // Each way out of this method that does not join resets the card, which would otherwise stay
    // in its joining state.
    if (is_press_guarded()) {
        card->reset_join_state();
        return;
    }
    LobbyPlayerState::set_current_room_map(record.mapName);
    // A card without a definite team passes 0 or less, and the player's selected team is used
    // instead.
    const int join_team = team > 0 ? team : _selected_team;
    // No join is sent from here for a room with a code, and the card's own room id is not used.
    if (has_code) {
        // The join-by-code window takes over: the code the player types finds the room.
        if (_join_by_code) {
            _join_by_code->open_with_prompt(QStringLiteral("Bu odaya girmek için lütfen 4 haneli davet kodunu girin."),
                                            CODE_PROMPT_AMBER);
        }
        card->reset_join_state();
        return;
    }
    if (!_join_room(record.roomId, join_team)) {
        card->reset_join_state();
    }
}

bool MainMenu::_join_room(const QString& room_id, int team, const QString& invite_code)
{
    NetworkManager* nm = NetworkManager::get();
    // The checks come before any state is touched, so a refused join leaves the stored room as it
    // was.
    if (room_id.isEmpty() || !nm || _is_transitioning) {
        return false;
    }
    // Here only a negative team stands for the selected one; 0 is sent on as 0.
    const int join_team = team < 0 ? _selected_team : team;
    // The new id is stored before entering the arena, so that it is in place when the arena opens.
    // If entering fails, the old id is put back; the join request goes out only after success.
    const QString previous_room = LobbyPlayerState::current_room_id();
    LobbyPlayerState::set_current_room_id(room_id);
    if (!_enter_arena()) {
        LobbyPlayerState::set_current_room_id(previous_room);
        return false;
    }
    nm->join_room(JoinRequest{room_id, join_team, invite_code});
    return true;
}

// --- The road into a match -----------------------------------------------------------------

void MainMenu::_open_create_room_modal(const QString&)
{
    _open_map_select_modal();
}

void MainMenu::_open_map_select_modal()
{
    if (_is_transitioning) {
        return;
    }
    // At most one map window exists. Deleting through the QPointer also clears it, and a null
    // pointer is harmless to delete.
    delete _map_select_modal.data();
    auto* window = new MapSelectModal(_current_create_invite_code, this);
    _map_select_modal = window;
    connect(window, &MapSelectModal::map_chosen, this, &MainMenu::_open_match_prep_modal);
    connect(window, &MapSelectModal::preview_requested, this, [this](const QString& map_name) {
        // The window reports just a name, so the preview gets a record whose other fields keep
        // their defaults.
        MapRecord map;
        map.name = map_name;
        _open_map_preview_modal(map);
    });
    // Gives the new window its full-screen size and place in the order before it is shown and
    // animated.
    restack_windows();
    window->show();
    window->pop_in(window->card()->minimumSize());
}

void MainMenu::_open_match_prep_modal(const QString& map, const QString& invite_code)
{
    // Replaces an earlier preparation window but leaves the map window alive, so that back can
    // return to it.
    delete _match_prep_modal.data();
    // Callbacks let the window read the current team, name, coins and hat, which may change while
    // it is open.
    MatchPrepModal::Player player;
    player.team = [this] { return _selected_team; };
    player.select_team = [this](int team) { _select_team(team); };
    player.nickname = [] { return LobbyPlayerState::nickname(); };
    player.coins = [] { return LobbyPlayerState::user_coins(); };
    player.hat_name = [] { return LobbyPlayerState::equipped_hat_name(); };
    auto* window = new MatchPrepModal(map, invite_code, std::move(player), this);
    _match_prep_modal = window;
    PrepWardrobe::Lobby wardrobe;
    wardrobe.update_preview = [window] { window->_update_prep_character_preview(); };
    wardrobe.pulse_coin_badge = [this] { _store_page_pulse(); };
    new PrepWardrobe(_store_catalogue, std::move(wardrobe), window->wardrobe_panel());
    connect(window, &MatchPrepModal::launch_pressed, this, &MainMenu::_on_prep_start_game_pressed);
    connect(window, &MatchPrepModal::coin_plus_pressed, this, &MainMenu::_on_coin_plus_btn_pressed);
    if (window->coin_plus_button()) {
        const AdManager* ads = AdManager::get();
        // Without an ad service, or with ads switched off, the window offers no "+".
        window->coin_plus_button()->setVisible(ads && ads->current_mode() != AdMobMode::DISABLED);
    }
    // An ad started from the header may still be running. The button then starts disabled, and
    // set_coin_plus_enabled frees it when the ad ends.
    if (_prep_ad_running && window->coin_plus_button()) {
        window->coin_plus_button()->setEnabled(false);
    }
    connect(window, &MatchPrepModal::back_pressed, this, [this] {
        if (_match_prep_modal) {
            // The window is itself sending this signal, so it must outlive the handler and is
            // deleted later. The pointer is cleared at once, so that coin updates pass it by.
            _match_prep_modal->deleteLater();
            _match_prep_modal->hide();
            _match_prep_modal = nullptr;
        }
        if (_map_select_modal) {
            // The map window is shown again as it was left, without a new pop-in.
            _map_select_modal->show();
            restack_windows();
        }
    });
    restack_windows();
    window->show();
    window->pop_in(window->card()->minimumSize());
}

void MainMenu::_on_prep_start_game_pressed(const QString& map_id, const QString& invite_code)
{
    lobby_play_click();
    // A second press while a room is being created must not create another one.
    if (_is_transitioning || _room_creation_in_flight) {
        return;
    }
    for (QWidget* window : {static_cast<QWidget*>(_match_prep_modal.data()), static_cast<QWidget*>(_map_select_modal.data())}) {
        if (window) {
            window->hide();
            // Deferred because the preparation window's own signal led here, and it may still hold
            // the strings that map_id and invite_code refer to.
            window->deleteLater();
        }
    }
    _match_prep_modal = nullptr;
    _map_select_modal = nullptr;
    // A code means a private room under that code; without one the player goes to quick
    // matchmaking on the chosen map.
    if (!invite_code.isEmpty()) {
        create_private_room(map_id, invite_code);
    } else {
        _start_quick_matchmaking(map_id);
    }
}

// The code goes on the clipboard only once the room exists, and as the server gave it.
void MainMenu::create_private_room(const QString& map_id, const QString& code)
{
    NetworkManager* nm = NetworkManager::get();
    if (!nm) {
        return;
    }
    // Raised after the check for the manager, so an early return cannot leave it set; the reply
    // clears it before anything else, whatever the outcome.
    _room_creation_in_flight = true;
    LobbyPlayerState::set_current_room_map(map_id);
    nm->create_room_http(
        PRIVATE_ROOM_PREFIX + code, map_id, 10, 0, true, code,
        [this, map_id, code](bool ok, const Json::JsonValue& reply) {
            _room_creation_in_flight = false;
            // A failed request and a reply without a room id are treated alike. The server's text
            // is cut to MAX_TEXT_CHARS before use.
            const QString room_id = ok ? Json::get_text(reply, "roomId").left(RoomRecord::MAX_TEXT_CHARS) : QString();
            if (room_id.isEmpty()) {
                show_message(lobby_pick(QStringLiteral("Özel oda oluşturulamadı. Lütfen tekrar deneyin."),
                                        QStringLiteral("Could not create the private room. Please try again.")));
                _refresh_rooms();
                return;
            }
            const QString server_code = Json::has(reply, "inviteCode")
                                            ? Json::to_text(reply["inviteCode"]).left(RoomRecord::MAX_TEXT_CHARS)
                                            : QString();
            // The server's code wins over the one sent: if 1234 was sent and 5678 comes back, 5678
            // is copied and used for joining. Without a code in the reply, 1234 stays.
            const QString join_code = server_code.isEmpty() ? code : server_code;
            if (QClipboard* clipboard = QGuiApplication::clipboard()) {
                clipboard->setText(join_code);
            }
            // Stored again because a press on a room card may have set another map while the
            // request was under way.
            LobbyPlayerState::set_current_room_map(map_id);
            _join_room(room_id, _selected_team, join_code);
        },
        this);
}

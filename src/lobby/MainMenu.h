#pragma once
// The lobby screen: between sign-in and the arena. It holds the tabs, the room list, the team
// choice and the road into a match; each window it opens is a collaborator of its own.

#include "engine/Screen.h"
#include "engine/json/Json.h"
#include "lobby/FriendsModal.h"
#include "lobby/MapRecord.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/MatchmakingModal.h"

#include <QColor>
#include <QMargins>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class JoinByCodeWindow;
class LobbyHeader;
class NicknameWindow;
class QAbstractButton;
class QLabel;
class QLineEdit;
class KineticScroller;
class MapPreview;
class QScrollArea;
class RefreshLoadingOverlay;
class RoomCard;
class RoomList;
class StoreCatalogue;
class StorePage;
struct RoomRecord;

class MainMenu : public Screen {
    Q_OBJECT
    // The notification toast reads and sets these by name.
    Q_PROPERTY(bool _is_transitioning READ is_transitioning WRITE set_is_transitioning)
    Q_PROPERTY(bool _is_matchmaking_active READ is_matchmaking_active)

public:
    static constexpr const char* SCENE_PATH = "scenes/MainMenu";
    static constexpr const char* LAYOUT_PATH = "scenes/MainMenu";
    static constexpr const char* ARENA_SCENE = "scenes/ArenaGame";
    static constexpr int OVERLAY_DRAW_ORDER = 90;
    static constexpr double ROOM_LIST_FADE_SECONDS = 0.22;
    static constexpr double MAP_ROW_FADE_SECONDS = 0.22;
    static constexpr double MESSAGE_SECONDS = 3.0;
    static inline const QString DEFAULT_MAP = QStringLiteral("Dazudoziz Arena");
    static inline const QString PRIVATE_ROOM_PREFIX = QStringLiteral("Özel Oda #");

    // Horizontal and vertical body margins for a visible size.
    static QMargins responsive_margins(const QSize& visible);

    explicit MainMenu(const QString& layout_path = QString::fromLatin1(LAYOUT_PATH), QWidget* parent = nullptr);
    ~MainMenu() override;

    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;

    // Whether the layout held every required node; without them the screen stays empty.
    bool has_required_nodes() const { return _nodes_ok; }
    QWidget* layout_root() const { return _root; }

    void _switch_tab(int idx);
    int current_tab() const;
    void _select_team(int team);
    int selected_team() const { return _selected_team; }
    void _show_refresh_loading(const QString& title_text, const QString& sub_text, std::function<void()> on_finish);
    void _on_server_connected();
    void _on_server_disconnected();
    void _adjust_responsive_layout();

    void _refresh_rooms(bool show_loading = false);
    void _update_rooms_list(const Json::JsonValue& rooms);
    // The lobby's one way into a room; refuses an empty room id.
    bool _join_room(const QString& room_id, int team = -1, const QString& invite_code = {});

    Q_INVOKABLE void _open_map_select_modal();
    Q_INVOKABLE void _open_create_room_modal(const QString& map_name = {});
    void _open_match_prep_modal(const QString& map, const QString& invite_code = {});
    void _on_prep_start_game_pressed(const QString& map_id, const QString& invite_code);
    void _start_quick_matchmaking(const QString& map_name);
    Q_INVOKABLE void join_matchmaking_from_invite(const QString& room_id, const QString& map_name);
    void _cancel_matchmaking();
    void _on_matchmaking_status(const Json::JsonValue& data);
    void _on_match_start_received(const Json::JsonValue& data);
    void _on_room_joined(const QString& room_id, const QString& player_id);
    // Leaves for the arena once; false when no room is known or the screen change was refused.
    bool _enter_arena();
    // Shows coins, or the held balance when coins is negative.
    void _update_coin_display(int coins = -1);
    void _on_coins_updated(int new_coins);
    // The store and the wardrobe reach it by name.
    Q_INVOKABLE void _pulse_coin_badge();
    QString _format_display_nickname(const QString& raw_name) const;
    void _on_language_changed(const QString& new_lang);

    // The map list (MainMenuMaps.cpp).
    void _fetch_maps(bool show_loading = false);
    static QList<MapRecord> _get_default_fallback_maps() { return MapRecord::built_in_maps(); }
    // The maps page draws no cards.
    void _render_maps_list(const QList<MapRecord>&) {}
    const QList<MapRecord>& cached_maps() const { return _cached_maps; }
    void _open_map_preview_modal(const MapRecord& map_data);
    void _update_preview_modal_ui();
    void _on_map_inspect_requested(const QString& map_name);
    MapPreview* map_preview() const { return _map_preview; }

    // A press outside the open profile menu closes it first; then drag-and-fling scrolling of the
    // lists, whose card presses that follow a drag too closely are refused.
    bool _input(QEvent* event) override;
    KineticScroller* kinetic_scroller() const { return _kinetic; }
    bool is_press_guarded() const;
    void _setup_store_drag_rotation();

    // The friends, join-by-code and nickname windows; the header's friends button and profile
    // menu open the first and the last.
    Q_INVOKABLE void _open_friends_modal();
    Q_INVOKABLE void _open_enter_code_modal();
    Q_INVOKABLE void _open_edit_nick_modal();
    // A short line at the bottom centre that fades by itself.
    void _show_global_toast(const QString& msg);
    FriendsModal* friends_modal() const { return _friends_modal; }
    JoinByCodeWindow* join_by_code_window() const { return _join_by_code; }
    NicknameWindow* nickname_window() const { return _nickname_window; }

    bool is_transitioning() const { return _is_transitioning; }
    void set_is_transitioning(bool on) { _is_transitioning = _is_transitioning || on; }
    bool is_matchmaking_active() const { return _is_matchmaking_active; }
    QString current_create_invite_code() const { return _current_create_invite_code; }

    LobbyHeader* header() const { return _header; }
    RoomList* room_list() const { return _room_list; }
    RefreshLoadingOverlay* loading_overlay() const { return _loading_overlay; }
    MapSelectModal* map_select_modal() const { return _map_select_modal; }
    MatchPrepModal* match_prep_modal() const { return _match_prep_modal; }
    MatchmakingModal* matchmaking_modal() const { return _matchmaking_modal; }
    // The store's catalogue (_cached_cosmetics), shared by the store tab and the wardrobe.
    StoreCatalogue* store_catalogue() const { return _store_catalogue; }
    StorePage* store_page() const { return _store_page; }
    // The language change redraws the store's category bar through this name.
    Q_INVOKABLE void _render_store_category_bar();
    QLabel* message_label() const { return _message_label; }
    QWidget* node(const QString& path) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Nodes {
        QLabel* nickname_label = nullptr;
        QAbstractButton* tab_lobby = nullptr;
        QAbstractButton* tab_map = nullptr;
        QAbstractButton* tab_store = nullptr;
        QAbstractButton* refresh_store = nullptr;
        QWidget* action_buttons = nullptr;
        QAbstractButton* quick_play = nullptr;
        QAbstractButton* create_room = nullptr;
        QAbstractButton* enter_code = nullptr;
        QWidget* tab_container = nullptr;
        QAbstractButton* refresh_button = nullptr;
        QLabel* active_team_badge = nullptr;
        QLabel* hero_caption = nullptr;
        QLabel* lobby_title = nullptr;
        QLineEdit* search_input = nullptr;
        QLabel* search_stats = nullptr;
        QScrollArea* rooms_scroll = nullptr;
        QScrollArea* items_scroll = nullptr;
        QScrollArea* maps_scroll = nullptr;
        QWidget* maps_container = nullptr;
        QAbstractButton* refresh_maps = nullptr;
        QWidget* rooms_list = nullptr;
        QAbstractButton* penguin_btn = nullptr;
        QAbstractButton* seal_btn = nullptr;
        QWidget* body_container = nullptr;
        QWidget* edit_nick_modal = nullptr;
        QWidget* map_preview_modal = nullptr;
        QWidget* create_room_modal = nullptr;
        QWidget* store_hot_badge = nullptr;
    };

    bool find_nodes();
    void connect_services();
    void _apply_translations();
    void _start_store_button_effects();
    void restack_windows();
    void show_message(const QString& text);
    void _on_room_card_join(RoomCard* card, const RoomRecord& record, int team, bool has_code);
    void _on_coin_plus_btn_pressed();
    void set_coin_plus_enabled(bool on);
    void create_private_room(const QString& map_id, const QString& code);
    void send_or_queue_quick_match();
    void leave_a_cancelled_match();
    void _build_matchmaking_modal();
    void setup_map_preview();
    void _on_preview_host_pressed(const QString& map_name);
    void setup_code_and_nickname_windows();
    void apply_code_and_nickname_texts();
    void build_store();
    void _store_page_pulse();
    static void set_tint(QWidget* widget, const QColor& tint);

    QWidget* _root = nullptr;
    Nodes _n;
    bool _nodes_ok = false;
    bool _is_ready = false;

    int _selected_team = 1;
    bool _is_transitioning = false;
    bool _is_matchmaking_active = false;
    // The quick match asked for while the socket was closed; sent when it opens.
    QString _pending_quick_match_map;
    // After a cancel, a matchmaking room the server still puts the player in is left at once.
    bool _leave_late_matchmaking_room = false;
    bool _room_creation_in_flight = false;
    bool _prep_ad_running = false;
    // Whether any room list ever arrived, over either channel.
    bool _rooms_ever_arrived = false;
    QString _current_create_invite_code;

    LobbyHeader* _header = nullptr;
    RefreshLoadingOverlay* _loading_overlay = nullptr;
    RoomList* _room_list = nullptr;
    KineticScroller* _kinetic = nullptr;
    QList<MapRecord> _cached_maps;
    MapPreview* _map_preview = nullptr;
    QPointer<MapSelectModal> _map_select_modal;
    QPointer<MatchPrepModal> _match_prep_modal;
    QPointer<MatchmakingModal> _matchmaking_modal;
    QPointer<FriendsModal> _friends_modal;
    JoinByCodeWindow* _join_by_code = nullptr;
    NicknameWindow* _nickname_window = nullptr;
    QLabel* _message_label = nullptr;
    StoreCatalogue* _store_catalogue = nullptr;
    StorePage* _store_page = nullptr;
    QList<QMetaObject::Connection> _tree_connections;
};

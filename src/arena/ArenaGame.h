#pragma once
// The match screen: the 3D arena with its HUD, from entering a room until going back to the lobby.

#include "arena/ArenaControls.h"
#include "arena/ArenaEventFeed.h"
#include "arena/ArenaHost.h"
#include "arena/ArenaMatchState.h"
#include "arena/MatchEndFlow.h"
#include "arena/VirtualJoystick.h"
#include "arena/components/ArenaCharacter.h"
#include "engine/Screen.h"
#include "engine/json/Json.h"
#include "engine/json/PaddedText.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVector3D>

#include <memory>

class ArenaHud;
class ArenaLocalPlayer;
class ArenaRemotePlayers;
class ArenaSnowballs;
class ArenaTickHandler;
class ArenaTouchButtons;
class ArenaWorld;
class MapEnvironment;
class PurpleAmmoUi;
class StartCountdownOverlay;
class TabScoreboard;
class TickTextReader;
class Node3D;
class QAbstractButton;
class QEvent;
class Viewport3D;

// The lobby changes to it once the player is in a room; it lives for the whole stay there and is
// freed when the player goes back to the lobby. The 3D view shows ArenaWorld; the HUD layout
// "scenes/ArenaGame" lies over it as the view's child widgets. While live, it is the ArenaHost
// instance through which its snowballs and its purple pickup reach it, and instance() is it.
//
// The match's facts live in one ArenaMatchState; the collaborators get it, and the parts they
// act on, by reference when they are made, and ask the screen for the rest through the narrow
// interfaces it implements (MatchEndFlow::Arena, ArenaEventFeed::Arena).
//
// Register it with:
//   tree.register_scene(ArenaGame::SCENE_PATH, [] { return new ArenaGame(); });
class ArenaGame : public Screen,
                  public ArenaHost,
                  private MatchEndFlow::Arena,
                  private ArenaEventFeed::Arena {
    Q_OBJECT

public:
    static constexpr const char* SCENE_PATH = "scenes/ArenaGame";
    static constexpr const char* LOBBY_SCENE = "scenes/MainMenu";
    // The room joined when the screen opens without one.
    static constexpr const char* DEFAULT_ROOM_ID = "room_frostbite_1";
    // A server error shows for this long before the screen goes back to the lobby.
    static constexpr double JOIN_FAILURE_RETURN_SECONDS = 1.8;
    // The default map's decoration snowman, under the arena's own root (not its environment).
    static constexpr QVector3D ARENA_SNOWMAN_POSITION{-11.5f, 0.0f, 7.5f};
    static constexpr float ARENA_SNOWMAN_YAW_DEGREES = 40.0f;
    static const QString JOIN_FAILED_PREFIX;
    static const QColor CONNECTING_COLOR;
    static const QColor CONNECTED_COLOR;
    // The tint of the status while ticks arrive.
    static const QColor TICKING_COLOR;
    static const QColor DISCONNECTED_COLOR;
    static const QColor JOIN_FAILED_COLOR;
    // The touch aiming hint waits, then fades out.
    static constexpr double AIM_HINT_DELAY = 4.5;
    static constexpr double AIM_HINT_FADE = 1.2;
    // How far from the middle line each team's players start on the default map.
    static constexpr float SPAWN_DISTANCE = 10.0f;
    // Without a tick for this long the socket is closed and opened again.
    static constexpr double WATCHDOG_SECONDS = 2.8;
    static constexpr double HITMARKER_SECONDS = 0.22;
    static constexpr double PURPLE_HITMARKER_SECONDS = 0.28;
    // The damage the own snowball reports on a hit.
    static constexpr int HIT_DAMAGE = 28;
    static constexpr int PURPLE_HIT_DAMAGE = 56;
    static constexpr double PURPLE_IMPACT_DB = 1.2;
    // The camera rig stands this far above the own player's feet.
    static constexpr float CAMERA_RIG_HEIGHT = 0.2f;

    explicit ArenaGame(QWidget* parent = nullptr);
    ~ArenaGame() override;

    // The live arena screen, or nullptr: the ArenaHost instance when an arena screen is it.
    static ArenaGame* instance();

    // The start-up, in its order.
    void _ready() override;
    // Clears the instance and every service connection the screen made.
    void _exit_tree() override;
    // The frame step: watchdog, hit marker, camera, remote players.
    void _process(double delta) override;
    // The own player's fixed step.
    void _physics_process(double step) override;
    // The controls' two input phases.
    bool _input(QEvent* event) override;
    bool _unhandled_input(QEvent* event) override;

    // Frame time since the last tick, for the watchdog.
    double time_since_last_tick() const { return _time_since_last_tick; }
    // Seconds the hit marker still shows; 0 when it is at rest.
    double hitmarker_timer() const { return _hitmarker_timer; }

    // What the arena knows of the match.
    const ArenaMatchState& match_state() const { return _state; }

    // A phone: the platform is Android or iOS. Virtual so a test can play a phone.
    virtual bool _is_mobile() const;
    // Writes the text into the connection status and tints it; nothing when the label is missing.
    void _update_connection_ui(const QString& text, const QColor& col);
    // Sets the map flags and scenery for the room's current map name.
    void _sync_map_environment();
    // Goes back to the lobby, once per screen: sends leave, frees the mouse, changes the screen.
    void _on_leave_pressed();

    // The default map's rules, for the own player's step and its replay.
    static float get_ground_height(const QVector3D& pos);
    static QVector3D resolve_obstacle_collision(const QVector3D& pos, float radius = 0.35f);

    // ArenaHost: what the snowballs and the purple pickup ask of the arena.
    float get_map_ground_height(const QVector3D& pos) const override;
    float get_snowball_drop_start_distance() const override;
    std::optional<QVector3D> solid_hit_between(const QVector3D& from, const QVector3D& to) const override;
    QString check_projectile_hit(const QVector3D& pos, TeamId shooter_team) const override;
    void on_projectile_hit_enemy(const QString& target_id, bool is_purple) override;

    std::optional<QVector3D> local_collector_position() const override;
    std::vector<Collector> remote_collectors() const override;
    void add_purple_snowballs(int amount) override;

    // Purple snowballs left; the next shots are purple while it is above 0. Lives as long as the
    // screen: the match's end, the reset and a death leave it.
    int purple_snowball_ammo() const;
    // Shows the count in the badge; after every change of it.
    void _update_purple_ammo_ui();
    void _show_purple_pickup_banner(const QString& title, const QString& subtitle);
    PurpleAmmoUi* purple_ammo_ui() const { return _purple_ui; }
    const MapEnvironment& map_environment() const { return *_map; }

    void _show_hitmarker(bool is_purple = false);
    // Milliseconds since the program started, on the frame clock.
    qint64 now_ms() const;

    ArenaWorld& world() const { return *_world; }
    ArenaHud& hud() const { return *_hud; }
    Viewport3D* viewport() const { return _viewport; }
    // The local player's figure under "Entities", once spawned.
    ArenaCharacter* local_character() const;
    ArenaLocalPlayer& local_player() const { return *_local; }
    ArenaRemotePlayers& remote_players() const { return *_remotes; }
    ArenaSnowballs& snowballs() const { return *_snowballs; }
    ArenaControls& controls() const { return *_controls; }
    // The movement stick, once the layout has one.
    VirtualJoystick* joystick() const { return _joystick; }
    bool is_in_tree() const { return _in_tree; }

private:
    // Ticking: connected and ticks arrive; after the watchdog has replaced the socket the status
    // stays Connecting until the next tick, since a server that accepts the socket but sends
    // nothing is not a working connection.
    enum class ConnectionStatus { Unknown, Connecting, Connected, Ticking, Disconnected, JoinFailed };

    // Start-up steps, named after what they do; see _ready() for the order.
    void _setup_toggles();
    void _connect_signals();
    void _show_initial_connection_status();
    void _setup_touch_buttons();
    void _setup_controls_toggle();
    void _schedule_aim_hint_fade();
    void _connect_post_match_leave();
    void _spawn_local_player();
    void _build_start_countdown_overlay();
    void _setup_winter_ambience();
    void _spawn_arena_snowman();
    void _setup_purple_snowball_ui();
    void _apply_platform_controls();

    void _apply_texts();
    void _update_sound_caption(bool muted);
    void _update_touch_caption();
    void _show_connection_status(ConnectionStatus status);
    void _toggle_mobile_controls();
    void _connect_leave_button(QAbstractButton* button);

    void _on_language_changed();
    void _on_connected_to_server();
    void _on_connection_closed();
    void _on_room_joined(const QString& room_id, const QString& player_id);
    void _on_room_join_failed(const QString& err_code, const QString& err_msg);
    void _on_game_tick_received(const Json::PaddedText& tick_text);
    void _show_tick_connection_status();
    void _update_start_countdown(float seconds);
    // Lets go of every held finger and the movement stick.
    void _release_held_controls();
    // Fire and jump buttons held by a finger the controls took show pressed.
    void _show_touch_button_looks();
    void _run_watchdog(double delta);
    void _animate_canyon(double delta);
    void _update_hitmarker(double delta);
    void _set_hitmarker_colors(bool is_purple);
    // Marker hidden, its strokes white, the dot cyan.
    void _show_crosshair_at_rest();
    void _follow_camera();
    ArenaControls::Surroundings _surroundings() const;
    void _return_to_lobby_after_failure();
    // Sends leave, frees the mouse and changes to the lobby, once; false (with a console line,
    // the arena left as it was) when there is no lobby to change to.
    bool _leave_for_lobby();

    void _on_rejoin_pressed(TeamId team);
    void _rebuild_scoreboard_if_open();
    // Shows or hides "HUD/Controls"; the one writer of it.
    void _show_touch_controls(bool visible);

    // MatchEndFlow::Arena
    TeamId local_team() const override;
    void release_controls() override;
    void capture_mouse() override;
    void set_touch_controls_visible(bool visible) override;
    void report_match_result(const MatchEndFlow::Result& result) override;
    void revive_local_player() override;
    void spawn_local_player() override;
    void place_for_rejoin(TeamId team, const QVector3D& position, float yaw_degrees) override;
    void join_room(TeamId team) override;

    // ArenaEventFeed::Arena
    void show_hitmarker() override;
    bool flash_local_player() override;
    void flash_remote_player(const QString& id) override;

    QString text(const char* key) const;
    QString text_of(const QString& key) const;

    // Declared before the collaborators, which hold references to it.
    ArenaMatchState _state;
    double _time_since_last_tick = 0.0;
    double _hitmarker_timer = 0.0;

    ArenaWorld* _world = nullptr;
    Viewport3D* _viewport = nullptr;
    std::unique_ptr<ArenaHud> _hud;
    std::unique_ptr<MapEnvironment> _map;
    std::unique_ptr<ArenaRemotePlayers> _remotes;
    // The snowballs read the own player's launcher, so they go first.
    std::unique_ptr<ArenaLocalPlayer> _local;
    std::unique_ptr<ArenaSnowballs> _snowballs;
    std::unique_ptr<ArenaControls> _controls;
    std::unique_ptr<ArenaTickHandler> _ticks;
    std::unique_ptr<TickTextReader> _tick_reader;
    std::unique_ptr<TabScoreboard> _scoreboard;
    std::unique_ptr<MatchEndFlow> _match_end;
    ArenaEventFeed* _event_feed = nullptr;
    ArenaTouchButtons* _touch_buttons = nullptr;
    PurpleAmmoUi* _purple_ui = nullptr;
    QPointer<StartCountdownOverlay> _start_countdown_overlay;
    QPointer<VirtualJoystick> _joystick;
    QPointer<Node3D> _snowman;

    // Connections to the services (steps 8 and 9), removed when the screen leaves the tree.
    QList<QMetaObject::Connection> _service_connections;
    ConnectionStatus _connection_status = ConnectionStatus::Unknown;
    bool _in_tree = false;
    bool _is_leaving = false;
    bool _failure_return_pending = false;
    // Set when the watchdog replaced the socket; a tick clears it.
    bool _awaiting_ticks = false;
};

#include "arena/ArenaGame.h"

#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/ArenaSnowballs.h"
#include "arena/ArenaTickHandler.h"
#include "arena/ArenaTouchButtons.h"
#include "arena/ArenaWorld.h"
#include "arena/VirtualJoystick.h"
#include "arena/DefaultMapScenery.h"
#include "arena/MapEnvironment.h"
#include "arena/PurpleAmmoUi.h"
#include "arena/StartCountdownOverlay.h"
#include "arena/TabScoreboard.h"
#include "arena/SnowmanBuilder.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "arena/components/SnowballProjectile.h"
#include "arena/sim/MapRules.h"
#include "arena/sim/TickMessage.h"
#include "arena/sim/TickTextReader.h"
#include "audio/AudioManager.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/os/Log.h"
#include "engine/os/OsServices.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/Viewport3D.h"
#include "network/NetworkManager.h"
#include "rules/TeamId.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <QVBoxLayout>

const QString ArenaGame::JOIN_FAILED_PREFIX = QStringLiteral("Giriş Başarısız: ");
const QColor ArenaGame::CONNECTING_COLOR = QColor::fromRgbF(1.0f, 0.85f, 0.2f);
const QColor ArenaGame::CONNECTED_COLOR = QColor::fromRgbF(0.3f, 0.9f, 0.4f);
const QColor ArenaGame::TICKING_COLOR = QColor::fromRgbF(0.3f, 0.95f, 0.45f);
const QColor ArenaGame::DISCONNECTED_COLOR = QColor::fromRgbF(0.95f, 0.3f, 0.3f);
const QColor ArenaGame::JOIN_FAILED_COLOR = QColor::fromRgbF(1.0f, 0.4f, 0.4f);

ArenaGame::ArenaGame(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("ArenaGame"));
    _world = new ArenaWorld(this);
    _map = std::make_unique<MapEnvironment>(_world->environment(), _world->root(), _world->physics());

    auto* screen_layout = new QVBoxLayout(this);
    screen_layout->setContentsMargins(0, 0, 0, 0);
    _viewport = new Viewport3D(this);
    _viewport->setObjectName(QStringLiteral("ArenaView"));
    _viewport->set_scene(_world->scene());
    screen_layout->addWidget(_viewport);

    // The HUD lies over the 3D view as its child widgets.
    auto* view_layout = new QVBoxLayout(_viewport);
    view_layout->setContentsMargins(0, 0, 0, 0);
    QWidget* layout_root = LayoutLoader::load(QString::fromLatin1(ArenaHud::LAYOUT_PATH), _viewport);
    if (layout_root) {
        view_layout->addWidget(layout_root);
    }
    _hud = std::make_unique<ArenaHud>(layout_root);
    if (!_hud->missing_required().isEmpty()) {
        Log::warning(QStringLiteral("[ArenaGame] The HUD layout lacks: ") + _hud->missing_required().join(", "));
    }

    _remotes = std::make_unique<ArenaRemotePlayers>(_world->entities());
    const auto lookup = [this](const QString& key) { return text_of(key); };
    _local = std::make_unique<ArenaLocalPlayer>(*_world, *_hud, _state.canyon_clock(), lookup);
    _snowballs = std::make_unique<ArenaSnowballs>(_world->projectiles(), *_remotes, *_local);
    const ArenaHud::Nodes& nodes = _hud->nodes();
    _scoreboard = std::make_unique<TabScoreboard>(nodes.board, _state, lookup);
    _controls = std::make_unique<ArenaControls>(_local->sim, _scoreboard.get());
    _match_end = std::make_unique<MatchEndFlow>(_state, *_scoreboard, nodes.match_end_overlay,
                                                static_cast<MatchEndFlow::Arena&>(*this), lookup);
    _event_feed =
        new ArenaEventFeed(nodes.hud, nodes.event_feed, _state, static_cast<ArenaEventFeed::Arena&>(*this), this);
    _ticks = std::make_unique<ArenaTickHandler>(ArenaTickHandler::Parts{
        _state, *_hud, *_map, *_local, *_remotes, *_snowballs, *_scoreboard, *_match_end, *_event_feed});
    _tick_reader = std::make_unique<TickTextReader>();
    if (QWidget* base = nodes.move_joystick) {
        _joystick = new VirtualJoystick(base, this);
    }
    // The crosshair shows its resting colours from the start, not the layout's own.
    _show_crosshair_at_rest();
}

ArenaGame::~ArenaGame()
{
    // Before the members go: no snowball or pickup reaches a half-destroyed arena.
    if (ArenaHost::instance() == this) {
        ArenaHost::set_instance(nullptr);
    }
}

ArenaGame* ArenaGame::instance()
{
    return dynamic_cast<ArenaGame*>(ArenaHost::instance());
}

ArenaCharacter* ArenaGame::local_character() const
{
    return _local->character();
}

qint64 ArenaGame::now_ms() const
{
    SceneTree* tree = SceneTree::get();
    return tree ? tree->ticks_msec() : OsServices::ticks_msec();
}

bool ArenaGame::_is_mobile() const
{
    return OsServices::is_mobile();
}

QString ArenaGame::text(const char* key) const
{
    return text_of(QString::fromLatin1(key));
}

QString ArenaGame::text_of(const QString& key) const
{
    LocaleManager* locale = LocaleManager::get();
    return locale ? locale->t(key) : key;
}

// --- start-up ------------------------------------------------------------------------------

void ArenaGame::_ready()
{
    _in_tree = true;
    NetworkManager* network = NetworkManager::get();
    AudioManager* audio = AudioManager::get();

    // 1. The snowballs and pickups reach the arena through this one handle.
    ArenaHost::set_instance(this);

    // 2. The snow ambience under quieter match music.
    if (audio) {
        audio->play_arena_ambient();
        audio->set_in_game_music(true);
    }

    // 3. Who the player is.
    if (network) {
        _state.set_local_player_id(network->player_id());
        _local->sim.local_team = team_from_number(network->current_team());
    }

    // 4. The scenery of the room's map.
    _sync_map_environment();

    // 5. A screen opened without a room plays in the default one.
    if (network && network->current_room_id().isEmpty()) {
        network->set_current_room_id(QString::fromLatin1(DEFAULT_ROOM_ID));
    }

    // 6. Each team starts facing the other's side.
    const float start_yaw = _local->sim.local_team == TeamId::Penguins ? 0.0f : 180.0f;
    _controls->camera_yaw = start_yaw;
    _local->sim.local_yaw = start_yaw;
    _world->set_camera_yaw(start_yaw);

    // 7. Keys are the game's, never a button's.
    _hud->disable_keyboard_focus();

    // 8. Language and sound toggles, and the texts.
    _setup_toggles();

    // 9. Network signals and the leave and rejoin buttons.
    _connect_signals();

    // 10. The connection status, opening the connection when needed.
    _show_initial_connection_status();

    // 11. Join the room, always, even when the lobby has joined it already.
    if (network) {
        network->join_room({network->current_room_id(), network->current_team(), network->current_invite_code()});
    }

    // 12. Fire and jump buttons.
    _setup_touch_buttons();

    // 13. The touch-controls toggle.
    _setup_controls_toggle();

    // 14. The aiming hint fades away.
    _schedule_aim_hint_fade();

    // 15. The board's post-match leave button.
    _connect_post_match_leave();

    // 16. The local player.
    _spawn_local_player();

    // 17. The start countdown.
    _build_start_countdown_overlay();

    // 18. The snowman, on the default map only.
    _setup_winter_ambience();

    // 19. The purple ammunition badge and banner.
    _setup_purple_snowball_ui();

    // 20. Touch controls on phones; on desktop the mouse aims.
    _apply_platform_controls();
}

void ArenaGame::_setup_toggles()
{
    const ArenaHud::Nodes& nodes = _hud->nodes();
    if (QAbstractButton* lang = nodes.lang_toggle) {
        lang->setFocusPolicy(Qt::NoFocus);
        connect(lang, &QAbstractButton::clicked, this, [lang] {
            lang->clearFocus();
            if (LocaleManager* locale = LocaleManager::get()) {
                locale->toggle_language();
            }
        });
    }
    if (QAbstractButton* sound = nodes.audio_toggle) {
        sound->setFocusPolicy(Qt::NoFocus);
        connect(sound, &QAbstractButton::clicked, this, [sound] {
            sound->clearFocus();
            if (AudioManager* audio = AudioManager::get()) {
                audio->toggle_mute();
            }
        });
    }

    AudioManager* audio = AudioManager::get();
    if (audio) {
        _service_connections << connect(audio, &AudioManager::mute_changed, this, &ArenaGame::_update_sound_caption);
    }
    _update_sound_caption(audio && audio->is_muted());

    if (LocaleManager* locale = LocaleManager::get()) {
        _service_connections << connect(locale, &LocaleManager::language_changed, this,
                                        &ArenaGame::_on_language_changed);
    }
    _apply_texts();
}

void ArenaGame::_connect_signals()
{
    if (NetworkManager* network = NetworkManager::get()) {
        _service_connections << connect(network, &NetworkManager::game_tick_received, this,
                                        &ArenaGame::_on_game_tick_received);
        _service_connections << connect(network, &NetworkManager::connected_to_server, this,
                                        &ArenaGame::_on_connected_to_server);
        _service_connections << connect(network, &NetworkManager::connection_closed, this,
                                        &ArenaGame::_on_connection_closed);
        _service_connections << connect(network, &NetworkManager::room_joined, this, &ArenaGame::_on_room_joined);
        _service_connections << connect(network, &NetworkManager::room_join_failed, this,
                                        &ArenaGame::_on_room_join_failed);
    }

    if (Input* input = Input::get()) {
        _service_connections << connect(input, &Input::mouse_motion, this, [this](QPointF relative) {
            _controls->on_mouse_motion(relative, _state.is_match_ended());
        });
    }

    const ArenaHud::Nodes& nodes = _hud->nodes();
    _connect_leave_button(nodes.leave_button);
    _connect_leave_button(nodes.match_end_lobby_button);
    if (QAbstractButton* button = nodes.rejoin_penguin_button) {
        connect(button, &QAbstractButton::clicked, this, [this] { _on_rejoin_pressed(TeamId::Penguins); });
    }
    if (QAbstractButton* button = nodes.rejoin_seal_button) {
        connect(button, &QAbstractButton::clicked, this, [this] { _on_rejoin_pressed(TeamId::Seals); });
    }
}

void ArenaGame::_connect_leave_button(QAbstractButton* button)
{
    if (button) {
        connect(button, &QAbstractButton::clicked, this, &ArenaGame::_on_leave_pressed);
    }
}

void ArenaGame::_show_initial_connection_status()
{
    NetworkManager* network = NetworkManager::get();
    if (!network) {
        return;
    }
    if (!network->is_connected_to_server()) {
        _show_connection_status(ConnectionStatus::Connecting);
        network->connect_websocket();
    } else {
        _show_connection_status(ConnectionStatus::Connected);
    }
}

void ArenaGame::_setup_touch_buttons()
{
    // A held fire button fires at once and then at the cooldown's pace; jump only from the ground.
    const ArenaHud::Nodes& nodes = _hud->nodes();
    for (QAbstractButton* fire : {nodes.fire_button.data(), nodes.fire_button_left.data()}) {
        if (fire) {
            connect(fire, &QAbstractButton::pressed, this, [this] { _controls->press_fire_button(); });
            connect(fire, &QAbstractButton::released, this, [this] { _controls->release_fire_button(); });
        }
    }
    if (QAbstractButton* jump = nodes.jump_button) {
        connect(jump, &QAbstractButton::pressed, this, [this] { _controls->press_jump_button(); });
    }
    // The drawn crosshair and chevrons over the buttons, hooked after their own press handlers.
    if (!_touch_buttons) {
        _touch_buttons = new ArenaTouchButtons(nodes.fire_button, nodes.fire_button_left, nodes.jump_button, this);
    }
}

void ArenaGame::_setup_controls_toggle()
{
    QAbstractButton* toggle = _hud->nodes().touch_toggle;
    if (!toggle) {
        return;
    }
    toggle->setFocusPolicy(Qt::NoFocus);
    connect(toggle, &QAbstractButton::clicked, this, [this, toggle] {
        toggle->clearFocus();
        _toggle_mobile_controls();
    });
}

void ArenaGame::_toggle_mobile_controls()
{
    _state.set_mobile_controls_visible(!_state.mobile_controls_visible());
    set_touch_controls_visible(_state.mobile_controls_visible());
    if (!_state.mobile_controls_visible()) {
        _release_held_controls();
    }
    _update_touch_caption();
}

void ArenaGame::_schedule_aim_hint_fade()
{
    QLabel* hint = _hud->nodes().aim_hint;
    SceneTree* tree = SceneTree::get();
    if (!hint || !tree) {
        return;
    }
    Tween* fade = tree->create_tween(hint);
    fade->tween_interval(AIM_HINT_DELAY);
    fade->tween_property(TransformEffect::of(hint), "opacity", 0.0, AIM_HINT_FADE);
}

void ArenaGame::_connect_post_match_leave()
{
    _connect_leave_button(_hud->nodes().board.post_match_leave_button);
}

void ArenaGame::_spawn_local_player()
{
    NetworkManager* network = NetworkManager::get();
    _local->spawn_character(network ? network->nickname() : QString(), _map->flags().is_canyon);
    _follow_camera();
}

void ArenaGame::_build_start_countdown_overlay()
{
    // Without the HUD there is no overlay; the state's start countdown still holds the play back.
    QWidget* hud = _hud->nodes().hud;
    if (hud && !_start_countdown_overlay) {
        _start_countdown_overlay = new StartCountdownOverlay(hud);
    }
}

void ArenaGame::_setup_winter_ambience()
{
    _spawn_arena_snowman();
}

void ArenaGame::_spawn_arena_snowman()
{
    // Decided once by the map kind chosen at start: a later change of map leaves it standing.
    if (_map->flags().kind() != MapKind::DazudozizArena || _snowman) {
        return;
    }
    Node3D* snowman = SnowmanBuilder::create_snowman(ARENA_SNOWMAN_POSITION, ARENA_SNOWMAN_YAW_DEGREES);
    snowman->set_name(QStringLiteral("ArenaSnowman"));
    _world->root()->add_child(snowman);
    _snowman = snowman;
}

void ArenaGame::_apply_platform_controls()
{
    _state.set_phone(_is_mobile());
    _state.set_mobile_controls_visible(_state.is_phone());
    set_touch_controls_visible(_state.mobile_controls_visible());
    _update_touch_caption();
    if (!_state.mobile_controls_visible()) {
        Input::set_mouse_mode(Input::MouseMode::Captured);
    }
}

// --- texts and captions ---------------------------------------------------------------------

void ArenaGame::_apply_texts()
{
    _hud->apply_texts([](const QString& key) {
        LocaleManager* locale = LocaleManager::get();
        return locale ? locale->t(key) : key;
    });
    if (LocaleManager* locale = LocaleManager::get()) {
        _hud->set_lang_caption(locale->get_lang_button_text());
    }
    _update_touch_caption();

    // The status, kept current by the connection's signals and the ticks, is shown again in the
    // new language; a join failure keeps its message (the same in both languages), and before the
    // first status of the start-up there is nothing to translate yet.
    _show_connection_status(_connection_status);
}

void ArenaGame::_update_sound_caption(bool muted)
{
    _hud->set_sound_caption(muted);
}

void ArenaGame::_update_touch_caption()
{
    _hud->set_touch_caption(text(_state.mobile_controls_visible() ? "arena_touch_on" : "arena_touch_off"));
}

void ArenaGame::_update_connection_ui(const QString& text, const QColor& col)
{
    _hud->set_connection_status(text, col);
}

void ArenaGame::_show_connection_status(ConnectionStatus status)
{
    _connection_status = status;
    switch (status) {
    case ConnectionStatus::Connecting:
        _update_connection_ui(text("arena_net_connecting"), CONNECTING_COLOR);
        break;
    case ConnectionStatus::Connected:
        _update_connection_ui(text("arena_net_connected"), CONNECTED_COLOR);
        break;
    case ConnectionStatus::Ticking:
        _update_connection_ui(text("arena_net_connected"), TICKING_COLOR);
        break;
    case ConnectionStatus::Disconnected:
        _update_connection_ui(text("arena_net_disconnected"), DISCONNECTED_COLOR);
        break;
    case ConnectionStatus::Unknown:
    case ConnectionStatus::JoinFailed:
        break;
    }
}

void ArenaGame::_on_language_changed()
{
    if (!_in_tree) {
        return;
    }
    _apply_texts();
    _rebuild_scoreboard_if_open();
}

// --- network ---------------------------------------------------------------------------------

void ArenaGame::_on_connected_to_server()
{
    if (!_in_tree || _connection_status == ConnectionStatus::JoinFailed) {
        return;
    }
    _show_connection_status(_awaiting_ticks ? ConnectionStatus::Connecting : ConnectionStatus::Connected);
    // Every reconnection re-enters the room; once the player has left there is none to enter.
    NetworkManager* network = NetworkManager::get();
    if (network && !_is_leaving) {
        network->join_room({network->current_room_id(), network->current_team(), network->current_invite_code()});
    }
}

void ArenaGame::_on_connection_closed()
{
    if (!_in_tree || _connection_status == ConnectionStatus::JoinFailed) {
        return;
    }
    _show_connection_status(ConnectionStatus::Disconnected);
}

void ArenaGame::_on_game_tick_received(const Json::PaddedText& tick_text)
{
    if (!_in_tree) {
        return;
    }
    // Read once from the text; everything that follows works on the typed tick. A malformed
    // tick is dropped whole.
    const LocalPlayerSim& own = _local->sim;
    const std::optional<TickMessage> read =
        _tick_reader->read(tick_text, _state.local_player_id(), own.local_team, own.local_pos);
    if (!read) {
        return;
    }
    const TickMessage& tick = *read;

    // 1. A tick proves the link.
    _time_since_last_tick = 0.0;
    _show_tick_connection_status();

    // 2. The start countdown holds the play back until it reaches 0.
    _update_start_countdown(tick.start_countdown);

    // 3-10. The match: clock, scores, end, players, balls, events.
    _ticks->apply(tick, now_ms());
}

void ArenaGame::_show_tick_connection_status()
{
    // A tick proves the link; the status is only rewritten when it said something else.
    _awaiting_ticks = false;
    if (_connection_status != ConnectionStatus::Ticking && _connection_status != ConnectionStatus::JoinFailed) {
        _show_connection_status(ConnectionStatus::Ticking);
    }
}

void ArenaGame::_on_room_joined(const QString& /*room_id*/, const QString& player_id)
{
    if (!_in_tree) {
        return;
    }
    if (!player_id.isEmpty()) {
        _state.set_local_player_id(player_id);
    }
    // The server's reply may have changed the map.
    _sync_map_environment();
}

void ArenaGame::_on_room_join_failed(const QString& /*err_code*/, const QString& err_msg)
{
    if (!_in_tree) {
        return;
    }
    _connection_status = ConnectionStatus::JoinFailed;
    _update_connection_ui(JOIN_FAILED_PREFIX + err_msg, JOIN_FAILED_COLOR);
    SceneTree* tree = SceneTree::get();
    if (!tree || _failure_return_pending) {
        return;
    }
    _failure_return_pending = true;
    // Owned by the screen: a screen freed in the meantime never goes back a second time.
    tree->create_timer(JOIN_FAILURE_RETURN_SECONDS, this, [this] { _return_to_lobby_after_failure(); });
}

void ArenaGame::_return_to_lobby_after_failure()
{
    if (!_leave_for_lobby()) {
        // A later server error may try again.
        _failure_return_pending = false;
    }
}

void ArenaGame::_on_leave_pressed()
{
    if (_is_leaving) {
        return;
    }
    // During the end phase the board stays open until the screen goes.
    _scoreboard->hide_tab_scoreboard();
    _leave_for_lobby();
}

bool ArenaGame::_leave_for_lobby()
{
    if (_is_leaving) {
        return true;
    }
    const QString lobby = QString::fromLatin1(LOBBY_SCENE);
    SceneTree* tree = SceneTree::get();
    NetworkManager* network = NetworkManager::get();
    if (!tree || !tree->has_scene(lobby) || !network) {
        // Without a lobby to go to, the player stays in a working match rather than a dead screen.
        Log::warning(QStringLiteral("[ArenaGame] Cannot open ") + lobby + QStringLiteral("; staying in the arena."));
        return false;
    }
    // From here on the arena sends nothing and restarts no socket: the player has left the room.
    _is_leaving = true;
    // The lobby gets a free mouse, and the server hears that the player is gone, before the switch.
    Input::set_mouse_mode(Input::MouseMode::Visible);
    network->leave_room();
    network->change_scene_safely(lobby);
    return true;
}

void ArenaGame::_on_rejoin_pressed(TeamId team)
{
    _match_end->rejoin_as(team);
}

void ArenaGame::_rebuild_scoreboard_if_open()
{
    // The board itself does nothing unless it is open.
    _scoreboard->update_tab_scoreboard();
}

// --- the match: fixed step, frame step, input ----------------------------------------------

void ArenaGame::_physics_process(double step)
{
    // Once the player has left the room, no input goes out any more.
    if (!_in_tree || _is_leaving) {
        return;
    }
    const ArenaHud::Nodes& nodes = _hud->nodes();
    const bool fire_button_down = (nodes.fire_button && nodes.fire_button->isDown()) ||
                                  (nodes.fire_button_left && nodes.fire_button_left->isDown());
    const QVector2D stick = _joystick ? _joystick->output() : QVector2D();

    LocalPlayerSim::StepInput input;
    input.dt = float(step);
    input.match_ended = _state.is_match_ended();
    input.start_countdown = _state.start_countdown();
    input.controls = _controls->snapshot(_is_mobile(), fire_button_down, stick);
    if (Camera3D* camera = _world->camera()) {
        const QSize size = camera->viewport_size();
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        input.aim_ray = AimSolver::Ray{camera->project_ray_origin(centre), camera->project_ray_normal(centre)};
    }
    input.enemy_feet = _remotes->set().enemy_feet(_local->sim.local_team);
    input.pushing_players = _remotes->set().pushing_positions();
    input.now_ms = now_ms();
    const int purple_before = purple_snowball_ammo();
    // The own shot flies at once and waits for the server's ball.
    if (const std::optional<SnowballLaunch> shot = _local->physics_step(input)) {
        _snowballs->add_prediction(*shot);
    }
    // A purple shot took one: the badge follows every shot and shrinks away after the last.
    if (purple_snowball_ammo() != purple_before) {
        _update_purple_ammo_ui();
    }
}

// The frame step, in its order; the watchdog runs from the first frame, also after the end.
void ArenaGame::_process(double delta)
{
    if (!_in_tree) {
        return;
    }
    _run_watchdog(delta);
    _animate_canyon(delta);
    if (_match_end->process(delta)) {
        return;
    }
    _update_hitmarker(delta);
    _follow_camera();
    _remotes->interpolate(float(delta));
}

void ArenaGame::_run_watchdog(double delta)
{
    _time_since_last_tick += delta;
    if (_time_since_last_tick < WATCHDOG_SECONDS) {
        return;
    }
    _time_since_last_tick = 0.0;
    // The re-join follows on connected_to_server.
    if (NetworkManager* network = NetworkManager::get(); network && !_is_leaving) {
        _awaiting_ticks = true;
        network->disconnect_websocket();
        network->connect_websocket();
        if (_connection_status != ConnectionStatus::JoinFailed) {
            _show_connection_status(ConnectionStatus::Connecting);
        }
    }
}

// The boats and the river follow the canyon's clock, which ticks set from the server's.
void ArenaGame::_animate_canyon(double delta)
{
    if (!_map->flags().is_canyon || _map->canyon_data().boats.empty()) {
        return;
    }
    _state.set_canyon_time(_state.canyon_time() + delta);
    _map->animate_canyon(_state.canyon_time(), delta);
}

void ArenaGame::_follow_camera()
{
    _world->camera_rig()->set_position(_local->sim.local_pos + QVector3D(0.0f, CAMERA_RIG_HEIGHT, 0.0f));
    _world->set_camera_yaw(_controls->camera_yaw);
    _world->camera_pitch()->set_rotation_degrees({_controls->camera_pitch, 0.0f, 0.0f});
    _local->place_character();
}

void ArenaGame::_show_hitmarker(bool is_purple)
{
    _hitmarker_timer = is_purple ? PURPLE_HITMARKER_SECONDS : HITMARKER_SECONDS;
    if (QWidget* marker = _hud->nodes().hitmarker) {
        marker->setVisible(true);
    }
    _set_hitmarker_colors(is_purple);
    if (QWidget* dot = _hud->nodes().crosshair_dot) {
        dot->setStyleSheet(is_purple ? QStringLiteral("background-color: rgba(173, 41, 230, 255);")
                                     : QStringLiteral("background-color: rgba(255, 51, 51, 255);"));
    }
}

void ArenaGame::_update_hitmarker(double delta)
{
    if (_hitmarker_timer <= 0.0) {
        return;
    }
    _hitmarker_timer -= delta;
    if (_hitmarker_timer > 0.0) {
        return;
    }
    _show_crosshair_at_rest();
}

void ArenaGame::_show_crosshair_at_rest()
{
    if (QWidget* marker = _hud->nodes().hitmarker) {
        marker->setVisible(false);
    }
    _set_hitmarker_colors(false);
    if (QWidget* dot = _hud->nodes().crosshair_dot) {
        dot->setStyleSheet(QStringLiteral("background-color: rgba(0, 255, 217, 255);"));
    }
}

void ArenaGame::_set_hitmarker_colors(bool is_purple)
{
    const QString style = is_purple ? QStringLiteral("background-color: rgba(184, 56, 242, 255);")
                                    : QStringLiteral("background-color: rgba(255, 255, 255, 230);");
    for (const QPointer<QWidget>& stroke : _hud->nodes().hitmarker_strokes) {
        if (stroke) {
            stroke->setStyleSheet(style);
        }
    }
}

void ArenaGame::_update_start_countdown(float seconds)
{
    _state.set_start_countdown(seconds);
    if (_start_countdown_overlay) {
        _start_countdown_overlay->update_state(double(_state.start_countdown()));
    }
}

void ArenaGame::_release_held_controls()
{
    _controls->clear_fingers();
    _show_touch_button_looks();
    if (_joystick) {
        _joystick->reset();
    }
}

void ArenaGame::_show_touch_button_looks()
{
    if (!_touch_buttons) {
        return;
    }
    const ArenaHud::Nodes& nodes = _hud->nodes();
    _touch_buttons->set_touch_held(nodes.fire_button, _controls->fire_button_touched(0));
    _touch_buttons->set_touch_held(nodes.fire_button_left, _controls->fire_button_touched(1));
    _touch_buttons->set_touch_held(nodes.jump_button, _controls->jump_button_touched());
}

ArenaControls::Surroundings ArenaGame::_surroundings() const
{
    ArenaControls::Surroundings around;
    around.is_phone = _is_mobile();
    around.touch_controls_shown = _state.mobile_controls_visible();
    around.match_ended = _state.is_match_ended();
    around.start_countdown = _state.start_countdown();
    around.screen = QRectF(mapToGlobal(QPoint(0, 0)), QSizeF(size()));
    const auto global_rect = [](const QWidget* widget) {
        return QRectF(widget->mapToGlobal(QPoint(0, 0)), QSizeF(widget->size()));
    };
    const ArenaHud::Nodes& nodes = _hud->nodes();
    for (QAbstractButton* fire : {nodes.fire_button.data(), nodes.fire_button_left.data()}) {
        around.fire_buttons.push_back(fire && fire->isVisible() ? global_rect(fire) : QRectF());
    }
    if (nodes.jump_button && nodes.jump_button->isVisible()) {
        around.jump_button = global_rect(nodes.jump_button);
    }
    QList<QPointer<QAbstractButton>> own_buttons{nodes.leave_button, nodes.lang_toggle, nodes.audio_toggle,
                                                 nodes.touch_toggle};
    around.over_hud_button = [own_buttons, global_rect](const QPointF& at) {
        return std::any_of(own_buttons.begin(), own_buttons.end(), [&](const QPointer<QAbstractButton>& button) {
            return button && button->isVisible() && global_rect(button).contains(at);
        });
    };
    return around;
}

bool ArenaGame::_input(QEvent* event)
{
    if (!_in_tree) {
        return false;
    }
    const bool taken = _controls->handle_early(event, _surroundings());
    _show_touch_button_looks();
    return taken;
}

bool ArenaGame::_unhandled_input(QEvent* event)
{
    if (!_in_tree) {
        return false;
    }
    return _controls->handle_late(event, _surroundings());
}

// --- leaving the tree ----------------------------------------------------------------------

void ArenaGame::_exit_tree()
{
    _in_tree = false;
    if (ArenaHost::instance() == this) {
        ArenaHost::set_instance(nullptr);
    }
    for (const QMetaObject::Connection& connection : std::as_const(_service_connections)) {
        disconnect(connection);
    }
    _service_connections.clear();
    // A screen freed while the mouse is captured must not leave the next one without a cursor.
    Input::set_mouse_mode(Input::MouseMode::Visible);
}

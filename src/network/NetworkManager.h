#pragma once
// The one global service through which the client talks to the game server, and the keeper of
// the player's session for the whole run. It owns the player's state and the connection settings;
// the session and per-user files, the WebSocket channel and the HTTP calls live in helper classes
// that are handed the state, and the operations and signals that screens reach by name stay here.

#include "engine/json/Json.h"
#include "network/HitReport.h"
#include "network/HttpApi.h"
#include "network/JoinRequest.h"
#include "network/NetworkCallbacks.h"
#include "network/PlayerInputMessage.h"
#include "network/PlayerSession.h"
#include "network/PlayerState.h"
#include "network/ServerEndpoints.h"
#include "network/SocketChannel.h"

#include <QObject>
#include <QString>
#include <QVector3D>

using JsonValue = Json::JsonValue;

class NetworkManager : public QObject {
    Q_OBJECT

public:
    using JsonCallback = NetworkCallbacks::JsonCallback;
    using TextCallback = NetworkCallbacks::TextCallback;
    using CountCallback = NetworkCallbacks::CountCallback;
    using DoneCallback = NetworkCallbacks::DoneCallback;

    explicit NetworkManager(QObject* parent = nullptr);
    ~NetworkManager() override;

    // The live service, or nullptr before start-up and after shut-down.
    static NetworkManager* get();

    // --- Connection settings -------------------------------------------------------------
    const ServerEndpoints& server() const { return _server; }
    void set_server(const ServerEndpoints& server) { _server = server; }
    const QString& server_host() const { return _server.host; }
    void set_server_host(const QString& host) { _server.host = host; }
    int server_http_port() const { return _server.http_port; }
    void set_server_http_port(int port) { _server.http_port = port; }
    void set_server_files_port(int port) { _server.files_port = port; }
    int server_ws_port() const { return _server.ws_port; }
    void set_server_ws_port(int port) { _server.ws_port = port; }
    bool use_secure_transport() const { return _server.secure; }
    void set_use_secure_transport(bool secure) { _server.secure = secure; }

    QString websocket_url() const { return _server.websocket_url(); }
    QString http_base_url() const { return _server.http_base_url(); }
    QString http_default_port_url() const { return _server.http_default_port_url(); }

    // --- Player state ---------------------------------------------------------------------
    const PlayerState& state() const { return _state; }
    const QString& player_id() const { return _state.player_id; }
    void set_player_id(const QString& id) { _state.player_id = id; }
    const QString& nickname() const { return _state.nickname; }
    // Only the name held in memory; set_nickname() below also saves it and tells the server.
    void set_nickname_locally(const QString& name) { _state.nickname = name; }
    const QString& jwt_token() const { return _state.jwt_token; }
    void set_jwt_token(const QString& token) { _state.jwt_token = token; }
    const QString& user_id() const { return _state.user_id; }
    void set_user_id(const QString& id) { _state.user_id = id; }
    const QString& auth_provider() const { return _state.auth_provider; }
    void set_auth_provider(const QString& provider) { _state.auth_provider = provider; }
    const QString& user_email() const { return _state.user_email; }
    void set_user_email(const QString& email) { _state.user_email = email; }
    int matches_played() const { return _state.matches_played; }
    void set_matches_played(int count) { _state.matches_played = count; }
    int matches_won() const { return _state.matches_won; }
    void set_matches_won(int count) { _state.matches_won = count; }
    int player_level() const { return _state.player_level; }
    void set_player_level(int level) { _state.player_level = level; }
    int next_level_wins_needed() const { return _state.next_level_wins_needed; }
    const QString& current_room_id() const { return _state.current_room_id; }
    void set_current_room_id(const QString& room_id) { _state.current_room_id = room_id; }
    const QString& current_invite_code() const { return _state.current_invite_code; }
    void set_current_invite_code(const QString& code) { _state.current_invite_code = code; }
    int current_team() const { return _state.current_team; }
    void set_current_team(int team) { _state.current_team = team; }
    const QString& current_room_map() const { return _state.current_room_map; }
    void set_current_room_map(const QString& map_name) { _state.current_room_map = map_name; }
    int online_players_count() const { return _state.online_players_count; }
    void set_online_players_count(int count) { _state.online_players_count = count; }
    int user_coins() const { return _state.user_coins; }
    void set_user_coins(int coins) { _state.user_coins = coins; }
    const JsonValue& equipped_cosmetics() const { return _state.equipped_cosmetics; }
    void set_equipped_cosmetics(const JsonValue& cosmetics) { _state.equipped_cosmetics = cosmetics; }
    // Puts an item into one slot ("head", "glasses"); save_equipped_cosmetics() writes the file.
    void set_equipped_cosmetic(const QString& slot, const JsonValue& item);
    bool dnd_mode() const { return _state.dnd_mode; }

    // --- Session and per-user files --------------------------------------------------------
    void save_session();
    bool load_session();
    void clear_session();
    void logout();
    void set_nickname(const QString& new_nickname, DoneCallback callback = {}, QObject* context = nullptr);
    void record_local_match_result(bool won);
    // Whether the change was taken: a second change within the guard time is dropped.
    bool change_scene_safely(const QString& scene_path);
    void _init_device_user_id();
    void save_user_coins();
    void load_user_coins();
    void set_dnd_mode(bool enabled);
    void load_dnd_mode();
    void save_equipped_cosmetics();
    void load_equipped_cosmetics();

    // --- WebSocket channel -----------------------------------------------------------------
    void connect_websocket();
    void disconnect_websocket();
    bool is_connected_to_server() const;
    void send_ws_json(const JsonValue& message);
    void fetch_rooms_ws();
    void join_room(const JoinRequest& join);
    void leave_room();
    void send_quick_match(const QString& map_name, int team = 1);
    void send_player_input(const PlayerInputMessage& input);
    void send_fire_action(const QVector3D& pos, const QVector3D& dir, qint64 ts);
    void send_hit_notification(const HitReport& hit);
    // Runs once per frame from the scene tree's clock: advances the socket and dispatches frames.
    void poll(double delta);

    // --- HTTP calls -------------------------------------------------------------------------
    // Every callback runs at most once. When a context object is given and has been destroyed
    // by the time the reply arrives, the callback is dropped.
    void request_otp_http(const QString& phone, JsonCallback callback, QObject* context = nullptr);
    void verify_otp_http(const QString& phone, const QString& code, JsonCallback callback,
                         QObject* context = nullptr);
    void login_with_firebase_google(const QString& id_token, const QString& preferred_nick,
                                    JsonCallback callback, QObject* context = nullptr);
    void get_friends(JsonCallback callback, QObject* context = nullptr);
    void send_friend_request(const QString& target, TextCallback callback, QObject* context = nullptr);
    void respond_friend_request(const QString& friend_user_id, bool accept, TextCallback callback,
                                QObject* context = nullptr);
    void remove_friend(const QString& friend_user_id, TextCallback callback, QObject* context = nullptr);
    void invite_friends_to_game(const QString& room_id, const QString& map_name, TextCallback callback = {},
                                QObject* context = nullptr);
    void fetch_user_profile(JsonCallback callback = {}, QObject* context = nullptr);
    void set_nickname_http(const QString& new_nickname, DoneCallback callback = {}, QObject* context = nullptr);
    void register_fcm_token_http(const QString& token);
    void fetch_rooms_http(JsonCallback callback, QObject* context = nullptr);
    void fetch_maps_http(JsonCallback callback, QObject* context = nullptr);
    void create_room_http(const QString& room_name, const QString& map_name, int max_p, int bots,
                          bool require_code, const QString& invite_code, JsonCallback callback,
                          QObject* context = nullptr);
    void find_room_by_code_http(const QString& code, JsonCallback callback, QObject* context = nullptr);
    void fetch_notifications_http(JsonCallback callback, QObject* context = nullptr);
    void fetch_online_count_http(CountCallback callback = {}, QObject* context = nullptr);
    void fetch_cosmetics_http(JsonCallback callback, QObject* context = nullptr);
    void watch_ad_cosmetic_http(const QString& item_id, JsonCallback callback, QObject* context = nullptr);
    void buy_cosmetic_with_coins_http(const QString& item_id, JsonCallback callback, QObject* context = nullptr);
    void claim_ad_coins_http(int amount = 1, CountCallback callback = {}, QObject* context = nullptr);
    void fetch_user_balance_http(CountCallback callback = {}, QObject* context = nullptr);
    void equip_cosmetic_http(const QString& item_id, DoneCallback callback, QObject* context = nullptr);

    // The push-messaging token handler (connected to the phone plug-in on Android).
    void _on_fcm_token_received(const QString& token);

    // The helpers, for tests that reach a helper's own knobs (time-outs, the session generation).
    PlayerSession& session() { return _session; }
    HttpApi& http() { return _http; }

signals:
    void connected_to_server();
    void connection_closed();
    void rooms_updated(const JsonValue& rooms);
    void room_joined(const QString& room_id, const QString& player_id);
    void room_join_failed(const QString& err_code, const QString& err_msg);
    // The tick's text, valid during the call (the arena reads it into a TickMessage).
    void game_tick_received(const Json::PaddedText& tick_text);
    void notification_received(const JsonValue& notif_data);
    void online_count_updated(int count);
    void matchmaking_status_received(const JsonValue& data);
    void match_start_received(const JsonValue& data);
    void player_stats_updated(int level, int matches_won, int matches_played);
    void coins_updated(int new_coins);

private:
    void relay_helper_signals();

    ServerEndpoints _server;
    PlayerState _state;
    // Declared in the order they are built and the reverse of the order they go down. The
    // session is handed the channel and the HTTP side before they are built: it keeps the
    // references and uses them only from start_up() on.
    PlayerSession _session;
    SocketChannel _channel;
    HttpApi _http;
};

#pragma once
// The one global service through which the client talks to the game server, and the keeper of
// the player's session for the whole run. The session and per-user files, the WebSocket channel
// and the HTTP calls live in collaborator classes; the members and operations that screens reach
// by name stay here.

#include "engine/json/Json.h"

#include <QObject>
#include <QString>
#include <QVector3D>

#include <functional>
#include <memory>

class PlayerSession;
class SocketChannel;
class HttpApi;
class ServerAddress;

using JsonValue = Json::JsonValue;

class NetworkManager : public QObject {
    Q_OBJECT

public:
    using JsonCallback = std::function<void(bool ok, const JsonValue& reply)>;
    using TextCallback = std::function<void(bool ok, const QString& text)>;
    using CountCallback = std::function<void(bool ok, int value)>;
    using DoneCallback = std::function<void(bool ok)>;

    explicit NetworkManager(QObject* parent = nullptr);
    ~NetworkManager() override;

    // The live service, or nullptr before start-up and after shut-down.
    static NetworkManager* get();

    // --- Connection settings -------------------------------------------------------------
    QString server_host = QStringLiteral("127.0.0.1");
    int server_http_port = 5000;
    int server_ws_port = 5000;
    bool use_secure_transport = false;  // wss/https instead of ws/http

    // "ws://host:port/ws" and "http://host:port" from the settings above.
    QString websocket_url() const;
    QString http_base_url() const;
    // The server host's default HTTP port (music and cosmetic files): "http://host".
    QString http_default_port_url() const;

    // --- Player state ---------------------------------------------------------------------
    QString player_id;
    QString nickname = QStringLiteral("Penguin_Ace");
    QString jwt_token;
    QString user_id;
    QString auth_provider = QStringLiteral("guest");
    QString user_email;
    int matches_played = 0;
    int matches_won = 0;
    int player_level = 1;
    int next_level_wins_needed = 5;
    QString current_room_id;
    QString current_invite_code;
    int current_team = 1;
    QString current_room_map = QStringLiteral("Dazudoziz Arena");
    int online_players_count = 1;
    int user_coins = 100;
    JsonValue equipped_cosmetics = JsonValue::object();  // slot name -> CosmeticItem record
    bool dnd_mode = false;

    // --- Session and per-user files --------------------------------------------------------
    void save_session();
    bool load_session();
    void clear_session();
    void logout();
    void set_nickname(const QString& new_nickname, DoneCallback callback = {}, QObject* context = nullptr);
    void record_local_match_result(bool won);
    void change_scene_safely(const QString& scene_path);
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
    void join_room(const QString& room_id, int team = 1, const QString& invite_code = {});
    void leave_room();
    void send_quick_match(const QString& map_name, int team = 1);
    void send_player_input(int seq, double mx, double mz, double yaw, double pitch, bool jump, bool fire,
                           qint64 ts, bool sprint = false);
    void send_fire_action(const QVector3D& pos, const QVector3D& dir, qint64 ts);
    void send_hit_notification(const QString& target_id, qint64 ts, int damage = 28, bool is_purple = false);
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

    // Collaborators, for the classes that implement this service's parts.
    PlayerSession& session() { return *_session; }
    SocketChannel& channel() { return *_channel; }
    HttpApi& http() { return *_http; }

signals:
    void connected_to_server();
    void connection_closed();
    void rooms_updated(const JsonValue& rooms);
    void room_joined(const QString& room_id, const QString& player_id);
    void room_join_failed(const QString& err_code, const QString& err_msg);
    void game_tick_received(const JsonValue& tick_data);
    void notification_received(const JsonValue& notif_data);
    void online_count_updated(int count);
    void matchmaking_status_received(const JsonValue& data);
    void match_start_received(const JsonValue& data);
    void player_stats_updated(int level, int matches_won, int matches_played);
    void coins_updated(int new_coins);

private:
    std::unique_ptr<PlayerSession> _session;
    std::unique_ptr<SocketChannel> _channel;
    std::unique_ptr<HttpApi> _http;
};

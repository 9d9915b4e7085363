#pragma once
// The calls of the game server's HTTP JSON interface, each with its completion callback.

#include "engine/json/Json.h"
#include "network/HttpCall.h"
#include "network/NetworkCallbacks.h"
#include "network/PlayerState.h"
#include "network/ServerEndpoints.h"

#include <QObject>

#include <memory>

class PlayerSession;
class QNetworkAccessManager;

// Calls that change the player state do so before their callback runs. Every callback runs at
// most once: exactly once per completed request, never when its context object is gone or the
// service has been destroyed first.
class HttpApi : public QObject {
    Q_OBJECT

public:
    using JsonValue = Json::JsonValue;
    using JsonCallback = NetworkCallbacks::JsonCallback;
    using TextCallback = NetworkCallbacks::TextCallback;
    using CountCallback = NetworkCallbacks::CountCallback;
    using DoneCallback = NetworkCallbacks::DoneCallback;

    // The calls write what the server's replies say into the state and have the session save it.
    HttpApi(PlayerState& state, const ServerEndpoints& server, PlayerSession& session);
    ~HttpApi() override;
    HttpApi(const HttpApi&) = delete;
    HttpApi& operator=(const HttpApi&) = delete;

    void request_otp_http(const QString& phone, JsonCallback callback, QObject* context);
    void verify_otp_http(const QString& phone, const QString& code, JsonCallback callback, QObject* context);
    void login_with_firebase_google(const QString& id_token, const QString& preferred_nick, JsonCallback callback, QObject* context);
    void get_friends(JsonCallback callback, QObject* context);
    void send_friend_request(const QString& target, TextCallback callback, QObject* context);
    void respond_friend_request(const QString& friend_user_id, bool accept, TextCallback callback, QObject* context);
    void remove_friend(const QString& friend_user_id, TextCallback callback, QObject* context);
    void invite_friends_to_game(const QString& room_id, const QString& map_name, TextCallback callback, QObject* context);
    void fetch_user_profile(JsonCallback callback, QObject* context);
    void set_nickname_http(const QString& new_nickname, DoneCallback callback, QObject* context);
    void register_fcm_token_http(const QString& token);
    void fetch_rooms_http(JsonCallback callback, QObject* context);
    void fetch_maps_http(JsonCallback callback, QObject* context);
    void create_room_http(const QString& room_name, const QString& map_name, int max_p, int bots, bool require_code, const QString& invite_code, JsonCallback callback, QObject* context);
    void find_room_by_code_http(const QString& code, JsonCallback callback, QObject* context);
    void fetch_notifications_http(JsonCallback callback, QObject* context);
    void fetch_online_count_http(CountCallback callback, QObject* context);
    void fetch_cosmetics_http(JsonCallback callback, QObject* context);
    void watch_ad_cosmetic_http(const QString& item_id, JsonCallback callback, QObject* context);
    void buy_cosmetic_with_coins_http(const QString& item_id, JsonCallback callback, QObject* context);
    void claim_ad_coins_http(int amount, CountCallback callback, QObject* context);
    void fetch_user_balance_http(CountCallback callback, QObject* context);
    void equip_cosmetic_http(const QString& item_id, DoneCallback callback, QObject* context);

    // Tests stand in for the server that never answers: every call gives up after at most this
    // long (0 = the calls' own limits).
    void shorten_time_outs_for_tests(int max_ms) { _time_out_cap_ms = max_ms; }

signals:
    void online_count_updated(int count);
    void player_stats_updated(int level, int matches_won, int matches_played);
    void coins_updated(int new_coins);

private:
    void send(const HttpCall& call, HttpCall::Completion done);

    // Header rule of the friends calls: the account identifier, else the player identifier.
    QString friends_user_id() const;
    HttpCall& with_user_header(HttpCall& call, const QString& user_id) const;
    // Header rule of the store calls: a device identifier is made first when there is none.
    HttpCall store_call(HttpCall::Method method, const QString& path);
    // The session a call starts under. Its reply is the previous player's once that session has
    // ended (logout) or the account changed (another sign-in): it then changes nothing.
    struct Session {
        int generation = 0;
        QString user_id;
    };
    Session current_session() const;
    bool is_same_session(const Session& session) const;

    void send_friends_text_call(const HttpCall& call, const QString& failure_text, const QString& not_object_text,
                                TextCallback done);
    void send_list_call(const QString& path, JsonCallback done);

    // The token, identifiers and statistics that both sign-in replies carry.
    void apply_sign_in_reply(const JsonValue& reply);
    void apply_statistics(const JsonValue& reply, bool server_gives_wins_needed);
    void apply_coins(int coins);
    void push_step_after_google_sign_in();

    PlayerState& _state;
    const ServerEndpoints& _server;
    PlayerSession& _session;
    std::unique_ptr<QNetworkAccessManager> _manager;
    int _time_out_cap_ms = 0;
};

/*
 * Gives the client one object to call and listen to, while three helpers do the work: the session,
 * the WebSocket channel and the HTTP side. A call is passed straight to its helper, and the answer
 * comes back through a callback, a return value or a signal re-emitted here. The helpers share one
 * player state by reference, so what a reply or a loaded file changes there is seen by the others
 * at once. Construction wires the signals and the frame clock before the session starts up, and
 * the socket advances only when poll() runs.
 */
#include "network/NetworkManager.h"

#include "engine/SceneTree.h"

namespace {
// Does not own the service: the constructor sets it and the destructor clears it, so callers of
// get() must expect nullptr.
NetworkManager* g_instance = nullptr;
}

NetworkManager::NetworkManager(QObject* parent)
    : QObject(parent),
      _session(_state, _channel, _http),
      _channel(_state, _server, _session),
      _http(_state, _server, _session)
{
    // Set before start_up(), so code reached from there already finds the service through get().
    g_instance = this;
    relay_helper_signals();
    // Without a scene tree at this moment no clock is connected, and poll() has to be called by
    // hand for the socket to advance.
    if (SceneTree* tree = SceneTree::get()) {
        connect(tree, &SceneTree::process_frame, this, &NetworkManager::poll);
    }
    // Last, because start-up may hand a push token to the HTTP side, which must be built by then,
    // and the relays must be in place for what it emits.
    _session.start_up();
}

NetworkManager::~NetworkManager()
{
    // An instance that a later one has replaced must not clear the later one's pointer. The body
    // runs before the members are destroyed, so get() no longer returns this object while its
    // helpers go down.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

// The helpers' signals are the service's: a listener connects to NetworkManager alone.
void NetworkManager::relay_helper_signals()
{
    // To be run once per object: these connections are not unique, so a second run would deliver
    // each signal twice.
    connect(&_channel, &SocketChannel::connected_to_server, this, &NetworkManager::connected_to_server);
    connect(&_channel, &SocketChannel::connection_closed, this, &NetworkManager::connection_closed);
    connect(&_channel, &SocketChannel::rooms_updated, this, &NetworkManager::rooms_updated);
    connect(&_channel, &SocketChannel::room_joined, this, &NetworkManager::room_joined);
    connect(&_channel, &SocketChannel::room_join_failed, this, &NetworkManager::room_join_failed);
    connect(&_channel, &SocketChannel::game_tick_received, this, &NetworkManager::game_tick_received);
    connect(&_channel, &SocketChannel::notification_received, this, &NetworkManager::notification_received);
    connect(&_channel, &SocketChannel::online_count_updated, this, &NetworkManager::online_count_updated);
    connect(&_channel, &SocketChannel::matchmaking_status_received, this,
            &NetworkManager::matchmaking_status_received);
    connect(&_channel, &SocketChannel::match_start_received, this, &NetworkManager::match_start_received);
    // The online count has two sources, the socket above and this HTTP reply; listeners cannot
    // tell them apart. The player's stats likewise come from both the HTTP side and the session.
    connect(&_http, &HttpApi::online_count_updated, this, &NetworkManager::online_count_updated);
    connect(&_http, &HttpApi::player_stats_updated, this, &NetworkManager::player_stats_updated);
    connect(&_http, &HttpApi::coins_updated, this, &NetworkManager::coins_updated);
    connect(&_session, &PlayerSession::player_stats_updated, this, &NetworkManager::player_stats_updated);
}

NetworkManager* NetworkManager::get()
{
    return g_instance;
}

void NetworkManager::set_equipped_cosmetic(const QString& slot, const JsonValue& item)
{
    // A value that is no object cannot hold slots, so it is replaced by an empty one; slots
    // already in an object are kept.
    if (!_state.equipped_cosmetics.is_object()) {
        _state.equipped_cosmetics = JsonValue::object();
    }
    _state.equipped_cosmetics[Json::from_qstring(slot)] = item;
}

// Writes the token to the credential store before settings.cfg, so the file carries the round of
// the token now stored. It also saves the cosmetics and renews the push registration.
void NetworkManager::save_session()
{
    _session.save_session();
}

// False when the file cannot be loaded, no session is active, the token's round differs or no
// nickname is known. False does not mean untouched: cosmetics are merged first, and the nickname
// is checked after the other fields are filled.
bool NetworkManager::load_session()
{
    return _session.load_session();
}

// Ends only the saved session; the token and identifiers in memory stay until logout() clears
// them.
void NetworkManager::clear_session()
{
    _session.clear_session();
}

// Leaves user_id empty. As the saved session is then inactive, _init_device_user_id() would bring
// back the device's own identifier, not the account's.
void NetworkManager::logout()
{
    _session.logout();
}

// The name is stored and saved before the server is told. With no user_id the callback runs with
// true inside this call, so the caller must be ready for it before returning.
void NetworkManager::set_nickname(const QString& new_nickname, DoneCallback callback, QObject* context)
{
    _session.set_nickname(new_nickname, std::move(callback), context);
}

// Each five wins make a level: 12 wins give 1 + 12 / 5 = level 3, with 5 - 12 % 5 = 3 more needed.
// A loss raises only the matches played.
void NetworkManager::record_local_match_result(bool won)
{
    _session.record_local_match_result(won);
}

// Also false for an unknown path, which starts no guard, and without a scene tree, which does
// start one.
bool NetworkManager::change_scene_safely(const QString& scene_path)
{
    return _session.change_scene_safely(scene_path);
}

void NetworkManager::_init_device_user_id()
{
    _session._init_device_user_id();
}

void NetworkManager::save_user_coins()
{
    _session.save_user_coins();
}

// A file that holds no JSON object leaves the coins in memory as they are; an object without
// "coins" gives 100.
void NetworkManager::load_user_coins()
{
    _session.load_user_coins();
}

// Writes its file at once, unlike the coins and cosmetics setters, which need a separate save.
void NetworkManager::set_dnd_mode(bool enabled)
{
    _session.set_dnd_mode(enabled);
}

void NetworkManager::load_dnd_mode()
{
    _session.load_dnd_mode();
}

void NetworkManager::save_equipped_cosmetics()
{
    _session.save_equipped_cosmetics();
}

// The file wins slot by slot: with A on "head" and B on "glasses" in memory and only C on "head"
// in the file, the result is C and B. Unsaved changes to a slot in the file are lost.
void NetworkManager::load_equipped_cosmetics()
{
    _session.load_equipped_cosmetics();
}


void NetworkManager::connect_websocket()
{
    _channel.connect_websocket();
}

// To stay disconnected, the room and the outgoing queue must be cleared first, as logout() does;
// otherwise the channel may reconnect.
void NetworkManager::disconnect_websocket()
{
    _channel.disconnect_websocket();
}

bool NetworkManager::is_connected_to_server() const
{
    return _channel.is_connected_to_server();
}

void NetworkManager::send_ws_json(const JsonValue& message)
{
    _channel.send_ws_json(message);
}

void NetworkManager::fetch_rooms_ws()
{
    _channel.fetch_rooms_ws();
}

void NetworkManager::join_room(const JoinRequest& join)
{
    _channel.join_room(join);
}

void NetworkManager::leave_room()
{
    _channel.leave_room();
}

void NetworkManager::send_quick_match(const QString& map_name, int team)
{
    _channel.send_quick_match(map_name, team);
}

void NetworkManager::send_player_input(const PlayerInputMessage& input)
{
    _channel.send_player_input(input);
}

void NetworkManager::send_fire_action(const QVector3D& pos, const QVector3D& dir, qint64 ts)
{
    _channel.send_fire_action(pos, dir, ts);
}

void NetworkManager::send_hit_notification(const HitReport& hit)
{
    _channel.send_hit_notification(hit);
}

void NetworkManager::poll(double delta)
{
    _channel.poll(delta);
}

// Here and in the calls below the callback is moved on, so it is empty or unspecified afterwards
// and must not be used here. Without a context, whatever it captures has to outlive the reply.
void NetworkManager::request_otp_http(const QString& phone, JsonCallback callback, QObject* context)
{
    _http.request_otp_http(phone, std::move(callback), context);
}

void NetworkManager::verify_otp_http(const QString& phone, const QString& code, JsonCallback callback, QObject* context)
{
    _http.verify_otp_http(phone, code, std::move(callback), context);
}

void NetworkManager::login_with_firebase_google(const QString& id_token, const QString& preferred_nick, JsonCallback callback, QObject* context)
{
    _http.login_with_firebase_google(id_token, preferred_nick, std::move(callback), context);
}

void NetworkManager::get_friends(JsonCallback callback, QObject* context)
{
    _http.get_friends(std::move(callback), context);
}

void NetworkManager::send_friend_request(const QString& target, TextCallback callback, QObject* context)
{
    _http.send_friend_request(target, std::move(callback), context);
}

void NetworkManager::respond_friend_request(const QString& friend_user_id, bool accept, TextCallback callback, QObject* context)
{
    _http.respond_friend_request(friend_user_id, accept, std::move(callback), context);
}

void NetworkManager::remove_friend(const QString& friend_user_id, TextCallback callback, QObject* context)
{
    _http.remove_friend(friend_user_id, std::move(callback), context);
}

void NetworkManager::invite_friends_to_game(const QString& room_id, const QString& map_name, TextCallback callback, QObject* context)
{
    _http.invite_friends_to_game(room_id, map_name, std::move(callback), context);
}

void NetworkManager::fetch_user_profile(JsonCallback callback, QObject* context)
{
    _http.fetch_user_profile(std::move(callback), context);
}

// The HTTP part of set_nickname() alone, without its save or socket message; load_session() uses
// the same call for a guest whose name came from the file.
void NetworkManager::set_nickname_http(const QString& new_nickname, DoneCallback callback, QObject* context)
{
    _http.set_nickname_http(new_nickname, std::move(callback), context);
}

// Does not remember the token, so later session saves will not register it again;
// _on_fcm_token_received() does both.
void NetworkManager::register_fcm_token_http(const QString& token)
{
    _http.register_fcm_token_http(token);
}

void NetworkManager::fetch_rooms_http(JsonCallback callback, QObject* context)
{
    _http.fetch_rooms_http(std::move(callback), context);
}

void NetworkManager::fetch_maps_http(JsonCallback callback, QObject* context)
{
    _http.fetch_maps_http(std::move(callback), context);
}

void NetworkManager::create_room_http(const QString& room_name, const QString& map_name, int max_p, int bots, bool require_code, const QString& invite_code, JsonCallback callback, QObject* context)
{
    _http.create_room_http(room_name, map_name, max_p, bots, require_code, invite_code, std::move(callback), context);
}

void NetworkManager::find_room_by_code_http(const QString& code, JsonCallback callback, QObject* context)
{
    _http.find_room_by_code_http(code, std::move(callback), context);
}

void NetworkManager::fetch_notifications_http(JsonCallback callback, QObject* context)
{
    _http.fetch_notifications_http(std::move(callback), context);
}

void NetworkManager::fetch_online_count_http(CountCallback callback, QObject* context)
{
    _http.fetch_online_count_http(std::move(callback), context);
}

void NetworkManager::fetch_cosmetics_http(JsonCallback callback, QObject* context)
{
    _http.fetch_cosmetics_http(std::move(callback), context);
}

void NetworkManager::watch_ad_cosmetic_http(const QString& item_id, JsonCallback callback, QObject* context)
{
    _http.watch_ad_cosmetic_http(item_id, std::move(callback), context);
}

void NetworkManager::buy_cosmetic_with_coins_http(const QString& item_id, JsonCallback callback, QObject* context)
{
    _http.buy_cosmetic_with_coins_http(item_id, std::move(callback), context);
}

void NetworkManager::claim_ad_coins_http(int amount, CountCallback callback, QObject* context)
{
    _http.claim_ad_coins_http(amount, std::move(callback), context);
}

void NetworkManager::fetch_user_balance_http(CountCallback callback, QObject* context)
{
    _http.fetch_user_balance_http(std::move(callback), context);
}

void NetworkManager::equip_cosmetic_http(const QString& item_id, DoneCallback callback, QObject* context)
{
    _http.equip_cosmetic_http(item_id, std::move(callback), context);
}

// Ignores an empty token. Any other is kept and registered now, then again on each session save or
// successful load.
void NetworkManager::_on_fcm_token_received(const QString& token)
{
    _session._on_fcm_token_received(token);
}

/*
 * Turns client requests into HttpCall objects, starts them through one shared send step and hands
 * the checked reply to the caller's callback. The completions test status and JSON shape before
 * they touch the player state shared with the session. Profile, nickname and store calls also
 * remember the session they were sent for and refuse a reply that arrives in another one. Sign-in
 * replies fill the state first and save it afterwards, and coin balances pass through one method
 * that stores, saves and announces them.
 */
#include "network/HttpApi.h"

#include "engine/os/Log.h"
#include "engine/plugins/PlatformPlugin.h"
#include "network/GoogleAuthPlugin.h"
#include "network/PlayerSession.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <algorithm>
#include <limits>
#include <utility>

using JsonValue = Json::JsonValue;

namespace {

using Method = HttpCall::Method;
using Result = HttpCall::Result;

constexpr int SIGN_IN_TIME_OUT_MS = 15000;
// The code calls have no limit of their own; a generous one still ends every sign-in attempt.
constexpr int SIGN_IN_CODE_TIME_OUT_MS = 30000;
constexpr int FRIENDS_TIME_OUT_MS = 10000;
constexpr int INVITE_TIME_OUT_MS = 8000;
constexpr int PUSH_TOKEN_TIME_OUT_MS = 8000;

const QString DEFAULT_SLOT = QStringLiteral("head");

// The caller's callback, dropped once its context object is gone. A call without a context has
// no owner that could disappear, so it always gets its callback.
template <class... Args>
std::function<void(Args...)> guarded(std::function<void(Args...)> callback, QObject* context)
{
    // An empty callback must come back empty. Wrapped in the lambda it would look set to notify,
    // and calling it would throw std::bad_function_call.
    if (!callback || !context) {
        return callback;
    }
    // The QPointer becomes null when the context object is destroyed, and it is tested when the
    // reply arrives, not when the request is sent. Only the callback is dropped then; changes a
    // completion makes to the player state still happen.
    return [callback = std::move(callback), alive = QPointer<QObject>(context)](Args... args) {
        if (alive) {
            callback(args...);
        }
    };
}

// Optional callbacks may be left out.
template <class Callback, class... Args>
void notify(const Callback& callback, Args&&... args)
{
    if (callback) {
        callback(std::forward<Args>(args)...);
    }
}

std::string text(const QString& value)
{
    return Json::from_qstring(value);
}

// "OK": status 200 and an object whose "success" is true.
bool is_ok(const Result& result)
{
    return result.status == 200 && result.is_object() && Json::get_bool(result.json, "success");
}

// "LIST": status 200 and an array.
bool is_list(const Result& result)
{
    return result.status == 200 && result.is_array();
}

// Gives the callback an object whatever came back, so it can look up keys without testing the type
// first. An array or an unreadable body becomes an empty object.
JsonValue object_or_empty(const Result& result)
{
    return result.is_object() ? result.json : JsonValue::object();
}

// Returns a copy of the member. A missing key gives a default JsonValue, so a successful reply
// without its room or item still reaches the callback as a success.
JsonValue value_or_null(const JsonValue& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() ? *found : JsonValue();
}

// Puts a failure text chosen by the client into the shape of a server reply, so the callback reads
// "message" the same way in both cases.
JsonValue message_record(const QString& message)
{
    return JsonValue{{"message", text(message)}};
}

// An identifier the server may send as text or as a number; anything else counts as absent.
QString identifier(const JsonValue& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !(found->is_string() || found->is_number())) {
        return {};
    }
    return Json::to_text(*found);
}

// Reads a number with 0 as its lower bound. Callers pass the value they hold or have computed as
// the fallback, so a reply that leaves the key out does not reset a statistic.
int read_count(const JsonValue& object, const char* key, int fallback)
{
    return Json::get_int32(object, key, fallback, 0);
}

}  // namespace

// The one manager made here serves all the calls that send starts.
HttpApi::HttpApi(PlayerState& state, const ServerEndpoints& server, PlayerSession& session)
    : _state(state), _server(server), _session(session), _manager(std::make_unique<QNetworkAccessManager>())
{
}

// The unique_ptr needs the complete type of the manager to delete it, which this file includes.
HttpApi::~HttpApi() = default;

// --- Transport -------------------------------------------------------------------------------

void HttpApi::send(const HttpCall& call, HttpCall::Completion done)
{
    // The call is copied because the caller's object is const, and the token and the cap belong to
    // this one sending.
    HttpCall request = call;
    // The session token names the player to the server; the identifiers in queries and bodies
    // are known to others.
    if (!_state.jwt_token.isEmpty()) {
        request.header("Authorization", QStringLiteral("Bearer ") + _state.jwt_token);
    }
    // The cap lowers a limit and never raises one: with a cap of 5000, a call set to 15000 gets
    // 5000 and a call set to 3000 keeps 3000. A cap of 0 leaves the call's own limit in force.
    if (_time_out_cap_ms > 0) {
        request.time_out_ms(std::min(request.time_out_ms(), _time_out_cap_ms));
    }
    request.start(*_manager, _server.http_base_url(), std::move(done));
}

// Uses the player identifier as long as there is no user identifier. Friends calls ask once and
// use the same answer for the header and for the query or body, so the two cannot name different
// users.
QString HttpApi::friends_user_id() const
{
    return _state.user_id.isEmpty() ? _state.player_id : _state.user_id;
}

// Works on the caller's object and returns a reference for chaining the time-out and the body, so
// the call must be a named variable that lives until it is sent.
HttpCall& HttpApi::with_user_header(HttpCall& call, const QString& user_id) const
{
    return call.header("X-User-Id", user_id).json_content_type();
}

HttpCall HttpApi::store_call(Method method, const QString& path)
{
    // The identifier has to exist before the header is written. It also has to exist before the
    // caller takes its session snapshot: a snapshot with an empty identifier would no longer match
    // once one is made, and the reply would be refused.
    if (_state.user_id.isEmpty()) {
        _session._init_device_user_id();
    }
    HttpCall call(method, path);
    with_user_header(call, _state.user_id);
    return call;
}

// The snapshot holds the generation as well as the identifier, because two sessions of the same
// user would look alike by identifier alone.
HttpApi::Session HttpApi::current_session() const
{
    return Session{_session.generation(), _state.user_id};
}

bool HttpApi::is_same_session(const Session& session) const
{
    return _session.generation() == session.generation && _state.user_id == session.user_id;
}

// --- Sign-in ---------------------------------------------------------------------------------

void HttpApi::request_otp_http(const QString& phone, JsonCallback callback, QObject* context)
{
    HttpCall call(Method::Post, QStringLiteral("/api/auth/request-otp"));
    call.json_content_type().time_out_ms(SIGN_IN_CODE_TIME_OUT_MS).body(JsonValue{{"phoneNumber", text(phone)}});
    // Status 200 alone decides success here; a "success" key in the reply is not read. The reply
    // object goes to the callback in both cases, so a refusal can be explained from it.
    send(call, [done = guarded(std::move(callback), context)](const Result& result) {
        notify(done, result.status == 200, object_or_empty(result));
    });
}

void HttpApi::verify_otp_http(const QString& phone, const QString& code, JsonCallback callback, QObject* context)
{
    HttpCall call(Method::Post, QStringLiteral("/api/auth/verify-otp"));
    call.json_content_type().time_out_ms(SIGN_IN_CODE_TIME_OUT_MS).body(JsonValue{{"phoneNumber", text(phone)}, {"code", text(code)}});
    send(call, [this, done = guarded(std::move(callback), context)](const Result& result) {
        // A refused code leaves the player state as it was, and the caller gets the server's
        // object with its reasons.
        if (!is_ok(result)) {
            notify(done, false, object_or_empty(result));
            return;
        }
        // An empty name would leave a session that start-up cannot resume.
        const QString name = Json::get_text(result.json, "nickname");
        if (!name.isEmpty()) {
            _state.nickname = name;
        }
        // The state is filled, then saved, then the callback runs, so a caller that moves on at
        // once finds the new session in place.
        apply_sign_in_reply(result.json);
        _session.save_session();
        notify(done, true, result.json);
    });
}

void HttpApi::login_with_firebase_google(const QString& id_token, const QString& preferred_nick,
                                         JsonCallback callback, QObject* context)
{
    HttpCall call(Method::Post, QStringLiteral("/api/auth/firebase-login"));
    call.json_content_type()
        .time_out_ms(SIGN_IN_TIME_OUT_MS)
        .body(JsonValue{{"idToken", text(id_token)}, {"preferredNickname", text(preferred_nick)}});
    // The wished name is captured by value, since the reply arrives after this method has returned
    // and the caller's string may be gone.
    send(call, [this, preferred_nick, done = guarded(std::move(callback), context)](const Result& result) {
        if (!is_ok(result)) {
            // Status 0 selects the text about an unreachable server, any other status the general
            // sign-in failure. Both are only fallbacks for a reply that brings no message.
            const QString fallback = result.status == 0 ? QStringLiteral("Sunucuya bağlanılamadı (Zaman aşımı)")
                                                        : QStringLiteral("Giriş başarısız oldu");
            notify(done, false, message_record(Json::get_text(result.json, "message", fallback)));
            return;
        }
        _state.auth_provider = QStringLiteral("google");
        _state.user_email = Json::get_text(result.json, "email");
        apply_sign_in_reply(result.json);
        // The first name that is not empty wins. With "nickname" empty, "Nickname" set to "Fox"
        // and a wished name of "Bear", the player becomes "Fox"; if all are empty, the present
        // name stays.
        for (const QString& name : {Json::get_text(result.json, "nickname"),
                                    Json::get_text(result.json, "Nickname"), preferred_nick}) {
            if (!name.isEmpty()) {
                _state.nickname = name;
                break;
            }
        }
        _session.save_session();
        // Has to follow apply_sign_in_reply, because the token is registered for the identifier
        // the state holds at that moment.
        push_step_after_google_sign_in();
        notify(done, true, result.json);
    });
}

void HttpApi::apply_sign_in_reply(const JsonValue& reply)
{
    // The token is replaced on every sign-in, so later calls are not sent with the one of the
    // previous account.
    _state.jwt_token = Json::get_text(reply, "token");
    // A reply without an account identifier must not leave the player without one: the previous
    // identifier stays, or a device identifier is made.
    const QString account = identifier(reply, "userId");
    if (!account.isEmpty()) {
        // Both identifiers get the account's value, so friends_user_id gives the same user
        // whichever of them it returns.
        _state.user_id = account;
        _state.player_id = account;
    } else if (_state.user_id.isEmpty()) {
        _session._init_device_user_id();
    }
    // With false, a "nextLevelWinsNeeded" in a sign-in reply is ignored and the level rule gives
    // the number.
    apply_statistics(reply, false);
}

void HttpApi::apply_statistics(const JsonValue& reply, bool server_gives_wins_needed)
{
    // The order matters: the wins are read first because the fallback for the level and the wins
    // still needed are both computed from them. A reply with 7 wins and no level gets the level
    // for 7 wins, not the one for the old count.
    _state.matches_played = read_count(reply, "matchesPlayed", _state.matches_played);
    _state.matches_won = read_count(reply, "matchesWon", _state.matches_won);
    _state.player_level = Json::get_int32(reply, "level", PlayerSession::level_for_wins(_state.matches_won), 1);
    const int rule_needed = PlayerSession::wins_needed_for(_state.matches_won);
    // For a profile reply the server's number is preferred and the rule is the fallback.
    _state.next_level_wins_needed =
        server_gives_wins_needed ? read_count(reply, "nextLevelWinsNeeded", rule_needed) : rule_needed;
}

void HttpApi::push_step_after_google_sign_in()
{
    // A token that is already known is registered at once for the new account. Without one the
    // plug-in is only asked for it; its answer comes later as a signal, so nothing is registered
    // during this call.
    const QString& token = _session.fcm_token();
    if (!token.isEmpty()) {
        register_fcm_token_http(token);
        return;
    }
    // Unlike the push step of every session save, this one asks any platform's plug-in.
    if (GoogleAuthPlugin::offers(GoogleAuthPlugin::REQUEST_FCM_TOKEN)) {
        // The pointer needs no test here, because offers is true only when the plug-in was found.
        GoogleAuthPlugin::find()->call(GoogleAuthPlugin::REQUEST_FCM_TOKEN);
    }
}

// --- Friends ---------------------------------------------------------------------------------

void HttpApi::get_friends(JsonCallback callback, QObject* context)
{
    const QString user_id = friends_user_id();
    HttpCall call(Method::Get, QStringLiteral("/api/friends?userId=") + HttpCall::encode(user_id));
    with_user_header(call, user_id).time_out_ms(FRIENDS_TIME_OUT_MS);
    send(call, [done = guarded(std::move(callback), context)](const Result& result) {
        if (!is_ok(result)) {
            // The caller gets this fixed text for every kind of failure, even when the server sent
            // a message. A success hands over the whole reply, not just the list inside it.
            notify(done, false, message_record(QStringLiteral("Arkadaş listesi alınamadı.")));
            return;
        }
        notify(done, true, result.json);
    });
}

void HttpApi::send_friend_request(const QString& target, TextCallback callback, QObject* context)
{
    const QString user_id = friends_user_id();
    HttpCall call(Method::Post, QStringLiteral("/api/friends/request"));
    with_user_header(call, user_id)
        .time_out_ms(FRIENDS_TIME_OUT_MS)
        .body(JsonValue{{"userId", text(user_id)}, {"target", text(target)}});
    // The first text is for an object reply that carries no message of its own, the second for a
    // reply that is no object at all, as when the connection fails.
    send_friends_text_call(call, QStringLiteral("İstek gönderilemedi."), QStringLiteral("Hata oluştu."),
                           guarded(std::move(callback), context));
}

void HttpApi::respond_friend_request(const QString& friend_user_id, bool accept, TextCallback callback,
                                     QObject* context)
{
    const QString user_id = friends_user_id();
    // Accepting and declining share this address; the "accept" flag in the body tells them apart.
    HttpCall call(Method::Post, QStringLiteral("/api/friends/respond"));
    with_user_header(call, user_id)
        .time_out_ms(FRIENDS_TIME_OUT_MS)
        .body(JsonValue{{"userId", text(user_id)}, {"friendUserId", text(friend_user_id)}, {"accept", accept}});
    send_friends_text_call(call, QStringLiteral("İşlem tamamlanamadı."), QStringLiteral("Hata oluştu."),
                           guarded(std::move(callback), context));
}

void HttpApi::remove_friend(const QString& friend_user_id, TextCallback callback, QObject* context)
{
    const QString user_id = friends_user_id();
    // The call has no body, so the friend is named in the path and the player in the query. Both
    // are encoded because they become part of the address.
    HttpCall call(Method::Delete, QStringLiteral("/api/friends/") + HttpCall::encode(friend_user_id)
                                      + QStringLiteral("?userId=") + HttpCall::encode(user_id));
    with_user_header(call, user_id).time_out_ms(FRIENDS_TIME_OUT_MS);
    send_friends_text_call(call, QStringLiteral("Silinemedi."), QStringLiteral("Hata oluştu."),
                           guarded(std::move(callback), context));
}

void HttpApi::invite_friends_to_game(const QString& room_id, const QString& map_name, TextCallback callback,
                                     QObject* context)
{
    const QString user_id = friends_user_id();
    HttpCall call(Method::Post, QStringLiteral("/api/friends/invite-all"));
    with_user_header(call, user_id)
        .time_out_ms(INVITE_TIME_OUT_MS)
        .body(JsonValue{{"userId", text(user_id)}, {"roomId", text(room_id)}, {"mapName", text(map_name)}});
    // Both texts are empty, so a failed invitation reports false without words unless the server's
    // reply has a message.
    send_friends_text_call(call, QString(), QString(), guarded(std::move(callback), context));
}

// The callers pass a callback that is already guarded, so it is not wrapped again here.
void HttpApi::send_friends_text_call(const HttpCall& call, const QString& failure_text,
                                     const QString& not_object_text, TextCallback done)
{
    send(call, [failure_text, not_object_text, done = std::move(done)](const Result& result) {
        const bool ok = is_ok(result);
        if (!result.is_object()) {
            notify(done, false, not_object_text);
            return;
        }
        // A success without a message has nothing to say; the failure text would misreport it.
        notify(done, ok, Json::get_text(result.json, "message", ok ? QString() : failure_text));
    });
}

// --- Profile, name and push token ------------------------------------------------------------

void HttpApi::fetch_user_profile(JsonCallback callback, QObject* context)
{
    // Guarded before the early return, so both ways out answer through the same callback.
    JsonCallback done = guarded(std::move(callback), context);
    // No request is sent without an identifier, and the callback runs before this method returns.
    // Callers must be ready for an answer during their own call.
    if (_state.user_id.isEmpty()) {
        notify(done, false, JsonValue::object());
        return;
    }
    // The query uses the identifier from the snapshot, so the reply is later compared with exactly
    // the user it was asked for.
    const Session session = current_session();
    const HttpCall call(Method::Get, QStringLiteral("/api/auth/profile?userId=") + HttpCall::encode(session.user_id));
    send(call, [this, session, done = std::move(done)](const Result& result) {
        // "success" is not required, but an explicit false is the server saying no.
        const bool ok = result.status == 200 && result.is_object()
                        && Json::get_bool(result.json, "success", true);
        // A reply for a session that has ended since (logout, another account) is not this
        // player's: it must neither overwrite the statistics nor mark the session active again.
        if (!ok || !is_same_session(session)) {
            notify(done, false, JsonValue::object());
            return;
        }
        apply_statistics(result.json, true);
        // Without "coins" in the reply the balance is neither saved nor announced. When it is
        // there, coins_updated is emitted before player_stats_updated.
        if (result.json.contains("coins")) {
            apply_coins(Json::get_int32(result.json, "coins", _state.user_coins));
        }
        _session.save_session();
        // Emitted after the state is filled and saved, so listeners that read the state see the
        // new numbers.
        emit player_stats_updated(_state.player_level, _state.matches_won, _state.matches_played);
        notify(done, true, result.json);
    });
}

void HttpApi::set_nickname_http(const QString& new_nickname, DoneCallback callback, QObject* context)
{
    DoneCallback done = guarded(std::move(callback), context);
    // Without an identifier there is no account to rename, so the name is set locally and success
    // is reported at once, before this method returns.
    if (_state.user_id.isEmpty()) {
        _state.nickname = new_nickname;
        notify(done, true);
        return;
    }
    const Session session = current_session();
    HttpCall call(Method::Post, QStringLiteral("/api/auth/set-nickname?userId=") + HttpCall::encode(session.user_id));
    call.json_content_type().body(JsonValue{{"nickname", text(new_nickname)}});
    // The state takes the new name only after the server has answered 200, so a refused name never
    // replaces the present one.
    send(call, [this, session, new_nickname, done = std::move(done)](const Result& result) {
        // The name belonged to the ended session; the next player keeps their own.
        if (result.status != 200 || !is_same_session(session)) {
            notify(done, false);
            return;
        }
        _state.nickname = new_nickname;
        notify(done, true);
    });
}

void HttpApi::register_fcm_token_http(const QString& token)
{
    if (token.isEmpty()) {
        return;
    }
    HttpCall call(Method::Post, QStringLiteral("/api/notifications/register-token"));
    call.json_content_type()
        .time_out_ms(PUSH_TOKEN_TIME_OUT_MS)
        .body(JsonValue{{"userId", text(friends_user_id())}, {"token", text(token)}});
    // There is no callback to the caller; the outcome goes to the log alone and sign-in does not
    // wait for it.
    send(call, [](const Result& result) {
        Log::print(QStringLiteral("[NetworkManager] FCM token registered on server, HTTP ")
                   + QString::number(result.status));
    });
}

// --- Rooms, maps, notifications --------------------------------------------------------------

void HttpApi::send_list_call(const QString& path, JsonCallback done)
{
    // A failure hands over an empty array, so the rooms, maps and notifications callbacks can loop
    // over the value in both cases.
    send(HttpCall(Method::Get, path), [done = std::move(done)](const Result& result) {
        if (!is_list(result)) {
            notify(done, false, JsonValue::array());
            return;
        }
        notify(done, true, result.json);
    });
}

void HttpApi::fetch_rooms_http(JsonCallback callback, QObject* context)
{
    send_list_call(QStringLiteral("/api/rooms"), guarded(std::move(callback), context));
}

void HttpApi::fetch_maps_http(JsonCallback callback, QObject* context)
{
    send_list_call(QStringLiteral("/api/maps"), guarded(std::move(callback), context));
}

void HttpApi::fetch_notifications_http(JsonCallback callback, QObject* context)
{
    send_list_call(QStringLiteral("/api/notifications"), guarded(std::move(callback), context));
}

void HttpApi::create_room_http(const QString& room_name, const QString& map_name, int max_p, int bots,
                               bool require_code, const QString& invite_code, JsonCallback callback,
                               QObject* context)
{
    HttpCall call(Method::Post, QStringLiteral("/api/rooms/create"));
    call.json_content_type().body(JsonValue{{"roomName", text(room_name)},
                                            {"mapName", text(map_name)},
                                            {"maxPlayers", max_p},
                                            {"botCount", bots},
                                            {"requireInviteCode", require_code},
                                            {"inviteCode", text(invite_code)}});
    // As with request_otp_http, the status alone decides, and the reply object is passed on for a
    // failure too.
    send(call, [done = guarded(std::move(callback), context)](const Result& result) {
        notify(done, result.status == 200, object_or_empty(result));
    });
}

void HttpApi::find_room_by_code_http(const QString& code, JsonCallback callback, QObject* context)
{
    // Blanks around the code would otherwise become part of the path, and " ABC " would ask for
    // another room than "ABC".
    const HttpCall call(Method::Get, QStringLiteral("/api/rooms/by-code/") + HttpCall::encode(code.trimmed()));
    send(call, [done = guarded(std::move(callback), context)](const Result& result) {
        const QString not_found = QStringLiteral("Oda bulunamadı");
        if (is_ok(result)) {
            // The callback's value depends on its flag: the room's record on success, a plain text
            // on failure. That differs from the friends list, where a failure arrives as an object
            // with "message".
            notify(done, true, value_or_null(result.json, "room"));
        } else if (result.is_object()) {
            notify(done, false, JsonValue(text(Json::get_text(result.json, "message", not_found))));
        } else {
            notify(done, false, JsonValue(text(not_found)));
        }
    });
}

void HttpApi::fetch_online_count_http(CountCallback callback, QObject* context)
{
    send(HttpCall(Method::Get, QStringLiteral("/api/rooms/online")),
         [this, done = guarded(std::move(callback), context)](const Result& result) {
             // A count that is not a number would otherwise show as 1 player online.
             const bool ok = result.status == 200 && result.is_object() && result.json.contains("count")
                             && result.json["count"].is_number();
             if (!ok) {
                 // A failure hands over the last known count and emits no signal, so the number on
                 // display can stay.
                 notify(done, false, _state.online_players_count);
                 return;
             }
             // 1 is both the fallback and the lower bound, so a reported 0 becomes 1.
             _state.online_players_count = Json::get_int32(result.json, "count", 1, 1);
             emit online_count_updated(_state.online_players_count);
             notify(done, true, _state.online_players_count);
         });
}

// --- Cosmetics store and coins ---------------------------------------------------------------

void HttpApi::apply_coins(int coins)
{
    // The balance is set before it is saved and announced, since both steps work from the state.
    // Replies that carry a balance should come through here, or the saved value and the listeners
    // fall behind.
    _state.user_coins = coins;
    _session.save_user_coins();
    emit coins_updated(_state.user_coins);
}

void HttpApi::fetch_cosmetics_http(JsonCallback callback, QObject* context)
{
    const HttpCall call = store_call(Method::Get, QStringLiteral("/api/cosmetics"));
    // The snapshot is taken while the completion is built, after store_call has made sure that
    // there is an identifier.
    send(call, [this, session = current_session(), done = guarded(std::move(callback), context)](const Result& result) {
             if (!is_list(result) || !is_same_session(session)) {
                 notify(done, false, JsonValue::array());
                 return;
             }
             // Entries are added by slot below, which needs an object, so a value of any other
             // type is replaced by an empty one first.
             if (!_state.equipped_cosmetics.is_object()) {
                 _state.equipped_cosmetics = JsonValue::object();
             }
             // In reply order, so a later item of the same slot replaces an earlier one.
             for (const JsonValue& item : result.json) {
                 if (item.is_object() && Json::get_bool(item, "isEquipped")) {
                     // The whole record is kept under its slot, the form in which
                     // StoreRules::is_equipped looks up the "itemId". An item that names no slot
                     // is filed under the default one.
                     _state.equipped_cosmetics[text(Json::get_text(item, "slot", DEFAULT_SLOT))] = item;
                 }
             }
             notify(done, true, result.json);
         });
}

void HttpApi::watch_ad_cosmetic_http(const QString& item_id, JsonCallback callback, QObject* context)
{
    HttpCall call = store_call(Method::Post, QStringLiteral("/api/cosmetics/watch-ad"));
    call.body(JsonValue{{"itemId", text(item_id)}});
    send(call, [this, session = current_session(), done = guarded(std::move(callback), context)](const Result& result) {
        if (!is_ok(result) || !is_same_session(session)) {
            notify(done, false, JsonValue());
            return;
        }
        // "userCoins" is optional: when it is missing, the balance stays and coins_updated is not
        // emitted.
        if (result.json.contains("userCoins")) {
            apply_coins(Json::get_int32(result.json, "userCoins", _state.user_coins));
        }
        notify(done, true, value_or_null(result.json, "item"));
    });
}

void HttpApi::buy_cosmetic_with_coins_http(const QString& item_id, JsonCallback callback, QObject* context)
{
    HttpCall call = store_call(Method::Post, QStringLiteral("/api/cosmetics/buy-with-coins"));
    call.body(JsonValue{{"itemId", text(item_id)}});
    send(call, [this, session = current_session(), done = guarded(std::move(callback), context)](const Result& result) {
        // The session is tested before the reply, so a refusal that belongs to an ended session is
        // not logged for the present player.
        if (!is_same_session(session)) {
            notify(done, false, JsonValue());
            return;
        }
        if (!is_ok(result)) {
            const QString message =
                result.is_object() ? Json::get_text(result.json, "message", QStringLiteral("Satın alma başarısız"))
                                   : QStringLiteral("Hata");
            Log::print(QStringLiteral("[Cosmetics] Buy failed: ") + Log::outside_text(message));
            // The reason for the refusal goes to the log alone; the callback gets no text.
            notify(done, false, JsonValue());
            return;
        }
        if (result.json.contains("userCoins")) {
            apply_coins(Json::get_int32(result.json, "userCoins", _state.user_coins));
        }
        notify(done, true, value_or_null(result.json, "item"));
    });
}

void HttpApi::claim_ad_coins_http(int amount, CountCallback callback, QObject* context)
{
    HttpCall call = store_call(Method::Post, QStringLiteral("/api/cosmetics/claim-ad-coins"));
    call.body(JsonValue{{"amount", amount}});
    send(call, [this, session = current_session(), done = guarded(std::move(callback), context)](const Result& result) {
        if (!is_ok(result) || !is_same_session(session)) {
            // The callback gets the present balance on failure too, so it can show the number
            // without looking at the flag.
            notify(done, false, _state.user_coins);
            return;
        }
        if (result.json.contains("userCoins")) {
            apply_coins(Json::get_int32(result.json, "userCoins", _state.user_coins));
        }
        // The amount is not added here; the server's balance counts. With 100 coins, a claim of 50
        // and a reply of 130, the player has 130, and without "userCoins" still 100.
        notify(done, true, _state.user_coins);
    });
}

void HttpApi::fetch_user_balance_http(CountCallback callback, QObject* context)
{
    const HttpCall call = store_call(Method::Get, QStringLiteral("/api/cosmetics/balance"));
    send(call, [this, session = current_session(), done = guarded(std::move(callback), context)](const Result& result) {
             if (!is_ok(result) || !is_same_session(session)) {
                 notify(done, false, _state.user_coins);
                 return;
             }
             // Saved and announced on every success, also when the balance did not change.
             apply_coins(Json::get_int32(result.json, "coins", _state.user_coins));
             notify(done, true, _state.user_coins);
         });
}

void HttpApi::equip_cosmetic_http(const QString& item_id, DoneCallback callback, QObject* context)
{
    HttpCall call = store_call(Method::Post, QStringLiteral("/api/cosmetics/equip"));
    call.body(JsonValue{{"itemId", text(item_id)}});
    // A success changes nothing in the player state here. The equipped set is filled from the item
    // list in fetch_cosmetics_http, so the caller has to update or fetch what it shows.
    send(call, [this, session = current_session(), done = guarded(std::move(callback), context)](const Result& result) {
        if (!is_same_session(session)) {
            notify(done, false);
            return;
        }
        if (!is_ok(result)) {
            // The body is logged as received because a failed reply need not be JSON, and it goes
            // through outside_text since it comes from the server.
            Log::print(QStringLiteral("[Cosmetics] Equip failed HTTP ") + QString::number(result.status)
                       + QStringLiteral(" body: ") + Log::outside_text(QString::fromUtf8(result.body)));
            notify(done, false);
            return;
        }
        notify(done, true);
    });
}

#include "network/SocketChannel.h"

#include "engine/os/Log.h"
#include "network/PlayerSession.h"
#include "rules/TeamId.h"

#include <QRandomGenerator>
#include <QUrl>
#include <QVector3D>
#include <QWebSocket>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

using JsonValue = Json::JsonValue;

namespace {

// Frame deltas summed in floating point land a hair short of a whole period: 120 frames of
// 1/60 s must still count as the 2.0 s reconnect period.
constexpr double TIME_EPSILON = 1e-9;

// Texts of the server's messages are cut to these lengths and folded to one line where they are
// read; a room list keeps this many rooms.
constexpr qsizetype MAX_SERVER_ID_CHARS = 64;
constexpr qsizetype MAX_SERVER_NAME_CHARS = 64;
constexpr qsizetype MAX_SERVER_MESSAGE_CHARS = 400;
constexpr std::size_t MAX_ROOMS = 200;

// A matchmaking status is passed on whole; its one text, the map name, is made one line of a
// name's length here, where it is read.
JsonValue matchmaking_status(const JsonValue& message)
{
    JsonValue status = message;
    const auto map_name = status.find("mapName");
    if (map_name != status.end() && map_name->is_string()) {
        *map_name = Json::from_qstring(Json::get_line(message, "mapName", MAX_SERVER_NAME_CHARS));
    }
    return status;
}

// The actions that wait for the socket to open; any other (input, quick_match) is only worth
// sending at once and is dropped while the socket is not open.
bool waits_in_queue(const QString& action)
{
    static const QStringList QUEUED_ACTIONS = {
        QStringLiteral("auth"), QStringLiteral("join"), QStringLiteral("leave"), QStringLiteral("get_rooms"),
        QStringLiteral("set_nickname"), QStringLiteral("fire"), QStringLiteral("hit"),
    };
    return QUEUED_ACTIONS.contains(action);
}

QString random_player_id()
{
    return QStringLiteral("p_%1").arg(QRandomGenerator::system()->bounded(10000, 100000));
}

std::string utf8(const QString& text)
{
    return Json::from_qstring(text);
}

// The shortest decimal that reads back as the same float, so a coordinate of 0.1f goes out as
// 0.1 rather than as the double 0.10000000149011612.
double json_float(float value)
{
    char digits[32];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    double widened = static_cast<double>(value);
    if (written.ec == std::errc()) {
        std::from_chars(std::begin(digits), written.ptr, widened);
    }
    return widened;
}

// A field of any JSON type as one line of text ("404" for 404), cut to max_chars; the fallback
// when absent or null.
QString field_as_text(const JsonValue& message, const char* key, const QString& fallback, qsizetype max_chars)
{
    const auto found = message.find(key);
    if (found == message.end() || found->is_null()) {
        return fallback;
    }
    if (found->is_string()) {
        return Json::get_line(message, key, max_chars);
    }
    return Json::one_line(Json::to_text(*found), max_chars);
}

// An empty text from the server names nobody, so it keeps the current value.
QString non_empty_text(const JsonValue& message, const char* key, const QString& current, qsizetype max_chars)
{
    const QString text = Json::get_line(message, key, max_chars, current);
    return text.isEmpty() ? current : text;
}

JsonValue first_rooms(const JsonValue& message)
{
    JsonValue rooms = Json::get_array(message, "list");
    if (rooms.size() > MAX_ROOMS) {
        rooms.erase(rooms.begin() + static_cast<std::ptrdiff_t>(MAX_ROOMS), rooms.end());
    }
    return rooms;
}

// The team of a joined message: only a real team (1 or 2) replaces the current one.
int joined_team(const JsonValue& message, int current)
{
    const int team = Json::get_int32(message, "team", current);
    return is_team_number(team) ? team : current;
}

}  // namespace

SocketChannel::SocketChannel(PlayerState& state, const ServerEndpoints& server, PlayerSession& session)
    : _state(state), _server(server), _session(session)
{
}

SocketChannel::~SocketChannel()
{
    discard_socket();
}

// --- Connection ------------------------------------------------------------------------------

void SocketChannel::connect_websocket()
{
    if (_seen_state == ReadyState::Open || _seen_state == ReadyState::Connecting) {
        return;
    }
    // While the server is down (the last attempt never opened), attempts keep to the reconnect
    // period whoever asks for one: a send, the reconnect timer or the arena's tick watchdog.
    if (!_attempt_opened && _since_attempt + TIME_EPSILON < RECONNECT_COOLDOWN) {
        return;
    }
    if (_is_ws_connected) {
        // A socket the server was still closing is replaced before its close was seen: the
        // listeners still hear connection_closed, on the next frame.
        _is_ws_connected = false;
        _owes_closed_edge = true;
    }

    const QString url = _server.websocket_url();
    Log::print(QStringLiteral("[NetworkManager] Connecting to WebSocket URL: ") + url);
    _since_attempt = 0.0;
    _reconnect_timer = 0.0;
    _send_may_connect = false;
    _attempt_opened = false;

    // A fresh socket per attempt: nothing of an earlier connection (frames, late signals) can
    // leak into this one.
    discard_socket();
    ++_socket_serial;
    drop_waiting_frames();
    _stalled_time = 0.0;
    _ws = std::make_unique<QWebSocket>();
    _ws->setMaxAllowedIncomingMessageSize(MAX_INCOMING_MESSAGE_BYTES);
    _ws->setMaxAllowedIncomingFrameSize(MAX_INCOMING_FRAME_BYTES);
    connect(_ws.get(), &QWebSocket::textMessageReceived, this, [this](const QString& text) { receive(text); });
    connect(_ws.get(), &QWebSocket::binaryMessageReceived, this,
            [this](const QByteArray& bytes) { receive(QString::fromUtf8(bytes)); });

    _ws->open(QUrl(url));
    _seen_state = live_state();
    if (_seen_state == ReadyState::Closed) {
        Log::warning(QStringLiteral("Could not connect to WebSocket URL: ") + url);
        discard_socket();
    }
}

void SocketChannel::disconnect_websocket()
{
    if (_ws) {
        ++_socket_serial;
        const ReadyState state = live_state();
        if (state == ReadyState::Open) {
            _ws->close(QWebSocketProtocol::CloseCodeNormal);
        } else if (state == ReadyState::Connecting) {
            // A connect still under way is given up too: after a logout nothing may open.
            _ws->abort();
        }
        if (state == ReadyState::Open || state == ReadyState::Connecting) {
            // Given up by the client, not refused by the server: the next connect may go at once.
            _attempt_opened = true;
        }
        _seen_state = live_state();
    }
    drop_waiting_frames();
    _is_ws_connected = false;
    _owes_closed_edge = false;
    _send_may_connect = true;
}

bool SocketChannel::is_connected_to_server() const
{
    return _is_ws_connected;
}

void SocketChannel::clear_outgoing_queue()
{
    _pending_outgoing_messages.clear();
}

SocketChannel::ReadyState SocketChannel::live_state() const
{
    if (!_ws) {
        return ReadyState::Closed;
    }
    switch (_ws->state()) {
    case QAbstractSocket::ConnectedState: return ReadyState::Open;
    case QAbstractSocket::ClosingState: return ReadyState::Closing;
    case QAbstractSocket::UnconnectedState: return ReadyState::Closed;
    default: return ReadyState::Connecting;
    }
}

void SocketChannel::discard_socket()
{
    if (!_ws) {
        return;
    }
    disconnect(_ws.get(), nullptr, this, nullptr);
    _ws->abort();
    _ws.reset();
}

// --- Sending ---------------------------------------------------------------------------------

// Open as the channel has seen it (so nothing overtakes the auth of the open edge) and still
// open underneath (so nothing is written into a socket that has dropped since).
bool SocketChannel::can_send_now() const
{
    return _seen_state == ReadyState::Open && live_state() == ReadyState::Open;
}

void SocketChannel::send_now(const JsonValue& message)
{
    _ws->sendTextMessage(QString::fromUtf8(Json::dump_compact(message)));
}

void SocketChannel::send_ws_json(const JsonValue& message)
{
    if (can_send_now()) {
        send_now(message);
        return;
    }
    if (_seen_state == ReadyState::Closed) {
        connect_for_send();
    }
    queue_or_drop(message);
}

void SocketChannel::connect_for_send()
{
    // The arena sends input 30 times a second: without the period a server that is down would
    // get a new connection for every one of them.
    if (_send_may_connect || _since_attempt + TIME_EPSILON >= RECONNECT_COOLDOWN) {
        connect_websocket();
    }
}

void SocketChannel::queue_or_drop(const JsonValue& message)
{
    const QString action = Json::get_text(message, "action");
    if (!waits_in_queue(action)) {
        return;
    }
    // Only the latest join and the latest room-list request still mean anything.
    if (action == QLatin1String("join") || action == QLatin1String("get_rooms")) {
        std::erase_if(_pending_outgoing_messages, [&action](const JsonValue& queued) {
            return Json::get_text(queued, "action") == action;
        });
    }
    _pending_outgoing_messages.push_back(message);
}

void SocketChannel::fetch_rooms_ws()
{
    JsonValue message = JsonValue::object();
    message["action"] = "get_rooms";
    send_ws_json(message);
}

void SocketChannel::join_room(const JoinRequest& join)
{
    const QString& room_id = join.room_id;
    const int team = join.team;
    const QString& invite_code = join.invite_code;
    _state.current_room_id = room_id;
    _state.current_team = team;
    _state.current_invite_code = invite_code;
    ensure_player_id();
    const JsonValue cosmetics = equipped_cosmetics_list();

    // The room may be a server's text: it is quoted into the line, never part of the format. The
    // invite code lets anyone into a private room, so the line only says whether there is one.
    Log::print(QStringLiteral("[NetworkManager] Joining room ") + Log::outside_text(room_id) + QStringLiteral(" on team ")
               + QString::number(team) + QStringLiteral(" with ") + QString::number(cosmetics.size())
               + QStringLiteral(" equipped cosmetics (invite: '") + (invite_code.isEmpty() ? QString() : QStringLiteral("***"))
               + QStringLiteral("')"));

    JsonValue message = JsonValue::object();
    message["action"] = "join";
    message["roomId"] = utf8(room_id);
    message["team"] = team;
    message["playerId"] = utf8(_state.player_id);
    message["nickname"] = utf8(_state.nickname);
    message["inviteCode"] = utf8(invite_code);
    message["cosmetics"] = cosmetics;
    send_ws_json(message);
}

void SocketChannel::leave_room()
{
    if (_state.current_room_id.isEmpty()) {
        return;
    }
    JsonValue message = JsonValue::object();
    message["action"] = "leave";
    send_ws_json(message);
    // Forgotten at once, also when the leave only waits in the queue, so no reconnect re-joins.
    _state.current_room_id.clear();
    _state.current_invite_code.clear();
}

void SocketChannel::send_quick_match(const QString& map_name, int team)
{
    _state.current_room_map = map_name;
    _state.current_team = team;
    ensure_player_id();

    JsonValue message = JsonValue::object();
    message["action"] = "quick_match";
    message["playerId"] = utf8(_state.player_id);
    message["nickname"] = utf8(_state.nickname);
    message["mapName"] = utf8(map_name);
    message["team"] = team;
    message["cosmetics"] = equipped_cosmetics_list();
    send_ws_json(message);
}

void SocketChannel::send_player_input(const PlayerInputMessage& input)
{
    JsonValue message = JsonValue::object();
    message["action"] = "input";
    message["seq"] = input.seq;
    message["mx"] = input.mx;
    message["mz"] = input.mz;
    message["yaw"] = input.yaw;
    message["pitch"] = input.pitch;
    message["jump"] = input.jump;
    message["fire"] = input.fire;
    message["sprint"] = input.sprint;
    message["ts"] = static_cast<int64_t>(input.ts);
    send_ws_json(message);
}

void SocketChannel::send_fire_action(const QVector3D& pos, const QVector3D& dir, qint64 ts)
{
    JsonValue message = JsonValue::object();
    message["action"] = "fire";
    message["x"] = json_float(pos.x());
    message["y"] = json_float(pos.y());
    message["z"] = json_float(pos.z());
    message["dx"] = json_float(dir.x());
    message["dy"] = json_float(dir.y());
    message["dz"] = json_float(dir.z());
    message["ts"] = static_cast<int64_t>(ts);
    send_ws_json(message);
}

void SocketChannel::send_hit_notification(const HitReport& hit)
{
    JsonValue message = JsonValue::object();
    message["action"] = "hit";
    message["targetId"] = utf8(hit.target_id);
    message["ts"] = static_cast<int64_t>(hit.ts);
    message["damage"] = hit.damage;
    message["isPurple"] = hit.is_purple;
    send_ws_json(message);
}

void SocketChannel::ensure_player_id()
{
    if (_state.player_id.isEmpty()) {
        _state.player_id = random_player_id();
    }
}

JsonValue SocketChannel::equipped_cosmetics_list()
{
    if (!_state.equipped_cosmetics.is_object() || _state.equipped_cosmetics.empty()) {
        _session.load_equipped_cosmetics();
    }
    JsonValue list = JsonValue::array();
    if (!_state.equipped_cosmetics.is_object()) {
        return list;
    }
    for (const auto& item : _state.equipped_cosmetics.items()) {
        if (item.value().is_object() && !item.value().empty()) {
            list.push_back(item.value());
        }
    }
    return list;
}

// --- The frame -------------------------------------------------------------------------------

void SocketChannel::poll(double delta)
{
    if (!std::isfinite(delta) || delta < 0.0) {
        delta = 0.0;
    }
    _since_attempt = std::min(_since_attempt + delta, RECONNECT_COOLDOWN);
    if (_owes_closed_edge) {
        _owes_closed_edge = false;
        emit connection_closed();
        Log::print(QStringLiteral("[NetworkManager] WebSocket connection closed."));
    }

    if (_seen_state == ReadyState::Closed) {
        _reconnect_timer += delta;
        if (_reconnect_timer + TIME_EPSILON >= RECONNECT_COOLDOWN) {
            _reconnect_timer = 0.0;
            if (!_state.current_room_id.isEmpty() || !_pending_outgoing_messages.empty()) {
                Log::print(QStringLiteral("[NetworkManager] Attempting auto-reconnect..."));
                connect_websocket();
            }
        }
        return;
    }

    // QWebSocket has already done the socket's work between frames; what it brought is recorded.
    _seen_state = live_state();
    if (_flooded && _seen_state != ReadyState::Closed) {
        Log::warning(QStringLiteral("WebSocket server sent more than the client can hold between frames; "
                                    "connection dropped."));
        drop_waiting_frames();
        _ws->abort();
        _seen_state = live_state();
    }
    if (_seen_state == ReadyState::Connecting || _seen_state == ReadyState::Closing) {
        _stalled_time += delta;
        if (_stalled_time + TIME_EPSILON >= STALLED_SOCKET_TIMEOUT) {
            _ws->abort();
            _seen_state = live_state();
        }
    }

    if (_seen_state == ReadyState::Open) {
        _stalled_time = 0.0;
        if (!_is_ws_connected) {
            handle_open_edge();
        }
        dispatch_waiting_frames();
    } else if (_seen_state == ReadyState::Closed && _is_ws_connected) {
        handle_closed_edge();
    }
}

void SocketChannel::handle_open_edge()
{
    _is_ws_connected = true;
    _attempt_opened = true;
    _reconnect_timer = 0.0;
    Log::print(QStringLiteral("[NetworkManager] WebSocket connected to ") + _server.host + u':'
               + QString::number(_server.ws_port));

    // The listeners run first and what they send goes out at once, ahead of the auth.
    const quint64 serial = _socket_serial;
    emit connected_to_server();
    if (serial != _socket_serial) {
        return;  // a listener closed or replaced the socket
    }

    ensure_player_id();
    JsonValue auth = JsonValue::object();
    auth["action"] = "auth";
    auth["playerId"] = utf8(_state.player_id);
    auth["nickname"] = utf8(_state.nickname);
    auth["token"] = utf8(_state.jwt_token);
    send_ws_json(auth);

    if (!_state.current_room_id.isEmpty() && can_send_now()) {
        // Straight on the socket, never queued, and without cosmetics.
        JsonValue rejoin = JsonValue::object();
        rejoin["action"] = "join";
        rejoin["roomId"] = utf8(_state.current_room_id);
        rejoin["team"] = _state.current_team;
        rejoin["playerId"] = utf8(_state.player_id);
        rejoin["nickname"] = utf8(_state.nickname);
        rejoin["inviteCode"] = utf8(_state.current_invite_code);
        send_now(rejoin);
        Log::print(QStringLiteral("[NetworkManager] Auto-joined room on connect: ")
                   + Log::outside_text(_state.current_room_id));
    }

    // Through the sending path, so anything the socket can no longer take waits again.
    std::vector<JsonValue> queued;
    queued.swap(_pending_outgoing_messages);
    for (const JsonValue& message : queued) {
        send_ws_json(message);
    }
}

void SocketChannel::handle_closed_edge()
{
    // Frames that arrived before the close still count: a server that reports an error and then
    // hangs up must still be heard.
    QStringList leftovers;
    leftovers.swap(_received_frames);
    _waiting_chars = 0;
    _is_ws_connected = false;
    _send_may_connect = true;
    const quint64 serial = _socket_serial;
    for (const QString& text : std::as_const(leftovers)) {
        if (serial != _socket_serial) {
            break;
        }
        dispatch(text);
    }
    emit connection_closed();
    Log::print(QStringLiteral("[NetworkManager] WebSocket connection closed."));
}

void SocketChannel::receive(const QString& text)
{
    if (_flooded) {
        return;
    }
    if (_received_frames.size() >= MAX_WAITING_MESSAGES || _waiting_chars + text.size() > MAX_WAITING_CHARS) {
        _flooded = true;
        return;
    }
    _waiting_chars += text.size();
    _received_frames.append(text);
}

void SocketChannel::drop_waiting_frames()
{
    _received_frames.clear();
    _waiting_chars = 0;
    _flooded = false;
}

void SocketChannel::dispatch_waiting_frames()
{
    const quint64 serial = _socket_serial;
    int count = 0;
    qsizetype chars = 0;
    while (!_received_frames.isEmpty() && count < MAX_MESSAGES_PER_FRAME && chars < MAX_CHARS_PER_FRAME) {
        const QString text = _received_frames.takeFirst();
        _waiting_chars -= text.size();
        ++count;
        chars += text.size();
        dispatch(text);
        if (serial != _socket_serial) {
            return;  // a listener let this connection go; what waits was dropped with it
        }
    }
}

// --- Server messages -------------------------------------------------------------------------

void SocketChannel::dispatch(const QString& text)
{
    // A tick, many times a second, is read by the arena straight from its text; every other
    // message is parsed here.
    _message_text.assign(text);
    if (_type_reader.has_type(_message_text, "tick")) {
        emit game_tick_received(_message_text);
        return;
    }
    const JsonValue message = Json::parse(_message_text.view(), Json::MESSAGE_BOUNDS);
    if (!message.is_object()) {
        return;
    }
    const QString type = Json::get_text(message, "type");

    if (type == QLatin1String("auth_ok")) {
        _state.player_id = non_empty_text(message, "playerId", _state.player_id, MAX_SERVER_ID_CHARS);
        _state.nickname = non_empty_text(message, "nickname", _state.nickname, MAX_SERVER_NAME_CHARS);
    } else if (type == QLatin1String("rooms")) {
        emit rooms_updated(first_rooms(message));
    } else if (type == QLatin1String("joined")) {
        // The room and the team are sent back on every reconnect: a value that is not what the
        // fields are (a room that is no text, a team that is neither 1 nor 2) does not become state.
        const QString room_id = Json::get_line(message, "roomId", MAX_SERVER_ID_CHARS);
        const QString player_id = Json::get_line(message, "playerId", MAX_SERVER_ID_CHARS);
        const QString map_name = Json::get_line(message, "mapName", MAX_SERVER_NAME_CHARS);
        _state.current_room_id = room_id;
        if (!map_name.isEmpty()) {
            _state.current_room_map = map_name;
        }
        _state.current_team = joined_team(message, _state.current_team);
        if (!Json::get_bool(message, "isMatchmaking", false)) {
            emit room_joined(room_id, player_id);
        }
    } else if (type == QLatin1String("matchmaking_status")) {
        emit matchmaking_status_received(matchmaking_status(message));
    } else if (type == QLatin1String("match_start")) {
        const QString room_id = Json::get_line(message, "roomId", MAX_SERVER_ID_CHARS, _state.current_room_id);
        const QString map_name = Json::get_line(message, "mapName", MAX_SERVER_NAME_CHARS, _state.current_room_map);
        if (!map_name.isEmpty()) {
            _state.current_room_map = map_name;
        }
        // The match the server started is the room the player is in from now on.
        if (!room_id.isEmpty()) {
            _state.current_room_id = room_id;
        }
        emit match_start_received(message);
        emit room_joined(room_id, _state.player_id);
    } else if (type == QLatin1String("error")) {
        const QString error = field_as_text(message, "error", QStringLiteral("error"), MAX_SERVER_ID_CHARS);
        const QString error_message =
            field_as_text(message, "message", QStringLiteral("Sunucu hatası"), MAX_SERVER_MESSAGE_CHARS);
        Log::print(QStringLiteral("[NetworkManager] Server error received: ") + Log::outside_text(error)
                   + QStringLiteral(" - ") + Log::outside_text(error_message));
        emit room_join_failed(error, error_message);
    } else if (type == QLatin1String("notification")) {
        emit notification_received(message);
    } else if (type == QLatin1String("online_count")) {
        _state.online_players_count = Json::get_int32(message, "count", 1, 1);
        emit online_count_updated(_state.online_players_count);
    }
}

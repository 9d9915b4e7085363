#pragma once
// The WebSocket link to the game server, polled once per frame: the real-time half of NetworkManager.

#include "engine/json/Json.h"
#include "engine/json/MessageTypeReader.h"
#include "engine/json/PaddedText.h"
#include "network/HitReport.h"
#include "network/JoinRequest.h"
#include "network/PlayerInputMessage.h"
#include "network/PlayerState.h"
#include "network/ServerEndpoints.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PlayerSession;
class QVector3D;
class QWebSocket;

// QWebSocket works by events; this class only records what they bring (received frames, the
// socket's state) and does every state change and every dispatch inside poll(), so the service's
// signals always fire from the frame clock, in the order the frames arrived.
class SocketChannel : public QObject {
    Q_OBJECT

public:
    using JsonValue = Json::JsonValue;

    // A connect or close that has not finished after this much frame time is abandoned, so a
    // server that never answers cannot hold the channel (and its queue) forever.
    static constexpr double STALLED_SOCKET_TIMEOUT = 10.0;
    // The reconnect period: while the socket is closed, connection attempts (the reconnect timer's
    // and those that a send starts) come at most once per period.
    static constexpr double RECONNECT_COOLDOWN = 2.0;
    // The largest message accepted from the server; a bigger one closes the connection.
    static constexpr quint64 MAX_INCOMING_MESSAGE_BYTES = 8 * 1024 * 1024;
    // The largest single frame accepted; the socket refuses a bigger one before buffering it, so
    // one frame announced as a gigabyte is never held in memory whole.
    static constexpr quint64 MAX_INCOMING_FRAME_BYTES = 1024 * 1024;
    // What one frame dispatches at most (always at least one message): the rest waits for the
    // next frames, so a burst, or the ticks that piled up during a long frame, costs a few frames
    // of normal length instead of one long one.
    static constexpr int MAX_MESSAGES_PER_FRAME = 64;
    static constexpr qsizetype MAX_CHARS_PER_FRAME = 1024 * 1024;
    // What may wait for the frames: a server that sends more than a match ever needs (over half a
    // minute of ticks) is cut off like one that sends an oversized message, and the reconnect
    // period follows.
    static constexpr int MAX_WAITING_MESSAGES = 1024;
    static constexpr qsizetype MAX_WAITING_CHARS = 2 * qsizetype(MAX_INCOMING_MESSAGE_BYTES);

    // The channel writes the room, team and identity the server confirms into the state, and has
    // the session load the equipped cosmetics when a join needs them.
    SocketChannel(PlayerState& state, const ServerEndpoints& server, PlayerSession& session);
    ~SocketChannel() override;
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;

    void connect_websocket();
    void disconnect_websocket();
    bool is_connected_to_server() const;
    void send_ws_json(const JsonValue& message);
    void fetch_rooms_ws();
    void join_room(const JoinRequest& join);
    void leave_room();
    void send_quick_match(const QString& map_name, int team);
    void send_player_input(const PlayerInputMessage& input);
    void send_fire_action(const QVector3D& pos, const QVector3D& dir, qint64 ts);
    void send_hit_notification(const HitReport& hit);
    void poll(double delta);

    // Forgets every action waiting for the socket to open (the session's logout).
    void clear_outgoing_queue();

signals:
    void connected_to_server();
    void connection_closed();
    void rooms_updated(const JsonValue& rooms);
    void room_joined(const QString& room_id, const QString& player_id);
    void room_join_failed(const QString& err_code, const QString& err_msg);
    // The tick's text, valid during the call: the arena reads it straight into its typed record.
    void game_tick_received(const Json::PaddedText& tick_text);
    void notification_received(const JsonValue& notif_data);
    void online_count_updated(int count);
    void matchmaking_status_received(const JsonValue& data);
    void match_start_received(const JsonValue& data);

private:
    enum class ReadyState { Connecting, Open, Closing, Closed };

    ReadyState live_state() const;
    bool can_send_now() const;
    void send_now(const JsonValue& message);
    void queue_or_drop(const JsonValue& message);
    void handle_open_edge();
    void handle_closed_edge();
    // Records one received message, or marks the connection as flooded when too much waits.
    void receive(const QString& text);
    void drop_waiting_frames();
    void dispatch_waiting_frames();
    void dispatch(const QString& text);
    void discard_socket();
    // A send on a closed socket starts a connection only as the reconnect period allows.
    void connect_for_send();
    void ensure_player_id();
    JsonValue equipped_cosmetics_list();

    PlayerState& _state;
    const ServerEndpoints& _server;
    PlayerSession& _session;
    std::unique_ptr<QWebSocket> _ws;
    // The socket's state as this channel last saw it: "the state at the start of the frame".
    ReadyState _seen_state = ReadyState::Closed;
    bool _is_ws_connected = false;
    // The socket was replaced while its close was still under way: connection_closed is due.
    bool _owes_closed_edge = false;
    double _reconnect_timer = 0.0;
    double _stalled_time = 0.0;
    // Frame time since the last connection attempt, and whether a send may start one at once
    // (the first send after a close does; after that sends wait for the reconnect period).
    double _since_attempt = 0.0;
    bool _send_may_connect = true;
    // Whether the latest connection attempt opened; until one does, the server counts as down.
    bool _attempt_opened = true;
    std::vector<JsonValue> _pending_outgoing_messages;
    // Frames received and not yet dispatched, oldest first, and their length in all.
    QStringList _received_frames;
    qsizetype _waiting_chars = 0;
    // The message being dispatched as UTF-8, reused from message to message.
    Json::PaddedText _message_text;
    Json::MessageTypeReader _type_reader;
    // More arrived than may wait; poll() cuts the connection.
    bool _flooded = false;
    // Changes whenever the socket is replaced or closed by the client, so a dispatch loop or the
    // open edge notices that a listener has let the connection go.
    quint64 _socket_serial = 0;
};

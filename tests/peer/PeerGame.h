#pragma once
// The peer server's own match: rooms, matchmaking, the per-room match loop and its messages.

#include "peer/PeerGameOptions.h"
#include "peer/PeerHttpReply.h"
#include "peer/PeerHttpRequest.h"
#include "peer/PeerRoom.h"

#include "engine/json/Json.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

// It speaks the server's side of the game's protocol: it answers auth, get_rooms, join, leave
// and quick_match, plays input and hit, and sends every playing room's tick to its people. Time
// only passes in advance(): the program calls it from a timer at the tick rate, tests call it by
// hand, so a test steps a 300 s match without waiting. Every room plays on the rules of its map,
// from the client's own simulation library.
class PeerGame {
public:
    using Options = PeerGameOptions;
    // Sends one text frame to one WebSocket client.
    using Sender = std::function<void(int connection, const QByteArray& text)>;

    static constexpr const char* DEFAULT_ROOM_ID = "room_frostbite_1";
    static constexpr const char* SECOND_ROOM_ID = "room_frostbite_2";
    static constexpr const char* CANYON_ROOM_ID = "room_glacier_1";
    static constexpr const char* PYRAMID_ROOM_ID = "perm_pyramid_1";
    static constexpr int MAX_ID_LENGTH = 64;
    static constexpr int MAX_NAME_LENGTH = 24;
    static constexpr int MAX_ROOM_NAME_LENGTH = 40;
    static constexpr int MAX_PRIVATE_ROOMS = 50;
    static constexpr int INVITE_CODE_LENGTH = 4;
    // The characters of an invite code: A to Z without I and O, and 2 to 9.
    static constexpr const char* INVITE_CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // A timer that fires late (a busy machine) catches up at most this much in one go.
    static constexpr double MAX_CATCH_UP_SECONDS = 0.25;

    PeerGame(const Options& options, Sender send);

    PeerGame(const PeerGame&) = delete;
    PeerGame& operator=(const PeerGame&) = delete;

    // One JSON object a client sent ("action" names it). Unknown actions are ignored.
    void handle_action(int connection, const Json::JsonValue& message);
    // The client is gone: its player leaves its room.
    void connection_closed(int connection);
    // The game's answer to GET (or HEAD) on "/api/settings", "/api/rooms", "/api/rooms/online"
    // and "/api/maps"; none for anything else.
    std::optional<PeerHttpReply> http_reply(const PeerHttpRequest& request) const;
    // POST "/api/rooms/create": a private room with an invite code; none for anything else.
    std::optional<PeerHttpReply> http_post_reply(const PeerHttpRequest& request);

    // Moves every room on by `seconds` in fixed steps of 1/60 s (a remainder waits for the next
    // call), then sends each playing room one tick with the events since its last one.
    void advance(double seconds);

    const Options& options() const { return _options; }
    QStringList room_ids() const;
    const PeerRoom* room(const QString& id) const;

private:
    // Who a client said it is in its auth.
    struct Identity {
        QString player_id;
        QString nickname;
    };
    // The player a client plays, and where.
    struct Seat {
        QString room_id;
        QString player_id;
    };
    struct JoinRequest {
        QString player_id;
        QString name;
        int team = 0;
        // Null when the message listed no cosmetics (the automatic re-join).
        const Json::JsonValue* cosmetics = nullptr;
    };

    void on_auth(int connection, const Json::JsonValue& message);
    void on_get_rooms(int connection);
    void on_join(int connection, const Json::JsonValue& message);
    void on_quick_match(int connection, const Json::JsonValue& message);
    void on_leave(int connection);
    void on_input(int connection, const Json::JsonValue& message);
    void on_hit(int connection, const Json::JsonValue& message);

    JoinRequest read_join(int connection, const Json::JsonValue& message) const;
    void seat(int connection, PeerRoom& room, const JoinRequest& request);
    void leave_other_rooms(const QString& player_id, const PeerRoom* except);
    void remove_from_room(PeerRoom& room, const QString& player_id);
    void drop_empty_quick_rooms();
    PeerRoom* find_room(const QString& id);
    PeerRoom* seated_room(int connection, QString& player_id);
    static QString quick_map(const Json::JsonValue& message);
    PeerRoom& open_quick_room(const QString& map_name);

    void send(int connection, const Json::JsonValue& message);
    void send_error(int connection, const QString& error, const QString& text);
    void send_matchmaking_status(const PeerRoom& room);
    void send_match_start(const PeerRoom& room);
    void send_ticks();
    Json::JsonValue room_list() const;
    int people_online() const;

    Options _options;
    Sender _send;
    std::mt19937 _rng;
    std::vector<std::unique_ptr<PeerRoom>> _rooms;
    std::map<int, Identity> _identities;
    std::map<int, Seat> _seats;
    double _pending_seconds = 0.0;
    int _next_quick_room = 1;
    int _next_private_room = 1;
    QTimer _clock;
    QElapsedTimer _wall_clock;
};

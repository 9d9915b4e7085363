/*
 * Runs the rooms of the peer server: client messages become calls on rooms, and room state goes
 * back out through the Sender. handle_action picks a handler by action; joins and quick matches
 * both end in seat(), which records which player and room a connection stands for, and later
 * inputs and hits are resolved through that seat. advance() moves the rooms in fixed steps and
 * then sends ticks, driven by the timer or directly by the owner. Rooms are held by pointer, so
 * references to them survive additions to the list, but drop_empty_quick_rooms() can destroy a
 * quick room and so belongs at the end of a handler.
 */
#include "peer/PeerGame.h"

#include "peer/PeerHatModel.h"
#include "peer/PeerTickWriter.h"

#include "arena/sim/DefaultMap.h"
#include "arena/sim/FrostPyramid.h"
#include "arena/sim/GlacierCanyon.h"
#include "engine/os/Log.h"
#include "rules/TeamId.h"

#include <QVector2D>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using Json::JsonValue;

// Rooms move only in whole steps of this length, whatever rate the timer runs at.
constexpr double STEP_SECONDS = 1.0 / PeerRoom::STEPS_PER_SECOND;
// The ad mode the local game runs with: the ad network's test ads.
constexpr int AD_MODE_TEST = 1;
constexpr int INTERSTITIAL_MATCH_INTERVAL = 2;
constexpr float MAX_PITCH = 90.0f;

std::string utf8(const QString& text)
{
    return Json::from_qstring(text);
}

QString clipped(const QString& text, int length)
{
    return text.trimmed().left(length);
}

// Direction and angles from the network: finite by the reader, kept to their meaning here.
InputRecord read_input(const JsonValue& message)
{
    InputRecord input;
    input.seq = static_cast<int>(Json::get_int(message, "seq", 0, 0, INT_MAX));
    QVector2D wish(static_cast<float>(Json::get_float(message, "mx", 0.0)),
                   static_cast<float>(Json::get_float(message, "mz", 0.0)));
    // Only a wish that is too long is shortened: (3, 4) becomes (0.6, 0.8), while (0.3, 0) stays
    // as it is, so a client can still ask for a slower walk.
    if (wish.length() > 1.0f) {
        wish.normalize();
    }
    input.mx = wish.x();
    input.mz = wish.y();
    // fmod keeps the sign, so 725 becomes 5 and -370 becomes -10; the result lies strictly between
    // -360 and 360.
    input.yaw = static_cast<float>(std::fmod(Json::get_float(message, "yaw", 0.0), 360.0));
    input.pitch = std::clamp(static_cast<float>(Json::get_float(message, "pitch", 0.0)), -MAX_PITCH, MAX_PITCH);
    input.jump = Json::get_bool(message, "jump", false);
    input.fire = Json::get_bool(message, "fire", false);
    input.sprint = Json::get_bool(message, "sprint", false);
    input.ts = Json::get_int(message, "ts", 0);
    return input;
}

// The public view of a room, used by both the socket list and the HTTP list. People and bots are
// reported in separate fields, and both player count fields carry the people alone.
JsonValue room_record(const PeerRoom& room)
{
    JsonValue record = JsonValue::object();
    record["roomId"] = utf8(room.id());
    record["roomName"] = utf8(room.name());
    record["mapName"] = utf8(room.map_name());
    record["playerCount"] = room.match().people();
    record["currentPlayers"] = room.match().people();
    record["maxPlayers"] = room.max_players();
    record["botCount"] = room.match().bots();
    // The code itself is never listed: it is what lets a player in.
    record["hasInviteCode"] = !room.invite_code().isEmpty();
    return record;
}

JsonValue map_record(const char* id, const char* name, const char* description, const char* size)
{
    JsonValue map = JsonValue::object();
    map["mapId"] = id;
    map["name"] = name;
    map["description"] = description;
    map["maxPlayers"] = 10;
    map["sizeInfo"] = size;
    map["isInGame"] = true;
    map["isActive"] = true;
    return map;
}

// The names are the same constants that quick_map compares with, so a client can send a listed
// name back as mapName and get that map.
JsonValue map_list()
{
    return JsonValue::array({
        map_record("frostbite_arena", DefaultMap::NAME, "Bloklar ve duvarlar arasında beşe beş kar topu savaşı.",
                   "36m x 24m"),
        map_record("frost_pyramid", FrostPyramid::NAME, "Basamaklı buz piramidi ve zirvedeki mor kar topları.",
                   "44m x 34m"),
        map_record("glacier_canyon", GlacierCanyon::NAME, "Köprüler, akıntı ve kayan botlarla buzul kanyonu.",
                   "48m x 30m"),
    });
}

}  // namespace

// Creates the four standing rooms up front, so they can be joined from the first message on and
// stay at the head of the room list. Without run_clock no timer is started, and time passes only
// when the owner calls advance().
PeerGame::PeerGame(const Options& options, Sender send)
    : _options(options), _send(std::move(send)), _rng(options.seed)
{
    _rooms.push_back(std::make_unique<PeerRoom>(QString::fromLatin1(DEFAULT_ROOM_ID),
                                                QStringLiteral("Dazudoziz Arena #1 [Official]"),
                                                QString::fromLatin1(DefaultMap::NAME), PeerRoom::Kind::Standing,
                                                _options, _rng));
    _rooms.push_back(std::make_unique<PeerRoom>(QString::fromLatin1(SECOND_ROOM_ID),
                                                QStringLiteral("Dazudoziz Arena #2 [Casual]"),
                                                QString::fromLatin1(DefaultMap::NAME), PeerRoom::Kind::Standing,
                                                _options, _rng));
    _rooms.push_back(std::make_unique<PeerRoom>(QString::fromLatin1(CANYON_ROOM_ID),
                                                QStringLiteral("Glacier Canyon #1 [Official]"),
                                                QString::fromLatin1(GlacierCanyon::NAME), PeerRoom::Kind::Standing,
                                                _options, _rng));
    _rooms.push_back(std::make_unique<PeerRoom>(QString::fromLatin1(PYRAMID_ROOM_ID),
                                                QStringLiteral("Frost Pyramid #1 [Official]"),
                                                QString::fromLatin1(FrostPyramid::NAME), PeerRoom::Kind::Standing,
                                                _options, _rng));
    if (_options.run_clock) {
        const double rate = _options.tick_rate > 0.0 ? _options.tick_rate : 20.0;
        _clock.setTimerType(Qt::PreciseTimer);
        // A rate of 20 gives 50 ms. The lower bound of 1 matters for rates above 2000, which would
        // round to 0 and make the timer fire as fast as the event loop allows.
        _clock.setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
        QObject::connect(&_clock, &QTimer::timeout, &_clock, [this]() {
            // Uses the time that really passed, not the nominal interval, so late timeouts do not
            // slow the game. After a long stall the cap drops the excess, so the rooms do not run
            // through all of it at once.
            const double elapsed = static_cast<double>(_wall_clock.restart()) / 1000.0;
            advance(std::min(elapsed, MAX_CATCH_UP_SECONDS));
        });
        // Started before the timer, so the first timeout measures from here.
        _wall_clock.start();
        _clock.start();
    }
}

// Messages from clients -------------------------------------------------------------------------

void PeerGame::handle_action(int connection, const JsonValue& message)
{
    // An action that matches none of the branches below is ignored without a reply.
    const QString action = Json::get_text(message, "action");
    if (action == QLatin1String("auth")) {
        on_auth(connection, message);
    } else if (action == QLatin1String("get_rooms")) {
        on_get_rooms(connection);
    } else if (action == QLatin1String("join")) {
        on_join(connection, message);
    } else if (action == QLatin1String("quick_match")) {
        on_quick_match(connection, message);
    } else if (action == QLatin1String("leave")) {
        on_leave(connection);
    } else if (action == QLatin1String("input")) {
        on_input(connection, message);
    } else if (action == QLatin1String("hit")) {
        on_hit(connection, message);
    }
}

// A lost connection leaves its room just as an explicit leave does. Its auth names go too, so a
// later connection with the same number starts without them.
void PeerGame::connection_closed(int connection)
{
    on_leave(connection);
    _identities.erase(connection);
}

// The reply names the player only as the client named itself; the client keeps its own id.
void PeerGame::on_auth(int connection, const JsonValue& message)
{
    // A second auth overwrites both names, even with empty ones. It does not touch a seat already
    // taken, which keeps its own copy of the player id.
    Identity& identity = _identities[connection];
    identity.player_id = clipped(Json::get_text(message, "playerId"), MAX_ID_LENGTH);
    identity.nickname = clipped(Json::get_text(message, "nickname"), MAX_NAME_LENGTH);
    JsonValue reply = JsonValue::object();
    reply["type"] = "auth_ok";
    if (!identity.player_id.isEmpty()) {
        reply["playerId"] = utf8(identity.player_id);
    }
    if (!identity.nickname.isEmpty()) {
        reply["nickname"] = utf8(identity.nickname);
    }
    send(connection, reply);
}

void PeerGame::on_get_rooms(int connection)
{
    JsonValue reply = JsonValue::object();
    reply["type"] = "rooms";
    reply["list"] = room_list();
    send(connection, reply);
}

// Both refusals come before seat() is reached, so a failed lookup or a wrong code leaves the
// player in the room it was in. The code sent is trimmed and upper-cased first, so its case and
// outer spaces do not matter.
void PeerGame::on_join(int connection, const JsonValue& message)
{
    const QString room_id = Json::get_text(message, "roomId");
    PeerRoom* room = find_room(room_id);
    if (!room) {
        send_error(connection, QStringLiteral("room_not_found"), QStringLiteral("Room not found"));
        return;
    }
    // A private room lets in only those who bring its code.
    if (!room->invite_code().isEmpty()
        && Json::get_text(message, "inviteCode").trimmed().toUpper() != room->invite_code()) {
        send_error(connection, QStringLiteral("invalid_invite_code"), QStringLiteral("Invalid invite code"));
        return;
    }
    seat(connection, *room, read_join(connection, message));
}

// A player already waiting in a quick match keeps its place; anyone else goes to the first pool
// with room, or a new one.
void PeerGame::on_quick_match(int connection, const JsonValue& message)
{
    // Read before the search, which needs the final player id with its fallbacks applied.
    const JoinRequest request = read_join(connection, message);
    PeerRoom* pool = nullptr;
    for (const auto& room : _rooms) {
        if (room->phase() == PeerRoom::Phase::Matchmaking && room->match().find(request.player_id)) {
            pool = room.get();
        }
    }
    // A player found waiting returns to its own pool even when the message asks for another map. A
    // new room is opened only if neither that search nor open_quick_room finds a pool.
    seat(connection, pool ? *pool : open_quick_room(quick_map(message)), request);
}

// The map a quick match asks for, when it is one the server runs; else the default map.
QString PeerGame::quick_map(const JsonValue& message)
{
    const QString asked = Json::get_text(message, "mapName");
    // The match is exact, including case, so the map name of a quick room is one of these three.
    for (const char* map : {DefaultMap::NAME, FrostPyramid::NAME, GlacierCanyon::NAME}) {
        if (asked == QLatin1String(map)) {
            return asked;
        }
    }
    return QString::fromLatin1(DefaultMap::NAME);
}

void PeerGame::on_leave(int connection)
{
    QString player_id;
    // Copies the player id out of the seat, which the next line erases.
    PeerRoom* room = seated_room(connection, player_id);
    _seats.erase(connection);
    if (room) {
        remove_from_room(*room, player_id);
        // Comes last because this leave may have emptied a quick room, which is then destroyed
        // along with what the room pointer refers to.
        drop_empty_quick_rooms();
    }
}

void PeerGame::on_input(int connection, const JsonValue& message)
{
    QString player_id;
    // The player comes from the seat and not from the message, so a client steers only the player
    // it joined as. Input from a connection without a seat is dropped.
    if (PeerRoom* room = seated_room(connection, player_id)) {
        room->apply_input(player_id, read_input(message));
    }
}

void PeerGame::on_hit(int connection, const JsonValue& message)
{
    QString player_id;
    // As with input, the thrower is taken from the seat; the target and the kind of ball are
    // passed on as the client reports them, for the room to judge.
    if (PeerRoom* room = seated_room(connection, player_id)) {
        room->apply_hit(player_id, Json::get_text(message, "targetId"), Json::get_bool(message, "isPurple", false));
    }
}

// Joining ---------------------------------------------------------------------------------------

// The join names the player; a message without names falls back on the client's auth, then on
// the connection.
PeerGame::JoinRequest PeerGame::read_join(int connection, const JsonValue& message) const
{
    const auto identity = _identities.find(connection);
    JoinRequest request;
    request.player_id = clipped(Json::get_text(message, "playerId"), MAX_ID_LENGTH);
    // Each name falls back on its own: on connection 7, with no auth and no names in the message,
    // the player becomes "p_conn7" with the name "Player". A message that gives only an id still
    // takes its nickname from the auth.
    if (request.player_id.isEmpty() && identity != _identities.end()) {
        request.player_id = identity->second.player_id;
    }
    if (request.player_id.isEmpty()) {
        request.player_id = QStringLiteral("p_conn%1").arg(connection);
    }
    request.name = clipped(Json::get_text(message, "nickname"), MAX_NAME_LENGTH);
    if (request.name.isEmpty() && identity != _identities.end()) {
        request.name = identity->second.nickname;
    }
    if (request.name.isEmpty()) {
        request.name = QStringLiteral("Player");
    }
    // Only a wish: the room settles the team in join(), and the reply reports the team it gave.
    request.team = static_cast<int>(Json::get_int(message, "team", 0, INT_MIN, INT_MAX));
    const auto cosmetics = message.find("cosmetics");
    if (cosmetics != message.end()) {
        // Points into the message and is not a copy, so the request must not outlive the message
        // it was read from.
        request.cosmetics = &*cosmetics;
    }
    return request;
}

// A player is in one room at a time, through one client: joining elsewhere leaves the old room,
// and a second client of the same player takes its place from the first.
void PeerGame::seat(int connection, PeerRoom& room, const JoinRequest& request)
{
    const auto old_seat = _seats.find(connection);
    // The client now speaks for another player, so the one it held before leaves its room. When
    // the id is unchanged, leave_other_rooms and join() deal with the old place.
    if (old_seat != _seats.end() && old_seat->second.player_id != request.player_id) {
        // A copy, because erasing the entry ends the strings the iterator refers to.
        const Seat previous = old_seat->second;
        _seats.erase(old_seat);
        if (PeerRoom* previous_room = find_room(previous.room_id)) {
            remove_from_room(*previous_room, previous.player_id);
        }
    }
    // The target room is left out so that joining it again does not count as leaving it. Empty
    // quick rooms are not dropped yet either, since the target may be a new one that nobody has
    // entered.
    leave_other_rooms(request.player_id, &room);

    const PeerRoom::JoinResult result =
        room.join(request.player_id, request.name, request.team, request.cosmetics, connection);
    // By now the player has left its other rooms, so an old seat would point to a room it is no
    // longer in. The cleanup then removes a quick room that was opened for this join and stayed
    // empty; it may destroy the target room, hence the return straight after it.
    if (!result.ok) {
        _seats.erase(connection);
        send_error(connection, result.error, result.message);
        drop_empty_quick_rooms();
        return;
    }
    // Keeps one seat per player. A client that loses its seat here has its later inputs ignored,
    // and when it disconnects, on_leave finds no seat and the player stays in the room with the
    // new client.
    std::erase_if(_seats, [&request](const auto& entry) { return entry.second.player_id == request.player_id; });
    _seats[connection] = Seat{room.id(), request.player_id};
    if (result.is_new) {
        Log::print(QStringLiteral("[PeerServer] %1 joined %2 on team %3").arg(request.name, room.id()).arg(result.team));
    }

    const bool matchmaking = room.phase() == PeerRoom::Phase::Matchmaking;
    JsonValue reply = JsonValue::object();
    reply["type"] = "joined";
    reply["roomId"] = utf8(room.id());
    reply["playerId"] = utf8(request.player_id);
    reply["team"] = result.team;
    reply["mapName"] = utf8(room.map_name());
    reply["isMatchmaking"] = matchmaking;
    // Sent before the matchmaking status, so the client knows its room and player id by the time
    // the countdown arrives.
    send(connection, reply);
    if (matchmaking) {
        send_matchmaking_status(room);
    }
    // Last, because the move may have emptied the quick room the player came from; the room just
    // joined has someone in it.
    drop_empty_quick_rooms();
}

// remove_from_room changes the people in a room but not the list of rooms, so the loop can carry
// on; callers drop emptied quick rooms afterwards.
void PeerGame::leave_other_rooms(const QString& player_id, const PeerRoom* except)
{
    for (const auto& room : _rooms) {
        if (room.get() != except && room->match().find(player_id)) {
            remove_from_room(*room, player_id);
        }
    }
}

void PeerGame::remove_from_room(PeerRoom& room, const QString& player_id)
{
    // Nothing is logged or sent when the player was not in the room, so a repeated leave does no
    // harm.
    if (!room.leave(player_id)) {
        return;
    }
    Log::print(QStringLiteral("[PeerServer] %1 left %2").arg(player_id, room.id()));
    if (room.phase() == PeerRoom::Phase::Matchmaking) {
        // Tells those still waiting about the lower player count.
        send_matchmaking_status(room);
    }
}

// Quick-match rooms live only while someone is in them; the standing rooms stay.
void PeerGame::drop_empty_quick_rooms()
{
    // Private rooms are of the Standing kind as well, so they outlast their last player.
    // References to a dropped quick room are dead after this call.
    std::erase_if(_rooms, [](const auto& room) {
        return room->kind() == PeerRoom::Kind::Quick && room->match().people() == 0;
    });
}

PeerRoom* PeerGame::find_room(const QString& id)
{
    // Reuses the const lookup; the cast is sound because this method is not const and the rooms
    // themselves are created as non-const objects.
    return const_cast<PeerRoom*>(room(id));
}

PeerRoom* PeerGame::seated_room(int connection, QString& player_id)
{
    const auto seat = _seats.find(connection);
    if (seat == _seats.end()) {
        // player_id is left as it was when there is no seat. When the seat names a room that is
        // gone, the id is set but the result is still null, so callers test the pointer.
        return nullptr;
    }
    player_id = seat->second.player_id;
    return find_room(seat->second.room_id);
}

// Players waiting for the same map share a pool until it is full.
PeerRoom& PeerGame::open_quick_room(const QString& map_name)
{
    // The phase test keeps newcomers out of quick rooms whose match has already begun.
    for (const auto& room : _rooms) {
        if (room->phase() == PeerRoom::Phase::Matchmaking && room->map_name() == map_name
            && room->match().people() < room->max_players()) {
            return *room;
        }
    }
    // Numbers are not reused after a room is dropped, so an old id cannot come to mean a new room.
    // Number 3 gives "room_quick_3" and "Quick Match #3 [Casual]".
    const int number = _next_quick_room++;
    _rooms.push_back(std::make_unique<PeerRoom>(QStringLiteral("room_quick_%1").arg(number),
                                                QStringLiteral("Quick Match #%1 [Casual]").arg(number), map_name,
                                                PeerRoom::Kind::Quick, _options, _rng));
    return *_rooms.back();
}

// Time ------------------------------------------------------------------------------------------

void PeerGame::advance(double seconds)
{
    // A NaN would stay in the sum for good, and a negative value would turn time back, so neither
    // is added. The call still goes on to send ticks, as it does for 0.
    if (std::isfinite(seconds) && seconds > 0.0) {
        _pending_seconds += seconds;
    }
    // The small allowance keeps 0.05 s from coming out as 2.999... steps.
    const auto steps = static_cast<long>(std::floor(_pending_seconds / STEP_SECONDS + 1e-6));
    // The part of a step left over waits for the next call: at 60 steps a second, 0.04 s runs 2
    // steps and keeps about 0.0067 s. The allowance above can count a step that is a hair short,
    // so the rest is held at zero or more.
    _pending_seconds = std::max(0.0, _pending_seconds - static_cast<double>(steps) * STEP_SECONDS);
    for (long i = 0; i < steps; ++i) {
        for (const auto& room : _rooms) {
            // Taken before the step, so the end of a match is logged once, on the step that leaves
            // Running, and not again while the room stays ended.
            const PeerRoom::Phase before = room->phase();
            const PeerRoom::StepResult result = room->step();
            if (result.matchmaking_changed) {
                send_matchmaking_status(*room);
            }
            if (result.match_started) {
                send_match_start(*room);
            }
            if (before == PeerRoom::Phase::Running && room->has_ended()) {
                Log::print(QStringLiteral("[PeerServer] %1: match ended, winner %2 (%3 : %4)")
                               .arg(room->id(), room->winner())
                               .arg(room->match().score(team_number(TeamId::Penguins)))
                               .arg(room->match().score(team_number(TeamId::Seals))));
            }
        }
    }
    // One tick per room for each call, however many steps ran, so the events of all those steps
    // travel together.
    send_ticks();
}

QStringList PeerGame::room_ids() const
{
    QStringList ids;
    for (const auto& room : _rooms) {
        ids.append(room->id());
    }
    return ids;
}

const PeerRoom* PeerGame::room(const QString& id) const
{
    for (const auto& room : _rooms) {
        if (room->id() == id) {
            return room.get();
        }
    }
    return nullptr;
}

// Messages to clients ---------------------------------------------------------------------------

void PeerGame::send(int connection, const JsonValue& message)
{
    _send(connection, Json::dump_compact(message));
}

void PeerGame::send_error(int connection, const QString& error, const QString& text)
{
    JsonValue reply = JsonValue::object();
    reply["type"] = "error";
    reply["error"] = utf8(error);
    reply["message"] = utf8(text);
    send(connection, reply);
}

void PeerGame::send_matchmaking_status(const PeerRoom& room)
{
    JsonValue status = JsonValue::object();
    status["type"] = "matchmaking_status";
    status["roomId"] = utf8(room.id());
    status["countdown"] = room.matchmaking_countdown();
    status["playerCount"] = room.match().people();
    status["maxPlayers"] = room.max_players();
    status["mapName"] = utf8(room.map_name());
    for (const int connection : room.connections()) {
        send(connection, status);
    }
}

void PeerGame::send_match_start(const PeerRoom& room)
{
    JsonValue start = JsonValue::object();
    start["type"] = "match_start";
    start["roomId"] = utf8(room.id());
    start["mapName"] = utf8(room.map_name());
    for (const int connection : room.connections()) {
        send(connection, start);
    }
}

// People gathering for a quick match get no ticks yet; their join events wait for the first one.
void PeerGame::send_ticks()
{
    for (const auto& room : _rooms) {
        const PeerRoom::Phase phase = room->phase();
        if (phase == PeerRoom::Phase::Idle || phase == PeerRoom::Phase::Matchmaking) {
            continue;
        }
        // Events are taken and the text is built once per room, before the loop, so each
        // connection gets the same bytes and none misses events another has seen.
        const QByteArray tick = Json::dump_compact(PeerTickWriter::tick(*room, room->match().take_events()));
        for (const int connection : room->connections()) {
            _send(connection, tick);
        }
    }
}

// HTTP ------------------------------------------------------------------------------------------

std::optional<PeerHttpReply> PeerGame::http_reply(const PeerHttpRequest& request) const
{
    if (request.method != QLatin1String("GET") && request.method != QLatin1String("HEAD")) {
        return std::nullopt;
    }
    if (request.path == QLatin1String("/api/settings")) {
        JsonValue settings = JsonValue::object();
        settings["adMode"] = AD_MODE_TEST;
        settings["interstitialMatchInterval"] = INTERSTITIAL_MATCH_INTERVAL;
        return PeerHttpReply::json(200, settings);
    }
    if (request.path == QLatin1String("/api/rooms")) {
        // Private rooms are listed too; their records say that a code is needed without giving it.
        return PeerHttpReply::json(200, room_list());
    }
    if (request.path == QLatin1String("/api/rooms/online")) {
        JsonValue online = JsonValue::object();
        online["count"] = people_online();
        return PeerHttpReply::json(200, online);
    }
    if (request.path == QLatin1String("/api/maps")) {
        return PeerHttpReply::json(200, map_list());
    }
    if (request.path == QLatin1String(PeerHatModel::PATH)) {
        // Built by hand because the body is binary glTF and not JSON.
        PeerHttpReply reply;
        reply.body = PeerHatModel::glb();
        reply.headers = {{"Content-Type", "model/gltf-binary"}};
        return reply;
    }
    return std::nullopt;
}

std::optional<PeerHttpReply> PeerGame::http_post_reply(const PeerHttpRequest& request)
{
    if (request.method != QLatin1String("POST") || request.path != QLatin1String("/api/rooms/create")) {
        return std::nullopt;
    }
    const JsonValue body = request.json();
    // Refuses arrays, plain values and anything else without named fields before the reads below.
    if (!body.is_object()) {
        return PeerHttpReply::json(400, JsonValue{{"success", false}, {"message", "Bad request"}});
    }
    int private_rooms = 0;
    for (const auto& room : _rooms) {
        // A room counts as private when it has a code. Such rooms are not dropped when empty, so
        // each one keeps using up the limit.
        private_rooms += room->invite_code().isEmpty() ? 0 : 1;
    }
    if (private_rooms >= MAX_PRIVATE_ROOMS) {
        return PeerHttpReply::json(503, JsonValue{{"success", false}, {"message", "Too many rooms"}});
    }
    // A code the client proposes is kept when it is well formed; otherwise the server draws one.
    const QString alphabet = QString::fromLatin1(INVITE_CODE_ALPHABET);
    // Upper-cased before the check, so a proposal typed in lower case is judged and stored in the
    // form on_join compares with.
    QString code = Json::get_text(body, "inviteCode").trimmed().toUpper();
    const bool well_formed = code.size() == INVITE_CODE_LENGTH
                             && std::all_of(code.begin(), code.end(), [&alphabet](QChar c) { return alphabet.contains(c); });
    if (!well_formed) {
        // A proposal that fails is thrown away whole, not repaired. The distribution includes both
        // ends, hence the size minus one.
        code.clear();
        std::uniform_int_distribution<int> pick(0, static_cast<int>(alphabet.size()) - 1);
        for (int i = 0; i < INVITE_CODE_LENGTH; ++i) {
            code.append(alphabet.at(pick(_rng)));
        }
    }
    const QString id = QStringLiteral("room_private_%1").arg(_next_private_room++);
    const QString name = Json::get_text(body, "roomName", QStringLiteral("Özel Oda #") + code).left(MAX_ROOM_NAME_LENGTH);
    // The room plays the rules of the map its name selects.
    const QString map_name = Json::get_text(body, "mapName", QString::fromLatin1(DefaultMap::NAME)).left(MAX_ROOM_NAME_LENGTH);
    _rooms.push_back(std::make_unique<PeerRoom>(id, name, map_name, PeerRoom::Kind::Standing, _options, _rng));
    // on_join asks for a code only when the room has one, so this must follow the creation before
    // any other message is handled.
    _rooms.back()->set_invite_code(code);
    Log::print(QStringLiteral("[PeerServer] Private room %1 created").arg(id));
    // The creator is not seated here; it has to join with the returned id and code like anyone
    // else.
    return PeerHttpReply::json(200, JsonValue{{"success", true}, {"roomId", utf8(id)}, {"inviteCode", utf8(code)}});
}

JsonValue PeerGame::room_list() const
{
    JsonValue list = JsonValue::array();
    for (const auto& room : _rooms) {
        list.push_back(room_record(*room));
    }
    return list;
}

// Counts people in all rooms, including those waiting for a quick match. Bots and clients
// connected without a room are left out.
int PeerGame::people_online() const
{
    int people = 0;
    for (const auto& room : _rooms) {
        people += room->match().people();
    }
    return people;
}

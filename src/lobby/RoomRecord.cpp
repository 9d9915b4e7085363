/*
 * Turns the server's room JSON into RoomRecord values and back, and tests a room against the
 * search text. from_json starts from a default record and passes each field's present value as the
 * fallback, so the defaults are kept in one place, the struct. list_from_json runs it over an
 * array, and both text and counts are bounded on the way in.
 */
#include "lobby/RoomRecord.h"

using Json::JsonValue;

namespace {

// Longer text is cut, not refused: a name of 200 characters keeps its first 120.
QString text_of(const JsonValue& element, std::string_view key, const QString& fallback)
{
    return Json::get_text(element, key, fallback, Json::PascalFallback).left(RoomRecord::MAX_TEXT_CHARS);
}

// The upper limit of 100000 fits an int, so the cast loses nothing.
int count_of(const JsonValue& element, std::string_view key, int fallback)
{
    return static_cast<int>(Json::get_int(element, key, fallback, 0, RoomRecord::MAX_COUNT,
                                          Json::PascalFallback));
}

// Fields not passed keep their defaults; with maxPlayers at 10, a placeholder of 6 players is not
// full.
RoomRecord placeholder(const QString& id, const QString& name, const QString& map, int players, int ping)
{
    RoomRecord room;
    room.roomId = id;
    room.roomName = name;
    room.mapName = map;
    room.currentPlayers = players;
    room.pingMs = ping;
    return room;
}

}  // namespace

RoomRecord RoomRecord::from_json(const JsonValue& element)
{
    RoomRecord room;
    room.roomId = text_of(element, "roomId", room.roomId);
    room.roomName = text_of(element, "roomName", room.roomName);
    room.mapName = text_of(element, "mapName", room.mapName);
    // The joined spelling gets its space here, so the card and the search see the same name as in
    // the placeholder rooms.
    if (room.mapName == QLatin1String("FrostPyramid")) {
        room.mapName = QStringLiteral("Frost Pyramid");
    }
    room.currentPlayers = count_of(element, "currentPlayers", room.currentPlayers);
    room.maxPlayers = count_of(element, "maxPlayers", room.maxPlayers);
    room.status = count_of(element, "status", room.status);
    room.pingMs = count_of(element, "pingMs", room.pingMs);
    room.teamACount = count_of(element, "teamACount", room.teamACount);
    room.teamBCount = count_of(element, "teamBCount", room.teamBCount);
    room.inviteCode = text_of(element, "inviteCode", room.inviteCode);
    // A code that is present outweighs a flag that is false or left out.
    room.hasInviteCode = Json::get_bool(element, "hasInviteCode", false, Json::PascalFallback)
                         || !room.inviteCode.isEmpty();
    return room;
}

QList<RoomRecord> RoomRecord::list_from_json(const JsonValue& list)
{
    QList<RoomRecord> rooms;
    if (!list.is_array()) {
        return rooms;
    }
    for (const JsonValue& element : list) {
        // The cap counts accepted rooms, so elements that are not objects use up no place.
        if (rooms.size() >= MAX_ROOMS) {
            break;
        }
        if (element.is_object()) {
            rooms.append(from_json(element));
        }
    }
    return rooms;
}

JsonValue RoomRecord::to_json() const
{
    JsonValue record = JsonValue::object();
    record["roomId"] = Json::from_qstring(roomId);
    record["roomName"] = Json::from_qstring(roomName);
    record["mapName"] = Json::from_qstring(mapName);
    record["currentPlayers"] = currentPlayers;
    record["maxPlayers"] = maxPlayers;
    record["status"] = status;
    record["pingMs"] = pingMs;
    record["teamACount"] = teamACount;
    record["teamBCount"] = teamBCount;
    record["hasInviteCode"] = hasInviteCode;
    record["inviteCode"] = Json::from_qstring(inviteCode);
    return record;
}

QList<RoomRecord> RoomRecord::placeholder_rooms()
{
    return {
        placeholder(QStringLiteral("perm_frostbite_1"), QStringLiteral("Kutup Şampiyonları"),
                    QStringLiteral("Dazudoziz Arena"), 6, 24),
        placeholder(QStringLiteral("perm_glacier_1"), QStringLiteral("Kanyon Kurtları"),
                    QStringLiteral("Glacier Canyon"), 4, 28),
        placeholder(QStringLiteral("perm_pyramid_1"), QStringLiteral("Piramit Muhafızları"),
                    QStringLiteral("Frost Pyramid"), 5, 26),
    };
}

// Only the names are lower-cased here; a filter with a capital letter left in it would find
// nothing. An empty filter accepts every room.
bool RoomRecord::matches(const QString& filter, const QString& localized_name) const
{
    return filter.isEmpty() || roomName.toLower().contains(filter) || localized_name.toLower().contains(filter)
           || mapName.toLower().contains(filter);
}

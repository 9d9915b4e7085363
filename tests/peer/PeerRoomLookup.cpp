/*
 * Answers a room-by-code request by scanning the game's rooms for a matching invite code; other
 * methods and paths get no reply, which lets PeerServer::reply_for ask the next service.
 */
#include "peer/PeerRoomLookup.h"

#include "peer/PeerGame.h"
#include "peer/PeerRoom.h"

#include "engine/json/Json.h"

namespace {

using JsonValue = nlohmann::ordered_json;

const QString PREFIX = QStringLiteral("/api/rooms/by-code/");
constexpr qsizetype MAX_CODE_CHARS = 16;

}  // namespace

std::optional<PeerHttpReply> PeerRoomLookup::http_reply(const PeerGame& game, const PeerHttpRequest& request)
{
    if (request.method != QLatin1String("GET") || !request.path.startsWith(PREFIX)) {
        return std::nullopt;
    }
    // Only the asked code is trimmed and upper-cased, so a room's own code has to be stored in
    // upper case to be found.
    const QString code = request.path.mid(PREFIX.size()).trimmed().toUpper();
    if (!code.isEmpty() && code.size() <= MAX_CODE_CHARS) {
        for (const QString& id : game.room_ids()) {
            const PeerRoom* room = game.room(id);
            if (!room || room->invite_code().isEmpty() || room->invite_code() != code) {
                continue;
            }
            JsonValue record = JsonValue::object();
            record["roomId"] = Json::from_qstring(room->id());
            record["roomName"] = Json::from_qstring(room->name());
            record["mapName"] = Json::from_qstring(room->map_name());
            // People only: bots are left out of the count, since a joining person can take their
            // place.
            record["playerCount"] = room->match().people();
            record["maxPlayers"] = room->max_players();
            record["hasInviteCode"] = true;
            return PeerHttpReply::json(200, JsonValue{{"success", true}, {"room", record}});
        }
    }
    return PeerHttpReply::json(404, JsonValue{{"success", false}, {"message", "Oda bulunamadı"}});
}

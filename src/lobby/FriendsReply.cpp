/*
 * Turns the parsed friends reply into three bounded lists of plain records. Friends and requests
 * go through the same id and nickname reading, so both carry the same length limits and fallback
 * nickname.
 */
#include "lobby/FriendsReply.h"

namespace {

FriendRequestRecord read_request(const Json::JsonValue& entry)
{
    return {Json::get_line(entry, "userId", FriendsReply::MAX_ID_CHARS),
            Json::get_line(entry, "nickname", FriendsReply::MAX_NICKNAME_CHARS, FriendsReply::DEFAULT_NICKNAME)};
}

QList<FriendRequestRecord> read_requests(const Json::JsonValue& reply, std::string_view key)
{
    QList<FriendRequestRecord> requests;
    for (const Json::JsonValue& entry : Json::get_array(reply, key)) {
        // The limit counts the records kept, not the elements seen: three stray numbers ahead of
        // 200 objects still leave room for all 200.
        if (requests.size() >= FriendsReply::MAX_ENTRIES_PER_LIST) {
            break;
        }
        if (entry.is_object()) {
            requests.append(read_request(entry));
        }
    }
    return requests;
}

}  // namespace

FriendsReply FriendsReply::read(const Json::JsonValue& reply)
{
    FriendsReply lists;
    for (const Json::JsonValue& entry : Json::get_array(reply, "friends")) {
        if (lists.friends.size() >= MAX_ENTRIES_PER_LIST) {
            break;
        }
        if (entry.is_object()) {
            const FriendRequestRecord person = read_request(entry);
            // A friend without an online flag is listed as offline.
            lists.friends.append({person.userId, person.nickname, Json::get_bool(entry, "isOnline", false)});
        }
    }
    lists.pendingIncoming = read_requests(reply, "pendingIncoming");
    lists.pendingOutgoing = read_requests(reply, "pendingOutgoing");
    return lists;
}

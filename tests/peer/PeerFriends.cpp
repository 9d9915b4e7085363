/*
 * Answers the friends calls from three pieces of state: the declared players, a set of unordered
 * friendships and a set of directed requests. http_reply first settles who is calling, then hands
 * over to one method per route. A request enters _requests in request(), and respond() takes it
 * out again, adding a friendship when it is accepted. Only request() needs the target declared
 * through add_player, since it searches by nickname; the other routes work on bare ids.
 */
#include "peer/PeerFriends.h"

#include "engine/json/Json.h"
#include "engine/os/Log.h"

#include <algorithm>

namespace {

using JsonValue = nlohmann::ordered_json;

const QString BASE = QStringLiteral("/api/friends");

PeerHttpReply answer(int status, bool success, const char* message)
{
    return PeerHttpReply::json(status, JsonValue{{"success", success}, {"message", message}});
}

QString clipped(const QString& text, int length)
{
    return text.trimmed().left(length);
}

}  // namespace

void PeerFriends::add_player(const QString& user_id, const QString& nickname, bool online)
{
    // A full table still takes updates to ids it knows; only new ids are dropped, without notice.
    if (user_id.isEmpty() || (_players.size() >= MAX_PLAYERS && !_players.contains(user_id))) {
        return;
    }
    _players[user_id] = Player{clipped(nickname, MAX_NICKNAME_CHARS), online};
}

void PeerFriends::set_online(const QString& user_id, bool online)
{
    // The check matters because operator[] would insert a blank player for an unknown id.
    if (_players.contains(user_id)) {
        _players[user_id].online = online;
    }
}

PeerFriends::Link PeerFriends::friendship(const QString& a, const QString& b)
{
    // Puts the smaller id first, so ("u2", "u1") and ("u1", "u2") both become {"u1", "u2"} and a
    // friendship is stored and found once, whoever asks.
    return a < b ? Link{a, b} : Link{b, a};
}

void PeerFriends::make_friends(const QString& a, const QString& b)
{
    _friendships.insert(friendship(a, b));
}

void PeerFriends::add_request(const QString& from, const QString& to)
{
    _requests.insert({from, to});
}

bool PeerFriends::are_friends(const QString& a, const QString& b) const
{
    return _friendships.contains(friendship(a, b));
}

bool PeerFriends::has_request(const QString& from, const QString& to) const
{
    return _requests.contains({from, to});
}

std::optional<PeerHttpReply> PeerFriends::http_reply(const PeerHttpRequest& request)
{
    // The added slash keeps out paths that merely begin alike, such as "/api/friendship".
    if (request.path != BASE && !request.path.startsWith(BASE + u'/')) {
        return std::nullopt;
    }
    const JsonValue body = request.json();
    QString caller = QString::fromUtf8(request.header("X-User-Id"));
    if (caller.isEmpty()) {
        caller = request.query.queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded);
    }
    if (caller.isEmpty()) {
        caller = Json::get_text(body, "userId");
    }
    // Clipping comes after the source is chosen, so a header of spaces ends in the 400 below and
    // does not fall back to the query or body.
    caller = clipped(caller, MAX_ID_CHARS);
    if (caller.isEmpty()) {
        return answer(400, false, "Kullanıcı belirtilmedi.");
    }
    const QString method = request.method;
    if (method == QLatin1String("GET") && request.path == BASE) {
        return lists(caller);
    }
    if (method == QLatin1String("POST") && request.path == BASE + QStringLiteral("/request")) {
        return this->request(caller, clipped(Json::get_text(body, "target"), MAX_NICKNAME_CHARS));
    }
    if (method == QLatin1String("POST") && request.path == BASE + QStringLiteral("/respond")) {
        return respond(caller, clipped(Json::get_text(body, "friendUserId"), MAX_ID_CHARS),
                       Json::get_bool(body, "accept", false));
    }
    if (method == QLatin1String("POST") && request.path == BASE + QStringLiteral("/invite-all")) {
        return invite(caller, clipped(Json::get_text(body, "roomId"), MAX_ID_CHARS),
                      clipped(Json::get_text(body, "mapName"), MAX_NICKNAME_CHARS));
    }
    // "/api/friends/ID" has exactly three slashes; a longer path such as "/api/friends/a/b" has
    // four and goes unanswered.
    if (method == QLatin1String("DELETE") && request.path.count(u'/') == 3) {
        return remove(caller, clipped(request.path.mid(BASE.size() + 1), MAX_ID_CHARS));
    }
    return std::nullopt;
}

PeerHttpReply PeerFriends::lists(const QString& caller) const
{
    // An id that was never declared yields a default Player, so it is listed with an empty
    // nickname.
    const auto person = [this](const QString& id) {
        JsonValue entry = JsonValue::object();
        entry["userId"] = Json::from_qstring(id);
        entry["nickname"] = Json::from_qstring(_players.value(id).nickname);
        return entry;
    };
    JsonValue friends = JsonValue::array();
    JsonValue incoming = JsonValue::array();
    JsonValue outgoing = JsonValue::array();
    for (const Link& link : _friendships) {
        if (link.first == caller || link.second == caller) {
            const QString other = link.first == caller ? link.second : link.first;
            JsonValue entry = person(other);
            entry["isOnline"] = _players.value(other).online;
            friends.push_back(entry);
        }
    }
    for (const Link& request : _requests) {
        if (request.second == caller) {
            incoming.push_back(person(request.first));
        } else if (request.first == caller) {
            outgoing.push_back(person(request.second));
        }
    }
    // Sets have no order; the lists are sorted by nickname so that every answer reads the same.
    for (JsonValue* list : {&friends, &incoming, &outgoing}) {
        // Compares the UTF-8 bytes, so "Zed" sorts before "adam".
        std::sort(list->begin(), list->end(), [](const JsonValue& a, const JsonValue& b) {
            return a["nickname"].get<std::string>() < b["nickname"].get<std::string>();
        });
    }
    return PeerHttpReply::json(200, JsonValue{{"success", true},
                                              {"friends", friends},
                                              {"pendingIncoming", incoming},
                                              {"pendingOutgoing", outgoing}});
}

PeerHttpReply PeerFriends::request(const QString& caller, const QString& target)
{
    QString target_id;
    for (auto it = _players.cbegin(); it != _players.cend(); ++it) {
        // The map is walked in id order, so when two players share a nickname the smaller id is
        // found each time.
        if (it->nickname.compare(target, Qt::CaseInsensitive) == 0) {
            target_id = it.key();
            break;
        }
    }
    // An empty target could have matched a player without a nickname, so it is refused here
    // whatever the search found.
    if (target.isEmpty() || target_id.isEmpty()) {
        return answer(404, false, "Oyuncu bulunamadı.");
    }
    if (target_id == caller) {
        return answer(400, false, "Kendine arkadaşlık isteği gönderemezsin.");
    }
    if (are_friends(caller, target_id)) {
        return answer(409, false, "Bu oyuncu zaten arkadaşın.");
    }
    if (has_request(caller, target_id)) {
        return answer(409, false, "Bu oyuncuya zaten istek gönderdin.");
    }
    // Friendships and requests share one limit. It is tested after the duplicate checks, so
    // repeating a request gets 409 even when the server is full.
    if (links() >= MAX_LINKS) {
        return answer(503, false, "Sunucu dolu.");
    }
    _requests.insert({caller, target_id});
    Log::print(QStringLiteral("[PeerServer] Friend request %1 -> %2").arg(caller, target_id));
    return answer(200, true, "Arkadaşlık isteği gönderildi!");
}

PeerHttpReply PeerFriends::respond(const QString& caller, const QString& other, bool accept)
{
    // The removal is also the check: the key is (sender, caller), so a caller can answer only
    // requests addressed to it. Accepting needs no limit test, because one link goes as another
    // comes.
    if (!_requests.remove({other, caller})) {
        return answer(404, false, "İstek bulunamadı.");
    }
    if (accept) {
        _friendships.insert(friendship(caller, other));
        return answer(200, true, "Arkadaşlık isteği kabul edildi.");
    }
    return answer(200, true, "Arkadaşlık isteği reddedildi.");
}

// Ends a friendship, or withdraws a request the caller sent.
PeerHttpReply PeerFriends::remove(const QString& caller, const QString& other)
{
    // Both removals run before either result is judged, so a friendship and a leftover request go
    // in one call. A request the other player sent is untouched; that one is answered through
    // respond().
    const bool removed = _friendships.remove(friendship(caller, other));
    const bool withdrawn = _requests.remove({caller, other});
    if (!removed && !withdrawn) {
        return answer(404, false, "Arkadaş bulunamadı.");
    }
    return answer(200, true, removed ? "Arkadaş silindi." : "İstek geri çekildi.");
}

PeerHttpReply PeerFriends::invite(const QString& caller, const QString& room_id, const QString& map_name)
{
    // Dropping the oldest entry first keeps the list at MAX_INVITATIONS, with the newest at the
    // end.
    if (_invitations.size() >= MAX_INVITATIONS) {
        _invitations.removeFirst();
    }
    _invitations.append({caller, room_id, map_name});
    return answer(200, true, "Davet gönderildi.");
}

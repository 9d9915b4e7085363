/*
 * Keeps statistics and coins per user id in memory and answers the profile, balance and coin-claim
 * calls from them. install hangs one object under the server and registers three handlers that
 * capture it; a request runs its handler, which finds or makes the profile and builds a JSON
 * reply. The id comes from the query for the profile call and from a header for the other two.
 */
#include "peer/PeerProfiles.h"

#include "engine/json/Json.h"
#include "peer/PeerServer.h"

namespace {

using JsonValue = nlohmann::ordered_json;

PeerHttpReply refused(int status, const char* message)
{
    return PeerHttpReply::json(status, JsonValue{{"success", false}, {"message", message}});
}

}  // namespace

PeerProfiles& PeerProfiles::install(PeerServer& server)
{
    // On a second call the handlers still hold the deleted object until the on_http calls below
    // replace them under the same method and path, so no request may be served in between.
    delete of(server);
    auto* profiles = new PeerProfiles(server);
    // The handlers live in the server, which frees them before its children: profiles outlive them.
    server.on_http(QStringLiteral("GET"), QStringLiteral("/api/auth/profile"),
                   [profiles](const PeerHttpRequest& request) { return profiles->profile_reply(request); });
    server.on_http(QStringLiteral("GET"), QStringLiteral("/api/cosmetics/balance"),
                   [profiles](const PeerHttpRequest& request) { return profiles->balance_reply(request); });
    server.on_http(QStringLiteral("POST"), QStringLiteral("/api/cosmetics/claim-ad-coins"),
                   [profiles](const PeerHttpRequest& request) { return profiles->claim_reply(request); });
    return *profiles;
}

PeerProfiles* PeerProfiles::of(const PeerServer& server)
{
    return server.findChild<PeerProfiles*>(QString(), Qt::FindDirectChildrenOnly);
}

PeerProfiles::PeerProfiles(PeerServer& server) : QObject(&server)
{
    setObjectName(QStringLiteral("PeerProfiles"));
}

PeerProfiles::Profile& PeerProfiles::profile(const QString& user_id)
{
    // Skips the id and count limits of find_or_make. The reference holds only until another
    // profile is added, as QHash may move its entries when it grows.
    return _profiles[user_id];
}

PeerProfiles::Profile* PeerProfiles::find_or_make(const QString& user_id)
{
    if (user_id.isEmpty() || user_id.size() > MAX_USER_ID_CHARS) {
        return nullptr;
    }
    const auto found = _profiles.find(user_id);
    if (found != _profiles.end()) {
        return &*found;
    }
    // An id already known is found above, so a full table still serves its old accounts and
    // refuses new ones.
    if (_profiles.size() >= MAX_PROFILES) {
        return nullptr;
    }
    return &*_profiles.insert(user_id, Profile{});
}

PeerHttpReply PeerProfiles::profile_reply(const PeerHttpRequest& request)
{
    Profile* found = find_or_make(request.query.queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded));
    if (!found) {
        return refused(404, "user not found");
    }
    JsonValue reply{{"success", true},
                    {"matchesPlayed", found->matches_played},
                    {"matchesWon", found->matches_won},
                    {"coins", found->coins}};
    if (found->level) {
        reply["level"] = *found->level;
    }
    return PeerHttpReply::json(200, reply);
}

PeerHttpReply PeerProfiles::balance_reply(const PeerHttpRequest& request)
{
    Profile* found = find_or_make(QString::fromUtf8(request.header("X-User-Id")));
    if (!found) {
        return refused(400, "missing user");
    }
    return PeerHttpReply::json(200, JsonValue{{"success", true}, {"coins", found->coins}});
}

PeerHttpReply PeerProfiles::claim_reply(const PeerHttpRequest& request)
{
    Profile* found = find_or_make(QString::fromUtf8(request.header("X-User-Id")));
    if (!found) {
        return refused(400, "missing user");
    }
    const JsonValue body = request.json();
    // A body that is not an object counts as a claim for 1 coin. With 100 coins, an amount of 3
    // gives 103; 0 and 11 are refused before the coins or the claim count change.
    const int amount = body.is_object() ? Json::get_int32(body, "amount", 1) : 1;
    if (amount < 1 || amount > MAX_CLAIM) {
        return refused(400, "invalid amount");
    }
    found->coins += amount;
    ++_claims;
    return PeerHttpReply::json(200, JsonValue{{"success", true}, {"userCoins", found->coins}});
}

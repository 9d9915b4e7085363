// libFuzzer: one reply of the game server's HTTP interface, over a real connection on 127.0.0.1,
// to one of the client's calls. The first byte picks the call, the second the status, the rest
// is the body. Every call's callback must run exactly once; the ad settings reader takes the
// same body.

#include "ads/AdUnitIds.h"
#include "ads/ServerAdSettings.h"
#include "FuzzApp.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr std::array<int, 9> STATUSES = {200, 200, 200, 201, 204, 400, 401, 404, 500};
// A reply the client has not finished after this long is a hang.
constexpr int MAX_WAIT_MS = 5000;

struct Rig {
    std::unique_ptr<PeerServer> server;
    std::unique_ptr<NetworkManager> nm;
    PeerHttpReply reply;
};

Rig* g_rig = nullptr;

using Call = std::function<void(NetworkManager& nm, int& calls)>;

NetworkManager::JsonCallback json_cb(int& calls) { return [&calls](bool, const Json::JsonValue&) { ++calls; }; }
NetworkManager::TextCallback text_cb(int& calls) { return [&calls](bool, const QString&) { ++calls; }; }
NetworkManager::CountCallback count_cb(int& calls) { return [&calls](bool, int) { ++calls; }; }
NetworkManager::DoneCallback done_cb(int& calls) { return [&calls](bool) { ++calls; }; }

// Each call as a screen makes it; all of them with a callback, so each can be counted.
const std::vector<Call>& calls()
{
    static const std::vector<Call> list = {
        [](NetworkManager& nm, int& c) { nm.request_otp_http("+905551112233", json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.verify_otp_http("+905551112233", "0042", json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.login_with_firebase_google("id.token", "Tercih", json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.get_friends(json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.send_friend_request("friend_1", text_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.respond_friend_request("friend_1", true, text_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.remove_friend("friend_1", text_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.invite_friends_to_game("room_1", "Dazudoziz Arena", text_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.fetch_user_profile(json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.set_nickname_http("Kar Tanesi", done_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.fetch_rooms_http(json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.fetch_maps_http(json_cb(c)); },
        [](NetworkManager& nm, int& c) {
            nm.create_room_http("Oda", "Dazudoziz Arena", 10, 2, true, "AB23", json_cb(c));
        },
        [](NetworkManager& nm, int& c) { nm.find_room_by_code_http("AB23", json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.fetch_notifications_http(json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.fetch_online_count_http(count_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.fetch_cosmetics_http(json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.watch_ad_cosmetic_http("hat_1", json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.buy_cosmetic_with_coins_http("hat_1", json_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.claim_ad_coins_http(3, count_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.fetch_user_balance_http(count_cb(c)); },
        [](NetworkManager& nm, int& c) { nm.equip_cosmetic_http("hat_1", done_cb(c)); },
        [](NetworkManager& nm, int& c) {
            nm.register_fcm_token_http("push-token");
            ++c;  // no callback of its own
        },
    };
    return list;
}

const QStringList& paths()
{
    static const QStringList list = {
        "/api/auth/request-otp", "/api/auth/verify-otp", "/api/auth/firebase-login", "/api/friends",
        "/api/friends/request", "/api/friends/respond", "/api/friends/friend_1", "/api/friends/invite-all",
        "/api/auth/profile", "/api/auth/set-nickname", "/api/notifications/register-token", "/api/rooms",
        "/api/maps", "/api/rooms/create", "/api/rooms/by-code/AB23", "/api/notifications", "/api/rooms/online",
        "/api/cosmetics", "/api/cosmetics/watch-ad", "/api/cosmetics/buy-with-coins",
        "/api/cosmetics/claim-ad-coins", "/api/cosmetics/balance", "/api/cosmetics/equip",
    };
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    g_rig = new Rig();
    Rig& rig = *g_rig;
    rig.server = std::make_unique<PeerServer>();
    if (!rig.server->listen()) {
        std::abort();
    }
    const auto answer = [](const PeerHttpRequest&) { return g_rig->reply; };
    for (const QString& path : paths()) {
        for (const char* method : {"GET", "POST", "DELETE"}) {
            rig.server->on_http(QString::fromLatin1(method), path, answer);
        }
    }
    rig.nm = std::make_unique<NetworkManager>();
    rig.nm->set_server_host(QStringLiteral("127.0.0.1"));
    rig.nm->set_server_ws_port(rig.server->port());
    rig.nm->set_server_http_port(rig.server->port());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    Rig& rig = *g_rig;
    NetworkManager& nm = *rig.nm;
    // Every call runs with an account, so none is skipped for want of a user id.
    nm.set_user_id(QStringLiteral("u_fuzz"));
    nm.set_player_id(QStringLiteral("p_fuzz"));
    rig.reply = PeerHttpReply();
    rig.reply.status = STATUSES[data[1] % STATUSES.size()];
    rig.reply.body = QByteArray(reinterpret_cast<const char*>(data + 2), static_cast<qsizetype>(size - 2));
    rig.reply.headers = {{"Content-Type", "application/json"}};

    const Json::JsonValue parsed = Json::parse(rig.reply.body);
    if (parsed.is_object()) {
        ServerAdSettings::from_json(parsed, AdUnitIds());
    }

    int callbacks = 0;
    calls()[data[0] % calls().size()](nm, callbacks);
    QElapsedTimer clock;
    clock.start();
    while (callbacks == 0 && clock.elapsed() < MAX_WAIT_MS) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    // Anything the call scheduled after its callback runs too, so a second callback would show.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (callbacks != 1) {
        std::abort();
    }
    return 0;
}

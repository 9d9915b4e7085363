// libFuzzer: one frame from the game server, sent over a real WebSocket on 127.0.0.1, through the
// client's own dispatch into a live arena screen (ticks, the own player's correction, remote
// players, snowballs, events, the match end) and the notification service (pushed notifications,
// new rooms). A marker message after each frame tells when the
// client has handled it; the arena then runs a few frames on the stepped clock.

#include "arena/ArenaGame.h"
#include "engine/SceneTree.h"
#include "FuzzApp.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "peer/PeerServer.h"
#include "ui/LocaleManager.h"

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;
// Frames the arena runs after each message: enough for interpolation, the snowball layer and a
// scene change to take their turn.
constexpr int FRAMES_AFTER = 2;
// A message the client has not handled after this many pumps is a hang.
constexpr int MAX_PUMPS = 20000;

struct Rig {
    std::unique_ptr<SceneTree> tree;
    std::unique_ptr<PeerServer> server;
    std::unique_ptr<NetworkManager> nm;
    std::unique_ptr<LocaleManager> locale;
    std::unique_ptr<NotificationManager> notifications;
    int marker = 1;
};

Rig* g_rig = nullptr;

void pump_once()
{
    QCoreApplication::processEvents();
    g_rig->tree->advance(FRAME);
}

// The arena is the screen and its socket is open; an error message or a scene change of a
// fuzzed frame may have let either go.
void ensure_live_arena()
{
    Rig& rig = *g_rig;
    if (!qobject_cast<ArenaGame*>(rig.tree->current_scene())) {
        rig.tree->change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH));
        pump_once();
    }
    for (int i = 0; i < MAX_PUMPS && !(rig.nm->is_connected_to_server() && !rig.server->client_ids().isEmpty()); ++i) {
        pump_once();
        if (!rig.nm->is_connected_to_server()) {
            rig.nm->connect_websocket();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    g_rig = new Rig();
    Rig& rig = *g_rig;
    rig.tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    rig.server = std::make_unique<PeerServer>();
    if (!rig.server->listen()) {
        std::abort();
    }
    rig.nm = std::make_unique<NetworkManager>();
    rig.nm->set_server_host(QStringLiteral("127.0.0.1"));
    rig.nm->set_server_ws_port(rig.server->port());
    rig.nm->set_server_http_port(rig.server->port());
    rig.nm->set_player_id(QStringLiteral("p_fuzz"));
    rig.nm->set_nickname_locally(QStringLiteral("Fuzzy"));
    LocaleManager::Settings settings;
    settings.country_lookup_base_url.clear();
    rig.locale = std::make_unique<LocaleManager>(settings);
    rig.notifications = std::make_unique<NotificationManager>();
    rig.tree->register_scene(QString::fromLatin1(ArenaGame::SCENE_PATH), [] { return new ArenaGame(); });
    ensure_live_arena();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = *g_rig;
    ensure_live_arena();
    const QByteArray frame(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const int marker = ++rig.marker;
    rig.server->push_all(frame);
    rig.server->push_all(QByteArrayLiteral("{\"type\":\"online_count\",\"count\":") + QByteArray::number(marker) + "}");
    int pumps = 0;
    while (rig.nm->online_players_count() != marker && rig.nm->is_connected_to_server()) {
        if (++pumps > MAX_PUMPS) {
            std::abort();  // the client stopped handling messages
        }
        pump_once();
    }
    for (int i = 0; i < FRAMES_AFTER; ++i) {
        pump_once();
    }
    return 0;
}

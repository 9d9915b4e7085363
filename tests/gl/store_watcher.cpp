// store_watcher: a second client for the store's two-client test. It joins a room of the peer
// server as a seal, waits until the player it is told to watch stands in its match wearing an item
// on the head, saves a screenshot of its window and prints what it saw.
//
//   store_watcher --port N --room ROOM --watch PLAYER_ID --shot FILE.png

#include "analytics/AnalyticsManager.h"
#include "arena/ArenaGame.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/components/ArenaCharacter.h"
#include "engine/SceneTree.h"
#include "engine/os/Log.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "network/NetworkManager.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QNetworkProxy>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// The limit runs from the start of the event loop and a sighting does not stop it. With the settle
// time of 1.5 s on top, a player first seen after about 43.5 s comes too late and the run ends as
// not seen.
constexpr int GIVE_UP_MS = 45000;
constexpr int LOOK_EVERY_MS = 100;
// Once seen, the match runs on a little so the screenshot shows the item drawn.
constexpr int SETTLE_MS = 1500;

// Counts the node itself and all its descendants that are meshes. A plain node holding two meshes
// gives 2, a plain node without children gives 0. The node must not be null.
int mesh_pieces(const Node3D* node)
{
    int n = qobject_cast<const MeshInstance3D*>(node) ? 1 : 0;
    for (const Node3D* child : node->child_nodes()) {
        n += mesh_pieces(child);
    }
    return n;
}

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Peer server port."), QStringLiteral("N"));
    const QCommandLineOption room(QStringLiteral("room"), QStringLiteral("Room to join."), QStringLiteral("id"));
    const QCommandLineOption watch(QStringLiteral("watch"), QStringLiteral("Player to look at."), QStringLiteral("id"));
    const QCommandLineOption shot(QStringLiteral("shot"), QStringLiteral("Screenshot file."), QStringLiteral("png"));
    parser.addOptions({port, room, watch, shot});
    parser.process(app);

    // The peer server is on this machine, so a proxy set for the system must not get between it
    // and the client.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Put in place before the network manager is built, so credentials looked up from its
    // constructor on come from memory.
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    TempUserData user_data;
    SceneTree tree(SceneTree::ClockMode::RealTime);
    NetworkManager network;
    network.set_server_host(QStringLiteral("127.0.0.1"));
    // All three services share the one port. A missing or non-numeric option turns into 0 here
    // rather than stopping the program.
    network.set_server_ws_port(parser.value(port).toInt());
    network.set_server_http_port(parser.value(port).toInt());
    network.set_server_files_port(parser.value(port).toInt());
    network.set_player_id(QStringLiteral("p_watcher"));
    network.set_nickname_locally(QStringLiteral("Watcher"));
    network.set_current_room_id(parser.value(room));
    network.set_current_team(2);
    LocaleManager::Settings locale_settings;
    locale_settings.country_lookup_base_url.clear();
    LocaleManager locale(locale_settings);
    AnalyticsManager::Settings desktop;
    desktop.look_for_bridge = false;
    AnalyticsManager analytics(desktop);
    tree.register_scene(QString::fromLatin1(ArenaGame::SCENE_PATH), [] { return new ArenaGame(); });
    tree.change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH));
    tree.window()->resize(1280, 720);
    tree.window()->show();

    const QString watched = parser.value(watch);
    const QString shot_file = parser.value(shot);
    // This value, not the one given to app.exit, is what main returns. It stays 1 until the
    // sighting has been printed.
    int exit_code = 1;
    auto* look = new QTimer(&app);
    QObject::connect(look, &QTimer::timeout, &app, [&] {
        auto* arena = qobject_cast<ArenaGame*>(tree.current_scene());
        // Everything is looked up anew on each tick, since the scene, the player's figure and its
        // item may each appear later. A null at one step passes down to the check below, which
        // waits for the next tick.
        ArenaCharacter* figure = arena ? arena->remote_players().character(watched) : nullptr;
        Node3D* head = figure ? figure->visual_root()->find_child(QStringLiteral("Cosmetic_head")) : nullptr;
        // The named node alone does not count as worn: it must hold at least one mesh.
        if (!head || mesh_pieces(head) == 0) {
            return;
        }
        // Without this stop, the ticks during the settle time would each queue another screenshot,
        // about 15 of them.
        look->stop();
        // The figure may be deleted while the match runs on, which empties the QPointer. The item
        // is searched for again because the node found earlier may be gone too.
        QTimer::singleShot(SETTLE_MS, &app, [&, figure = QPointer<ArenaCharacter>(figure)] {
            Node3D* worn = figure ? figure->visual_root()->find_child(QStringLiteral("Cosmetic_head")) : nullptr;
            if (!worn) {
                app.exit(1);
                return;
            }
            if (!shot_file.isEmpty()) {
                tree.window()->grab().toImage().save(shot_file);
            }
            std::printf("SEEN %s Cosmetic_head %d\n", qPrintable(watched), mesh_pieces(worn));
            // Standard output is buffered when it goes to a pipe, so the line is pushed out for
            // whoever reads it.
            std::fflush(stdout);
            exit_code = 0;
            app.exit(0);
        });
    });
    look->start(LOOK_EVERY_MS);
    QTimer::singleShot(GIVE_UP_MS, &app, [&app] {
        std::printf("NOT SEEN\n");
        std::fflush(stdout);
        app.exit(1);
    });
    app.exec();
    CredentialStore::set_instance_for_tests(nullptr);
    return exit_code;
}

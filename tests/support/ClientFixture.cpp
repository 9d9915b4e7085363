/*
 * Assembles a complete client around a local peer server and takes it apart again. set_up_client()
 * replaces the process-wide credential store and, if asked, the device locale, then builds the
 * tree, server, network manager and locale manager in that order. The other methods use the tree,
 * so they need set_up_client() to have run. tear_down_client() frees the pieces and lifts the
 * credential and locale overrides.
 */
#include "support/ClientFixture.h"

#include "arena/ArenaGame.h"
#include "engine/SceneTree.h"
#include "engine/os/OsServices.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/FramePump.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QApplication>
#include <QNetworkProxy>
#include <QTest>
#include <QWidget>

namespace {
constexpr double FRAME = 1.0 / 60.0;
}  // namespace

ClientFixture::ClientFixture() = default;

// Covers a test that never reached its own tear-down; after an explicit one this call does
// nothing.
ClientFixture::~ClientFixture()
{
    tear_down_client();
}

bool ClientFixture::set_up_client(const Options& options)
{
    // The peer server is on this machine: a proxy from the environment must not sit in between.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // Installed before NetworkManager is built, so that the client under test works with an
    // in-memory store from the start.
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    if (options.device_locale) {
        OsServices::set_device_locale_for_tests(*options.device_locale);
    }
    // The tree first: NetworkManager polls its sockets on the tree's frames.
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _server = std::make_unique<PeerServer>();
    // The result is kept until the end instead of returning early, so even a failed set-up leaves
    // every member built.
    const bool listening = _server->listen(options.port);

    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    // Read after listen(), because with port 0 the actual number is known only then. WebSocket and
    // HTTP share the one port.
    _nm->set_server_ws_port(_server->port());
    _nm->set_server_http_port(_server->port());
    if (!options.player_id.isEmpty()) {
        _nm->set_player_id(options.player_id);
    }
    if (!options.nickname.isEmpty()) {
        _nm->set_nickname_locally(options.nickname);
    }

    LocaleManager::Settings settings;
    settings.country_lookup_base_url.clear();
    _locale = std::make_unique<LocaleManager>(settings);
    return _user_data->is_valid() && listening;
}

void ClientFixture::tear_down_client()
{
    // The user-data folder marks a fixture that is set up; without it there is nothing to free,
    // which makes repeated calls harmless.
    if (!_user_data) {
        return;
    }
    _tree.reset();
    _locale.reset();
    _nm.reset();
    _server.reset();
    _user_data.reset();
    // These overrides belong to the process, not to the fixture, and would otherwise carry over
    // into the next test.
    OsServices::set_device_locale_for_tests(std::nullopt);
    CredentialStore::set_instance_for_tests(nullptr);
}

bool ClientFixture::show_window(bool until_active)
{
    QWidget* window = _tree->window();
    window->show();
    QApplication::setActiveWindow(window);
    return until_active ? QTest::qWaitForWindowActive(window) : QTest::qWaitForWindowExposed(window);
}

bool ClientFixture::frames_until(const std::function<bool()>& done, int max_ms)
{
    return FramePump::frames_until(*_tree, done, max_ms, FRAME);
}

void ClientFixture::register_arena(const std::function<Screen*()>& make)
{
    _tree->register_scene(QString::fromLatin1(ArenaGame::SCENE_PATH),
                          make ? make : [] { return static_cast<Screen*>(new ArenaGame()); });
}

void ClientFixture::register_lobby_stand_in()
{
    _tree->register_scene(QString::fromLatin1(ArenaGame::LOBBY_SCENE), [] { return new LobbyStandIn(); });
}

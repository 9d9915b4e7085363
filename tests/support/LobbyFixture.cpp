/*
 * Brings the client up against the peer server and plays it as far as the lobby. set_up_lobby()
 * builds the client, the analytics and the three scenes, and keeps two flags for later: one
 * decides whether the playing methods hand the server to ScreenDriver, the other whether click()
 * runs the queued events. Entering the lobby and signing in change scenes by the paths registered
 * there, so the set-up has to come first.
 */
#include "support/LobbyFixture.h"

#include "ClientApp.h"
#include "analytics/AnalyticsManager.h"
#include "arena/ArenaGame.h"
#include "engine/SceneTree.h"
#include "engine/layout/NodePath.h"
#include "lobby/MainMenu.h"
#include "lobby/RoomList.h"
#include "peer/PeerGameOptions.h"
#include "peer/PeerServer.h"
#include "signin/AuthScreen.h"
#include "support/ScreenDriver.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTest>

LobbyFixture::LobbyFixture() = default;

LobbyFixture::~LobbyFixture()
{
    tear_down_lobby();
}

void LobbyFixture::set_up_once()
{
    // Connections to the local peer server must go straight to it, whatever proxy the application
    // would otherwise use.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    ClientApp::register_component_makers();
}

bool LobbyFixture::set_up_lobby(const Options& options)
{
    _run_peer_game = options.run_peer_game;
    _settle_after_clicks = options.settle_after_clicks;
    // The result is held back until the end, so the analytics and the scenes are set up even when
    // it is false.
    const bool ready = set_up_client(options.client);
    AnalyticsManager::Settings desktop;
    desktop.look_for_bridge = false;
    _analytics = std::make_unique<AnalyticsManager>(desktop);

    _tree->register_scene(AUTH, [] { return new AuthScreen(); });
    _tree->register_scene(LOBBY, [] { return new MainMenu(); });
    _tree->register_scene(ARENA, [] { return new ArenaGame(); });
    return ready;
}

bool LobbyFixture::set_up_signed_out()
{
    // The server is used right after this, so a failed set-up has to stop here.
    if (!set_up_lobby({.client = {.device_locale = QStringLiteral("tr_TR"), .player_id = {}, .nickname = {}},
                       .run_peer_game = true})) {
        return false;
    }
    PeerGameOptions options;
    options.matchmaking_seconds = 3.0;
    _server->enable_game(options);
    _server->enable_auth();
    return true;
}

void LobbyFixture::tear_down_lobby()
{
    _tree.reset();
    _analytics.reset();
    tear_down_client();
}

QWidget* LobbyFixture::window() const
{
    return _tree->window();
}

MainMenu* LobbyFixture::lobby() const
{
    // Null while another scene is current, which is how sign_in_as_guest() tells that the lobby
    // has been reached.
    return qobject_cast<MainMenu*>(_tree->current_scene());
}

bool LobbyFixture::play_until(const std::function<bool()>& done, int max_ms)
{
    // A null server only makes ScreenDriver skip the step of the peer's game; socket events are
    // still delivered.
    return ScreenDriver::play_until(*_tree, _run_peer_game ? _server.get() : nullptr, done, max_ms, FRAME);
}

void LobbyFixture::play_seconds(double seconds)
{
    ScreenDriver::play_seconds(*_tree, _run_peer_game ? _server.get() : nullptr, seconds, FRAME);
}

bool LobbyFixture::click(QWidget* widget)
{
    if (!ScreenDriver::click_on_screen(window(), widget)) {
        return false;
    }
    if (_settle_after_clicks) {
        QApplication::processEvents();
    }
    return true;
}

void LobbyFixture::type(const QString& text)
{
    // toLatin1() gives 0 for a character such as 'ğ', so the text passed here has to stay within
    // Latin-1.
    for (const QChar c : text) {
        QTest::keyClick(window()->windowHandle(), c.toLatin1());
    }
    QApplication::processEvents();
}

void LobbyFixture::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(window()->windowHandle(), key, modifiers);
    QApplication::processEvents();
}

bool LobbyFixture::enter_lobby()
{
    // A refused scene change ends this without any wait. The lobby and its room list are looked up
    // afresh on each check, as neither need be there when the wait starts.
    return _tree->change_scene_to_file(LOBBY)
           && play_until([this] { return lobby() && lobby()->room_list() && !lobby()->room_list()->cards().isEmpty(); });
}

void LobbyFixture::sign_in_as_guest()
{
    // A failing QVERIFY returns from this method only, so the calling test goes on unless it
    // checks QTest::currentTestFailed().
    QVERIFY(_tree->change_scene_to_file(AUTH));
    _tree->advance(FRAME);
    QWidget* screen = _tree->current_scene();
    QVERIFY(screen);
    QVERIFY(click(NodePath::find_by_name<QWidget>(screen, QStringLiteral("GuestLoginButton"))));
    QVERIFY(play_until([this] { return lobby() != nullptr; }));
    // The room list from the peer server is shown.
    QVERIFY(play_until([this] { return lobby()->room_list() && !lobby()->room_list()->cards().isEmpty(); }));
    // The scene change guard of the sign-in has run out.
    play_seconds(0.5);
}

int LobbyFixture::requests_to(const QString& path) const
{
    int count = 0;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        count += request.path == path ? 1 : 0;
    }
    return count;
}

int LobbyFixture::requests_to(const QString& method, const QString& path) const
{
    int count = 0;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        count += request.method == method && request.path == path ? 1 : 0;
    }
    return count;
}

QString LobbyFixture::colour_of(const QLabel* label)
{
    // Takes the first hex colour of six to eight digits after "color:". "color: #FFAA00;" gives
    // "#ffaa00", while a colour name, rgb() or a three-digit form gives an empty string.
    static const QRegularExpression colour(QStringLiteral("color:\\s*(#[0-9a-fA-F]{6,8})"));
    const QRegularExpressionMatch match = colour.match(label->styleSheet());
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

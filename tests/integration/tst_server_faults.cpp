// The match while the server fails: killed and started again on the same port, or stalled with
// the connection open. A real NetworkManager and arena screen on the stepped frame clock play
// against the peer server's own match on 127.0.0.1; no click is made on the player's behalf.

#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "engine/SceneTree.h"
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "support/LogCapture.h"
#include "ui/LocaleManager.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;
// The server moves on every third frame, so ticks come at 20 a second as in play.
constexpr int FRAMES_PER_SERVER_STEP = 3;
constexpr int MAX_FRAMES = 1200;
const QString PLAYER_ID = QStringLiteral("p_test");
const QString ROOM_ID = QStringLiteral("room_frostbite_1");
const QString CONNECTING_PREFIX = QStringLiteral("[NetworkManager] Connecting to WebSocket URL: ");

}  // namespace

class TestServerFaults : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void a_server_killed_mid_match_is_rejoined_without_a_click();
    void a_server_stalled_for_ten_seconds_shows_it_and_is_rejoined();

private:
    // A new peer server on the port, playing its match without a countdown.
    void start_server(quint16 port);
    void start_game();
    void open_arena();
    // One client frame with the sockets pumped; the server's clock moves every third frame
    // unless it is stalled.
    void frame();
    bool play_until(const std::function<bool()>& done, int max_frames = MAX_FRAMES);
    bool playing_in_room() const;
    int connection_attempts() const { return static_cast<int>(_log.lines().filter(CONNECTING_PREFIX).size()); }
    QString status() const { return _arena->hud().nodes().network_status->text(); }

    QPointer<ArenaGame> _arena;
    PeerGame* _game = nullptr;
    bool _stalled = false;
    int _frames = 0;
    LogCapture _log;
};

void TestServerFaults::initTestCase()
{
}

void TestServerFaults::init()
{
    _log.clear();
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR"), .player_id = PLAYER_ID}));
    start_game();
    _locale->set_language(QStringLiteral("tr"));
    register_arena();
    _stalled = false;
    _frames = 0;
}

void TestServerFaults::cleanup()
{
    _arena.clear();
    _game = nullptr;
    tear_down_client();
}

void TestServerFaults::start_server(quint16 port)
{
    _server = std::make_unique<PeerServer>();
    if (_server->listen(port)) {
        start_game();
    }
}

void TestServerFaults::start_game()
{
    PeerGameOptions options;
    options.start_countdown_seconds = 0.0;
    _game = &_server->enable_game(options);
}

void TestServerFaults::open_arena()
{
    QVERIFY(_tree->change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    _tree->advance(FRAME);
    _arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(_arena);
    QVERIFY(play_until([this] { return playing_in_room(); }));
}

void TestServerFaults::frame()
{
    QCoreApplication::processEvents();
    _tree->advance(FRAME);
    if (++_frames % FRAMES_PER_SERVER_STEP == 0 && _game && !_stalled) {
        _game->advance(FRAMES_PER_SERVER_STEP * FRAME);
    }
    QCoreApplication::processEvents();
}

bool TestServerFaults::play_until(const std::function<bool()>& done, int max_frames)
{
    for (int i = 0; i < max_frames; ++i) {
        if (done()) {
            return true;
        }
        frame();
    }
    return done();
}

// The server has the player in the room and the arena shows ticks coming in.
bool TestServerFaults::playing_in_room() const
{
    const PeerRoom* room = _game ? _game->room(ROOM_ID) : nullptr;
    return room && room->match().find(PLAYER_ID) && _arena && status() == QStringLiteral("🟢 Bağlı") &&
           _arena->time_since_last_tick() < 0.5;
}

void TestServerFaults::a_server_killed_mid_match_is_rejoined_without_a_click()
{
    open_arena();
    const quint16 port = _server->port();

    // Killed: every connection drops and nothing listens on the port.
    _game = nullptr;
    _server.reset();
    QVERIFY(play_until([this] { return status() == QStringLiteral("🔴 Bağlantı Koptu"); }, 60));

    // Ten seconds down while the arena keeps sending its input: at most one attempt per 2.0 s.
    const int attempts_before = connection_attempts();
    for (int i = 0; i < int(10.0 / FRAME); ++i) {
        frame();
    }
    const int attempts = connection_attempts() - attempts_before;
    QVERIFY2(attempts <= 5 + 1, qPrintable(QStringLiteral("%1 attempts in 10 s").arg(attempts)));
    QVERIFY(attempts >= 1);

    // Started again on the same port: the client is back in its room by itself.
    start_server(port);
    QVERIFY(_server->is_listening());
    QVERIFY(play_until([this] { return playing_in_room(); }, int(6.0 / FRAME)));
    QCOMPARE(_nm->current_room_id(), ROOM_ID);
}

void TestServerFaults::a_server_stalled_for_ten_seconds_shows_it_and_is_rejoined()
{
    open_arena();

    // Stalled: the connection stays open but no tick comes for 10 s.
    _stalled = true;
    bool said_connected_late = false;
    for (int i = 0; i < int(10.0 / FRAME); ++i) {
        frame();
        // Once the watchdog has given up on the silent socket (after 2.8 s), the status never
        // again claims a working connection while the silence lasts.
        if (i * FRAME > 3.0 && status() == QStringLiteral("🟢 Bağlı")) {
            said_connected_late = true;
        }
    }
    QVERIFY(!said_connected_late);
    QCOMPARE(status(), QStringLiteral("🟡 Bağlanıyor..."));

    // The server comes back: ticks flow, the player is in its room and the status says so.
    _stalled = false;
    QVERIFY(play_until([this] { return playing_in_room(); }, int(6.0 / FRAME)));
    QCOMPARE(_nm->current_room_id(), ROOM_ID);
}

QTEST_MAIN(TestServerFaults)
#include "tst_server_faults.moc"

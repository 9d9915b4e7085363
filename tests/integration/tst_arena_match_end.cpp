// The end of a match as the player sees it: a real NetworkManager, analytics, ads and arena screen
// on a hand-stepped frame clock, playing a short match of the peer server on 127.0.0.1.

#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/StartCountdownOverlay.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "support/LogCapture.h"
#include "support/ScreenDriver.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;
// The server moves on every third frame, so ticks come at 20 a second as in play.
constexpr int FRAMES_PER_SERVER_STEP = 3;
constexpr int END_PHASE_FRAMES_PER_SERVER_STEP = 30;
constexpr int MAX_FRAMES = 1500;
// The longest real time one tick may take through the loopback socket.
constexpr int TICK_DELIVERY_MS = 2000;
const QString PLAYER_ID = QStringLiteral("p_test");
const QString ROOM_ID = QStringLiteral("room_frostbite_1");

// The feed lines shown now: labels under the HUD's event box.
int feed_lines(const ArenaGame& arena)
{
    QWidget* box = arena.hud().nodes().event_feed;
    return box ? int(box->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).size()) : 0;
}

}  // namespace

class TestArenaMatchEnd : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void a_whole_match_ends_with_the_result_and_the_next_starts_in_the_same_room();
    void pressing_leave_twice_sends_one_leave();

private:
    void start(const PeerGameOptions& options);
    void frame();
    // Pumps the sockets until the client has taken in the server's next tick, within TICK_DELIVERY_MS.
    bool await_tick();
    bool play_until(const std::function<bool()>& done, int max_frames = MAX_FRAMES);
    const PeerRoom* room() const { return _game ? _game->room(ROOM_ID) : nullptr; }
    int sent(const char* action) const;
    qint64 saved_count(const char* key) const;

    std::unique_ptr<AnalyticsManager> _analytics;
    std::unique_ptr<AdManager> _ads;
    QPointer<ArenaGame> _arena;
    PeerGame* _game = nullptr;
    int _frames = 0;
    int _frames_since_server_step = 0;
    int _server_step_frames = FRAMES_PER_SERVER_STEP;
    bool _await_ticks = false;
    int _ticks_received = 0;
    LogCapture _log;
};

void TestArenaMatchEnd::initTestCase()
{
}

void TestArenaMatchEnd::init()
{
    QVERIFY(set_up_client({.player_id = PLAYER_ID}));
    connect(_nm.get(), &NetworkManager::game_tick_received, this, [this] { ++_ticks_received; });
    AnalyticsManager::Settings desktop;
    desktop.look_for_bridge = false;
    _analytics = std::make_unique<AnalyticsManager>(desktop);
    _ads = std::make_unique<AdManager>();
    register_arena();
    register_lobby_stand_in();
    _log.clear();
    _frames = 0;
    _frames_since_server_step = 0;
    _server_step_frames = FRAMES_PER_SERVER_STEP;
    _await_ticks = false;
    _ticks_received = 0;
}

void TestArenaMatchEnd::cleanup()
{
    _tree.reset();
    _ads.reset();
    _analytics.reset();
    _game = nullptr;
    tear_down_client();
}

void TestArenaMatchEnd::start(const PeerGameOptions& options)
{
    _game = &_server->enable_game(options);
    QVERIFY(_tree->change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    _tree->advance(FRAME);
    _arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(_arena);
    QVERIFY(play_until([this] { return room() && room()->match().find(PLAYER_ID) && !_arena->match_state().latest_players().empty(); }));
}

// One client frame with the sockets pumped; the server's clock moves every few frames.
void TestArenaMatchEnd::frame()
{
    QCoreApplication::processEvents();
    _tree->advance(FRAME);
    ++_frames;
    if (++_frames_since_server_step >= _server_step_frames && _game) {
        _frames_since_server_step = 0;
        _game->advance(_server_step_frames * FRAME);
        if (_await_ticks) {
            QVERIFY(await_tick());
        }
    }
    QCoreApplication::processEvents();
}

bool TestArenaMatchEnd::await_tick()
{
    const int before = _ticks_received;
    QEventLoop loop;
    QTimer pump;
    // The client reads its socket in its frame poll; a zero-length poll takes the tick in now.
    connect(&pump, &QTimer::timeout, &loop, [&] {
        _nm->poll(0.0);
        if (_ticks_received > before) {
            loop.quit();
        }
    });
    pump.start(1);
    QTimer::singleShot(TICK_DELIVERY_MS, &loop, &QEventLoop::quit);
    loop.exec();
    return _ticks_received > before;
}

bool TestArenaMatchEnd::play_until(const std::function<bool()>& done, int max_frames)
{
    for (int i = 0; i < max_frames; ++i) {
        if (done()) {
            return true;
        }
        frame();
    }
    return done();
}

// What the client (the first connection) sent of this action.
int TestArenaMatchEnd::sent(const char* action) const
{
    const int client = _server->client_ids().value(0, -1);
    int count = 0;
    for (const PeerFrame& frame : _server->received_frames()) {
        count += frame.connection_id == client && Json::get_text(frame.json, "action") == QLatin1String(action);
    }
    return count;
}

qint64 TestArenaMatchEnd::saved_count(const char* key) const
{
    ConfigFile config;
    config.load(UserData::path(QStringLiteral("settings.cfg")));
    return config.get_int(QStringLiteral("user"), QString::fromLatin1(key), -1);
}

// The server's end phase outlasts the client's 15 s, so ended ticks keep coming after the local
// reset: they must not count as a second match.
void TestArenaMatchEnd::a_whole_match_ends_with_the_result_and_the_next_starts_in_the_same_room()
{
    PeerGameOptions options;
    options.fill_with_bots = false;
    options.start_countdown_seconds = 0.5;
    options.match_seconds = 2.0;
    options.end_phase_seconds = 17.0;
    start(options);
    QVERIFY(!_arena->match_state().is_match_ended());

    // The end: a lone player's 0 : 0 is a draw.
    QVERIFY(play_until([this] { return _arena->match_state().is_match_ended(); }));
    const int frames_at_end = _frames;
    QWidget* overlay = _arena->hud().nodes().scoreboard_overlay;
    QVERIFY(overlay);
    QVERIFY(!overlay->isHidden());
    // The board lists the player's own row from the last tick.
    const auto labels = overlay->findChildren<QLabel*>();
    QVERIFY(std::any_of(labels.begin(), labels.end(),
                        [](const QLabel* label) { return label->text() == QStringLiteral("⭐ Frosty (YOU)"); }));
    const auto banners = overlay->findChildren<QLabel*>(QStringLiteral("WinnerBanner"));
    QVERIFY(!banners.isEmpty());
    QCOMPARE(banners.first()->text(), QStringLiteral("MATCH ENDED IN A DRAW!"));
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Visible);
    QVERIFY(!_arena->hud().nodes().controls || _arena->hud().nodes().controls->isHidden());
    // The server's match_end event makes a feed line.
    QVERIFY(feed_lines(*_arena) >= 1);
    QCOMPARE(saved_count("matches_played"), qint64(1));
    QCOMPARE(saved_count("matches_won"), qint64(0));
    QCOMPARE(_log.lines_starting_with(QStringLiteral("[Analytics:EVENT] match_complete")).size(), 1);
    QVERIFY2(_log.lines_starting_with(QStringLiteral("[Analytics:EVENT] match_complete")).first().contains(QLatin1String("\"map_name\":\"frostbite_arena\"")),
             qPrintable(_log.lines_starting_with(QStringLiteral("[Analytics:EVENT] match_complete")).first()));
    QCOMPARE(_ads->matches_played_counter(), 1);

    // The client sends nothing in the end phase, and a silent client's loopback socket hands over
    // the server's frames only after a short real-time delay (TCP's delayed acknowledgement),
    // while these frames run far faster than real time. So each tick is awaited, and fewer,
    // longer server steps keep that short while ticks still come well within the 2.8 s watchdog.
    _server_step_frames = END_PHASE_FRAMES_PER_SERVER_STEP;
    _await_ticks = true;

    // The local end phase runs out while the server still sends ended ticks.
    QVERIFY(play_until([this] { return !_arena->match_state().is_match_ended(); }));
    QVERIFY(room()->has_ended());
    QVERIFY(_frames - frames_at_end >= int(15.0 / FRAME) - 1);
    QVERIFY(overlay->isHidden());
    QCOMPARE(_arena->local_player().sim.local_hp, 100);
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Captured);

    // The next match begins in the same room; the ended ticks between counted nothing.
    QVERIFY(play_until([this] { return room()->phase() == PeerRoom::Phase::Running; }));
    QVERIFY(play_until([this] { return _arena->match_state().latest_time_rem() > 0.0 && _arena->match_state().start_countdown() <= 0.0f; }));
    QVERIFY(!_arena->match_state().is_match_ended());
    QCOMPARE(_nm->current_room_id(), ROOM_ID);
    QVERIFY(room()->match().find(PLAYER_ID));
    QCOMPARE(sent("leave"), 0);
    // The countdown overlay followed the server's countdown to its start word.
    const auto* countdown = _arena->findChild<StartCountdownOverlay*>();
    QVERIFY(countdown);
    QCOMPARE(countdown->prev_countdown_int(), 0);
    QCOMPARE(saved_count("matches_played"), qint64(1));
    QCOMPARE(_log.lines_starting_with(QStringLiteral("[Analytics:EVENT] match_complete")).size(), 1);
    QCOMPARE(_ads->matches_played_counter(), 1);
}

void TestArenaMatchEnd::pressing_leave_twice_sends_one_leave()
{
    PeerGameOptions options;
    options.fill_with_bots = false;
    start(options);
    QPointer<QAbstractButton> leave = _arena->hud().nodes().leave_button;
    QVERIFY(leave);
    QSignalSpy pressed(leave.data(), &QAbstractButton::clicked);
    QVERIFY(show_window());
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Captured);
    // Both presses come before the next frame, while the screen still stands.
    QVERIFY(ScreenDriver::click_with_free_mouse(_tree->window(), leave));
    QVERIFY(ScreenDriver::click_with_free_mouse(_tree->window(), leave));
    QCOMPARE(pressed.count(), 2);
    QVERIFY(play_until([this] { return sent("leave") > 0; }, 60));
    // A few more frames for a second frame that should never come.
    play_until([] { return false; }, 30);
    QCOMPARE(sent("leave"), 1);
    QVERIFY(_nm->current_room_id().isEmpty());
}

QTEST_MAIN(TestArenaMatchEnd)
#include "tst_arena_match_end.moc"

// What one hostile server message may do to a live arena: a name of a million characters, a
// name of line breaks, thousands of players, balls or events in one tick. Each message travels
// over the real socket from the peer server on 127.0.0.1 into the arena screen on the stepped
// frame clock; it must be handled within one frame of normal length, and once the server is
// back to a normal tick the client's memory must be back at its level before.

#include "arena/ArenaGame.h"
#include "arena/ArenaRemotePlayers.h"
#include "engine/SceneTree.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include <time.h>

#if defined(__SANITIZE_ADDRESS__)
#define KELVORA_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVORA_UNDER_ASAN 1
#endif
#endif

#ifdef KELVORA_UNDER_ASAN
#include <cstddef>
// The sanitizer runtime's count of live heap bytes (GCC ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

constexpr double FRAME = 1.0 / 60.0;
// One frame at 60 frames a second is 16.7 ms; these messages take about 10 ms of the main
// thread on an idle machine (before they were bounded: seconds to minutes). The budget allows
// two frames so that a machine busy with other builds (which slows even the thread's own
// processor time) does not fail the test. A sanitizer build runs every line several times
// slower, so there the budget grows by the same factor.
#ifdef KELVORA_UNDER_ASAN
constexpr double FRAME_BUDGET_MS = 2.0 * 1000.0 / 60.0 * 12.0;
#else
constexpr double FRAME_BUDGET_MS = 2.0 * 1000.0 / 60.0;
#endif
// Each hostile message is sent this often and the fastest try counts, so a page fault or a cache
// flushed by another program in one of them does not fail the test, while a message that is
// slow every time does. Frames are measured in the main thread's processor time.
constexpr int TRIES = 5;
// What may stay after the crowd has gone: the label images of the bounded text cache, glyph
// caches, allocator slack. Unbounded handling keeps hundreds of megabytes.
constexpr qint64 MEMORY_SLACK_BYTES = 8 * 1024 * 1024;
const QString PLAYER_ID = QStringLiteral("p_test");
constexpr int MAX_PUMPS = 2000;
// How long a long frame keeps the client from reading, while the sockets go on working.
constexpr int LONG_FRAME_MS = 600;
// Whether a burst cuts the connection: never, always, or as fast as the socket delivers it.
enum class Cut { Never, Always, Either };

qint64 allocated_bytes()
{
#ifdef KELVORA_UNDER_ASAN
    return static_cast<qint64>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.uordblks + info.hblkhd);
#endif
}

// The main thread's own processor time: what a frame costs, whatever else the machine runs.
double thread_cpu_ms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1.0e3 + now.tv_nsec / 1.0e6;
}

using Json::JsonValue;

JsonValue player(const std::string& id, int team, const std::string& name)
{
    return {{"id", id}, {"team", team}, {"name", name}, {"bot", true}, {"px", 2.0}, {"py", 0.0}, {"pz", 3.0},
            {"vx", 0.0}, {"vz", 0.0}, {"yaw", 0.0}, {"hp", 100}, {"max_hp", 100}, {"kills", 0}, {"deaths", 0}};
}

// A tick of a running match: the own player and three bots.
JsonValue normal_tick()
{
    JsonValue players = JsonValue::array();
    players.push_back(player(PLAYER_ID.toStdString(), 1, "Frosty"));
    players.push_back(player("b1", 1, "Buzul"));
    players.push_back(player("b2", 2, "Fok"));
    players.push_back(player("b3", 2, "Kar"));
    return {{"type", "tick"}, {"scoreA", 1}, {"scoreB", 2}, {"time", 250.0}, {"startCountdown", 0},
            {"matchEnded", false}, {"winner", ""}, {"players", players}, {"balls", JsonValue::array()},
            {"events", JsonValue::array()}};
}

QByteArray text_of(const JsonValue& json)
{
    return QByteArray::fromStdString(json.dump());
}

QByteArray tick_with_name(const std::string& name)
{
    JsonValue tick = normal_tick();
    tick["players"].push_back(player("b9", 2, name));
    return text_of(tick);
}

QByteArray tick_with_players(int count)
{
    JsonValue tick = normal_tick();
    for (int i = 0; i < count; ++i) {
        tick["players"].push_back(player("crowd_" + std::to_string(i), 1 + i % 2, "Crowd " + std::to_string(i)));
    }
    return text_of(tick);
}

QByteArray tick_with_events(int count, const std::string& type)
{
    JsonValue tick = normal_tick();
    for (int i = 0; i < count; ++i) {
        tick["events"].push_back({{"type", type}, {"source", "b1"}, {"target", "b2"},
                                  {"msg", "Crowd " + std::to_string(i) + " joined Seals!"}});
    }
    return text_of(tick);
}

QByteArray tick_with_balls(int count)
{
    JsonValue tick = normal_tick();
    for (int i = 0; i < count; ++i) {
        tick["balls"].push_back({{"id", i}, {"px", 0.1 * i}, {"py", 1.0}, {"pz", 0.0}, {"vx", 1.0}, {"vy", 0.0},
                                 {"vz", 0.0}, {"team", 2}, {"owner", "b2"}});
    }
    return text_of(tick);
}

QByteArray tick_with_cosmetics(int count)
{
    JsonValue tick = normal_tick();
    JsonValue items = JsonValue::array();
    for (int i = 0; i < count; ++i) {
        items.push_back({{"id", "hat_" + std::to_string(i)}, {"slot", "head"}});
    }
    tick["players"][1]["cosmetics"] = items;
    return text_of(tick);
}

}  // namespace

class TestOversizedMessages : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void one_message_is_handled_in_a_frame_and_its_memory_returns_data();
    void one_message_is_handled_in_a_frame_and_its_memory_returns();
    void a_burst_costs_frames_of_normal_length_data();
    void a_burst_costs_frames_of_normal_length();

private:
    // Sends the text and then a marker; returns the longest frame (one step of the clock, which
    // dispatches what the socket received) until the client has handled both, in milliseconds.
    double send_and_time(const QByteArray& text);
    // Sends count copies of the text (a '#' in it becomes the copy's number) and a marker, while
    // frames run or while one long frame keeps the client from reading; returns the longest frame
    // until the client has handled the marker or has lost the connection.
    double send_burst_and_time(const QByteArray& text, int count, bool during_long_frame);
    // Frames with the server back to normal: a normal tick every sixth frame, 10 a second.
    void frames(int count);
    bool frames_until(const std::function<bool()>& done);

    QPointer<ArenaGame> _arena;
    int _marker = 1;
};

void TestOversizedMessages::init()
{
    QVERIFY(set_up_client({.device_locale = std::nullopt, .player_id = PLAYER_ID}));
    register_arena();
    QVERIFY(_tree->change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    _tree->advance(FRAME);
    _arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(_arena);
    QVERIFY(frames_until([this] { return _nm->is_connected_to_server() && !_server->client_ids().isEmpty(); }));
}

void TestOversizedMessages::cleanup()
{
    _arena.clear();
    tear_down_client();
}

void TestOversizedMessages::frames(int count)
{
    static const QByteArray normal = text_of(normal_tick());
    for (int i = 0; i < count; ++i) {
        if (i % 6 == 0 && !_server->client_ids().isEmpty()) {
            _server->push_all(normal);
        }
        QCoreApplication::processEvents();
        _tree->advance(FRAME);
    }
}

bool TestOversizedMessages::frames_until(const std::function<bool()>& done)
{
    for (int i = 0; i < MAX_PUMPS && !done(); ++i) {
        frames(1);
    }
    return done();
}

double TestOversizedMessages::send_and_time(const QByteArray& text)
{
    const int marker = ++_marker;
    _server->push_all(text);
    _server->push_all(QByteArrayLiteral("{\"type\":\"online_count\",\"count\":") + QByteArray::number(marker) + "}");
    double longest = 0.0;
    for (int i = 0; i < MAX_PUMPS && _nm->online_players_count() != marker; ++i) {
        // The sockets' own work (the in-process server writing, Qt reading the bytes) happens
        // between frames; the frame is where the client reads, dispatches and applies it.
        QCoreApplication::processEvents();
        const double start = thread_cpu_ms();
        _tree->advance(FRAME);
        longest = std::max(longest, thread_cpu_ms() - start);
    }
    return _nm->online_players_count() == marker ? longest : 1.0e9;
}

double TestOversizedMessages::send_burst_and_time(const QByteArray& text, int count, bool during_long_frame)
{
    const int marker = ++_marker;
    for (int i = 0; i < count; ++i) {
        _server->push_all(QByteArray(text).replace('#', QByteArray::number(i)));
    }
    _server->push_all(QByteArrayLiteral("{\"type\":\"online_count\",\"count\":") + QByteArray::number(marker) + "}");
    if (during_long_frame) {
        // The sockets work, no frame runs: everything reaches the client before it reads any.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < LONG_FRAME_MS) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    double longest = 0.0;
    for (int i = 0; i < MAX_PUMPS && _nm->online_players_count() != marker && _nm->is_connected_to_server(); ++i) {
        QCoreApplication::processEvents();
        const double start = thread_cpu_ms();
        _tree->advance(FRAME);
        longest = std::max(longest, thread_cpu_ms() - start);
    }
    return longest;
}

void TestOversizedMessages::one_message_is_handled_in_a_frame_and_its_memory_returns_data()
{
    QTest::addColumn<QByteArray>("message");
    const std::string million(1000000, 'W');
    QTest::newRow("a player name of a million characters") << tick_with_name(million);
    QTest::newRow("a player name of 20,000 line breaks") << tick_with_name(std::string(20000, '\n'));
    QTest::newRow("a tick with 10,000 events") << tick_with_events(10000, "join");
    QTest::newRow("a tick with 10,000 team-balance events") << tick_with_events(10000, "team_balance");
    QTest::newRow("a tick with 3,000 players") << tick_with_players(3000);
    QTest::newRow("a tick with 2,000 snowballs") << tick_with_balls(2000);
    QTest::newRow("a player with 5,000 cosmetics") << tick_with_cosmetics(5000);
    JsonValue long_event = normal_tick();
    long_event["events"].push_back({{"type", "kill"}, {"msg", million}});
    QTest::newRow("an event text of a million characters") << text_of(long_event);
    QTest::newRow("a room list of 5,000 rooms")
        << text_of({{"type", "rooms"}, {"list", JsonValue::array()}}).replace(
               "[]", "[" + QByteArray("{\"id\":\"room\",\"name\":\"Oda\"},").repeated(5000) + "{}]");
    QTest::newRow("an auth reply with a nickname of a million characters")
        << text_of({{"type", "auth_ok"}, {"playerId", PLAYER_ID.toStdString()}, {"nickname", million}});
}

void TestOversizedMessages::one_message_is_handled_in_a_frame_and_its_memory_returns()
{
    QFETCH(QByteArray, message);
    QVERIFY(message.size() < 1024 * 1024);
    const QByteArray normal = text_of(normal_tick());

    // The level before: a few normal ticks, every node made and every cache warm.
    double normal_frame = 1.0e9;
    for (int i = 0; i < 3; ++i) {
        normal_frame = std::min(normal_frame, send_and_time(normal));
        frames(30);
    }
    qInfo("normal frame %.2f ms", normal_frame);
    const qint64 before = allocated_bytes();

    double fastest = 1.0e9;
    for (int i = 0; i < TRIES; ++i) {
        fastest = std::min(fastest, send_and_time(message));
        // The server is back to normal; what the message made goes (lines after their 4 s).
        QVERIFY(send_and_time(normal) < 1.0e9);
        frames(int(5.5 / FRAME));
    }
    qInfo("hostile frame %.2f ms", fastest);
    QVERIFY2(fastest <= FRAME_BUDGET_MS,
             qPrintable(QStringLiteral("the longest frame took %1 ms").arg(fastest, 0, 'f', 1)));

    QVERIFY(_arena);
    QCOMPARE(_arena->remote_players().set().players().size(), size_t(3));
    const qint64 grown = allocated_bytes() - before;
    QVERIFY2(grown < MEMORY_SLACK_BYTES, qPrintable(QStringLiteral("%1 bytes stayed").arg(grown)));
}

// Many messages at once, as a server that floods the client sends them, or as they pile up while
// one frame is long. However many come, each frame reads only so many, so every frame stays of
// normal length; what a match could send waits and is handled whole, and a flood beyond that
// (more than 1,024 messages waiting) cuts the connection, which comes back.
void TestOversizedMessages::a_burst_costs_frames_of_normal_length_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("during_long_frame");
    QTest::addColumn<int>("cut");  // Cut

    const QByteArray tick = text_of(normal_tick());
    const QByteArray notification = R"({"type":"notification","id":"burst_#","category":"new_map","titleTr":"Yeni #"})";
    const QByteArray status =
        R"({"type":"matchmaking_status","countdown":#,"playerCount":3,"maxPlayers":10,"mapName":"Frost Pyramid"})";
    const QByteArray rooms = R"({"type":"rooms","list":[{"roomId":"room_#","roomName":"Oda #"}]})";
    QTest::newRow("600 ticks, a minute of a match") << tick << 600 << false << int(Cut::Never);
    QTest::newRow("5,000 ticks") << tick << 5000 << false << int(Cut::Either);
    QTest::newRow("5,000 notifications with new ids") << notification << 5000 << false << int(Cut::Either);
    QTest::newRow("5,000 matchmaking statuses") << status << 5000 << false << int(Cut::Either);
    QTest::newRow("5,000 room lists with new rooms") << rooms << 5000 << false << int(Cut::Either);
    // Ten players: the match as it is played.
    QTest::newRow("1,000 ticks of ten players during a long frame") << tick_with_players(6) << 1000 << true
                                                                    << int(Cut::Never);
    QTest::newRow("600 notifications during a long frame") << notification << 600 << true << int(Cut::Never);
    QTest::newRow("5,000 matchmaking statuses during a long frame") << status << 5000 << true << int(Cut::Always);
    QTest::newRow("5,000 notifications during a long frame") << notification << 5000 << true << int(Cut::Always);
}

void TestOversizedMessages::a_burst_costs_frames_of_normal_length()
{
    QFETCH(QByteArray, message);
    QFETCH(int, count);
    QFETCH(bool, during_long_frame);
    QFETCH(int, cut);
    // Pushed notifications and new rooms reach the notification service, which keeps the ids it
    // has seen in a file.
    NotificationManager notifications;
    const QByteArray normal = text_of(normal_tick());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(send_and_time(normal) < 1.0e9);
        frames(30);
    }
    const qint64 before = allocated_bytes();

    double fastest = 1.0e9;
    for (int i = 0; i < TRIES; ++i) {
        QSignalSpy closed(_nm.get(), &NetworkManager::connection_closed);
        fastest = std::min(fastest, send_burst_and_time(message, count, during_long_frame));
        if (cut != int(Cut::Either)) {
            QCOMPARE(closed.count(), cut == int(Cut::Always) ? 1 : 0);
        }
        // Connected (again, after a cut, within the reconnect period) and back to normal.
        QVERIFY(frames_until([this] { return _nm->is_connected_to_server() && !_server->client_ids().isEmpty(); }));
        QVERIFY(send_and_time(normal) < 1.0e9);
        frames(int(5.5 / FRAME));
    }
    qInfo("burst frame %.2f ms", fastest);
    QVERIFY2(fastest <= FRAME_BUDGET_MS,
             qPrintable(QStringLiteral("the longest frame took %1 ms").arg(fastest, 0, 'f', 1)));
    QVERIFY(_arena);
    QCOMPARE(_arena->remote_players().set().players().size(), size_t(3));
    const qint64 grown = allocated_bytes() - before;
    QVERIFY2(grown < MEMORY_SLACK_BYTES, qPrintable(QStringLiteral("%1 bytes stayed").arg(grown)));
}

QTEST_MAIN(TestOversizedMessages)
#include "tst_oversized_messages.moc"

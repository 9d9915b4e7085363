// The WebSocket channel as the game server sees it: NetworkManager on a hand-stepped frame clock,
// talking to the peer server over real sockets on 127.0.0.1.

#include "engine/SceneTree.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "network/NetworkManager.h"
#include "network/SocketChannel.h"
#include "peer/PeerServer.h"
#include "support/FramePump.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Wall time in milliseconds, for real socket traffic. It is unrelated to the frame clock, which
// moves only when a test steps it.
constexpr int WAIT_MS = 2000;
constexpr double FRAME = 1.0 / 60.0;
// 2.0 s of 1/60 s frames.
constexpr int RECONNECT_FRAMES = 120;

// cleanup() searches the captured log for this text after every test, so it has to be distinctive
// enough not to occur there by chance.
const QString TOKEN = QStringLiteral("secret-token-5f2a");
// Connection attempts are counted by the log lines that start with this text, so a change of the
// client's wording has to be made here too.
const QString CONNECTING_PREFIX = QStringLiteral("[NetworkManager] Connecting to WebSocket URL: ");
const QString RECONNECT_LINE = QStringLiteral("[NetworkManager] Attempting auto-reconnect...");
// A frame that only marks "everything pushed before me has been dispatched".
const QByteArray SENTINEL = R"({"type":"notification","sentinel":true})";
// Must match, character for character, what record_signals() writes when SENTINEL arrives. Change
// the two constants together.
const QString SENTINEL_EVENT = QStringLiteral(R"(notification_received({"type":"notification","sentinel":true}))");
// Unknown actions are dropped while the socket is not open, so this one gets through only on an
// open connection.
const QString SENTINEL_ACTION = QStringLiteral("sentinel");

QString dump(const JsonValue& value)
{
    return QString::fromUtf8(Json::dump_compact(value));
}

// What a server frame was, in a few words: "join room_a +cosmetics", "hit p_bot", "auth".
QString summary(const PeerFrame& frame)
{
    const QString action = Json::get_text(frame.json, "action", QStringLiteral("?"));
    if (action == QLatin1String("join")) {
        return action + ' ' + Json::get_text(frame.json, "roomId")
               + (Json::has(frame.json, "cosmetics") ? QStringLiteral(" +cosmetics") : QString());
    }
    if (action == QLatin1String("hit")) {
        return action + ' ' + Json::get_text(frame.json, "targetId");
    }
    return action;
}

// A template, so that it takes both the server's own list of received frames and the QList from
// frames_of_last_connection().
template <class Frames>
QStringList summaries(const Frames& frames)
{
    QStringList result;
    for (const PeerFrame& frame : frames) {
        result << summary(frame);
    }
    return result;
}

}  // namespace

// Two clocks are kept apart here. Socket events move in wall time through processEvents(), and the
// client's timers move only with the frames of a manual SceneTree. Some helpers run both, some
// only one of them, which lets a test count a reconnect period to the exact frame. What the client
// does is read from three records: the frames the server received, the signals in _events, and the
// console lines in _log.
class TestSocketChannel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void open_edge_sends_listeners_auth_rejoin_then_queue();
    void queue_rules_while_not_open_data();
    void queue_rules_while_not_open();
    void client_messages_keep_key_order_and_number_kinds_data();
    void client_messages_keep_key_order_and_number_kinds();
    void missing_player_id_is_made_before_auth();
    void server_messages_data();
    void server_messages();
    void disconnect_websocket_reconnects_only_with_a_room_data();
    void disconnect_websocket_reconnects_only_with_a_room();
    void disconnect_while_connecting_opens_nothing();
    void server_close_keeps_the_room_and_rejoins();
    void garbage_and_a_cut_off_frame_leave_the_state_intact();
    void unstartable_url_warns_and_retries();
    void connection_attempts_follow_the_reconnect_period_data();
    void connection_attempts_follow_the_reconnect_period();
    void server_text_reaches_the_console_on_one_line();
    void frame_beyond_the_frame_cap_is_refused();
    void server_that_never_answers_is_given_up_and_retried();

private:
    // Plain console lines (not warnings) that start with the prefix.
    int count_lines(const QString& prefix) const
    {
        // Warnings are counted separately, through LogCapture directly, so a warning with the same
        // start does not add to this number.
        return _log.count_starting_with(prefix, LogCapture::Kind::Plain);
    }
    // Processes socket events and runs one frame at a time until the condition holds.
    bool frames_until(const std::function<bool()>& done, int max_ms = WAIT_MS);
    // Processes socket events and runs frames for a while (wall time), whatever happens.
    void frames_for_ms(int ms) { frames_until([] { return false; }, ms); }
    // Processes socket events without running frames until the condition holds.
    bool events_until(const std::function<bool()>& done, int max_ms = WAIT_MS);
    // Runs frames without processing socket events: what the client does on its own clock.
    void frames(int count);
    void open_connection();
    void perform(const QString& op);
    // Sends the sentinel action and waits until the server has it; returns the summaries of the
    // frames the server received before it.
    QStringList summaries_before_sentinel();
    QList<PeerFrame> frames_of_last_connection() const;
    void record_signals();

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
    // One text per signal with its arguments, in the order the signals were emitted; see
    // record_signals().
    QStringList _events;
    LogCapture _log;
};

void TestSocketChannel::initTestCase()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestSocketChannel::init()
{
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    // In manual mode time passes only through advance() and advance_frames(). The tree is made
    // before the NetworkManager, which is driven by its frames: no test here polls the manager
    // directly.
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _server = std::make_unique<PeerServer>();
    QVERIFY(_server->listen());

    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_ws_port(_server->port());
    _nm->set_server_http_port(_server->port());
    _nm->set_player_id(QStringLiteral("p_test"));
    _nm->set_nickname_locally(QStringLiteral("Frosty"));
    _nm->set_jwt_token(TOKEN);
    // One full record, one empty object and one plain text. Only the first counts as equipped, so
    // the expected joins list hat_1 alone.
    _nm->set_equipped_cosmetics(JsonValue::parse(R"({"head":{"id":"hat_1","name":"Beanie"},"glasses":{},"scarf":"x"})"));
    record_signals();
    // Lines written while setting up would otherwise be included in the counts and searches of the
    // test.
    _log.clear();
}

void TestSocketChannel::cleanup()
{
    // Runs after each test, so every scenario also checks that the session token stays out of the
    // log. It has to come before the log is cleared.
    for (const LogCapture::Line& line : _log.all()) {
        QVERIFY2(!line.text.contains(TOKEN), qPrintable("the session token reached the log: " + line.text));
    }
    // The client is destroyed before the server it talks to and the tree that drives it. The
    // credential store and the user data stay in place until it is gone.
    _nm.reset();
    _server.reset();
    _tree.reset();
    _user_data.reset();
    CredentialStore::set_instance_for_tests(nullptr);
    _events.clear();
    _log.clear();
}

// Turns the manager's signals into lines of text, so that one QCOMPARE of _events checks which
// signals came, with what arguments and in what order.
void TestSocketChannel::record_signals()
{
    NetworkManager* nm = _nm.get();
    connect(nm, &NetworkManager::connected_to_server, this, [this] { _events << "connected_to_server"; });
    connect(nm, &NetworkManager::connection_closed, this, [this] { _events << "connection_closed"; });
    connect(nm, &NetworkManager::rooms_updated, this,
            [this](const JsonValue& rooms) { _events << "rooms_updated(" + dump(rooms) + ")"; });
    connect(nm, &NetworkManager::room_joined, this, [this](const QString& room, const QString& player) {
        _events << "room_joined(" + room + "," + player + ")";
    });
    connect(nm, &NetworkManager::room_join_failed, this, [this](const QString& code, const QString& text) {
        _events << "room_join_failed(" + code + "," + text + ")";
    });
    connect(nm, &NetworkManager::game_tick_received, this,
            [this](const Json::PaddedText& tick) {
                // Unlike the other messages a tick arrives as unparsed text. It is parsed within
                // the message bounds and dumped again, so it reads like the rest.
                _events << "game_tick_received(" + dump(Json::parse(tick.view(), Json::MESSAGE_BOUNDS)) + ")";
            });
    connect(nm, &NetworkManager::notification_received, this,
            [this](const JsonValue& data) { _events << "notification_received(" + dump(data) + ")"; });
    connect(nm, &NetworkManager::online_count_updated, this,
            [this](int count) { _events << "online_count_updated(" + QString::number(count) + ")"; });
    connect(nm, &NetworkManager::matchmaking_status_received, this,
            [this](const JsonValue& data) { _events << "matchmaking_status_received(" + dump(data) + ")"; });
    // The room as the listeners of match_start see it, too.
    connect(nm, &NetworkManager::match_start_received, this, [this, nm](const JsonValue& data) {
        // Adds the room that is current at the moment of the signal. The match_start rows use this
        // to show that the room is stored before anyone is told.
        _events << "match_start_received(" + dump(data) + ") in " + nm->current_room_id();
    });
}

bool TestSocketChannel::frames_until(const std::function<bool()>& done, int max_ms)
{
    return FramePump::frames_until(*_tree, done, max_ms, FRAME);
}

// Because no frame runs, the client's timers stand still here while the sockets work. With a
// condition that is always false this is a plain wait of max_ms, and the result is then false.
bool TestSocketChannel::events_until(const std::function<bool()>& done, int max_ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < max_ms) {
        QCoreApplication::processEvents();
        if (done()) {
            return true;
        }
    }
    return false;
}

// Nothing that arrives on a socket is handled in between, so the count of frames alone decides
// when a timer runs out: 120 frames are 2.0 s.
void TestSocketChannel::frames(int count)
{
    _tree->advance_frames(count, FRAME);
}

void TestSocketChannel::open_connection()
{
    // A test may open a second connection, so the wait below looks for growth beyond this number
    // and not just for any frame.
    const int frames_before = static_cast<int>(_server->received_frames().size());
    _nm->connect_websocket();
    QVERIFY(frames_until([this] { return _nm->is_connected_to_server(); }));
    // The auth is the first thing the server hears on every connect.
    QVERIFY(frames_until([&] { return static_cast<int>(_server->received_frames().size()) > frames_before; }));
    // From here on _events holds only what the test itself brings about, without the
    // connected_to_server of this call.
    _events.clear();
}

// An operation is a name followed by its fields, separated by colons, so a field cannot contain a
// colon. Fields left out become empty text or 0: "join:room_b:2" joins room_b on team 2 without an
// invite code.
void TestSocketChannel::perform(const QString& op)
{
    const QStringList field = op.split(':');
    const QString& name = field.first();
    if (name == "connect") {
        _nm->connect_websocket();
    } else if (name == "handshake") {
        // The handshake completes underneath, but no frame has run to see the socket open yet.
        _nm->connect_websocket();
        QVERIFY(events_until([this] { return !_server->client_ids().isEmpty(); }));
        // The condition never holds, so this call is only a wait; its result is of no interest.
        events_until([] { return false; }, 50);  // time for the client to read the upgrade reply
        // Makes sure the case is really set up: the server already has its client, yet the manager
        // does not count itself as connected until a frame has run.
        QVERIFY(!_nm->is_connected_to_server());
    } else if (name == "join") {
        _nm->join_room({field.value(1), field.value(2).toInt(), field.value(3)});
    } else if (name == "leave") {
        _nm->leave_room();
    } else if (name == "fetch") {
        _nm->fetch_rooms_ws();
    } else if (name == "quick") {
        _nm->send_quick_match(field.value(1), field.value(2).toInt());
    } else if (name == "input") {
        // These values reappear in the "input" row of
        // client_messages_keep_key_order_and_number_kinds_data(), and those of fire in its own
        // row. Change them together.
        _nm->send_player_input({42, 1.0, -0.5, 90.0, 0.0, true, false, true, 1700000000123});
    } else if (name == "fire") {
        _nm->send_fire_action(QVector3D(1.5f, 0.1f, -2.0f), QVector3D(0.0f, 0.0f, 1.0f), 99);
    } else if (name == "hit") {
        // Damage and the purple flag are left to their defaults, which the expected frames show as
        // 28 and false.
        _nm->send_hit_notification({field.value(1), 5});
    } else if (name == "purple_hit") {
        _nm->send_hit_notification({field.value(1), 6, 35, true});
    } else if (name == "nick") {
        // Built by hand and sent on the socket alone, so that the queue is tested without the
        // other work of a name change.
        JsonValue message = JsonValue::object();
        message["action"] = "set_nickname";
        message["nickname"] = Json::from_qstring(field.value(1));
        _nm->send_ws_json(message);
    } else if (name == "raw") {
        JsonValue message = JsonValue::object();
        message["action"] = Json::from_qstring(field.value(1));
        _nm->send_ws_json(message);
    } else {
        // A mistyped operation in a data row fails here instead of passing as one that does
        // nothing.
        QFAIL(qPrintable("unknown operation " + op));
    }
}

// Clients that have gone are no longer in client_ids(), so between two connections there is
// nothing to collect and the list is empty. Waits on its size therefore hold only once the new
// connection has delivered its frames.
QList<PeerFrame> TestSocketChannel::frames_of_last_connection() const
{
    QList<PeerFrame> frames;
    const QList<int> ids = _server->client_ids();
    const int last = ids.isEmpty() ? -1 : ids.last();
    for (const PeerFrame& frame : _server->received_frames()) {
        if (frame.connection_id == last) {
            frames.append(frame);
        }
    }
    return frames;
}

// Needs an open socket, since the sentinel would be dropped otherwise. Frames arrive in the order
// they were sent, so whatever the client had queued stands before the sentinel, and anything
// absent by then was not sent.
QStringList TestSocketChannel::summaries_before_sentinel()
{
    perform("raw:" + SENTINEL_ACTION);
    const auto has_sentinel = [this] {
        const auto& frames = _server->received_frames();
        return std::any_of(frames.cbegin(), frames.cend(),
                           [](const PeerFrame& frame) { return summary(frame) == SENTINEL_ACTION; });
    };
    if (!frames_until(has_sentinel)) {
        // Shows up as the actual value in the caller's QCOMPARE, so the failure explains itself.
        return {QStringLiteral("(the sentinel never arrived)")};
    }
    QStringList summaries;
    for (const PeerFrame& frame : _server->received_frames()) {
        if (summary(frame) == SENTINEL_ACTION) {
            break;
        }
        summaries << summary(frame);
    }
    return summaries;
}

// ---------------------------------------------------------------------------------------------

void TestSocketChannel::open_edge_sends_listeners_auth_rejoin_then_queue()
{
    // With a room set beforehand, the client joins it by itself on connecting, in addition to the
    // join that the listener below asks for.
    _nm->set_current_room_id(QStringLiteral("room_frostbite_1"));
    _nm->set_current_team(2);
    // The arena joins its room again as soon as the socket opens.
    connect(_nm.get(), &NetworkManager::connected_to_server, this,
            [this] { _nm->join_room({QStringLiteral("room_frostbite_1"), 2, QString()}); });

    // The socket is closed, so the hit is put in the queue and starts the connection. The
    // get_rooms after it waits too, without a second attempt, as the count of 1 further down
    // confirms.
    _nm->send_hit_notification({QStringLiteral("p_bot"), 1234});
    _nm->fetch_rooms_ws();
    QVERIFY(frames_until([this] { return _server->received_frames().size() >= 5; }));

    // In order: the join sent by the listener, with cosmetics; the auth; the client's own re-join,
    // without cosmetics; then the two queued messages. Whole texts are compared, so the order of
    // the keys counts as well.
    const QStringList expected = {
        R"({"action":"join","roomId":"room_frostbite_1","team":2,"playerId":"p_test","nickname":"Frosty","inviteCode":"","cosmetics":[{"id":"hat_1","name":"Beanie"}]})",
        R"({"action":"auth","playerId":"p_test","nickname":"Frosty","token":")" + TOKEN + R"("})",
        R"({"action":"join","roomId":"room_frostbite_1","team":2,"playerId":"p_test","nickname":"Frosty","inviteCode":""})",
        R"({"action":"hit","targetId":"p_bot","ts":1234,"damage":28,"isPurple":false})",
        R"({"action":"get_rooms"})",
    };
    QStringList received;
    for (const PeerFrame& frame : _server->received_frames()) {
        received << frame.text;
    }
    QCOMPARE(received, expected);
    QCOMPARE(count_lines(CONNECTING_PREFIX), 1);
    QVERIFY(_log.contains(QStringLiteral("[NetworkManager] WebSocket connected to 127.0.0.1:%1").arg(_server->port())));
    QVERIFY(_log.contains(QStringLiteral("[NetworkManager] Auto-joined room on connect: room_frostbite_1")));
    QCOMPARE(_events, QStringList{"connected_to_server"});

    // The queue was emptied by the flush: the next connect sends only auth and the re-join.
    _nm->disconnect_websocket();
    open_connection();
    QVERIFY(frames_until([this] { return frames_of_last_connection().size() >= 3; }));
    // The listener is still connected, so its join comes first again. The hit and the get_rooms
    // would follow as a fourth and fifth frame if the flush had left them in the queue.
    QCOMPARE(summaries(frames_of_last_connection()), (QStringList{"join room_frostbite_1 +cosmetics", "auth", "join room_frostbite_1"}));
}

// The received lists hold the frames up to the sentinel. A join without "+cosmetics" is the
// client's own re-join of its current room; one with the mark came out of the queue.
void TestSocketChannel::queue_rules_while_not_open_data()
{
    QTest::addColumn<QStringList>("ops");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QStringList>("received");

    // room_b appears twice because it is both the current room, joined again right after the auth,
    // and the one join still waiting. Nothing of room_a is left.
    QTest::newRow("two joins while closed: one attempt, only the second join waits")
        << QStringList{"join:room_a:1", "join:room_b:2"} << 1
        << QStringList{"auth", "join room_b", "join room_b +cosmetics"};
    QTest::newRow("get_rooms three times while connecting: one waits, no new attempt")
        << QStringList{"connect", "fetch", "fetch", "fetch"} << 1 << QStringList{"auth", "get_rooms"};
    QTest::newRow("input while closed: an attempt starts, nothing waits")
        << QStringList{"input"} << 1 << QStringList{"auth"};
    QTest::newRow("quick_match while closed is dropped") << QStringList{"quick:Snow Fort:2"} << 1 << QStringList{"auth"};
    // No re-join stands after the auth, as leaving has already cleared the current room. The
    // waiting join is still sent, with the leave behind it.
    QTest::newRow("leave waits behind its join and forgets the room at once")
        << QStringList{"join:room_a:1", "leave"} << 1 << QStringList{"auth", "join room_a +cosmetics", "leave"};
    QTest::newRow("fire, hits and set_nickname wait in their order")
        << QStringList{"fire", "hit:p_bot", "nick:Kar", "purple_hit:p_cat"} << 1
        << QStringList{"auth", "fire", "hit p_bot", "set_nickname", "hit p_cat"};
    // The first join is taken out, not overwritten in its place: the hit that was behind it now
    // goes out ahead of the join for room_b.
    QTest::newRow("a later join replaces the waiting one and goes to the end")
        << QStringList{"join:room_a:1", "hit:p_bot", "join:room_b:1"} << 1
        << QStringList{"auth", "join room_b", "hit p_bot", "join room_b +cosmetics"};
    QTest::newRow("a join made before the frame that sees the socket open waits behind the auth")
        << QStringList{"handshake", "join:room_a:1"} << 1
        << QStringList{"auth", "join room_a", "join room_a +cosmetics"};
    QTest::newRow("an unknown action is dropped") << QStringList{"raw:dance"} << 1 << QStringList{"auth"};
    // The only row with no attempt, which takes the early branch of the test.
    QTest::newRow("leave with no room sends nothing and opens nothing") << QStringList{"leave"} << 0 << QStringList{};
}

void TestSocketChannel::queue_rules_while_not_open()
{
    QFETCH(QStringList, ops);
    QFETCH(int, attempts);
    QFETCH(QStringList, received);

    for (const QString& op : std::as_const(ops)) {
        perform(op);
    }
    if (attempts == 0) {
        // Two reconnect periods pass with nothing to send and no room: the socket stays closed.
        frames_for_ms(100);
        // 240 frames are 4.0 s on the client's clock, long enough for a reconnect timer to run out
        // twice.
        frames(2 * RECONNECT_FRAMES);
        QCOMPARE(count_lines(CONNECTING_PREFIX), 0);
        QVERIFY(_server->client_ids().isEmpty());
        QVERIFY(_server->received_frames().empty());
        return;
    }
    // No connect call is made here: the operations themselves must have started the attempt.
    QVERIFY(frames_until([this] { return _nm->is_connected_to_server(); }));
    QCOMPARE(summaries_before_sentinel(), received);
    QCOMPARE(count_lines(CONNECTING_PREFIX), attempts);
    // One console line could hide a second socket, so the connections on the server are counted
    // too.
    QCOMPARE(_server->client_ids().size(), 1);
}

void TestSocketChannel::client_messages_keep_key_order_and_number_kinds_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("log_line");

    // The code goes to the server in full, but the log line shows only "***" for it. The empty and
    // the text-only cosmetics from init() are neither sent nor counted.
    QTest::newRow("join with an invite code carries the equipped records only")
        << "join:room_7:2:ABC123"
        << R"({"action":"join","roomId":"room_7","team":2,"playerId":"p_test","nickname":"Frosty","inviteCode":"ABC123","cosmetics":[{"id":"hat_1","name":"Beanie"}]})"
        << "[NetworkManager] Joining room room_7 on team 2 with 1 equipped cosmetics (invite: '***')";
    // A room name from the server is quoted into the line; a "%1" in it takes nothing.
    QTest::newRow("join of a room whose name holds a placeholder")
        << "join:room_%1%2:1"
        << R"({"action":"join","roomId":"room_%1%2","team":1,"playerId":"p_test","nickname":"Frosty","inviteCode":"","cosmetics":[{"id":"hat_1","name":"Beanie"}]})"
        << "[NetworkManager] Joining room room_%1%2 on team 1 with 1 equipped cosmetics (invite: '')";
    // An empty log line means that the console is not checked for this row.
    QTest::newRow("quick_match names the map and the team")
        << "quick:Snow Fort:1"
        << R"({"action":"quick_match","playerId":"p_test","nickname":"Frosty","mapName":"Snow Fort","team":1,"cosmetics":[{"id":"hat_1","name":"Beanie"}]})"
        << "";
    // Whole floats keep their ".0" (1.0, 90.0), while seq and ts are written without one. A text
    // comparison sees this difference; a comparison of parsed numbers might not.
    QTest::newRow("input keeps counters whole and movement as floats")
        << "input"
        << R"({"action":"input","seq":42,"mx":1.0,"mz":-0.5,"yaw":90.0,"pitch":0.0,"jump":true,"fire":false,"sprint":true,"ts":1700000000123})"
        << "";
    // The position comes from floats. Widened to double, 0.1f would print as 0.10000000149011612,
    // but the frame must say 0.1.
    QTest::newRow("fire splits position and direction")
        << "fire" << R"({"action":"fire","x":1.5,"y":0.1,"z":-2.0,"dx":0.0,"dy":0.0,"dz":1.0,"ts":99})" << "";
    QTest::newRow("hit with the default damage")
        << "hit:p_bot" << R"({"action":"hit","targetId":"p_bot","ts":5,"damage":28,"isPurple":false})" << "";
    QTest::newRow("purple hit") << "purple_hit:p_bot"
                                << R"({"action":"hit","targetId":"p_bot","ts":6,"damage":35,"isPurple":true})" << "";
    QTest::newRow("get_rooms") << "fetch" << R"({"action":"get_rooms"})" << "";
}

void TestSocketChannel::client_messages_keep_key_order_and_number_kinds()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(QString, log_line);

    open_connection();
    // The auth is already in the list, so the wait is for one frame more than now. That frame is
    // then at the back.
    const size_t before = _server->received_frames().size();
    perform(op);
    QVERIFY(frames_until([&] { return _server->received_frames().size() > before; }));
    QCOMPARE(_server->received_frames().back().text, text);
    if (!log_line.isEmpty()) {
        QVERIFY2(_log.contains(log_line), qPrintable(log_line));
    }
}

void TestSocketChannel::missing_player_id_is_made_before_auth()
{
    // Undoes the id that init() sets, so the client has none when it connects.
    _nm->set_player_id({});
    open_connection();
    const PeerFrame auth = _server->received_frames().front();
    const QString sent_id = Json::get_text(auth.json, "playerId");
    // Five digits without a leading zero, so a number from 10000 to 99999. The client must also
    // keep the id it sent, or later messages would name another player.
    QVERIFY2(QRegularExpression(QStringLiteral("^p_[1-9][0-9]{4}$")).match(sent_id).hasMatch(), qPrintable(sent_id));
    QCOMPARE(_nm->player_id(), sent_id);
}

// Each row gives one frame from the server, the signals it must cause and the six stored values
// afterwards. Rows that end in the unchanged start state check that a bad or absent field does not
// overwrite what the client knew.
void TestSocketChannel::server_messages_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("events");
    // room | map | team | online count | player id | nickname, after the frame.
    QTest::addColumn<QString>("state");

    // The state before the frame: room_1 is set by the test, id and nickname by init(), and map,
    // team and count are the client's initial values.
    const QString start = "room_1|Dazudoziz Arena|1|1|p_test|Frosty";

    QTest::newRow("auth_ok takes the player id and nickname")
        << QByteArray(R"({"type":"auth_ok","playerId":"p_srv","nickname":"Kar Tanesi"})") << QStringList{}
        << "room_1|Dazudoziz Arena|1|1|p_srv|Kar Tanesi";
    QTest::newRow("auth_ok without fields keeps both") << QByteArray(R"({"type":"auth_ok"})") << QStringList{} << start;
    QTest::newRow("auth_ok with empty texts keeps both")
        << QByteArray(R"({"type":"auth_ok","playerId":"","nickname":""})") << QStringList{} << start;
    QTest::newRow("rooms passes its list")
        << QByteArray(R"({"type":"rooms","list":[{"id":"r1","players":3}]})")
        << QStringList{R"(rooms_updated([{"id":"r1","players":3}]))"} << start;
    QTest::newRow("rooms without a list gives an empty one")
        << QByteArray(R"({"type":"rooms"})") << QStringList{"rooms_updated([])"} << start;
    QTest::newRow("rooms with a list that is not an array gives an empty one")
        << QByteArray(R"({"type":"rooms","list":{"id":"r1"}})") << QStringList{"rooms_updated([])"} << start;
    QTest::newRow("joined takes room, map and team")
        << QByteArray(R"({"type":"joined","roomId":"room_9","playerId":"p_test","team":2,"mapName":"Ice Cave"})")
        << QStringList{"room_joined(room_9,p_test)"} << "room_9|Ice Cave|2|1|p_test|Frosty";
    // Only teams 1 and 2 are taken over. 0 and 3, a number given as text and 1e20 all leave the
    // team as it was, while the room in the same message is still stored.
    QTest::newRow("joined with team 0 and no map name keeps team and map")
        << QByteArray(R"({"type":"joined","roomId":"room_9","playerId":"p_test","team":0,"mapName":""})")
        << QStringList{"room_joined(room_9,p_test)"} << "room_9|Dazudoziz Arena|1|1|p_test|Frosty";
    QTest::newRow("joined with a team given as text keeps the team")
        << QByteArray(R"({"type":"joined","roomId":"room_9","team":"2"})") << QStringList{"room_joined(room_9,)"}
        << "room_9|Dazudoziz Arena|1|1|p_test|Frosty";
    // 1e20 does not fit an int, and converting such a double is undefined in C++, so the range has
    // to be checked before the conversion.
    QTest::newRow("joined with a wild team keeps the team")
        << QByteArray(R"({"type":"joined","roomId":"room_9","playerId":"p_test","team":1e20})")
        << QStringList{"room_joined(room_9,p_test)"} << "room_9|Dazudoziz Arena|1|1|p_test|Frosty";
    QTest::newRow("joined with team 3 keeps the team")
        << QByteArray(R"({"type":"joined","roomId":"room_9","playerId":"p_test","team":3})")
        << QStringList{"room_joined(room_9,p_test)"} << "room_9|Dazudoziz Arena|1|1|p_test|Frosty";
    // The object is neither searched for an id nor turned into text. The room becomes empty, yet
    // the team of the same message still counts.
    QTest::newRow("joined with an object for roomId treats it as absent")
        << QByteArray(R"({"type":"joined","roomId":{"id":"room_x"},"playerId":"p_test","team":2})")
        << QStringList{"room_joined(,p_test)"} << "|Dazudoziz Arena|2|1|p_test|Frosty";
    QTest::newRow("joined from matchmaking stores the room without room_joined")
        << QByteArray(R"({"type":"joined","roomId":"room_mm","playerId":"p_test","isMatchmaking":true})")
        << QStringList{} << "room_mm|Dazudoziz Arena|1|1|p_test|Frosty";
    QTest::newRow("joined without fields clears the room")
        << QByteArray(R"({"type":"joined"})") << QStringList{"room_joined(,)"} << "|Dazudoziz Arena|1|1|p_test|Frosty";
    QTest::newRow("matchmaking_status passes the whole message")
        << QByteArray(R"({"type":"matchmaking_status","queued":3,"countdown":5})")
        << QStringList{R"(matchmaking_status_received({"type":"matchmaking_status","queued":3,"countdown":5}))"} << start;
    // The line break becomes a space and the name is cut at 64 characters: "Buz Dağı" has 8, so 56
    // of the 100 x remain. The countdown passes unchanged.
    QTest::newRow("matchmaking_status folds its map name to one line of 64")
        << QByteArray(R"({"type":"matchmaking_status","mapName":"Buz\nDağı)" + QByteArray(100, 'x') + R"(","countdown":5})")
        << QStringList{R"(matchmaking_status_received({"type":"matchmaking_status","mapName":"Buz Dağı)"
                       + QString(56, 'x') + R"(","countdown":5}))"}
        << start;
    // Both signals come from one message, match_start_received first. Without a room in the
    // message the current one is used.
    QTest::newRow("match_start without fields joins the current room")
        << QByteArray(R"({"type":"match_start"})")
        << QStringList{R"(match_start_received({"type":"match_start"}) in room_1)", "room_joined(room_1,p_test)"}
        << start;
    // The message names p_other, but room_joined carries the client's own id and the stored id
    // stays p_test.
    QTest::newRow("match_start stores its room and map before its signals")
        << QByteArray(R"({"type":"match_start","roomId":"room_5","mapName":"Ice Cave","playerId":"p_other"})")
        << QStringList{R"(match_start_received({"type":"match_start","roomId":"room_5","mapName":"Ice Cave","playerId":"p_other"}) in room_5)",
                       "room_joined(room_5,p_test)"}
        << "room_5|Ice Cave|1|1|p_test|Frosty";
    QTest::newRow("error without fields")
        << QByteArray(R"({"type":"error"})") << QStringList{"room_join_failed(error,Sunucu hatası)"} << start;
    // The number 404 becomes "404" and the array becomes its compact JSON text, so listeners get
    // text whatever the server sent.
    QTest::newRow("error fields of other types are turned into text")
        << QByteArray(R"({"type":"error","error":404,"message":["full"]})")
        << QStringList{R"(room_join_failed(404,["full"]))"} << start;
    QTest::newRow("tick passes the whole message")
        << QByteArray(R"({"type":"tick","t":7,"players":[]})")
        << QStringList{R"(game_tick_received({"type":"tick","t":7,"players":[]}))"} << start;
    QTest::newRow("notification passes the whole message")
        << QByteArray(R"({"type":"notification","kind":"invite"})")
        << QStringList{R"(notification_received({"type":"notification","kind":"invite"}))"} << start;
    // The fraction is cut off, not rounded: 12.9 gives 12.
    QTest::newRow("online_count takes the whole number")
        << QByteArray(R"({"type":"online_count","count":12.9})") << QStringList{"online_count_updated(12)"}
        << "room_1|Dazudoziz Arena|1|12|p_test|Frosty";
    QTest::newRow("online_count 0 counts the player himself")
        << QByteArray(R"({"type":"online_count","count":0})") << QStringList{"online_count_updated(1)"} << start;
    QTest::newRow("online_count -3 counts the player himself")
        << QByteArray(R"({"type":"online_count","count":-3})") << QStringList{"online_count_updated(1)"} << start;
    // Limited to 2147483647, the largest 32-bit int, before it is converted. At the other end the
    // count does not go below 1.
    QTest::newRow("online_count 1e300 stays in range")
        << QByteArray(R"({"type":"online_count","count":1e300})") << QStringList{"online_count_updated(2147483647)"}
        << "room_1|Dazudoziz Arena|1|2147483647|p_test|Frosty";
    QTest::newRow("online_count given as text takes the default")
        << QByteArray(R"({"type":"online_count","count":"50"})") << QStringList{"online_count_updated(1)"} << start;
    // In this and the following rows the roomId must not reach the state either, as it belongs to
    // a message that is not understood.
    QTest::newRow("unknown type is ignored") << QByteArray(R"({"type":"dance","roomId":"x"})") << QStringList{} << start;
    QTest::newRow("message without type is ignored") << QByteArray(R"({"list":[],"roomId":"x"})") << QStringList{} << start;
    QTest::newRow("type that is not text is ignored") << QByteArray(R"({"type":7})") << QStringList{} << start;
    QTest::newRow("JSON array frame is ignored")
        << QByteArray(R"([{"type":"joined","roomId":"x"}])") << QStringList{} << start;
    QTest::newRow("text that is not JSON is ignored") << QByteArray("joined room_x") << QStringList{} << start;
    QTest::newRow("cut-off JSON is ignored") << QByteArray(R"({"type":"joined","roomId":"x")") << QStringList{} << start;
    QTest::newRow("empty frame is ignored") << QByteArray() << QStringList{} << start;
}

void TestSocketChannel::server_messages()
{
    QFETCH(QByteArray, frame);
    QFETCH(QStringList, events);
    QFETCH(QString, state);

    open_connection();
    // Set only after connecting; with a room set before, the client would also send a join of its
    // own on connecting.
    _nm->set_current_room_id(QStringLiteral("room_1"));
    const int id = _server->client_ids().last();
    QVERIFY(_server->push(id, frame));
    QVERIFY(_server->push(id, SENTINEL));
    // Waiting for the sentinel works for rows without any signal too, where there is nothing else
    // to wait for.
    QVERIFY(frames_until([this] { return _events.contains(SENTINEL_EVENT); }));

    // The sentinel comes last: every frame is dispatched in the order it arrived.
    QCOMPARE(_events.takeLast(), SENTINEL_EVENT);
    QCOMPARE(_events, events);
    const QString actual = QStringList{_nm->current_room_id(), _nm->current_room_map(), QString::number(_nm->current_team()),
                                       QString::number(_nm->online_players_count()), _nm->player_id(), _nm->nickname()}
                               .join('|');
    QCOMPARE(actual, state);
    // However broken the frame was, it must not cost the connection.
    QVERIFY(_nm->is_connected_to_server());
}

void TestSocketChannel::disconnect_websocket_reconnects_only_with_a_room_data()
{
    QTest::addColumn<QString>("room");
    QTest::newRow("room set: a new connection after 2.0 s that joins it again") << "room_1";
    QTest::newRow("no room: the socket stays closed") << "";
}

void TestSocketChannel::disconnect_websocket_reconnects_only_with_a_room()
{
    QFETCH(QString, room);

    open_connection();
    _nm->set_current_room_id(room);
    const int first_client = _server->client_ids().last();
    _nm->disconnect_websocket();
    QVERIFY(!_nm->is_connected_to_server());
    // No frame runs while the server notices, so the reconnect period counts from the close.
    QVERIFY(events_until([&] { return !_server->client_ids().contains(first_client); }));
    // The first connect wrote a CONNECTING line; with that gone, the counts below cover only what
    // follows the disconnect.
    _log.clear();

    // 119 frames fall just short of 2.0 s and must do nothing; the next one completes the period.
    frames(RECONNECT_FRAMES - 1);
    QCOMPARE(count_lines(RECONNECT_LINE), 0);
    frames(1);
    if (room.isEmpty()) {
        // Three more periods go by, so a late or repeated attempt would be noticed as well.
        frames(3 * RECONNECT_FRAMES);
        QCOMPARE(count_lines(RECONNECT_LINE), 0);
        QCOMPARE(count_lines(CONNECTING_PREFIX), 0);
        QVERIFY(_events.isEmpty());
        return;
    }
    QCOMPARE(count_lines(RECONNECT_LINE), 1);
    QVERIFY(frames_until([this] { return frames_of_last_connection().size() >= 2; }));
    // Frame 0 is the auth and frame 1 the re-join of the room.
    QCOMPARE(Json::get_text(frames_of_last_connection().at(1).json, "roomId"), room);
    // Closed by the client itself: the listeners hear only the new connection.
    QCOMPARE(_events, QStringList{"connected_to_server"});
}

// With no room set there is no reason to reconnect, so after the disconnect the socket must stay
// closed. The abandoned attempt may not complete later either, which would show as a signal or an
// auth at the server.
void TestSocketChannel::disconnect_while_connecting_opens_nothing()
{
    // What a logout does while the lobby's connect is still under way.
    _nm->connect_websocket();
    _nm->disconnect_websocket();
    frames_for_ms(100);
    frames(2 * RECONNECT_FRAMES);
    QVERIFY(!_nm->is_connected_to_server());
    QVERIFY(_events.isEmpty());
    QVERIFY(_server->received_frames().empty());
    // The one line comes from the connect call above; none is added in the 4.0 s of frames.
    QCOMPARE(count_lines(CONNECTING_PREFIX), 1);
}

void TestSocketChannel::server_close_keeps_the_room_and_rejoins()
{
    open_connection();
    _nm->join_room({QStringLiteral("room_1"), 2, QStringLiteral("K1")});
    // Two frames are the auth and the join, so the server knows the player before it hangs up.
    QVERIFY(frames_until([this] { return _server->received_frames().size() >= 2; }));
    _events.clear();

    // The server reports an error and hangs up at once: the error is still heard, then the close.
    const int id = _server->client_ids().last();
    QVERIFY(_server->push(id, R"({"type":"error","error":"room_full"})"));
    QVERIFY(_server->disconnect_client(id));
    // Returns on the frame that reports the close, so the reconnect period is counted from there.
    QVERIFY(frames_until([this] { return _events.contains("connection_closed"); }));
    QCOMPARE(_events, (QStringList{"room_join_failed(room_full,Sunucu hatası)", "connection_closed"}));
    QVERIFY(_log.contains(QStringLiteral("[NetworkManager] Server error received: room_full - Sunucu hatası")));
    QVERIFY(_log.contains(QStringLiteral("[NetworkManager] WebSocket connection closed.")));
    QVERIFY(!_nm->is_connected_to_server());
    // A close by the server, unlike a leave, keeps room, team and invite code. The re-join below
    // is built from them.
    QCOMPARE(_nm->current_room_id(), QStringLiteral("room_1"));
    QCOMPARE(_nm->current_team(), 2);
    QCOMPARE(_nm->current_invite_code(), QStringLiteral("K1"));

    // Exactly 2.0 s of closed frames later the client tries again, on its own.
    frames(RECONNECT_FRAMES - 1);
    QCOMPARE(count_lines(RECONNECT_LINE), 0);
    frames(1);
    QCOMPARE(count_lines(RECONNECT_LINE), 1);
    QVERIFY(frames_until([this] { return frames_of_last_connection().size() >= 2; }));
    QCOMPARE(frames_of_last_connection().at(0).text,
             R"({"action":"auth","playerId":"p_test","nickname":"Frosty","token":")" + TOKEN + R"("})");
    QCOMPARE(frames_of_last_connection().at(1).text,
             QStringLiteral(R"({"action":"join","roomId":"room_1","team":2,"playerId":"p_test","nickname":"Frosty","inviteCode":"K1"})"));
    // Still one: the close is announced once and not again during the wait or the new attempt.
    QCOMPARE(_events.count("connection_closed"), 1);
}

void TestSocketChannel::garbage_and_a_cut_off_frame_leave_the_state_intact()
{
    open_connection();
    _nm->join_room({QStringLiteral("room_1"), 2, QString()});
    _nm->set_current_room_map(QStringLiteral("Ice Cave"));
    _nm->set_online_players_count(7);
    const int id = _server->client_ids().last();
    // The length is given for the first text because it contains a zero byte, at which a plain C
    // string would end. The last one is 300 brackets that are opened and never closed.
    for (const QByteArray& garbage : {QByteArray("\xff\xfe\x00 not text", 12), QByteArray("{{{{"), QByteArray("[1,2]"),
                                      QByteArray("null"), QByteArray(R"({"type":"joined","roomId":)"),
                                      QByteArray(300, '[')}) {
        QVERIFY(_server->push(id, garbage));
    }
    QVERIFY(_server->push(id, SENTINEL));
    QVERIFY(frames_until([this] { return _events.contains(SENTINEL_EVENT); }));
    // None of the six caused a signal, and the sentinel behind them still arrived, so the
    // connection has survived them.
    QCOMPARE(_events, QStringList{SENTINEL_EVENT});

    // A large frame is cut off when the server goes away in the middle of sending it.
    QByteArray big = R"({"type":"tick","pad":")";
    // 6 MiB are too much to be sent in one go, so that the server can be destroyed while part of
    // it is still waiting. The single round of events after the push only gets the sending
    // started.
    big += QByteArray(6 * 1024 * 1024, 'x');
    big += R"("})";
    QVERIFY(_server->push(id, big));
    QCoreApplication::processEvents();
    _server.reset();
    _events.clear();
    QVERIFY(frames_until([this] { return _events.contains("connection_closed"); }));
    // Should the whole frame have made it before the hang-up, it is an ordinary tick.
    _events.removeIf([](const QString& event) { return event.startsWith("game_tick_received"); });
    QCOMPARE(_events, QStringList{"connection_closed"});

    // With nobody listening the client keeps trying, and keeps what it knew.
    frames_for_ms(300);
    frames(2 * RECONNECT_FRAMES);
    // Not an exact count: frames_until() and frames_for_ms() have run a number of frames that
    // depends on wall time, so only a lower bound is certain.
    QVERIFY(count_lines(RECONNECT_LINE) >= 1);
    QCOMPARE(_nm->current_room_id(), QStringLiteral("room_1"));
    QCOMPARE(_nm->current_team(), 2);
    QCOMPARE(_nm->current_room_map(), QStringLiteral("Ice Cave"));
    QCOMPARE(_nm->online_players_count(), 7);
    QCOMPARE(_nm->player_id(), QStringLiteral("p_test"));
    QCOMPARE(_events, QStringList{"connection_closed"});
}

void TestSocketChannel::unstartable_url_warns_and_retries()
{
    // The space makes the URL invalid, so the attempt fails before any socket is opened.
    _nm->set_server_host(QStringLiteral("bad host"));
    _nm->join_room({QStringLiteral("room_1"), 1, QString()});
    const QString warning = QStringLiteral("Could not connect to WebSocket URL: ws://bad host:%1/ws").arg(_server->port());
    // Looked up without running a frame or an event: join_room() itself must already have tried
    // and warned.
    QCOMPARE(_log.count_starting_with(warning, LogCapture::Kind::Warning), 1);
    QVERIFY(!_nm->is_connected_to_server());

    frames(RECONNECT_FRAMES - 1);
    QCOMPARE(count_lines(RECONNECT_LINE), 0);
    frames(1);
    QCOMPARE(count_lines(RECONNECT_LINE), 1);
    // Counted over the whole test, so the retry has added exactly one warning to the first.
    QCOMPARE(_log.count_starting_with(warning, LogCapture::Kind::Warning), 2);

    // Once the address is right, the next attempt delivers what waited.
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    // Another full period has to pass, since the failed second attempt started the wait anew.
    frames(RECONNECT_FRAMES);
    QVERIFY(frames_until([this] { return _server->received_frames().size() >= 3; }));
    // The first join is the client's own for its current room, the second the one that has waited
    // in the queue through two failed attempts.
    QCOMPARE(summaries(_server->received_frames()), (QStringList{"auth", "join room_1", "join room_1 +cosmetics"}));
}

void TestSocketChannel::server_that_never_answers_is_given_up_and_retried()
{
    // The peer server always answers; a bare listener that takes the connection and never replies
    // to the upgrade stands in for a hung game server.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = silent.nextPendingConnection()) {
            held.append(socket);
        }
    });
    _nm->set_server_ws_port(silent.serverPort());
    _nm->join_room({QStringLiteral("room_1"), 1, QString()});
    QCOMPARE(count_lines(CONNECTING_PREFIX), 1);

    // The time-out in frames, at 60 to the second. It is taken from SocketChannel, so the test
    // follows a change of that constant.
    const int stall_frames = static_cast<int>(SocketChannel::STALLED_SOCKET_TIMEOUT * 60);
    QVERIFY(frames_until([&] { return !held.isEmpty(); }));
    // Reaching the listener takes an unknown number of frames, and they already count towards the
    // time-out. The loop therefore goes on from the tree's own counter and ends with stall_frames
    // - 1 frames run, one short of giving up.
    const int taken = static_cast<int>(_tree->process_frames());
    for (int frame = taken; frame < stall_frames - 1; ++frame) {
        QCoreApplication::processEvents();
        _tree->advance(FRAME);
    }
    QVERIFY(!_nm->is_connected_to_server());
    QCOMPARE(count_lines(CONNECTING_PREFIX), 1);

    // Given up at the time-out; the usual reconnect period later it tries again, now at a server
    // that answers, and what waited is delivered.
    _nm->set_server_ws_port(_server->port());
    // The first of these frames reaches the time-out, and 119 more leave the reconnect period one
    // frame short. The single frame below completes it.
    frames(1 + RECONNECT_FRAMES - 1);
    QCOMPARE(count_lines(CONNECTING_PREFIX), 1);
    frames(1);
    QCOMPARE(count_lines(CONNECTING_PREFIX), 2);
    QVERIFY(frames_until([this] { return _server->received_frames().size() >= 3; }));
    QCOMPARE(summaries(_server->received_frames()), (QStringList{"auth", "join room_1", "join room_1 +cosmetics"}));
    QCOMPARE(_nm->current_room_id(), QStringLiteral("room_1"));
}

void TestSocketChannel::connection_attempts_follow_the_reconnect_period_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("room");

    // The arena keeps sending input every frame whatever the socket does.
    QTest::newRow("input every frame to a refused port: attempts at 0, 2.0 and 4.0 s") << "refused" << "";
    QTest::newRow("the same with a room set, whose reconnect timer runs too") << "refused" << "room_1";
    // Here the close comes first, and the send right after it need not wait out the 2.0 s. Only
    // the attempts that follow are spaced.
    QTest::newRow("the first send after a close connects at once, then every 2.0 s") << "closed" << "room_1";
}

void TestSocketChannel::connection_attempts_follow_the_reconnect_period()
{
    QFETCH(QString, start);
    QFETCH(QString, room);

    if (start == "closed") {
        open_connection();
        const int id = _server->client_ids().last();
        QVERIFY(_server->disconnect_client(id));
        // The client must have noticed the close before the loop starts, or the first inputs would
        // go to a socket it still takes for open.
        QVERIFY(frames_until([this] { return _events.contains("connection_closed"); }));
    }
    // Nothing listens on the port any more: every attempt is refused.
    _server.reset();
    // Set after the connection is gone, so that the reconnect timer runs beside the attempts
    // started by sending input. Together they still must not make more than one attempt per
    // period.
    _nm->set_current_room_id(room);
    _log.clear();

    QList<double> attempts;
    constexpr int FRAMES = 300;  // 5.0 s
    for (int frame = 0; frame < FRAMES; ++frame) {
        // Taken before the send, because an attempt may start either in the send itself or in the
        // frame after it. Both count for the same frame number.
        const int before = count_lines(CONNECTING_PREFIX);
        _nm->send_player_input({frame, 0.0, 1.0, 0.0, 0.0, false, false, false, frame});
        _tree->advance(FRAME);
        if (count_lines(CONNECTING_PREFIX) > before) {
            // Rounded to hundredths so that the times can be compared exactly: frames 0, 120 and
            // 240 give 0.0, 2.0 and 4.0. The loop ends at frame 300, before a fourth attempt would
            // be due at 360.
            attempts.append(std::round(frame * FRAME * 100.0) / 100.0);
            // Time for the refusal to arrive before the next frame.
            events_until([] { return false; }, 200);
        }
    }
    QCOMPARE(attempts, (QList<double>{0.0, 2.0, 4.0}));
}

void TestSocketChannel::server_text_reaches_the_console_on_one_line()
{
    open_connection();
    // Holds a line break followed by what looks like a console line of the client's own, and a
    // "%1" that a later arg() call could fill in by mistake.
    const QString forged = QStringLiteral("room_full\n[NetworkManager] WebSocket connected to evil:1 %1");
    JsonValue error = JsonValue::object();
    error["type"] = "error";
    error["error"] = Json::from_qstring(forged);
    error["message"] = std::string(5000, 'x');
    QVERIFY(_server->push(_server->client_ids().last(), Json::dump_compact(error)));
    QVERIFY(frames_until([this] { return !_events.isEmpty(); }));

    const QString prefix = QStringLiteral("[NetworkManager] Server error received: ");
    QCOMPARE(count_lines(prefix), 1);
    // Counts lines that begin with the forged text. It may appear only inside the error line,
    // where the line break has become a space.
    QCOMPARE(count_lines(QStringLiteral("[NetworkManager] WebSocket connected to evil")), 0);
    for (const LogCapture::Line& line : _log.all()) {
        if (line.text.startsWith(prefix)) {
            QVERIFY(!line.text.contains(u'\n'));
            // The "%1" at the end must still be there, so the server's text was not used as a
            // format.
            QVERIFY(line.text.contains(QStringLiteral("room_full [NetworkManager] WebSocket connected to evil:1 %1")));
            // The message is cut off at 200 characters.
            QCOMPARE(line.text.mid(line.text.indexOf(QStringLiteral(" - ")) + 3), QString(200, u'x') + "...");
        }
    }
}

void TestSocketChannel::frame_beyond_the_frame_cap_is_refused()
{
    // The peer server sends big messages in small frames, as servers do; this one sends a single
    // frame announced at 2 MiB, which the client refuses before holding it.
    QWebSocketServer server(QStringLiteral("one big frame"), QWebSocketServer::NonSecureMode);
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QList<QWebSocket*> sockets;
    connect(&server, &QWebSocketServer::newConnection, this, [&] {
        while (QWebSocket* socket = server.nextPendingConnection()) {
            sockets.append(socket);
            // Larger than the 2 MiB message, so it goes out as one frame and is not split up. With
            // small frames the cap on a single frame would not be reached.
            socket->setOutgoingFrameSize(4 * 1024 * 1024);
        }
    });
    _nm->set_server_ws_port(server.serverPort());
    _nm->connect_websocket();
    // Either side may be ready first. Both are needed, because the message is sent through the
    // first accepted socket.
    QVERIFY(frames_until([&] { return _nm->is_connected_to_server() && !sockets.isEmpty(); }));
    _events.clear();

    const QString big = QStringLiteral(R"({"type":"tick","pad":")") + QString(2 * 1024 * 1024, u'x') + QStringLiteral(R"("})");
    sockets.first()->sendTextMessage(big);
    sockets.first()->flush();
    // Given 5 s instead of the usual 2, as the message is large.
    QVERIFY(frames_until([this] { return _events.contains("connection_closed"); }, 5000));
    // No game_tick_received stands before the close: the client ended the connection without
    // passing on any of the message.
    QCOMPARE(_events, QStringList{"connection_closed"});
    qDeleteAll(sockets);
}

QTEST_MAIN(TestSocketChannel)
#include "tst_socket_channel.moc"

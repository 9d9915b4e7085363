// The peer server's match as a player's client sees it: raw WebSockets on 127.0.0.1 sending the
// client's actions, the match stepped by hand with PeerGame::advance.

#include "peer/PeerServer.h"

#include "arena/sim/DefaultMapShape.h"
#include "arena/sim/MovementStep.h"
#include "arena/sim/TickMessage.h"
#include "engine/json/Json.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWebSocket>

#include <array>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

using nlohmann::ordered_json;

namespace {

// Real-time limit in milliseconds for one wait. Match time is separate: a test can step 300 match
// seconds and still need only a few milliseconds here.
constexpr int WAIT_MS = 2000;
// The room that tests join unless they ask for a quick match. The room list row of the HTTP test
// expects this same id, so change both together.
const QString ROOM = QStringLiteral("room_frostbite_1");
// The client's input cadence: a message every second fixed step.
constexpr int64_t INPUT_SPACING_MS = 33;

// Runs the event loop until the condition holds or the time is up; wakes every few milliseconds
// to look, and returns as soon as it holds.
bool wait_until(const std::function<bool()>& done, int timeout_ms = WAIT_MS)
{
    // The condition is tested before the clock, so one that already holds returns without handling
    // any event, and a result that comes with the last wake-up still counts.
    QElapsedTimer clock;
    clock.start();
    // The timer has no slot. Its timeouts exist to end WaitForMoreEvents, which would otherwise
    // block past the limit when no socket traffic arrives.
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > timeout_ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// ordered_json keeps keys in the order they were sent, so comparing this list with a QStringList
// checks the order of the fields as well as their names.
QStringList keys_of(const ordered_json& object)
{
    QStringList keys;
    for (const auto& item : object.items()) {
        keys.append(QString::fromStdString(item.key()));
    }
    return keys;
}

// Returns a pointer into the given tick, or null when the players array is missing or the id is
// not in it. The tick must outlive the pointer: with a temporary from last(), use the result
// within the same expression.
const ordered_json* player_in(const ordered_json& tick, const QString& id)
{
    const auto players = tick.find("players");
    if (players == tick.end() || !players->is_array()) {
        return nullptr;
    }
    for (const ordered_json& player : *players) {
        if (Json::get_text(player, "id") == id) {
            return &player;
        }
    }
    return nullptr;
}

// The events are copied out, so the result may outlive the tick. No match gives an empty vector,
// which tests use to show that something did not happen.
std::vector<ordered_json> events_of(const ordered_json& tick, const QString& type)
{
    std::vector<ordered_json> found;
    for (const ordered_json& event : Json::get_array(tick, "events")) {
        if (Json::get_text(event, "type") == type) {
            found.push_back(event);
        }
    }
    return found;
}

// One player's raw WebSocket: what it sent is the client's action, what it got is kept in order.
class PlayerSocket {
public:
    PlayerSocket(const QString& player_id, const QString& nickname) : id(player_id), nickname(nickname)
    {
        // Keeps a proxy configured on the machine from taking over the loopback connection.
        socket.setProxy(QNetworkProxy::NoProxy);
        // The handler captures this, so the object must stay at one address; tests keep it behind
        // a unique_ptr or as a plain local.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            // With exceptions turned off, text that is not JSON is stored as a discarded value
            // instead of throwing out of the event loop, and it still takes its place in the
            // order.
            messages.push_back(ordered_json::parse(text.toStdString(), nullptr, false));
        });
    }

    // Only the connected state ends the wait early, so a refused connection also takes the full
    // time limit before this returns false.
    bool open(const QString& url)
    {
        socket.open(QUrl(url));
        return wait_until([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }

    void send(const ordered_json& message) { socket.sendTextMessage(QString::fromStdString(message.dump())); }

    // Only sends. The answer arrives later as a "joined" message, which the caller has to wait for
    // before relying on the place in the room.
    void join(const QString& room, int team)
    {
        send({{"action", "join"}, {"roomId", room.toStdString()}, {"team", team}, {"playerId", id.toStdString()},
              {"nickname", nickname.toStdString()}, {"inviteCode", ""}, {"cosmetics", ordered_json::array()}});
    }

    // The timestamp is the client's own clock in milliseconds and is chosen by the test, so the
    // spacing between inputs does not depend on how fast the test runs. Pitch and sprint stay
    // fixed.
    void input(int seq, int64_t ts, float mx, float mz, bool jump = false, bool fire = false, float yaw = 0.0f)
    {
        send({{"action", "input"}, {"seq", seq}, {"mx", mx}, {"mz", mz}, {"yaw", yaw}, {"pitch", 0.0},
              {"jump", jump}, {"fire", fire}, {"sprint", false}, {"ts", ts}});
    }

    // Claims a hit on the target. Tests that want it to count send an input with fire set first,
    // because a report without a throw is expected to leave the target's hp alone.
    void hit(const QString& target, bool purple)
    {
        send({{"action", "hit"}, {"targetId", target.toStdString()}, {"ts", 0}, {"damage", purple ? 56 : 28},
              {"isPurple", purple}});
    }

    // Counts over the whole history, which is not cleared between steps. Waits therefore name
    // running totals: after two statuses, the next one is awaited as count 3.
    int count(const QString& type) const
    {
        return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&type](const ordered_json& message) {
            return Json::get_text(message, "type") == type;
        }));
    }

    // Searches from the newest message back and returns a copy, since messages can grow and move
    // its storage while the event loop runs. With no match it returns an empty object, in which
    // later lookups find no fields.
    ordered_json last(const QString& type) const
    {
        for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
            if (Json::get_text(*it, "type") == type) {
                return *it;
            }
        }
        return ordered_json::object();
    }

    bool wait_for(const QString& type, int count_at_least)
    {
        return wait_until([&] { return count(type) >= count_at_least; });
    }

    QString id;
    QString nickname;
    QWebSocket socket;
    // Append only, in order of arrival; front() is thus the first answer the server gave on this
    // connection.
    std::vector<ordered_json> messages;
};

}  // namespace

// Each test, and each data row, builds its own server with start() and works through the helpers
// below. A usual round is to send actions, wait until the server has the frames, step the match,
// then read the newest tick.
class TestPeerMatch : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void join_answers_and_ticks_carry_every_field();
    void input_moves_the_player_as_movement_step_does_data();
    void input_moves_the_player_as_movement_step_does();
    void hit_reports_count_only_when_they_can_data();
    void hit_reports_count_only_when_they_can();
    void a_kill_scores_and_the_target_respawns();
    void bots_fill_the_places_move_and_throw();
    void countdown_then_the_clock_runs_data();
    void countdown_then_the_clock_runs();
    void match_end_names_the_winner_and_restarts_data();
    void match_end_names_the_winner_and_restarts();
    void quick_match_counts_down_then_starts();
    void quick_match_pools_players_by_the_map_they_ask_for();
    void leaving_removes_the_player_data();
    void leaving_removes_the_player();
    void http_defaults_answer_and_scripts_win_data();
    void http_defaults_answer_and_scripts_win();
    void program_plays_on_its_own_clock();

private:
    void start(bool fill_with_bots);
    // Connects a player and joins it to the room; null when that failed.
    PlayerSocket* join(const QString& id, const QString& nickname, int team, const QString& room = ROOM);
    // Advances the match and waits for the tick each playing client gets.
    bool step(double seconds);
    // Waits until the server has received this many more frames.
    bool server_received(std::size_t before, std::size_t more);
    // Past the start countdown, into the running match.
    bool start_playing() { return step(_game->options().start_countdown_seconds); }

    // Declared before the players, so that the sockets also go first if the object is destroyed
    // without cleanup().
    std::unique_ptr<PeerServer> _server;
    // Borrowed from the server by start(); valid only while _server lives.
    PeerGame* _game = nullptr;
    // The clients that step() looks at. A socket kept in a local variable instead is not waited
    // for.
    std::vector<std::unique_ptr<PlayerSocket>> _players;
};

void TestPeerMatch::cleanup()
{
    // Qt Test calls cleanup after every test function and data row, failed ones too. Clients are
    // closed while their server still exists, and the borrowed game pointer is cleared once the
    // server is gone.
    _players.clear();
    _server.reset();
    _game = nullptr;
}

void TestPeerMatch::start(bool fill_with_bots)
{
    // Apart from the bots the options keep their defaults, and several tests have those defaults
    // written in as numbers: 5 seconds of start countdown, 300 seconds of match. The game is
    // enabled before listening, so a client that connects finds it there.
    _server = std::make_unique<PeerServer>();
    PeerGameOptions options;
    options.fill_with_bots = fill_with_bots;
    _game = &_server->enable_game(options);
    QVERIFY(_server->listen());
}

PlayerSocket* TestPeerMatch::join(const QString& id, const QString& nickname, int team, const QString& room)
{
    // The socket enters _players only after the server has answered, so a failed join leaves no
    // half-joined client for step() to consider. The returned pointer stays good while more
    // players join, because the vector moves the unique_ptrs and not the sockets.
    auto player = std::make_unique<PlayerSocket>(id, nickname);
    if (!player->open(_server->ws_url())) {
        return nullptr;
    }
    player->join(room, team);
    if (!player->wait_for("joined", 1)) {
        return nullptr;
    }
    _players.push_back(std::move(player));
    return _players.back().get();
}

bool TestPeerMatch::step(double seconds)
{
    // Tick counts are taken before the advance, so a new tick is recognised by a higher count
    // however quickly it arrives.
    std::vector<std::pair<PlayerSocket*, int>> waiting;
    for (const auto& player : _players) {
        const PeerRoom* room = _game->room(Json::get_text(player->last("joined"), "roomId"));
        // Waits only for clients that are connected and have a place in the room they last joined.
        // Someone who left or closed the socket gets no more ticks, and waiting for them would run
        // into the time limit.
        if (player->socket.state() == QAbstractSocket::ConnectedState && room && room->match().find(player->id)) {
            waiting.emplace_back(player.get(), player->count("tick"));
        }
    }
    // A step of 0.0 is useful too: it brings out a tick showing the messages received so far
    // without moving the match clock. With nobody to wait for, all_of over the empty list is true
    // and the step succeeds at once.
    _game->advance(seconds);
    return wait_until([&waiting] {
        return std::all_of(waiting.begin(), waiting.end(),
                           [](const auto& entry) { return entry.first->count("tick") > entry.second; });
    });
}

bool TestPeerMatch::server_received(std::size_t before, std::size_t more)
{
    // Take the count before sending, then wait here before stepping: frames cross a real socket,
    // and a step made too early would miss them. With 4 frames before and 2 sent, this waits for
    // 6. Frames from all clients count, so nobody else should be sending meanwhile.
    return wait_until([&] { return _server->received_frames().size() >= before + more; });
}

// --- joining and the tick ----------------------------------------------------------------------

void TestPeerMatch::join_answers_and_ticks_carry_every_field()
{
    start(true);
    // Built by hand instead of through join(), which sends an empty cosmetics list; this test
    // needs a filled one, and then a second join that has none.
    auto alice = std::make_unique<PlayerSocket>("p_alice", "Alice");
    QVERIFY(alice->open(_server->ws_url()));
    const ordered_json hat = {{"slot", "head"}, {"id", "hat_1"}};
    // The list holds one record and the bare number 5. Only the record may come back in the tick,
    // which the last check on the player's own entry confirms.
    alice->send({{"action", "join"}, {"roomId", ROOM.toStdString()}, {"team", 2}, {"playerId", "p_alice"},
                 {"nickname", "Alice"}, {"inviteCode", ""}, {"cosmetics", ordered_json::array({hat, 5})}});
    QVERIFY(alice->wait_for("joined", 1));
    // The automatic re-join the client sends on every connect: no cosmetics, same player.
    alice->send({{"action", "join"}, {"roomId", ROOM.toStdString()}, {"team", 2}, {"playerId", "p_alice"},
                 {"nickname", "Alice"}, {"inviteCode", ""}});
    QVERIFY(alice->wait_for("joined", 2));
    _players.push_back(std::move(alice));
    PlayerSocket& player = *_players.back();

    const ordered_json joined = player.last("joined");
    // The order of the keys is part of the comparison here and in the key checks below.
    QCOMPARE(keys_of(joined), QStringList({"type", "roomId", "playerId", "team", "mapName", "isMatchmaking"}));
    QCOMPARE(Json::get_text(joined, "roomId"), ROOM);
    QCOMPARE(Json::get_text(joined, "playerId"), QString("p_alice"));
    QCOMPARE(Json::get_int(joined, "team"), 2);
    QCOMPARE(Json::get_text(joined, "mapName"), QString("Dazudoziz Arena"));
    // The default is true, so a missing field fails the check instead of passing as false.
    QCOMPARE(Json::get_bool(joined, "isMatchmaking", true), false);

    QVERIFY(step(0.0));
    const ordered_json first = player.last("tick");
    QCOMPARE(keys_of(first), QStringList({"type", "scoreA", "scoreB", "time", "startCountdown", "matchEnded",
                                          "winner", "players", "balls", "events"}));
    const QStringList player_keys = {"id",   "team", "name", "bot",    "px",       "py",    "pz",     "vx",
                                     "vz",   "yaw",  "hp",   "max_hp", "last_seq", "kills", "deaths", "cosmetics"};
    for (const ordered_json& entry : Json::get_array(first, "players")) {
        QCOMPARE(keys_of(entry), player_keys);
    }
    // Two joins were sent but one event is expected: the re-join must not announce the player
    // again, and the nine bots must not be announced at all.
    const std::vector<ordered_json> joins = events_of(first, "join");
    QCOMPARE(int(joins.size()), 1);
    QCOMPARE(keys_of(joins[0]), QStringList({"type", "source", "target", "msg"}));
    QCOMPARE(Json::get_text(joins[0], "msg"), QString("Alice joined Seals!"));

    // Read back the way the client reads it: one person among bots, where the client puts a new
    // Seal, wearing the one item that was a record.
    const TickMessage tick = TickMessage::from_json(first, "p_alice", TeamId::Penguins, QVector3D());
    // Two teams of five make ten places; with one person in, bots take the other nine.
    QCOMPARE(int(tick.players.size()), 10);
    QCOMPARE(std::count_if(tick.players.begin(), tick.players.end(), [](const auto& p) { return p.bot; }), 9);
    const TickPlayerState* own = tick.find_player("p_alice");
    QVERIFY(own);
    QCOMPARE(own->team, TeamId::Seals);
    // Team 2 starts at z = 10 with yaw 180, opposite team 1, which the movement test below expects
    // at z = -10.
    QCOMPARE(own->position, QVector3D(0.0f, 0.0f, 10.0f));
    QCOMPARE(own->yaw, 180.0f);
    QCOMPARE(own->hp, 100);
    QVERIFY(own->cosmetics == ordered_json::array({hat}));

    // Snowballs with every field once the bots throw.
    QVERIFY(start_playing());
    // At most 100 steps of 0.1, so bots have ten match seconds to throw. The loop stops at the
    // first tick with a snowball in it, as a later tick may have none.
    for (int i = 0; i < 100 && Json::get_array(player.last("tick"), "balls").empty(); ++i) {
        QVERIFY(step(0.1));
    }
    // Turns running out of steps into a failure; without it the loop over an empty list would
    // check no fields and still pass.
    QVERIFY(!Json::get_array(player.last("tick"), "balls").empty());
    for (const ordered_json& ball : Json::get_array(player.last("tick"), "balls")) {
        QCOMPARE(keys_of(ball), QStringList({"id", "px", "py", "pz", "vx", "vy", "vz", "team", "owner"}));
    }
}

// --- movement ----------------------------------------------------------------------------------

void TestPeerMatch::input_moves_the_player_as_movement_step_does_data()
{
    QTest::addColumn<float>("mx");
    QTest::addColumn<float>("mz");
    QTest::addColumn<bool>("jump");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<bool>("in_countdown");

    // The inputs column counts messages, and each stands for two steps of 1/60 second: 10 messages
    // are a third of a second of walking, 45 are one and a half.
    QTest::newRow("walk north") << 0.0f << 1.0f << false << 10 << false;
    // 0.7071 on both axes gives a direction of length 1, the same as walking straight.
    QTest::newRow("run diagonally") << 0.7071f << 0.7071f << false << 20 << false;
    QTest::newRow("jump while walking") << 1.0f << 0.0f << true << 12 << false;
    QTest::newRow("into the centre block") << 0.0f << 1.0f << false << 45 << false;
    // Same kind of input as the other rows, but the player has to stay at its start, jump
    // included.
    QTest::newRow("held by the countdown") << 1.0f << 0.0f << true << 10 << true;
}

void TestPeerMatch::input_moves_the_player_as_movement_step_does()
{
    QFETCH(float, mx);
    QFETCH(float, mz);
    QFETCH(bool, jump);
    QFETCH(int, inputs);
    QFETCH(bool, in_countdown);

    start(false);
    PlayerSocket* alice = join("p_alice", "Alice", 1);
    QVERIFY(alice);
    if (!in_countdown) {
        QVERIFY(start_playing());
    }

    // Taken after joining, so the join frame is not mistaken for one of the inputs.
    const std::size_t before = _server->received_frames().size();
    for (int seq = 1; seq <= inputs; ++seq) {
        // Timestamps run 1033, 1066, 1099 and so on, evenly spaced whatever the real sending
        // speed. Only the first message carries the jump.
        alice->input(seq, 1000 + seq * INPUT_SPACING_MS, mx, mz, jump && seq == 1);
    }
    QVERIFY(server_received(before, std::size_t(inputs)));
    // No match time passes, so the movement in this tick has to come from the messages alone.
    QVERIFY(step(0.0));

    // Each message stands for the two fixed steps it covers, through the client's own step; a
    // jump belongs to the second, the step that sent it.
    const DefaultMapShape map;
    // Team 1's start, at rest. In the countdown row the loop below does not run, and this stays
    // the expected result.
    MovementState expected{QVector3D(0.0f, 0.0f, -10.0f), QVector3D(), true};
    for (int seq = 1; seq <= inputs && !in_countdown; ++seq) {
        // For the jump row the order is step, jump, step. Jumping before the first step would put
        // the player one fixed step further along its arc than the server does.
        MovementStep::step(expected, mx, mz, 1.0f / 60.0f, map, {});
        if (jump && seq == 1) {
            MovementStep::jump(expected);
        }
        MovementStep::step(expected, mx, mz, 1.0f / 60.0f, map, {});
    }

    const TickMessage tick = TickMessage::from_json(alice->last("tick"), alice->id, TeamId::Penguins, QVector3D());
    const TickPlayerState* own = tick.find_player(alice->id);
    QVERIFY(own);
    // Holds for the countdown row too: inputs that may not move the player are still acknowledged
    // by their sequence number.
    QCOMPARE(own->last_seq, inputs);
    // Leaves room for float rounding, as the server's numbers have been through JSON text while
    // the expected ones were computed here.
    const float tolerance = 1e-3f;
    QVERIFY2((own->position - expected.position).length() < tolerance,
             qPrintable(QString("server (%1, %2, %3), step (%4, %5, %6)")
                            .arg(own->position.x()).arg(own->position.y()).arg(own->position.z())
                            .arg(expected.position.x()).arg(expected.position.y()).arg(expected.position.z())));
    QVERIFY(std::abs(own->velocity.x() - expected.velocity.x()) < tolerance);
    QVERIFY(std::abs(own->velocity.z() - expected.velocity.z()) < tolerance);
    // A held player must not have moved at all, so this comparison goes without the tolerance.
    if (in_countdown) {
        QCOMPARE(own->position, QVector3D(0.0f, 0.0f, -10.0f));
    }
}

// --- hits, kills and respawns ------------------------------------------------------------------

void TestPeerMatch::hit_reports_count_only_when_they_can_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<bool>("thrown");
    QTest::addColumn<bool>("at_enemy");
    QTest::addColumn<bool>("purple");
    QTest::addColumn<int>("hp");

    // Everybody starts with 100 hp. A plain hit takes 28 and leaves 72; a purple one takes 56 and
    // leaves 44. In the rows that expect 100 the report has to be ignored.
    QTest::newRow("a hit") << true << true << true << false << 72;
    QTest::newRow("a purple hit") << true << true << true << true << 44;
    QTest::newRow("no snowball thrown") << true << false << true << false << 100;
    QTest::newRow("a team-mate") << true << true << false << false << 100;
    QTest::newRow("during the countdown") << false << true << true << false << 100;
}

void TestPeerMatch::hit_reports_count_only_when_they_can()
{
    QFETCH(bool, playing);
    QFETCH(bool, thrown);
    QFETCH(bool, at_enemy);
    QFETCH(bool, purple);
    QFETCH(int, hp);

    start(true);
    PlayerSocket* alice = join("p_alice", "Alice", 1);
    QVERIFY(alice);
    if (playing) {
        QVERIFY(start_playing());
    } else {
        // The countdown row also needs a tick, because the target is picked from one; a step of
        // zero gives it without using up the countdown.
        QVERIFY(step(0.0));
    }
    QString target;
    for (const ordered_json& entry : Json::get_array(alice->last("tick"), "players")) {
        // Comparing the two booleans picks the side: with at_enemy true only bots of team 2 fit,
        // with it false only those of team 1. Asking for a bot keeps Alice from becoming her own
        // team-mate target. The last one that fits is used.
        if (Json::get_bool(entry, "bot") && (Json::get_int(entry, "team") == 2) == at_enemy) {
            target = Json::get_text(entry, "id");
        }
    }
    QVERIFY(!target.isEmpty());

    const std::size_t before = _server->received_frames().size();
    // The input goes first on the same socket, so the throw is known before the hit that depends
    // on it. In the row without a throw the input is still sent, with fire off, which keeps the
    // number of frames at two.
    alice->input(1, 1000, 0.0f, 0.0f, false, thrown);
    alice->hit(target, purple);
    QVERIFY(server_received(before, 2));
    QVERIFY(step(0.0));

    const ordered_json tick = alice->last("tick");
    QCOMPARE(Json::get_int(*player_in(tick, target), "hp"), hp);
    const std::vector<ordered_json> hits = events_of(tick, "hit");
    // The expected hp decides the expected events: damage comes with exactly one hit event, an
    // ignored report with none.
    QCOMPARE(hits.size(), std::size_t(hp < 100 ? 1 : 0));
    if (!hits.empty()) {
        QCOMPARE(Json::get_text(hits[0], "source"), alice->id);
        QCOMPARE(Json::get_text(hits[0], "target"), target);
    }
}

void TestPeerMatch::a_kill_scores_and_the_target_respawns()
{
    start(true);
    PlayerSocket* alice = join("p_alice", "Alice", 1);
    QVERIFY(alice);
    QVERIFY(start_playing());
    // A copy of the last team 2 entry. Alice is the only person, so it is a bot, and its position
    // in this tick is its start, to be compared after the respawn.
    ordered_json target_entry;
    for (const ordered_json& entry : Json::get_array(alice->last("tick"), "players")) {
        if (Json::get_int(entry, "team") == 2) {
            target_entry = entry;
        }
    }
    const QString target = Json::get_text(target_entry, "id");
    const QVector3D start(Json::get_float(target_entry, "px"), 0.0f, Json::get_float(target_entry, "pz"));

    // 28 + 56 + 56 takes all 100.
    const std::size_t before = _server->received_frames().size();
    // The shots are one second apart by the client's clock and each is a throw followed by its
    // hit, six frames in all. The first is plain, the others purple: 100 - 28 = 72, 72 - 56 = 16,
    // and the last takes more than is left.
    for (int shot = 0; shot < 3; ++shot) {
        alice->input(shot + 1, 1000 + shot * 1000, 0.0f, 0.0f, false, true);
        alice->hit(target, shot > 0);
    }
    QVERIFY(server_received(before, 6));
    QVERIFY(step(0.0));

    ordered_json tick = alice->last("tick");
    // The third hit would go to -40; hp is expected to stop at 0.
    QCOMPARE(Json::get_int(*player_in(tick, target), "hp"), 0);
    QCOMPARE(Json::get_int(*player_in(tick, target), "deaths"), 1);
    QCOMPARE(Json::get_int(*player_in(tick, alice->id), "kills"), 1);
    // Alice is on team 1, whose kills count in scoreA.
    QCOMPARE(Json::get_int(tick, "scoreA"), 1);
    QCOMPARE(Json::get_int(tick, "scoreB"), 0);
    const std::vector<ordered_json> kills = events_of(tick, "kill");
    QCOMPARE(kills.size(), std::size_t(1));
    QCOMPARE(Json::get_text(kills[0], "source"), alice->id);
    QCOMPARE(Json::get_text(kills[0], "target"), target);
    QCOMPARE(Json::get_text(kills[0], "msg"),
             QString("Alice tagged out ") + Json::get_text(*player_in(tick, target), "name"));

    // Still down a moment before the respawn time, back at its start right at it.
    QVERIFY(step(_game->options().respawn_seconds - 0.1));
    QCOMPARE(Json::get_int(*player_in(alice->last("tick"), target), "hp"), 0);
    QVERIFY(step(0.1));
    tick = alice->last("tick");
    // A reference into tick, so tick must not be assigned again while it is in use.
    const ordered_json& respawned = *player_in(tick, target);
    QCOMPARE(Json::get_int(respawned, "hp"), 100);
    QCOMPARE(QVector3D(Json::get_float(respawned, "px"), 0.0f, Json::get_float(respawned, "pz")), start);
    const std::vector<ordered_json> respawns = events_of(tick, "respawn");
    // Asks only that the target is among those who respawned, so another player coming back in the
    // same tick does no harm.
    QVERIFY(std::any_of(respawns.begin(), respawns.end(),
                        [&target](const ordered_json& event) { return Json::get_text(event, "source") == target; }));
}

// --- bots --------------------------------------------------------------------------------------

void TestPeerMatch::bots_fill_the_places_move_and_throw()
{
    start(true);
    PlayerSocket* alice = join("p_alice", "Alice", 1);
    QVERIFY(alice);
    // Looks the room up on each call and counts both teams with their bots, so the result should
    // stay at five a side however many people are in.
    const auto team_counts = [this] {
        const PeerMatch& match = _game->room(ROOM)->match();
        return std::make_pair(match.count(1, false), match.count(2, false));
    };
    QCOMPARE(team_counts(), std::make_pair(5, 5));
    QCOMPARE(_game->room(ROOM)->match().bots(), 9);

    // A second person takes a bot's place, and gets it back on leaving.
    PlayerSocket* bob = join("p_bob", "Bob", 2);
    QVERIFY(bob);
    QCOMPARE(team_counts(), std::make_pair(5, 5));
    // Bob takes one of the nine bot places in team 2; the team sizes stay as they were.
    QCOMPARE(_game->room(ROOM)->match().bots(), 8);
    bob->send({{"action", "leave"}});
    // Leaving is not answered with a message the test could wait for, so it watches the number of
    // people in the match itself. The bot must be back at that moment, without a step in between.
    QVERIFY(wait_until([this] { return _game->room(ROOM)->match().people() == 1; }));
    QCOMPARE(_game->room(ROOM)->match().bots(), 9);

    QVERIFY(start_playing());
    const ordered_json at_start = alice->last("tick");
    bool bot_threw = false;
    // 40 steps of a quarter second make ten match seconds. Snowballs are looked for after each
    // step and the finding is kept, since one thrown early can be gone by the last tick.
    for (int i = 0; i < 40; ++i) {
        QVERIFY(step(0.25));
        for (const ordered_json& ball : Json::get_array(alice->last("tick"), "balls")) {
            bot_threw = bot_threw || Json::get_text(ball, "owner").startsWith("bot_");
        }
    }
    QVERIFY(bot_threw);
    const ordered_json later = alice->last("tick");
    for (const ordered_json& bot : Json::get_array(at_start, "players")) {
        // Alice sends no input, so she is not expected to move.
        if (!Json::get_bool(bot, "bot")) {
            continue;
        }
        const ordered_json* now = player_in(later, Json::get_text(bot, "id"));
        QVERIFY(now);
        const QVector3D from(Json::get_float(bot, "px"), 0.0f, Json::get_float(bot, "pz"));
        const QVector3D to(Json::get_float(*now, "px"), 0.0f, Json::get_float(*now, "pz"));
        // Measures the straight line between the bot's first and last place, with height left out,
        // so a jump does not count as moving.
        QVERIFY2((to - from).length() > 1.0f, qPrintable(Json::get_text(bot, "id")));
        QVERIFY(std::abs(to.x()) <= 17.2f && std::abs(to.z()) <= 11.2f);
    }
}

// --- the match clock ---------------------------------------------------------------------------

void TestPeerMatch::countdown_then_the_clock_runs_data()
{
    QTest::addColumn<double>("after");
    QTest::addColumn<double>("countdown");
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("started");

    QTest::newRow("at the join") << 0.0 << 5.0 << 300.0 << false;
    QTest::newRow("two seconds in") << 2.0 << 3.0 << 300.0 << false;
    // Time starts at a full 300 only when the countdown has reached zero; the two do not run
    // together.
    QTest::newRow("countdown over") << 5.0 << 0.0 << 300.0 << true;
    // A single step may cross from one phase into the next, and what is left over counts: 15
    // seconds less 5 of countdown leave 10 played, so 290 remain.
    QTest::newRow("ten seconds played") << 15.0 << 0.0 << 290.0 << true;
    // 304.5 - 5 = 299.5 seconds played, half a second before the end, where no winner may be named
    // yet.
    QTest::newRow("last half second") << 304.5 << 0.0 << 0.5 << true;
}

void TestPeerMatch::countdown_then_the_clock_runs()
{
    QFETCH(double, after);
    QFETCH(double, countdown);
    QFETCH(double, time);
    QFETCH(bool, started);

    start(false);
    PlayerSocket* alice = join("p_alice", "Alice", 1);
    QVERIFY(alice);
    QVERIFY(step(after));
    int start_events = 0;
    // Goes through everything received, not just the newest tick, so a start announced in an
    // earlier tick is found and one announced twice is noticed.
    for (const ordered_json& tick : alice->messages) {
        start_events += int(events_of(tick, "match_start").size());
    }

    const ordered_json tick = alice->last("tick");
    QCOMPARE(Json::get_float(tick, "startCountdown"), countdown);
    QCOMPARE(Json::get_float(tick, "time"), time);
    QCOMPARE(Json::get_bool(tick, "matchEnded"), false);
    QCOMPARE(Json::get_text(tick, "winner"), QString());
    QCOMPARE(start_events, started ? 1 : 0);
}

void TestPeerMatch::match_end_names_the_winner_and_restarts_data()
{
    QTest::addColumn<QString>("killer");
    QTest::addColumn<QString>("winner");

    QTest::newRow("Penguins ahead") << "p_alice" << "Penguins";
    QTest::newRow("Seals ahead") << "p_bob" << "Seals";
    QTest::newRow("no kills, a draw") << "" << "Draw";
}

void TestPeerMatch::match_end_names_the_winner_and_restarts()
{
    QFETCH(QString, killer);
    QFETCH(QString, winner);

    // Without bots the score can only come from the hits sent below, which makes the winner
    // certain.
    start(false);
    PlayerSocket* alice = join("p_alice", "Alice", 1);
    PlayerSocket* bob = join("p_bob", "Bob", 2);
    QVERIFY(alice && bob);
    QVERIFY(start_playing());
    if (!killer.isEmpty()) {
        // Whoever is not the killer becomes the target. With an empty name this block is skipped
        // and the match runs out at 0 to 0.
        PlayerSocket* shooter = killer == alice->id ? alice : bob;
        PlayerSocket* target = shooter == alice ? bob : alice;
        const std::size_t before = _server->received_frames().size();
        for (int shot = 0; shot < 3; ++shot) {
            shooter->input(shot + 1, 1000 + shot * 1000, 0.0f, 0.0f, false, true);
            shooter->hit(target->id, shot > 0);
        }
        QVERIFY(server_received(before, 6));
    }

    // Stops one second short to show that the match does not end early; the next step takes the
    // last second.
    QVERIFY(step(_game->options().match_seconds - 1.0));
    QCOMPARE(Json::get_bool(alice->last("tick"), "matchEnded"), false);
    QVERIFY(step(1.0));
    ordered_json tick = alice->last("tick");
    QCOMPARE(Json::get_bool(tick, "matchEnded"), true);
    QCOMPARE(Json::get_float(tick, "time"), 0.0);
    QCOMPARE(Json::get_text(tick, "winner"), winner);
    QCOMPARE(Json::get_int(tick, "scoreA"), killer == "p_alice" ? 1 : 0);
    QCOMPARE(Json::get_int(tick, "scoreB"), killer == "p_bob" ? 1 : 0);
    const std::vector<ordered_json> ends = events_of(tick, "match_end");
    QCOMPARE(ends.size(), std::size_t(1));
    QCOMPARE(Json::get_text(ends[0], "msg"), "Match ended! Winner: " + winner + "!");
    // Compares the whole message: both clients must be told the same, with no field that depends
    // on the receiver.
    QVERIFY(bob->last("tick") == tick);

    // The result stays up through the end phase, then the next match starts in the same room.
    QVERIFY(step(_game->options().end_phase_seconds - 0.5));
    QCOMPARE(Json::get_bool(alice->last("tick"), "matchEnded"), true);
    QVERIFY(step(0.5));
    tick = alice->last("tick");
    QCOMPARE(Json::get_bool(tick, "matchEnded"), false);
    QCOMPARE(Json::get_text(tick, "winner"), QString());
    // The new match begins with its own start countdown, so the time stands at the full 300 and
    // waits for those 5 seconds.
    QCOMPARE(Json::get_float(tick, "time"), 300.0);
    QCOMPARE(Json::get_float(tick, "startCountdown"), 5.0);
    QCOMPARE(Json::get_int(tick, "scoreA") + Json::get_int(tick, "scoreB"), 0);
    for (const ordered_json& entry : Json::get_array(tick, "players")) {
        QCOMPARE(Json::get_int(entry, "hp"), 100);
        QCOMPARE(Json::get_int(entry, "kills") + Json::get_int(entry, "deaths"), 0);
    }
}

void TestPeerMatch::quick_match_counts_down_then_starts()
{
    start(true);
    auto alice = std::make_unique<PlayerSocket>("p_alice", "Alice");
    QVERIFY(alice->open(_server->ws_url()));
    alice->send({{"action", "quick_match"}, {"playerId", "p_alice"}, {"nickname", "Alice"},
                 {"mapName", "Dazudoziz Arena"}, {"team", 1}, {"cosmetics", ordered_json::array()}});
    // Waiting for the status also covers the "joined" message, which the server sends first; the
    // check on messages.front() below holds it to that order.
    QVERIFY(alice->wait_for("matchmaking_status", 1));
    const ordered_json joined = alice->last("joined");
    QCOMPARE(Json::get_bool(joined, "isMatchmaking"), true);
    const QString room = Json::get_text(joined, "roomId");
    QVERIFY(_game->room(room));
    QCOMPARE(Json::get_text(alice->messages.front(), "type"), QString("joined"));
    ordered_json status = alice->last("matchmaking_status");
    QCOMPARE(Json::get_int(status, "countdown"), 20);
    QCOMPARE(Json::get_int(status, "playerCount"), 1);
    QCOMPARE(Json::get_int(status, "maxPlayers"), 10);
    QCOMPARE(Json::get_text(status, "mapName"), QString("Dazudoziz Arena"));

    // A second player joins the same pool; both hear the count.
    auto bob = std::make_unique<PlayerSocket>("p_bob", "Bob");
    QVERIFY(bob->open(_server->ws_url()));
    bob->send({{"action", "quick_match"}, {"playerId", "p_bob"}, {"nickname", "Bob"},
               {"mapName", "Dazudoziz Arena"}, {"team", 1}, {"cosmetics", ordered_json::array()}});
    QVERIFY(bob->wait_for("matchmaking_status", 1));
    QCOMPARE(Json::get_text(bob->last("joined"), "roomId"), room);
    // Alice's first status came with her own joining, the second with Bob's.
    QVERIFY(alice->wait_for("matchmaking_status", 2));
    QCOMPARE(Json::get_int(alice->last("matchmaking_status"), "playerCount"), 2);

    // One status per whole second, no ticks while gathering, then the start.
    _game->advance(1.0);
    // The game is advanced directly here because step() waits for a tick, and none are sent while
    // players gather.
    QVERIFY(alice->wait_for("matchmaking_status", 3));
    QCOMPARE(Json::get_int(alice->last("matchmaking_status"), "countdown"), 19);
    _game->advance(18.9);
    // 19.9 of the 20 seconds have gone. The seconds 18 down to 1 add 18 statuses to the 3 so far,
    // which makes 21. The 0.1 left is shown as 1, so the count is rounded up and 0 is not
    // announced.
    QVERIFY(alice->wait_for("matchmaking_status", 21));
    QCOMPARE(Json::get_int(alice->last("matchmaking_status"), "countdown"), 1);
    QCOMPARE(alice->count("match_start"), 0);
    QCOMPARE(alice->count("tick"), 0);
    _game->advance(0.1);
    QVERIFY(alice->wait_for("match_start", 1));
    QVERIFY(bob->wait_for("match_start", 1));
    const ordered_json match_start = alice->last("match_start");
    QCOMPARE(Json::get_text(match_start, "roomId"), room);
    QCOMPARE(Json::get_text(match_start, "mapName"), QString("Dazudoziz Arena"));

    // Ticks from the start on: bots in the empty places, the start countdown, the joins.
    QVERIFY(alice->wait_for("tick", 1));
    QVERIFY(bob->wait_for("tick", 1));
    const ordered_json tick = alice->last("tick");
    QVERIFY(bob->last("tick") == tick);
    QCOMPARE(int(Json::get_array(tick, "players").size()), 10);
    QCOMPARE(Json::get_float(tick, "startCountdown"), 5.0);
    // Both joined long before there were ticks; their join events are kept for the first one.
    QCOMPARE(int(events_of(tick, "join").size()), 2);

    // The arena joins the started room again: a plain join now, no second join event.
    alice->join(room, 1);
    QVERIFY(alice->wait_for("joined", 2));
    QCOMPARE(Json::get_bool(alice->last("joined"), "isMatchmaking"), false);
    // Only now does Alice go where step() looks, so it waits for her tick. Bob stays a local
    // socket and is not waited for.
    _players.push_back(std::move(alice));
    QVERIFY(step(0.0));
    QCOMPARE(int(events_of(_players[0]->last("tick"), "join").size()), 0);
    // Still ten: the second join found her place again instead of taking another one.
    QCOMPARE(int(Json::get_array(_players[0]->last("tick"), "players").size()), 10);
}

void TestPeerMatch::quick_match_pools_players_by_the_map_they_ask_for()
{
    start(true);
    // Player, the map asked for, the map played.
    const std::vector<std::array<const char*, 3>> players{
        {"p_alice", "Frost Pyramid", "Frost Pyramid"},
        {"p_bob", "Glacier Canyon", "Glacier Canyon"},
        {"p_carol", "Frost Pyramid", "Frost Pyramid"},
        {"p_dave", "Moon Base", "Dazudoziz Arena"},
        {"p_erin", "", "Dazudoziz Arena"},
    };
    // Keyed by std::string, so the lookups below compare the text of the ids and not the addresses
    // of the literals.
    std::map<std::string, QString> room_of;
    for (const auto& [id, asked, played] : players) {
        auto socket = std::make_unique<PlayerSocket>(id, id);
        QVERIFY(socket->open(_server->ws_url()));
        socket->send({{"action", "quick_match"}, {"playerId", id}, {"nickname", id}, {"mapName", asked},
                      {"team", 1}, {"cosmetics", ordered_json::array()}});
        QVERIFY(socket->wait_for("matchmaking_status", 1));
        const QString room = Json::get_text(socket->last("joined"), "roomId");
        QVERIFY(_game->room(room));
        // The map is checked in the server's room and in the message to the client, so the two
        // cannot disagree. An unknown map and an empty name both have to end up on the default
        // one.
        QCOMPARE(_game->room(room)->map_name(), QString::fromUtf8(played));
        QCOMPARE(Json::get_text(socket->last("matchmaking_status"), "mapName"), QString::fromUtf8(played));
        room_of[id] = room;
        // Keeps the earlier players connected, so that Alice is still in her pool when Carol asks
        // for the same map.
        _players.push_back(std::move(socket));
    }
    QCOMPARE(room_of["p_carol"], room_of["p_alice"]);
    QCOMPARE(room_of["p_erin"], room_of["p_dave"]);
    // A set drops duplicates, so a size of three means that the three maps have three different
    // rooms.
    QCOMPARE(std::set<QString>({room_of["p_alice"], room_of["p_bob"], room_of["p_dave"]}).size(), size_t(3));
}

// --- leaving -----------------------------------------------------------------------------------

void TestPeerMatch::leaving_removes_the_player_data()
{
    QTest::addColumn<bool>("closes_socket");

    QTest::newRow("leave message") << false;
    QTest::newRow("socket closed") << true;
}

void TestPeerMatch::leaving_removes_the_player()
{
    QFETCH(bool, closes_socket);

    start(false);
    PlayerSocket* alice = join("p_alice", "Alice", 1);
    PlayerSocket* bob = join("p_bob", "Bob", 2);
    QVERIFY(alice && bob);
    QVERIFY(step(0.0));
    // Makes sure Bob was visible before he goes; otherwise his absence below would prove nothing.
    QVERIFY(player_in(alice->last("tick"), bob->id));

    if (closes_socket) {
        bob->socket.close();
    } else {
        bob->send({{"action", "leave"}});
    }
    // Works for both rows: a closed socket must take the player out just as the leave message
    // does.
    QVERIFY(wait_until([this] { return _game->room(ROOM)->match().people() == 1; }));
    // Counted once the server has let Bob go, so the tick of the next step would show up as a
    // difference if it were still sent to him.
    const int bob_ticks = bob->count("tick");
    QVERIFY(step(0.0));

    const ordered_json tick = alice->last("tick");
    QVERIFY(!player_in(tick, bob->id));
    const std::vector<ordered_json> leaves = events_of(tick, "leave");
    QCOMPARE(leaves.size(), std::size_t(1));
    QCOMPARE(Json::get_text(leaves[0], "source"), bob->id);
    QCOMPARE(Json::get_text(leaves[0], "msg"), QString("Bob left the match."));
    QCOMPARE(bob->count("tick"), bob_ticks);

    // The last one out leaves the room idle and empty for the next.
    alice->send({{"action", "leave"}});
    QVERIFY(wait_until([this] { return _game->room(ROOM)->match().players().empty(); }));
    QCOMPARE(_game->room(ROOM)->phase(), PeerRoom::Phase::Idle);
}

// --- HTTP --------------------------------------------------------------------------------------

void TestPeerMatch::http_defaults_answer_and_scripts_win_data()
{
    // An empty script means the server answers by itself. The pointer names one field of the JSON
    // body, and value is that field as JSON text, so strings keep their quotes.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("pointer");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("ad settings: test ads") << "/api/settings" << QByteArray() << 200 << "/adMode" << QByteArray("1");
    QTest::newRow("room list") << "/api/rooms" << QByteArray() << 200 << "/0/roomId"
                               << QByteArray(R"("room_frostbite_1")");
    QTest::newRow("people online") << "/api/rooms/online" << QByteArray() << 200 << "/count" << QByteArray("1");
    QTest::newRow("map list") << "/api/maps" << QByteArray() << 200 << "/0/name"
                              << QByteArray(R"("Dazudoziz Arena")");
    QTest::newRow("a script wins") << "/api/settings" << QByteArray(R"({"adMode":5})") << 200 << "/adMode"
                                   << QByteArray("5");
    QTest::newRow("anything else stays unknown") << "/api/cosmetics" << QByteArray() << 404 << "/success"
                                                 << QByteArray("false");
}

void TestPeerMatch::http_defaults_answer_and_scripts_win()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, script);
    QFETCH(int, status);
    QFETCH(QString, pointer);
    QFETCH(QByteArray, value);

    start(false);
    // This one person is the count of 1 that the row about people online expects.
    QVERIFY(join("p_alice", "Alice", 1));
    if (!script.isEmpty()) {
        _server->script_http("GET", path, 200, script, {{"Content-Type", "application/json"}});
    }
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    // Declared after the manager, so the reply is deleted first; the manager is its parent and
    // would otherwise delete it too.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(_server->base_http_url() + path))));
    // An error status also finishes a reply, so the 404 row reaches the checks below like the
    // others.
    QVERIFY(wait_until([&reply] { return reply->isFinished(); }));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    const ordered_json body = Json::parse(reply->readAll());
    const ordered_json::json_pointer at(pointer.toStdString());
    // Asked before the lookup, so a missing field fails with the whole body printed.
    QVERIFY2(body.contains(at), body.dump().c_str());
    // Comparing the dumped text checks the type as well: the number 1 and the string "1" come out
    // differently.
    QCOMPARE(QString::fromStdString(body[at].dump()), QString::fromUtf8(value));
}

// --- the program -------------------------------------------------------------------------------

void TestPeerMatch::program_plays_on_its_own_clock()
{
    const QString program = QCoreApplication::applicationDirPath() + "/../peer/kelvora_peer";
    if (!QFileInfo(program).isExecutable()) {
        QSKIP("kelvora_peer is not built next to this test");
    }
    QProcess peer;
    // Port 0 lets the system pick a free one, so runs side by side do not collide. The port is
    // then known only from the line the program prints.
    peer.start(program, {"--port", "0"});
    QVERIFY(peer.waitForStarted(WAIT_MS));
    // Waits for a complete line; half a line could cut the port short.
    QVERIFY(wait_until([&peer] { return peer.canReadLine(); }));
    const QString line = QString::fromUtf8(peer.readLine()).trimmed();
    const QString prefix = "[PeerServer] listening on http://127.0.0.1:";
    QVERIFY2(line.startsWith(prefix), qPrintable(line));

    PlayerSocket alice("p_alice", "Alice");
    // After trimming, what follows the prefix is just the port, and it goes straight into the
    // address.
    QVERIFY(alice.open("ws://127.0.0.1:" + line.mid(prefix.size()) + "/ws"));
    // Auth is sent before the join on the same socket, so its answer must be the first message
    // that comes back.
    alice.send({{"action", "auth"}, {"playerId", "p_alice"}, {"nickname", "Alice"}, {"token", ""}});
    alice.join(ROOM, 1);
    // Two ticks with nobody stepping the match: the program's timer does.
    QVERIFY(alice.wait_for("tick", 2));
    const ordered_json auth = alice.messages.front();
    QCOMPARE(Json::get_text(auth, "type"), QString("auth_ok"));
    QCOMPARE(Json::get_text(auth, "playerId"), QString("p_alice"));
    QVERIFY(player_in(alice.last("tick"), "p_alice"));

    ::kill(pid_t(peer.processId()), SIGTERM);
    QVERIFY(peer.waitForFinished(WAIT_MS));
    // A process killed by the signal would be reported as a crash exit, so a normal exit shows
    // that the program caught SIGTERM and ended by itself.
    QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
}

// Runs with a QCoreApplication, so the test needs no display but still has the event loop the
// sockets depend on.
QTEST_GUILESS_MAIN(TestPeerMatch)
#include "tst_peer_match.moc"

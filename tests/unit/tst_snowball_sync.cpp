// Snowballs between the own shots and the server's ticks: a prediction taken over by the own
// player's new server ball, new balls starting at their thrower's muzzle, known balls pulled
// toward the server, expiry of unconfirmed predictions, unlisted balls ended, and the cap on
// waiting predictions while no ticks arrive.

#include "arena/sim/RemotePlayerSet.h"
#include "arena/sim/SnowballSync.h"
#include "arena/sim/TickPlayerState.h"
#include "arena/sim/TickSnowball.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QVector3D>

#include <map>

namespace {

// The balls as plain records, standing in for the arena's nodes.
class FakeBalls : public SnowballHost {
public:
    // Ending a ball through the host sets both ended and exploded, while a test that sets exploded
    // alone plays a ball that burst by itself. The two flags let a check tell whether the sync
    // asked for the end.
    struct Ball {
        SnowballLaunch launch;
        bool is_local = false;
        bool exists = true;
        bool exploded = false;
        bool ended = false;
        QVector3D position;
        QVector3D velocity;
    };

    // Records stay here after a ball ends, so a test can still read a ball's last state. A freed
    // ball is played by clearing exists, not by erasing the entry.
    std::map<int, Ball> balls;
    std::optional<QVector3D> own_muzzle_at;
    std::map<QString, QVector3D> remote_muzzles;
    // The ids in call order; comparing the whole list also catches a throw that was played twice
    // or for the wrong player.
    QStringList throws;

    // The ball starts flying from its launch values, so position and velocity hold something
    // sensible before the first steering. On a reused key QVERIFY2 marks the test as failed and
    // returns from this helper alone, leaving the earlier record as it was.
    void spawn_ball(int key, const SnowballLaunch& launch, bool is_local) override
    {
        QVERIFY2(balls.count(key) == 0, "a key is handed out once");
        balls[key] = {launch, is_local, true, false, false, launch.start, launch.velocity};
    }
    // An unknown key is ignored. The ball keeps exists true, as ending and being freed are
    // separate states here.
    void end_ball(int key) override
    {
        if (balls.count(key) != 0) {
            balls[key].ended = true;
            balls[key].exploded = true;
        }
    }
    // The count is checked first because at() throws for a key that was never spawned; the two
    // getters below skip that check and so need a known key.
    bool ball_exists(int key) const override { return balls.count(key) != 0 && balls.at(key).exists; }
    bool ball_exploded(int key) const override { return balls.at(key).exploded; }
    QVector3D ball_position(int key) const override { return balls.at(key).position; }
    void set_ball_position(int key, const QVector3D& position) override { balls[key].position = position; }
    void set_ball_velocity(int key, const QVector3D& velocity) override { balls[key].velocity = velocity; }
    std::optional<QVector3D> own_muzzle() const override { return own_muzzle_at; }
    // A player without an entry yields no muzzle, which is how a test plays a character that has
    // left the scene.
    std::optional<QVector3D> remote_muzzle(const QString& id) const override
    {
        const auto found = remote_muzzles.find(id);
        // The explicit optional is needed: nullopt and a bare QVector3D have no common type for
        // the conditional.
        return found == remote_muzzles.end() ? std::nullopt : std::optional<QVector3D>(found->second);
    }
    void play_remote_fire(const QString& id) override { throws.append(id); }

    // Counts ended balls too, since their records are kept; the result is the number of spawns not
    // flagged as local, not the number still flying.
    int count_spawned_by_server() const
    {
        int count = 0;
        for (const auto& [key, ball] : balls) {
            count += ball.is_local ? 0 : 1;
        }
        return count;
    }
};

// The defaults give an ownerless team 1 ball with the same velocity as own_shot, so a test that
// wants to see steering has to pass another velocity.
TickSnowball server_ball(const QByteArray& id, const QVector3D& position, int team = 1, const QString& owner = {},
                         const QVector3D& velocity = QVector3D(0, 0, 30))
{
    TickSnowball ball;
    ball.id = id;
    ball.position = position;
    ball.velocity = velocity;
    ball.team = team_from_number(team);
    ball.owner = owner;
    return ball;
}

// spawn_ms is the time from which the age of the prediction is counted; it must be on the same
// clock as the now_ms of the contexts.
SnowballLaunch own_shot(int64_t spawn_ms, const QVector3D& start = QVector3D(0, 1, 0))
{
    SnowballLaunch shot;
    shot.start = start;
    shot.velocity = QVector3D(0, 0, 30);
    shot.team = TeamId::Penguins;
    shot.spawn_ms = spawn_ms;
    return shot;
}

TickPlayerState remote_player(const QString& id, int team, const QVector3D& position)
{
    TickPlayerState player;
    player.id = id;
    player.team = team_from_number(team);
    player.position = position;
    return player;
}

// The own player "me" of team 1 at the origin.
SnowballSync::Context context_at(int64_t now_ms, const RemotePlayerSet* remotes = nullptr)
{
    SnowballSync::Context context;
    context.local_player_id = "me";
    context.local_team = TeamId::Penguins;
    context.own_position = QVector3D();
    // A borrowed pointer: the set has to outlive the apply_tick call that gets this context. Null
    // means that no remote players are offered as throwers.
    context.remotes = remotes;
    context.now_ms = now_ms;
    return context;
}

}  // namespace

// The tests build their own host and sync, so keys and waiting predictions don't leak from one row
// to the next. A slot ending in _data fills the rows for the slot of the same name.
class TestSnowballSync : public QObject {
    Q_OBJECT

private slots:
    void adoption_data();
    void adoption();
    void a_second_own_ball_whose_prediction_is_gone_gets_its_own();
    void new_ball_start_data();
    void new_ball_start();
    void known_balls_are_pulled_40_percent_toward_the_server();
    void expiry_data();
    void expiry();
    void unlisted_balls_end_and_ids_match_exactly();
    void predictions_are_capped_while_no_ticks_arrive();
};

void TestSnowballSync::adoption_data()
{
    QTest::addColumn<QString>("local_id");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<int>("team");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<bool>("adopted");

    // The owner id decides alone here: the ball is 20 m off and even carries the other team's
    // number.
    QTest::newRow("a new ball of the own player takes over the prediction")
        << "me" << "me" << 2 << QVector3D(0, 1, 20) << true;
    QTest::newRow("a new own-team ball within 4.5 m takes over the prediction")
        << "me" << "" << 1 << QVector3D(0, 1, 4) << true;
    // The prediction will have flown to z 3, only 2 m from this ball, yet it must not be taken
    // over. The limit is thus not measured from where the prediction is now.
    QTest::newRow("a new own-team ball 5 m away is a team-mate's")
        << "me" << "" << 1 << QVector3D(0, 1, 5) << false;
    // At 1 m the distance would fit, so this row fails if nearness is accepted without looking at
    // the team.
    QTest::newRow("a new enemy ball beside the own player is the enemy's")
        << "me" << "p7" << 2 << QVector3D(0, 1, 1) << false;
    // Both ids are empty and would compare equal. Team 2 and the 20 m distance close the other way
    // to a match, so the empty id is what gets tested.
    QTest::newRow("an unknown own id never matches a ball without owner")
        << "" << "" << 2 << QVector3D(0, 1, 20) << false;
}

void TestSnowballSync::adoption()
{
    QFETCH(QString, local_id);
    QFETCH(QString, owner);
    QFETCH(int, team);
    QFETCH(QVector3D, position);
    QFETCH(bool, adopted);

    FakeBalls host;
    SnowballSync sync;
    // The returned key is also the one the host's ball was spawned under, which lets the test
    // reach the predicted ball directly.
    const int predicted = sync.add_prediction(own_shot(0), host);
    QVERIFY(host.balls[predicted].is_local);
    // The prediction has flown on by itself since the shot.
    host.balls[predicted].position = QVector3D(0, 1, 3);

    SnowballSync::Context context = context_at(50);
    context.local_player_id = local_id;
    // Differs from the shot's (0, 0, 30), so a takeover that forgot to steer would show.
    const QVector3D server_velocity(1, 0, 29);
    sync.apply_tick({server_ball("b1", position, team, owner, server_velocity)}, context, host);

    // key_for gives an optional, which compares unequal to the key when it is empty. The spawn
    // count below makes sure that a ball not taken over really got one of its own. At 50 ms the
    // prediction is too young to expire, so it still waits in that case.
    QCOMPARE(sync.key_for("b1") == predicted, adopted);
    QCOMPARE(sync.predicted_count(), adopted ? 0 : 1);
    QCOMPARE(host.count_spawned_by_server(), adopted ? 0 : 1);
    // The pull toward the server starts with a later tick. In the 20 m row a 40 percent pull would
    // already have moved the ball from z 3 to z 9.8, a visible jump right after the shot.
    if (adopted) {
        // Not moved, only steered.
        QCOMPARE(host.balls[predicted].position, QVector3D(0, 1, 3));
        QCOMPARE(host.balls[predicted].velocity, server_velocity);
    }
}

// The older prediction goes to the first listed ball. The second ball then finds just a freed one,
// and tying it to that key would leave it with nothing to show.
void TestSnowballSync::a_second_own_ball_whose_prediction_is_gone_gets_its_own()
{
    FakeBalls host;
    SnowballSync sync;
    const int first = sync.add_prediction(own_shot(0), host);
    const int second = sync.add_prediction(own_shot(10), host);
    // The second one burst and was freed; the first, still flying, keeps it from being expired.
    host.balls[second].exists = false;

    sync.apply_tick({server_ball("b1", QVector3D(0, 1, 10), 1, "me"), server_ball("b2", QVector3D(0, 1, 12), 1, "me")},
                    context_at(100), host);

    QCOMPARE(sync.key_for("b1"), std::optional<int>(first));
    QVERIFY(sync.key_for("b2"));
    QVERIFY(*sync.key_for("b2") != second);
    QCOMPARE(host.count_spawned_by_server(), 1);
    // The freed prediction is dropped as well, although it is only 90 ms old and no server ball
    // took it.
    QCOMPARE(sync.predicted_count(), 0);
}

// An empty thrower means that no remote throw may be played at all.
void TestSnowballSync::new_ball_start_data()
{
    QTest::addColumn<int>("team");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<bool>("own_muzzle");  // the own character offers a muzzle
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<QString>("thrower");
    QTest::addColumn<QString>("gone");  // a remote player whose character has left the scene

    // The own player (team 1) stands at the origin with its muzzle at (0, 1, 0.5); remote
    // players: "mate" of team 1 at (10, 0, 0), "enemy" and "enemy2" of team 2 at (0, 0, 3) and
    // (0, 0, 3.5), each muzzle one metre above its feet. No prediction waits.
    QTest::newRow("an own ball within 2.5 m starts at the own muzzle")
        << 1 << "me" << QVector3D(0, 1, 2) << true << QVector3D(0, 1, 0.5f) << "" << "";
    // The distance fits as in the row above, so the missing muzzle alone causes the fallback to
    // the server's position.
    QTest::newRow("an own ball next to a character without muzzle starts where the server has it")
        << 1 << "me" << QVector3D(0, 1, 2) << false << QVector3D(0, 1, 2) << "" << "";
    // The ball is about 1.8 m from the own player's feet and just as far from the enemy's, so the
    // team has to settle whose muzzle is used.
    QTest::newRow("an enemy ball within 2.5 m of the own player starts at the enemy's muzzle")
        << 2 << "enemy" << QVector3D(0, 1, 1.5f) << true << QVector3D(0, 1, 3) << "enemy" << "";
    // From (10, 0, 0) to (8, 1, 0) it is about 2.24 m, inside the 3.2 m.
    QTest::newRow("a team-mate's ball within 3.2 m starts at its muzzle and makes it throw")
        << 1 << "mate" << QVector3D(8, 1, 0) << true << QVector3D(10, 1, 0) << "mate" << "";
    // Both enemies are in range, at about 2.69 m and 2.24 m. The nearer one is also the owner, yet
    // the first held one is expected, so neither distance nor owner picks the thrower.
    QTest::newRow("the first remote of the ball's team in held order lends its muzzle")
        << 2 << "enemy2" << QVector3D(0, 1, 5.5f) << true << QVector3D(0, 1, 3) << "enemy" << "";
    QTest::newRow("a thrower whose character is gone is passed over for the next one")
        << 2 << "enemy2" << QVector3D(0, 1, 5.5f) << true << QVector3D(0, 1, 3.5f) << "enemy2" << "enemy";
    QTest::newRow("a ball far from everyone starts where the server has it")
        << 2 << "" << QVector3D(-10, 1, -10) << true << QVector3D(-10, 1, -10) << "" << "";
}

void TestSnowballSync::new_ball_start()
{
    QFETCH(int, team);
    QFETCH(QString, owner);
    QFETCH(QVector3D, position);
    QFETCH(bool, own_muzzle);
    QFETCH(QVector3D, start);
    QFETCH(QString, thrower);
    QFETCH(QString, gone);

    RemotePlayerSet remotes;
    // The order of this list matters: the rows about the first and the next thrower count on
    // "enemy" being held before "enemy2".
    remotes.apply_tick({remote_player("mate", 1, {10, 0, 0}), remote_player("enemy", 2, {0, 0, 3}),
                        remote_player("enemy2", 2, {0, 0, 3.5f})},
                       "me");
    FakeBalls host;
    if (own_muzzle) {
        host.own_muzzle_at = QVector3D(0, 1, 0.5f);
    }
    for (const RemotePlayer& player : remotes.players()) {
        if (player.id != gone) {
            host.remote_muzzles[player.id] = player.position + QVector3D(0, 1, 0);
        }
    }
    SnowballSync sync;
    // With no prediction waiting, even a ball owned by "me" can't be taken over and has to be
    // spawned.
    sync.apply_tick({server_ball("b1", position, team, owner)}, context_at(0, &remotes), host);

    const std::optional<int> key = sync.key_for("b1");
    QVERIFY(key);
    const FakeBalls::Ball& ball = host.balls[*key];
    QCOMPARE(ball.launch.start, start);
    QCOMPARE(team_number(ball.launch.team), team);
    QVERIFY(!ball.is_local && !ball.launch.is_purple && !ball.launch.is_mega);
    QCOMPARE(host.throws, thrower.isEmpty() ? QStringList() : QStringList{thrower});
}

void TestSnowballSync::known_balls_are_pulled_40_percent_toward_the_server()
{
    FakeBalls host;
    SnowballSync sync;
    const int predicted = sync.add_prediction(own_shot(0), host);
    // The first tick ties b1 to the prediction without moving it; only from then on is it a known
    // ball that gets pulled.
    sync.apply_tick({server_ball("b1", QVector3D(0, 1, 1), 1, "me")}, context_at(20), host);
    host.balls[predicted].position = QVector3D(0, 1, 5);

    // From z 5 toward z 10 the pull gives 5 + 0.4 * 5 = 7, while the velocity is taken over whole.
    sync.apply_tick({server_ball("b1", QVector3D(0, 1, 10), 1, "me", QVector3D(0, -1, 28))}, context_at(70), host);
    QCOMPARE(host.balls[predicted].position, QVector3D(0, 1, 7));
    QCOMPARE(host.balls[predicted].velocity, QVector3D(0, -1, 28));

    // A ball that has burst on its own is left where it burst.
    host.balls[predicted].exploded = true;
    // A further pull would have given 7 + 0.4 * 13 = 12.2.
    sync.apply_tick({server_ball("b1", QVector3D(0, 1, 20), 1, "me")}, context_at(120), host);
    QCOMPARE(host.balls[predicted].position, QVector3D(0, 1, 7));
}

void TestSnowballSync::expiry_data()
{
    QTest::addColumn<QList<int>>("spawned_ms");
    QTest::addColumn<QList<int>>("gone");  // indices of predictions whose ball is gone
    QTest::addColumn<int>("tick_ms");
    QTest::addColumn<QList<int>>("ended");  // indices
    QTest::addColumn<int>("waiting");

    QTest::newRow("an unconfirmed prediction explodes at the first tick after 0.7 s")
        << QList<int>{0} << QList<int>() << 701 << QList<int>{0} << 0;
    QTest::newRow("at 0.7 s exactly it still waits") << QList<int>{0} << QList<int>() << 700 << QList<int>() << 1;
    // At 1150 ms the ages are 1150, 650 and 550 ms. The first is ended, the second is below 700 ms
    // and stops the scan, so two are left.
    QTest::newRow("the first young prediction stops the scan")
        << QList<int>{0, 500, 600} << QList<int>() << 1150 << QList<int>{0} << 2;
    // At 650 ms the first isn't overdue, but a freed ball is dropped whatever its age; the second,
    // 50 ms old, goes on waiting.
    QTest::newRow("a prediction whose ball is gone is dropped without ending it")
        << QList<int>{0, 600} << QList<int>{0} << 650 << QList<int>() << 1;
}

void TestSnowballSync::expiry()
{
    QFETCH(QList<int>, spawned_ms);
    QFETCH(QList<int>, gone);
    QFETCH(int, tick_ms);
    QFETCH(QList<int>, ended);
    QFETCH(int, waiting);

    FakeBalls host;
    SnowballSync sync;
    QList<int> keys;
    // The rows list rising times, so the predictions are added oldest first, the order in which
    // the scan can stop at the first young one.
    for (int ms : spawned_ms) {
        keys.append(sync.add_prediction(own_shot(ms), host));
    }
    for (int index : gone) {
        host.balls[keys[index]].exists = false;
    }
    // An empty tick offers no ball to take a prediction over, so just the expiry is at work.
    sync.apply_tick({}, context_at(tick_ms), host);

    QList<int> seen_ended;
    for (int i = 0; i < keys.size(); ++i) {
        if (host.balls[keys[i]].ended) {
            seen_ended.append(i);
        }
    }
    QCOMPARE(seen_ended, ended);
    QCOMPARE(sync.predicted_count(), waiting);
}

void TestSnowballSync::unlisted_balls_end_and_ids_match_exactly()
{
    FakeBalls host;
    SnowballSync sync;
    const QVector3D far(20, 1, 20);
    // The raw string keeps its quotes, so the first two ids are different byte strings. All three
    // balls are enemy ones about 28 m away, clear of any takeover or muzzle.
    sync.apply_tick({server_ball("7", far, 2), server_ball(R"("7")", far, 2), server_ball("8", far, 2)}, context_at(0),
                    host);
    QCOMPARE(sync.held_count(), 3);
    const int integer_seven = *sync.key_for("7");
    const int text_seven = *sync.key_for(R"("7")");
    const int eight = *sync.key_for("8");
    QVERIFY(integer_seven != text_seven);

    sync.apply_tick({server_ball(R"("7")", far, 2), server_ball("9", far, 2)}, context_at(50), host);
    QCOMPARE(sync.held_count(), 2);
    QVERIFY(host.balls[integer_seven].ended);
    QVERIFY(host.balls[eight].ended);
    QVERIFY(!host.balls[text_seven].ended);
    QVERIFY(!sync.key_for("7"));
    QVERIFY(sync.key_for("9"));

    // An empty list is a real statement that no ball is left, not a lack of news.
    sync.apply_tick({}, context_at(100), host);
    QCOMPARE(sync.held_count(), 0);
    QVERIFY(host.balls[text_seven].ended);
}

void TestSnowballSync::predictions_are_capped_while_no_ticks_arrive()
{
    FakeBalls host;
    SnowballSync sync;
    QList<int> keys;
    // At 750 ms apart each shot is already older than 0.7 s when the next one comes. Without a
    // tick nothing expires them, so the cap has to hold the number down.
    for (int shot = 0; shot < 10; ++shot) {
        keys.append(sync.add_prediction(own_shot(shot * 750), host));
    }
    QCOMPARE(sync.predicted_count(), SnowballSync::MAX_PREDICTED_SNOWBALLS);
    for (int shot = 0; shot < 10; ++shot) {
        // The cap ends the oldest shots and keeps the newest; ending them through the host also
        // keeps them from flying on unwatched.
        QCOMPARE(host.balls[keys[shot]].ended, shot < 10 - SnowballSync::MAX_PREDICTED_SNOWBALLS);
    }

    // The next tick expires the overdue ones, and the newest shot is the one the server confirms.
    sync.apply_tick({server_ball("b1", QVector3D(0, 1, 2), 1, "me")}, context_at(9 * 750), host);
    // At 6750 ms shot 8 is 750 ms old and expires, while shot 9 has age 0. Expiry must come before
    // the matching, or b1 would go to an older shot.
    QCOMPARE(sync.key_for("b1"), std::optional<int>(keys[9]));
}

QTEST_MAIN(TestSnowballSync)
#include "tst_snowball_sync.moc"

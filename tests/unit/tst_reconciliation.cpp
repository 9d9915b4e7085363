// Applying a tick's players: the own player's correction by replay (team, health, death and
// respawn, acknowledgement, the 3.0 m snap and the 12 % move), and the remote players (new,
// replaced and removed characters, targets and gliding, cosmetics, the snowball hit test).

#include "arena/sim/DefaultMapShape.h"
#include "arena/sim/LocalPlayerSim.h"
#include "arena/sim/Reconciler.h"
#include "arena/sim/RemotePlayerSet.h"
#include "arena/sim/TickPlayerState.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

// The replay expectations below are speeds times this step, so records and expected positions must
// use the same value as the player's simulation.
constexpr float DT = LocalPlayerSim::FIXED_DT;

// Without a direction the record stands for a step with no movement input, which adds nothing to a
// replay that starts from rest.
InputRecord record(int seq, float mx = 0.0f, float mz = 0.0f)
{
    InputRecord r;
    r.seq = seq;
    r.mx = mx;
    r.mz = mz;
    r.dt = DT;
    return r;
}

// The defaults describe a quiet tick: full health, so nobody dies, and last_seq 0, which
// acknowledges none of the records used here.
TickPlayerState server_state(const QVector3D& position, int hp = 100, int last_seq = 0)
{
    TickPlayerState s;
    s.id = "me";
    s.team = TeamId::Penguins;
    s.position = position;
    s.hp = hp;
    s.last_seq = last_seq;
    return s;
}

// Health and yaw keep their defaults; tests that need them set them on the returned entry before
// handing it to apply_tick.
TickPlayerState remote(const QString& id, int team, const QVector3D& position, const QVector3D& velocity = {})
{
    TickPlayerState s;
    s.id = id;
    s.team = team_from_number(team);
    s.name = id.toUpper();
    s.position = position;
    s.velocity = velocity;
    return s;
}

QString describe(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// An absolute distance for computed positions, because comparing two QVector3D with == is exact.
// Tests use QCOMPARE on vectors where a value must be taken over unchanged.
bool near(const QVector3D& a, const QVector3D& b, float tolerance = 1e-4f)
{
    return (a - b).length() < tolerance;
}

}  // namespace

// One object serves all the tests. Each builds its own player or remote set, and the tests of the
// own player share just the map.
class TestReconciliation : public QObject {
    Q_OBJECT

private slots:
    void correction_by_error_data();
    void correction_by_error();
    void acknowledgement_and_replay_data();
    void acknowledgement_and_replay();
    void health_and_death_data();
    void health_and_death();
    void team_and_lost_character_data();
    void team_and_lost_character();

    void remote_characters_follow_the_tick();
    void remote_glide_data();
    void remote_glide();
    void remote_cosmetics_attach_once_per_list();
    void projectile_hit_data();
    void projectile_hit();

private:
    DefaultMapShape _map;
};

void TestReconciliation::correction_by_error_data()
{
    QTest::addColumn<float>("error");
    QTest::addColumn<float>("fraction");

    // The fraction is the share of the way to the server that one tick covers. At 2.0 m it is
    // 0.12, so x goes from 12 to 12 - 2.0 * 0.12 = 11.76.
    QTest::newRow("an error of 3.5 m snaps to the server") << 3.5f << 1.0f;
    QTest::newRow("an error of 2.0 m moves 12 % of the way") << 2.0f << 0.12f;
    QTest::newRow("an error of 1.0 m is left alone") << 1.0f << 0.0f;
}

void TestReconciliation::correction_by_error()
{
    QFETCH(float, error);
    QFETCH(float, fraction);

    LocalPlayerSim player;
    // Standing on a block, which the server's height (0) must not change.
    player.local_pos = QVector3D(12.0f, 2.2f, 6.0f);
    player.local_vel = QVector3D(2.0f, -1.0f, 0.0f);
    // The server stands `error` metres away on the -x side, and its velocity runs along z alone,
    // so the blended velocity shows how much came from each side.
    TickPlayerState server = server_state(QVector3D(12.0f - error, 0.0f, 6.0f));
    server.velocity = QVector3D(0.0f, 0.0f, 1.0f);

    Reconciler::apply(player, server, {_map});

    // The height stays 2.2 even when the player snaps: the correction works on x and z.
    const QVector3D expected_pos(12.0f - error * fraction, 2.2f, 6.0f);
    // The velocity blends by the same fraction as the position: for 0.12, x becomes 2 * 0.88 =
    // 1.76 and z becomes 0.12. The vertical speed of -1 stays the player's own.
    const QVector3D expected_vel(2.0f * (1.0f - fraction), -1.0f, fraction);
    QVERIFY2(near(player.local_pos, expected_pos), qPrintable(describe(player.local_pos)));
    QVERIFY2(near(player.local_vel, expected_vel), qPrintable(describe(player.local_vel)));
}

void TestReconciliation::acknowledgement_and_replay_data()
{
    QTest::addColumn<QList<int>>("seqs");
    QTest::addColumn<int>("last_seq");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QVector3D>("server_pos");
    QTest::addColumn<float>("own_y");
    QTest::addColumn<QVector3D>("replayed");

    // Two replayed steps of full input from rest: 1.973 m/s, then 3.421 m/s.
    const float walked = (1.97333f + 3.42044f) * DT;
    const QList<int> records{5, 6, 7, 7, 8, 9};
    // Sequence 7 occurs twice, and both copies must go: everything up to the acknowledged number
    // is dropped, not just the first match.
    QTest::newRow("last_seq 7 pops every record up to 7 and replays the rest")
        << records << 7 << QList<int>{8, 9} << QVector3D(-15, 0, 0) << 0.0f << QVector3D(-15 + walked, 0, 0);
    QTest::newRow("last_seq 9 pops everything and puts the player at the server")
        << records << 9 << QList<int>() << QVector3D(-15, 0, 0) << 0.0f << QVector3D(-15, 0, 0);
    // Nothing is popped, yet the result equals that of the first row: records 5 to 7 carry no
    // direction, and from rest they leave the player standing before 8 and 9 walk.
    QTest::newRow("last_seq 4 pops nothing") << records << 4 << records << QVector3D(-15, 0, 0) << 0.0f
                                             << QVector3D(-15 + walked, 0, 0);
    // Walking on from -1.9 would end inside the block, whose side with the player's radius lies at
    // -1.85, so the replay has to collide as the live movement does.
    QTest::newRow("the replay is pushed out of the centre block")
        << records << 7 << QList<int>{8, 9} << QVector3D(-1.9f, 0, 0) << 0.0f << QVector3D(-1.85f, 0, 0);
    // The server sends height 0 for a player standing on the 2.2 m block. A replay at height 0
    // would run inside the block and be pushed out of it.
    QTest::newRow("the replay keeps the own height, so a block stood on does not push")
        << records << 7 << QList<int>{8, 9} << QVector3D(11, 0, 6) << 2.2f << QVector3D(11 + walked, 2.2f, 6);
}

void TestReconciliation::acknowledgement_and_replay()
{
    QFETCH(QList<int>, seqs);
    QFETCH(int, last_seq);
    QFETCH(QList<int>, left);
    QFETCH(QVector3D, server_pos);
    QFETCH(float, own_y);
    QFETCH(QVector3D, replayed);

    LocalPlayerSim player;
    // Far from the server, so the correction snaps to the replayed position.
    player.local_pos = QVector3D(-10, own_y, -8);
    for (int seq : seqs) {
        // Records up to 7 stand still; 8 and 9 walk along +x.
        player._unacknowledged_inputs.push_back(record(seq, seq >= 8 ? 1.0f : 0.0f));
    }

    // Health stays at 100 because a death in this tick would empty the records whatever last_seq
    // says.
    Reconciler::apply(player, server_state(server_pos, 100, last_seq), {_map});

    // The records are compared by sequence number, which also checks that those left keep their
    // order.
    QList<int> remaining;
    for (const InputRecord& r : player._unacknowledged_inputs) {
        remaining.append(r.seq);
    }
    QCOMPARE(remaining, left);
    QVERIFY2(near(player.local_pos, replayed), qPrintable(describe(player.local_pos)));
}

void TestReconciliation::health_and_death_data()
{
    QTest::addColumn<bool>("was_dead");
    QTest::addColumn<int>("hp_before");
    QTest::addColumn<int>("tick_hp");
    QTest::addColumn<bool>("flash");
    QTest::addColumn<bool>("died");
    QTest::addColumn<bool>("respawned");
    QTest::addColumn<bool>("records_cleared");
    QTest::addColumn<bool>("at_server");

    // The flash needs a drop in health that leaves the player alive. Healing does not flash, and
    // neither does the deadly hit, which is reported as died.
    QTest::newRow("hp 40 after 68 flashes") << false << 68 << 40 << true << false << false << false << false;
    QTest::newRow("hp 100 after 40 does not flash") << false << 40 << 100 << false << false << false << false << false;
    QTest::newRow("hp 0 dies at the server's position") << false << 40 << 0 << false << true << false << true << true;
    QTest::newRow("a negative hp dies too") << false << 40 << -5 << false << true << false << true << true;
    // A player already dead does not die a second time and is not moved to the server again, but
    // inputs recorded meanwhile are still dropped.
    QTest::newRow("further ticks with hp 0 keep emptying the records")
        << true << 0 << 0 << false << false << false << true << false;
    QTest::newRow("the first tick with hp above 0 respawns at the server's position")
        << true << 0 << 100 << false << false << true << true << true;
}

void TestReconciliation::health_and_death()
{
    QFETCH(bool, was_dead);
    QFETCH(int, hp_before);
    QFETCH(int, tick_hp);
    QFETCH(bool, flash);
    QFETCH(bool, died);
    QFETCH(bool, respawned);
    QFETCH(bool, records_cleared);
    QFETCH(bool, at_server);

    LocalPlayerSim player;
    player._is_local_dead = was_dead;
    player.local_hp = hp_before;
    // 2.5 m from the server: nothing but a death or respawn moves the player this far at once.
    player.local_pos = QVector3D(2.5f, 0.5f, 0);
    player.local_vel = QVector3D(1, 2, 0);
    // Both records are newer than the acknowledged sequence 1, so an empty list can only come from
    // a death, a respawn or being dead.
    player._unacknowledged_inputs = {record(3), record(4)};
    const QVector3D server_pos(0, 0.3f, 0);

    const Reconciler::Outcome outcome = Reconciler::apply(player, server_state(server_pos, tick_hp, 1), {_map});

    QCOMPARE(outcome.hit_flash, flash);
    QCOMPARE(outcome.died, died);
    QCOMPARE(outcome.respawned, respawned);
    QCOMPARE(player.local_hp, tick_hp);
    QCOMPARE(player._is_local_dead, tick_hp <= 0);
    QCOMPARE(player._unacknowledged_inputs.empty(), records_cleared);
    // Death and respawn take the server's whole position, height included, and stop the player;
    // the comparison is exact because nothing is computed.
    if (at_server) {
        QCOMPARE(player.local_pos, server_pos);
        QCOMPARE(player.local_vel, QVector3D());
    } else {
        // Here x may have moved by the correction, so just the height is checked: it must remain
        // the player's own.
        QCOMPARE(player.local_pos.y(), 0.5f);
    }
    // The countdown starts afresh at the tick that reports the death; later ticks with hp 0 are
    // not held to its full value.
    if (died) {
        QCOMPARE(player._respawn_countdown, LocalPlayerSim::RESPAWN_SECONDS);
    }
}

void TestReconciliation::team_and_lost_character_data()
{
    QTest::addColumn<int>("tick_team");
    QTest::addColumn<bool>("character_present");
    QTest::addColumn<bool>("is_canyon");
    QTest::addColumn<bool>("team_changed");
    QTest::addColumn<bool>("respawn");
    QTest::addColumn<int>("team");
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<float>("yaw");

    // The sides face each other: the penguins start at z = -10 with yaw 0, the seals at z = 10
    // with yaw 180. The canyon moves the seals' start to 11.
    QTest::newRow("moving to the seals starts at their side facing south")
        << 2 << true << false << true << true << 2 << QVector3D(0, 0, 10) << 180.0f;
    QTest::newRow("on the canyon the seals start one metre further out")
        << 2 << true << true << true << true << 2 << QVector3D(0, 0, 11) << 180.0f;
    // The team stays the same here, so respawn_character is set without team_changed: a missing
    // character is reason enough to start again.
    QTest::newRow("a lost character is made again at the team's start")
        << 1 << false << false << false << true << 1 << QVector3D(0, 0, -10) << 0.0f;
    // For the rows that change nothing, start and yaw are simply the values the player already
    // had.
    QTest::newRow("an unknown team 3 is ignored") << 3 << true << false << false << false << 1 << QVector3D(4, 0, 4) << 45.0f;
    QTest::newRow("the same team changes nothing") << 1 << true << false << false << false << 1 << QVector3D(4, 0, 4) << 45.0f;
}

void TestReconciliation::team_and_lost_character()
{
    QFETCH(int, tick_team);
    QFETCH(bool, character_present);
    QFETCH(bool, is_canyon);
    QFETCH(bool, team_changed);
    QFETCH(bool, respawn);
    QFETCH(int, team);
    QFETCH(QVector3D, start);
    QFETCH(float, yaw);

    LocalPlayerSim player;
    // Position and yaw differ from both teams' starts, so a reset shows in the results.
    player.local_team = TeamId::Penguins;
    player.local_pos = QVector3D(4, 0, 4);
    player.local_yaw = 45.0f;
    // The server already has the player at the same spot the client will take.
    TickPlayerState server = server_state(start);
    server.team = team_from_number(tick_team);

    // The context also tells whether the map is the canyon and whether the character still exists.
    // The other tests pass the map alone and take the defaults for both.
    const Reconciler::Outcome outcome = Reconciler::apply(player, server, {_map, is_canyon, character_present});

    QCOMPARE(outcome.team_changed, team_changed);
    QCOMPARE(outcome.respawn_character, respawn);
    QCOMPARE(team_number(player.local_team), team);
    QVERIFY2(near(player.local_pos, start), qPrintable(describe(player.local_pos)));
    QCOMPARE(player.local_yaw, yaw);
}

void TestReconciliation::remote_characters_follow_the_tick()
{
    RemotePlayerSet remotes;
    // The tick lists the own player as well. Its id is passed along so that it gets no remote
    // character.
    RemotePlayerSet::Changes first =
        remotes.apply_tick({server_state({}), remote("a", 1, {1, 0, 1}), remote("b", 2, {5, 0, 5})}, "me");
    QCOMPARE(first.spawned, (std::vector<QString>{"a", "b"}));
    QVERIFY(first.removed.empty());
    QCOMPARE(static_cast<int>(remotes.players().size()), 2);
    QVERIFY(!remotes.find("me"));
    QCOMPARE(remotes.find("a")->position, QVector3D(1, 0, 1));

    // b changes team, a stands still, c joins.
    RemotePlayerSet::Changes second = remotes.apply_tick(
        {remote("c", 1, {0, 0, 0}), remote("b", 1, {5, 0, 6}), remote("a", 1, {1, 0, 1})}, "me");
    QCOMPARE(second.spawned, (std::vector<QString>{"c", "b"}));
    QCOMPARE(remotes.find("b")->team, TeamId::Penguins);
    // A replaced character stands at the server's position at once.
    QCOMPARE(remotes.find("b")->position, QVector3D(5, 0, 6));

    // a's character was freed elsewhere and a is treated as new; b and c left.
    const RemotePlayerSet::CharacterCheck a_gone = [](const QString& id) { return id != "a"; };
    RemotePlayerSet::Changes third = remotes.apply_tick({remote("a", 1, {2, 0, 2})}, "me", a_gone);
    QCOMPARE(third.spawned, (std::vector<QString>{"a"}));
    // Both players missing from the tick are reported as removed, so that their characters can be
    // taken away.
    QCOMPARE(third.removed, (std::vector<QString>{"b", "c"}));
    QCOMPARE(static_cast<int>(remotes.players().size()), 1);
    QCOMPARE(remotes.find("a")->position, QVector3D(2, 0, 2));
}

void TestReconciliation::remote_glide_data()
{
    QTest::addColumn<QVector3D>("target");
    QTest::addColumn<QVector3D>("velocity");
    QTest::addColumn<float>("start_yaw");
    QTest::addColumn<float>("target_yaw");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<QVector3D>("after");
    QTest::addColumn<float>("yaw_after");

    const float frame = 1.0f / 60.0f;
    // A glide covers 14 times the frame time of what is left: 14 / 60 = 0.2333 for one frame.
    const float fraction = 14.0f * frame;
    // So large a gap is not glided over: the character stands at its target after one frame.
    QTest::newRow("5 m from its target it jumps there")
        << QVector3D(5, 0, 0) << QVector3D() << 0.0f << 0.0f << true << QVector3D(5, 0, 0) << 0.0f;
    QTest::newRow("2 m from its target it glides 23 % of the way")
        << QVector3D(2, 0, 0) << QVector3D() << 0.0f << 0.0f << true << QVector3D(2 * fraction, 0, 0) << 0.0f;
    // The aim leads by the velocity times 1.5 frames: 2 + 6 * 0.025 = 2.15 m, of which one frame
    // covers 0.5017 m.
    QTest::newRow("a running player is aimed 1.5 frames ahead")
        << QVector3D(2, 0, 0) << QVector3D(6, 0, 0) << 0.0f << 0.0f << true
        << QVector3D((2 + 6 * 1.5f * frame) * fraction, 0, 0) << 0.0f;
    // Not moving refers to the flag. The position still closes in on its target, here by 0.1075 *
    // 0.2333 = 0.025 m.
    QTest::newRow("within 0.12 m and slow it stands and does not move")
        << QVector3D(0.1f, 0, 0) << QVector3D(0.3f, 0, 0) << 0.0f << 0.0f << false
        << QVector3D((0.1f + 0.3f * 1.5f * frame) * fraction, 0, 0) << 0.0f;
    // From 160 to -170 is 30 degrees forwards or 330 back. One frame turns 7 degrees to 167. The
    // tick sends degrees while the character's yaw is held in radians.
    QTest::newRow("its yaw turns the shorter way across 180")
        << QVector3D() << QVector3D() << 160.0f << -170.0f << false << QVector3D()
        << qDegreesToRadians(160.0f + 30.0f * fraction);
}

void TestReconciliation::remote_glide()
{
    QFETCH(QVector3D, target);
    QFETCH(QVector3D, velocity);
    QFETCH(float, start_yaw);
    QFETCH(float, target_yaw);
    QFETCH(bool, moving);
    QFETCH(QVector3D, after);
    QFETCH(float, yaw_after);

    RemotePlayerSet remotes;
    // Made at the origin facing start_yaw, then the next tick moves its target.
    TickPlayerState entry = remote("a", 2, {});
    entry.yaw = start_yaw;
    remotes.apply_tick({entry}, "me");
    entry.position = target;
    entry.velocity = velocity;
    entry.yaw = target_yaw;
    remotes.apply_tick({entry}, "me");
    // The flag is set when the tick is applied, before any frame is interpolated.
    QCOMPARE(remotes.find("a")->moving, moving);

    remotes.interpolate(1.0f / 60.0f);
    const RemotePlayer* a = remotes.find("a");
    QVERIFY2(near(a->position, after), qPrintable(describe(a->position)));
    QVERIFY2(std::fabs(a->yaw - yaw_after) < 1e-4f, qPrintable(QString::number(a->yaw)));
}

void TestReconciliation::remote_cosmetics_attach_once_per_list()
{
    const Json::JsonValue hat = Json::JsonValue::parse(R"({"slot":"hat","id":"beanie"})");
    const Json::JsonValue scarf = Json::JsonValue::parse(R"({"slot":"scarf","id":"red"})");
    RemotePlayerSet remotes;
    TickPlayerState entry = remote("a", 1, {});
    // The string in the middle is not an object. It counts towards the list's size of 3 but is
    // left out of the items to attach.
    entry.cosmetics = Json::JsonValue::array({hat, "not an item", scarf});

    RemotePlayerSet::Changes changes = remotes.apply_tick({entry}, "me");
    QCOMPARE(static_cast<int>(changes.cosmetics.size()), 1);
    QCOMPARE(changes.cosmetics[0].id, QString("a"));
    QCOMPARE(changes.cosmetics[0].count, 3);
    // Only the objects are attached.
    QCOMPARE(changes.cosmetics[0].items, (std::vector<Json::JsonValue>{hat, scarf}));

    // The list arrives with each tick, so an unchanged one must not be attached again. An empty
    // list reports nothing to attach either.
    QVERIFY(remotes.apply_tick({entry}, "me").cosmetics.empty());
    entry.cosmetics = Json::JsonValue::array();
    QVERIFY(remotes.apply_tick({entry}, "me").cosmetics.empty());

    // A list that differs from the one worn is reported anew, with its own items.
    entry.cosmetics = Json::JsonValue::array({hat});
    changes = remotes.apply_tick({entry}, "me");
    QCOMPARE(static_cast<int>(changes.cosmetics.size()), 1);
    QCOMPARE(changes.cosmetics[0].items, (std::vector<Json::JsonValue>{hat}));

    // A new character of the other team wears the same list again.
    entry.team = TeamId::Seals;
    changes = remotes.apply_tick({entry}, "me");
    QCOMPARE(changes.spawned, (std::vector<QString>{"a"}));
    QCOMPARE(static_cast<int>(changes.cosmetics.size()), 1);
}

void TestReconciliation::projectile_hit_data()
{
    QTest::addColumn<QVector3D>("ball");
    QTest::addColumn<int>("shooter_team");
    QTest::addColumn<int>("hp");
    QTest::addColumn<QString>("hit");

    // The enemy stands at (10, 0, 0); its centre is 0.6 m above its feet.
    QTest::newRow("1.4 m from the centre hits") << QVector3D(11.4f, 0.6f, 0) << 1 << 100 << "enemy";
    // The hit radius of 1.45 m includes its edge, and the distance is taken in three dimensions: a
    // ball at height 2.0 is 1.4 m above the centre and hits.
    QTest::newRow("exactly 1.45 m from the centre hits") << QVector3D(10, 0.6f, 1.45f) << 1 << 100 << "enemy";
    QTest::newRow("1.5 m from the centre misses") << QVector3D(11.5f, 0.6f, 0) << 1 << 100 << "";
    QTest::newRow("1.4 m above the centre hits") << QVector3D(10, 2.0f, 0) << 1 << 100 << "enemy";
    // The ball sits right at the centre in this row and the next, so team and health alone decide.
    QTest::newRow("a team-mate is never hit") << QVector3D(10, 0.6f, 0) << 2 << 100 << "";
    QTest::newRow("a dead enemy is never hit") << QVector3D(10, 0.6f, 0) << 1 << 0 << "";
}

void TestReconciliation::projectile_hit()
{
    QFETCH(QVector3D, ball);
    QFETCH(int, shooter_team);
    QFETCH(int, hp);
    QFETCH(QString, hit);

    RemotePlayerSet remotes;
    TickPlayerState enemy = remote("enemy", 2, {10, 0, 0});
    enemy.hp = hp;
    // The friend stands 20 m from the enemy. When the shooter belongs to team 2 the friend is the
    // opponent, but too far away to be hit.
    remotes.apply_tick({enemy, remote("friend", 1, {-10, 0, 0})}, "me");
    // The result is the id of the player hit, or an empty string for a miss.
    QCOMPARE(remotes.check_projectile_hit(ball, team_from_number(shooter_team)), hit);
    // The dead do not push and the living do.
    QCOMPARE(static_cast<int>(remotes.pushing_positions().size()), hp > 0 ? 2 : 1);
}

// As in any test whose Q_OBJECT class sits in the .cpp file, the moc include has to follow the
// class.
QTEST_MAIN(TestReconciliation)
#include "tst_reconciliation.moc"

// The own player's fixed step: walking, jumping and landing, the fire cadence and buffer, facing,
// input records and messages, the dead step, and the aim through the centre of the screen.

#include "arena/sim/AimSolver.h"
#include "arena/sim/DefaultMapShape.h"
#include "arena/sim/LocalPlayerSim.h"
#include "arena/sim/MovementStep.h"

#include <QList>
#include <QStringList>
#include <QTest>
#include <QVector2D>
#include <QVector3D>

#include <cmath>

namespace {

// Expected values are built from the simulation's own step length instead of a literal, so they
// follow if that constant changes.
constexpr float DT = LocalPlayerSim::FIXED_DT;
// One fixed step, for timings that may land on either side of a step boundary.
constexpr double STEP_TOLERANCE = 1.0 / 60.0 + 1e-4;

// Controls from words: forward, backward, left, right, jump, fire (the desktop fire action),
// phone, held (a fire button held down).
PlayerControls controls_from(const QString& words, float camera_yaw = 0.0f)
{
    // Only whole words count, and an unknown word is ignored without an error, so a typo in a row
    // acts like a key that is not pressed.
    const QStringList list = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    PlayerControls controls;
    controls.move_forward = list.contains("forward");
    controls.move_backward = list.contains("backward");
    controls.move_left = list.contains("left");
    controls.move_right = list.contains("right");
    controls.jump_pressed = list.contains("jump");
    controls.fire_action_held = list.contains("fire");
    controls.is_phone = list.contains("phone");
    controls.is_firing_held = list.contains("held");
    controls.camera_yaw = camera_yaw;
    return controls;
}

// A map whose ground steps down at x = 0: `high` for x < 0, 0 beyond. Nothing pushes.
class StepDownMap : public MapShape {
public:
    // The edge belongs to the low side: at exactly x = 0 the ground is already 0.
    explicit StepDownMap(float high) : _high(high) {}
    float ground_height(const QVector3D& pos) const override { return pos.x() < 0.0f ? _high : 0.0f; }
    // Without walls, the height of the ground alone decides whether the player stays grounded.
    QVector3D push_out(const QVector3D& pos, float) const override { return pos; }

private:
    float _high;
};

// A muzzle one metre above the feet, and a ray that hits whatever the test set.
class FakeHost : public LocalPlayerHost {
public:
    std::optional<AimRayHit> hit;
    // The ends of the ray are ignored. Until a test sets hit, every cast finds nothing.
    std::optional<AimRayHit> cast_aim_ray(const QVector3D&, const QVector3D&) const override { return hit; }
    // The muzzle does not depend on the yaw, so an expected shot start is simply the feet plus one
    // metre.
    std::optional<QVector3D> place_and_find_muzzle(const QVector3D& feet, float) override
    {
        return feet + QVector3D(0.0f, 1.0f, 0.0f);
    }
};

// The own player on the default map, stepped by hand.
struct Player {
    LocalPlayerSim sim;
    DefaultMapShape default_map;
    // Tests may point this at another map, which then has to live as long as the player is
    // stepped.
    const MapShape* map = &default_map;
    FakeHost host;
    int steps = 0;

    Player()
    {
        // Starts on the floor at z = -8, away from the block in the centre, with +z as forward at
        // yaw 0.
        sim.local_pos = QVector3D(0.0f, 0.0f, -8.0f);
    }

    // Runs one step with the clock derived from the step count: the first step is at 0 ms, the
    // second at 17 ms, the third at 33 ms. Rounding the product each time, instead of adding
    // rounded steps, keeps the clock from drifting.
    LocalPlayerSim::StepOutcome step(const PlayerControls& controls = {}, float countdown = 0.0f)
    {
        LocalPlayerSim::StepInput input;
        input.controls = controls;
        input.start_countdown = countdown;
        input.now_ms = static_cast<int64_t>(std::lround(steps * DT * 1000.0));
        ++steps;
        return sim.step(input, *map, host);
    }

    // The time at which the next step will run, since step() has already counted the last one.
    // Read it before step() to date an event of that step.
    double time() const { return steps * DT; }
};

QString describe(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

}  // namespace

class TestLocalPlayerSim : public QObject {
    Q_OBJECT

private slots:
    void first_step_velocity_data();
    void first_step_velocity();

    void jump_peaks_at_2_975_m_after_35_steps();
    void vertical_motion_data();
    void vertical_motion();

    void fire_timing_data();
    void fire_timing();
    void purple_shots_fly_faster_until_the_ammo_runs_out();

    void facing_data();
    void facing();

    void send_cadence_data();
    void send_cadence();

    void dead_player_sends_every_step_and_keeps_no_records();
    void nothing_happens_after_the_match_end();
    void records_are_capped_while_no_ticks_arrive();

    void aim_target_data();
    void aim_target();
    void aim_from_the_muzzle_data();
    void aim_from_the_muzzle();
};

// The speeds expected after a single step. From rest the full acceleration gives 1.973 m/s, far
// below top speed, so a missing cap on the input shows up at once as a larger value.
void TestLocalPlayerSim::first_step_velocity_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<float>("camera_yaw");
    QTest::addColumn<QVector2D>("joystick");
    QTest::addColumn<QVector3D>("start_velocity");
    QTest::addColumn<float>("countdown");
    QTest::addColumn<QVector3D>("velocity");

    const float first = MovementStep::MAX_SPEED * MovementStep::ACCELERATION * DT;  // 1.973 m/s
    QTest::newRow("forward at yaw 0 reaches 1.973 m/s along +z")
        << "forward" << 0.0f << QVector2D() << QVector3D() << 0.0f << QVector3D(0, 0, first);
    QTest::newRow("forward at yaw 90 walks along +x")
        << "forward" << 90.0f << QVector2D() << QVector3D() << 0.0f << QVector3D(first, 0, 0);
    // The camera looks along +z with y up, which puts its right-hand side at -x.
    QTest::newRow("right at yaw 0 walks along -x")
        << "right" << 0.0f << QVector2D() << QVector3D() << 0.0f << QVector3D(-first, 0, 0);
    // Two keys give a direction of length 1.41, which must be brought back to 1. Each axis then
    // gets 1.973 / 1.414 = 1.395 m/s.
    QTest::newRow("diagonal keys are capped at full speed")
        << "forward left" << 0.0f << QVector2D() << QVector3D() << 0.0f
        << QVector3D(first / std::sqrt(2.0f), 0, first / std::sqrt(2.0f));
    // The joystick's y axis points down, so pushing it up gives -1 and has to be turned into
    // forward.
    QTest::newRow("joystick pushed up walks forward")
        << "" << 0.0f << QVector2D(0, -1) << QVector3D() << 0.0f << QVector3D(0, 0, first);
    QTest::newRow("joystick inside its dead zone does nothing")
        << "" << 0.0f << QVector2D(0, -0.04f) << QVector3D() << 0.0f << QVector3D();
    // Adding both inputs would give a length of 2; the result must be the same as with the key
    // alone.
    QTest::newRow("keys and joystick together stay at full speed")
        << "forward" << 0.0f << QVector2D(0, -1) << QVector3D() << 0.0f << QVector3D(0, 0, first);
    QTest::newRow("countdown holds movement back")
        << "forward" << 0.0f << QVector2D(0, -1) << QVector3D() << 2.0f << QVector3D();
    // 7.4 m/s drops to about 6.78 m/s in one step.
    QTest::newRow("friction takes 8.3 % of the speed without input")
        << "" << 0.0f << QVector2D() << QVector3D(7.4f, 0, 0) << 0.0f
        << QVector3D(7.4f * (1.0f - MovementStep::FRICTION * DT), 0, 0);
    // Friction alone would leave about 0.18 m/s. Below some small speed the player must stop
    // completely instead of creeping on.
    QTest::newRow("a slow drift without input stops dead")
        << "" << 0.0f << QVector2D() << QVector3D(0.2f, 0, 0) << 0.0f << QVector3D();
}

void TestLocalPlayerSim::first_step_velocity()
{
    QFETCH(QString, keys);
    QFETCH(float, camera_yaw);
    QFETCH(QVector2D, joystick);
    QFETCH(QVector3D, start_velocity);
    QFETCH(float, countdown);
    QFETCH(QVector3D, velocity);

    Player player;
    // Sets the speed directly, so a row can start in motion without steps of running up to it.
    player.sim.local_vel = start_velocity;
    const QVector3D start = player.sim.local_pos;
    PlayerControls controls = controls_from(keys, camera_yaw);
    controls.joystick = joystick;
    player.step(controls, countdown);

    QVERIFY2((player.sim.local_vel - velocity).length() < 1e-4f, qPrintable(describe(player.sim.local_vel)));
    // Rows that end at rest are left out: they have no new velocity for the movement to follow.
    if (!velocity.isNull()) {
        // The position moves by the new velocity, not the old one.
        const QVector3D moved = player.sim.local_pos - start;
        QVERIFY2((moved - velocity * DT).length() < 1e-5f, qPrintable(describe(moved)));
    }
    // Walking on level ground must never count as leaving it, not even for one step.
    QVERIFY(player.sim._is_grounded);
}

void TestLocalPlayerSim::jump_peaks_at_2_975_m_after_35_steps()
{
    Player player;
    player.step(controls_from("jump"));
    float peak = player.sim.local_pos.y();
    int peak_step = 1;
    // The same sum is back at 0 after 69 steps, so 80 steps include the landing and a few steps of
    // standing.
    for (int step = 2; step <= 80; ++step) {
        player.step();
        // Only a rise of more than 0.01 mm counts as a new top, so rounding near the standstill
        // does not move peak_step.
        if (player.sim.local_pos.y() > peak + 1e-5f) {
            peak = player.sim.local_pos.y();
            peak_step = step;
        }
    }
    QVERIFY2(std::fabs(peak - 2.975f) < 1e-3f, qPrintable(QString::number(peak)));
    // Steps 34 and 35 both reach the top; 35 is the first where the rise has stopped.
    QVERIFY2(peak_step == 34 || peak_step == 35, qPrintable(QString::number(peak_step)));
    // Compared exactly: landing must put the feet on the ground height, not merely near it.
    QCOMPARE(player.sim.local_pos.y(), 0.0f);
    QVERIFY(player.sim._is_grounded);
}

// walk_steps is how long the keys are held and steps is how long the test runs. The difference
// gives the player time to come to rest before end_y is checked.
void TestLocalPlayerSim::vertical_motion_data()
{
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<bool>("grounded");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<float>("camera_yaw");
    QTest::addColumn<float>("step_down");  // 0: the default map
    QTest::addColumn<int>("walk_steps");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("ever_airborne");
    QTest::addColumn<float>("end_y");

    // The top of the jump is 2.975 m, so a 2.2 m block is within reach. The player is still beside
    // the block when the jump begins and must come down on its top, not be pushed out of it.
    QTest::newRow("jumping at the centre block lands on its 2.2 m top")
        << QVector3D(0, 0, -2.5f) << true << "forward jump" << 0.0f << 0.0f << 30 << 90 << true << 2.2f;
    // The same start without the jump: the block has to stop the player, not lift him onto its
    // top.
    QTest::newRow("walking into the centre block stays on the floor")
        << QVector3D(0, 0, -2.5f) << true << "forward" << 0.0f << 0.0f << 30 << 90 << false << 0.0f;
    QTest::newRow("jumping at a 2.6 m wall lands on it")
        << QVector3D(-6, 0, -8.0f) << true << "forward jump" << 0.0f << 0.0f << 30 << 90 << true << 2.6f;
    QTest::newRow("walking off a 2.2 m block falls to the floor")
        << QVector3D(0, 2.2f, 1.0f) << true << "forward" << 0.0f << 0.0f << 90 << 90 << true << 0.0f;
    // Together with the next row this brackets the step a walking player follows down: 0.3 m keeps
    // him on the ground, 0.5 m lets him fall. Yaw 90 makes forward +x, across the edge at x = 0.
    QTest::newRow("a 0.3 m step down is walked down without leaving the ground")
        << QVector3D(-0.5f, 0.3f, 0) << true << "forward" << 90.0f << 0.3f << 30 << 30 << false << 0.0f;
    QTest::newRow("a 0.5 m step down is fallen off")
        << QVector3D(-0.5f, 0.5f, 0) << true << "forward" << 90.0f << 0.5f << 30 << 30 << true << 0.0f;
    // Starts 0.2 m above the ground, close enough for a walking player to be pulled down. An
    // airborne one must only fall by one step of gravity, 18 / 3600 = 0.005 m, to 0.495 m.
    QTest::newRow("an airborne player is not caught by the ground below")
        << QVector3D(-0.5f, 0.5f, 0) << false << "" << 0.0f << 0.3f << 0 << 1 << true << 0.5f - 18.0f * DT * DT;
}

void TestLocalPlayerSim::vertical_motion()
{
    QFETCH(QVector3D, start);
    QFETCH(bool, grounded);
    QFETCH(QString, keys);
    QFETCH(float, camera_yaw);
    QFETCH(float, step_down);
    QFETCH(int, walk_steps);
    QFETCH(int, steps);
    QFETCH(bool, ever_airborne);
    QFETCH(float, end_y);

    Player player;
    StepDownMap step_map(step_down);
    // A step of 0 keeps the default map. step_map is declared outside the condition because the
    // player holds a pointer to it during the whole loop.
    if (step_down > 0.0f) {
        player.map = &step_map;
    }
    player.sim.local_pos = start;
    // The start position is set by hand, so the flag has to be set with it; otherwise the first
    // step would work with the state of the old position.
    player.sim._is_grounded = grounded;
    bool airborne = false;
    for (int i = 0; i < steps; ++i) {
        // Only the first step jumps; the walk holds for walk_steps.
        const QString held = i < walk_steps ? QString(keys).remove("jump") : QString();
        player.step(controls_from(i == 0 ? keys : held, camera_yaw));
        // Checked after every step, so even a single step off the ground is noticed.
        airborne = airborne || !player.sim._is_grounded;
    }
    QCOMPARE(airborne, ever_airborne);
    QVERIFY2(std::fabs(player.sim.local_pos.y() - end_y) < 1e-4f, qPrintable(describe(player.sim.local_pos)));
}

void TestLocalPlayerSim::fire_timing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QList<double>>("presses");  // seconds at which a fire press comes in
    QTest::addColumn<float>("countdown");
    QTest::addColumn<double>("duration");
    QTest::addColumn<QList<double>>("shots");

    // The cooldown is 0.75 s. A run of 2.4 s has room for the shot at 2.25 s but ends before the
    // one at 3.0 s.
    QTest::newRow("holding the fire key shoots at once and every 0.75 s")
        << "fire" << QList<double>() << 0.0f << 2.4 << QList<double>{0.0, 0.75, 1.5, 2.25};
    QTest::newRow("holding a fire button shoots at once and every 0.75 s")
        << "held phone" << QList<double>() << 0.0f << 1.6 << QList<double>{0.0, 0.75, 1.5};
    // The same key as in the first row, but with is_phone set it must be ignored. On a phone only
    // the held fire button or a press fires.
    QTest::newRow("a phone has no desktop fire key") << "fire phone" << QList<double>() << 0.0f << 1.0 << QList<double>();
    // The press at 0.55 s comes 0.2 s too early and is kept in the buffer until the cooldown ends
    // at 0.75 s.
    QTest::newRow("a press 0.2 s before the cooldown ends fires when it ends")
        << "" << QList<double>{0.0, 0.55} << 0.0f << 2.0 << QList<double>{0.0, 0.75};
    // At 0.45 s there are 0.3 s left, longer than the buffer lasts, so the press has run out when
    // the cooldown ends. The buffer therefore lies between 0.2 and 0.3 s.
    QTest::newRow("a press 0.3 s before the cooldown ends is lost")
        << "" << QList<double>{0.0, 0.45} << 0.0f << 2.0 << QList<double>{0.0};
    // The countdown is passed in anew for each step and stays at 5 s during the whole run; the
    // simulation does not count it down here.
    QTest::newRow("the countdown holds a held fire key back")
        << "fire" << QList<double>() << 5.0f << 1.0 << QList<double>();
}

void TestLocalPlayerSim::fire_timing()
{
    QFETCH(QString, keys);
    QFETCH(QList<double>, presses);
    QFETCH(float, countdown);
    QFETCH(double, duration);
    QFETCH(QList<double>, shots);

    Player player;
    QList<double> fired;
    while (player.time() < duration) {
        const double now = player.time();
        // The small margin takes up rounding in the step time, so that a press meant for a step is
        // not put off to the next. It is handed over before step() and can take effect in that
        // same step.
        if (!presses.isEmpty() && presses.front() <= now + 1e-6) {
            presses.pop_front();
            player.sim.request_fire();
        }
        const LocalPlayerSim::StepOutcome outcome = player.step(controls_from(keys), countdown);
        if (outcome.shot) {
            fired.append(now);
            // The server has to hear of a shot at once, so the step that fires must also send a
            // message with the fire flag.
            QVERIFY(outcome.message && outcome.message->fire);
        }
    }
    // Checked before the loop: a different count ends the test here, and the loop below can index
    // both lists.
    QCOMPARE(fired.size(), shots.size());
    for (int i = 0; i < shots.size(); ++i) {
        QVERIFY2(std::fabs(fired[i] - shots[i]) <= STEP_TOLERANCE,
                 qPrintable(QString("shot %1 at %2 s, expected %3 s").arg(i).arg(fired[i]).arg(shots[i])));
    }
}

void TestLocalPlayerSim::purple_shots_fly_faster_until_the_ammo_runs_out()
{
    Player player;
    player.sim.purple_snowball_ammo = 3;
    QList<bool> purple;
    QList<float> speeds;
    // The key stays down, so a shot comes every 45 steps and the loop ends with the fourth, the
    // first one after the purple ammo is gone.
    while (purple.size() < 4) {
        const LocalPlayerSim::StepOutcome outcome = player.step(controls_from("fire"));
        if (outcome.shot) {
            purple.append(outcome.shot->is_purple);
            speeds.append(outcome.shot->velocity.length());
            QVERIFY(!outcome.shot->is_mega);
            QCOMPARE(outcome.shot->team, player.sim.local_team);
            // Without a camera the shot flies along the camera's yaw from the muzzle after the move.
            QVERIFY((outcome.shot->start - (player.sim.local_pos + QVector3D(0, 1, 0))).length() < 1e-5f);
        }
    }
    QCOMPARE(purple, (QList<bool>{true, true, true, false}));
    for (int i = 0; i < 3; ++i) {
        // A purple shot flies at 36 m/s, 1.2 times the 30 m/s of a normal one.
        QVERIFY(std::fabs(speeds[i] - 36.0f) < 1e-3f);
    }
    QVERIFY(std::fabs(speeds[3] - 30.0f) < 1e-3f);
    // The fourth shot takes nothing from an empty store; the count must not go below 0.
    QCOMPARE(player.sim.purple_snowball_ammo, 0);
}

void TestLocalPlayerSim::facing_data()
{
    QTest::addColumn<float>("start_yaw");
    QTest::addColumn<float>("camera_yaw");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("walk_steps");  // steps of walking after the first step's controls
    QTest::addColumn<float>("yaw");

    const float turn = 14.0f * DT;  // 0.233 of the way per step
    // Right at yaw 0 means walking toward -90 degrees. One step covers 0.233 of that, so the body
    // ends at -21 degrees.
    QTest::newRow("walking turns the body 23.3 % toward the walking direction")
        << 0.0f << 0.0f << "right" << 0 << -90.0f * turn;
    // Backward and right point to -135 degrees, the same as 225. From 170 the short way is +55,
    // not -305, and one step gives 170 + 12.8 = 182.8. The yaw is not wrapped back below 180.
    QTest::newRow("the body turns the shorter way across 180")
        << 170.0f << 0.0f << "backward right" << 0 << 170.0f + 55.0f * turn;
    QTest::newRow("a shot turns the body to the camera at once") << 0.0f << 90.0f << "fire" << 0 << 90.0f;
    // The cooldown of 0.75 s is 45 steps. After the shot and 44 more steps the body still has to
    // face the camera.
    QTest::newRow("the body keeps facing the camera while the cooldown runs")
        << 0.0f << 90.0f << "fire" << 44 << 90.0f;
    // One step more and the turn begins. With the camera at 90, right means walking toward 0
    // degrees, so the first step of turning goes from 90 to 69.
    QTest::newRow("the body turns back to walking once the cooldown has run out")
        << 0.0f << 90.0f << "fire" << 45 << 90.0f - 90.0f * turn;
    // The camera looks 60 degrees away from the body, yet without walking or shooting the body
    // must not follow it.
    QTest::newRow("standing still keeps the body's yaw") << 30.0f << 90.0f << "" << 10 << 30.0f;
}

void TestLocalPlayerSim::facing()
{
    QFETCH(float, start_yaw);
    QFETCH(float, camera_yaw);
    QFETCH(QString, keys);
    QFETCH(int, walk_steps);
    QFETCH(float, yaw);

    Player player;
    player.sim.local_yaw = start_yaw;
    player.step(controls_from(keys, camera_yaw));
    // Walking toward -x while the cooldown of the shot runs.
    for (int i = 0; i < walk_steps; ++i) {
        // A row that fires continues with "right" alone, so no second shot turns the body back to
        // the camera. The other rows go on with their own keys.
        player.step(controls_from(keys.contains("fire") ? "right" : keys, camera_yaw));
    }
    QVERIFY2(std::fabs(player.sim.local_yaw - yaw) < 1e-3f, qPrintable(QString::number(player.sim.local_yaw)));
}

// The steps up to and including a send share one number. A step that sends nothing is recorded
// under the number of the message still to come, which is why the records read 1, 1, 2, 2.
void TestLocalPlayerSim::send_cadence_data()
{
    QTest::addColumn<QStringList>("steps");  // the controls of each step
    QTest::addColumn<QList<int>>("sent");     // the seq sent in each step, 0 for none
    QTest::addColumn<QList<int>>("records");  // the seq of each step's record

    QTest::newRow("a routine message goes out every second step")
        << QStringList{"", "", "", "", "", ""} << QList<int>{0, 1, 0, 2, 0, 3} << QList<int>{1, 1, 2, 2, 3, 3};
    // The jump does not wait for the second step, and the count starts afresh from it: step 2 is
    // silent and step 3 sends number 2.
    QTest::newRow("a jump sends in its own step")
        << QStringList{"jump", "", "", ""} << QList<int>{1, 0, 2, 0} << QList<int>{1, 2, 2, 3};
    // Step 2 sent on schedule, so step 3 would be silent; the shot makes it send anyway. Its
    // record stands alone under number 2, and step 4 already belongs to 3.
    QTest::newRow("a shot sends in its own step")
        << QStringList{"", "", "fire", ""} << QList<int>{0, 1, 2, 0} << QList<int>{1, 1, 2, 3};
}

void TestLocalPlayerSim::send_cadence()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, sent);
    QFETCH(QList<int>, records);

    Player player;
    QList<int> seen_sent;
    for (const QString& keys : steps) {
        const LocalPlayerSim::StepOutcome outcome = player.step(controls_from(keys));
        // Numbers start at 1, so 0 is free to mean that the step sent nothing.
        seen_sent.append(outcome.message ? outcome.message->seq : 0);
        if (outcome.message) {
            // The message carries the same values as the step's record.
            QCOMPARE(*outcome.message, player.sim._unacknowledged_inputs.back());
        }
    }
    QList<int> seen_records;
    for (const InputRecord& record : player.sim._unacknowledged_inputs) {
        seen_records.append(record.seq);
        QCOMPARE(record.dt, DT);
        QVERIFY(!record.sprint);
    }
    QCOMPARE(seen_sent, sent);
    QCOMPARE(seen_records, records);
}

// Enters death with speed, a yaw and both requests pending, then holds forward and fire for one
// second. The messages must carry only the yaw, the position must not change, and the requests
// must wait.
void TestLocalPlayerSim::dead_player_sends_every_step_and_keeps_no_records()
{
    Player player;
    player.sim._is_local_dead = true;
    player.sim._respawn_countdown = 2.8f;
    player.sim.local_vel = QVector3D(3, 0, 1);
    player.sim.local_yaw = 45.0f;
    player.sim._jump_requested = true;
    player.sim.request_fire();
    const QVector3D start = player.sim.local_pos;

    for (int i = 1; i <= 60; ++i) {
        const LocalPlayerSim::StepOutcome outcome = player.step(controls_from("forward fire"));
        QVERIFY(outcome.dead);
        QVERIFY(outcome.message);
        // The number grows with every step: a dead player sends each time, where a living one
        // sends every second step.
        QCOMPARE(outcome.message->seq, i);
        QCOMPARE(outcome.message->mx, 0.0f);
        QCOMPARE(outcome.message->mz, 0.0f);
        QCOMPARE(outcome.message->yaw, 45.0f);
        QCOMPARE(outcome.message->pitch, 0.0f);
        QVERIFY(!outcome.message->jump && !outcome.message->fire);
        QVERIFY(!outcome.shot);
    }
    // A dead player's input moves nothing, so there must be nothing kept to replay later.
    QVERIFY(player.sim._unacknowledged_inputs.empty());
    QCOMPARE(player.sim.local_pos, start);
    // The speed is cleared as well, so the player does not slide on after the respawn.
    QCOMPARE(player.sim.local_vel, QVector3D());
    // 60 steps are one second: 2.8 - 1.0 = 1.8.
    QVERIFY(std::fabs(player.sim._respawn_countdown - 1.8f) < 1e-3f);
    // Requests made while dead survive for the first living step.
    QVERIFY(player.sim._jump_requested);
    // The press has been taken over into the fire buffer, which must still be full because it does
    // not run down during death.
    QVERIFY(!player.sim._fire_requested);
    QCOMPARE(player.sim._fire_buffer_timer, LocalPlayerSim::FIRE_BUFFER);

    // The countdown never goes below 0.
    for (int i = 0; i < 120; ++i) {
        player.step();
    }
    // 1.8 s were left and the loop ran for 2 s, so the value must stop at exactly 0.
    QCOMPARE(player.sim._respawn_countdown, 0.0f);

    player.sim._is_local_dead = false;
    // No key is pressed in this step. The jump and the shot can only come from the requests made
    // before, now more than three seconds old, longer than the buffer lasts for a living player.
    const LocalPlayerSim::StepOutcome alive = player.step();
    QVERIFY(alive.message && alive.message->jump && alive.message->fire);
}

void TestLocalPlayerSim::nothing_happens_after_the_match_end()
{
    Player player;
    LocalPlayerSim::StepInput input;
    // Player::step() does not set this flag, so the input is put together here and handed to the
    // simulation directly.
    input.match_ended = true;
    input.controls = controls_from("forward jump fire");
    player.sim._fire_cooldown = 0.5f;
    const QVector3D start = player.sim.local_pos;
    const LocalPlayerSim::StepOutcome outcome = player.sim.step(input, player.default_map, player.host);
    QVERIFY(!outcome.ran);
    QVERIFY(!outcome.message);
    QVERIFY(!outcome.shot);
    QCOMPARE(player.sim.local_pos, start);
    // The cooldown stands still too: after the end of the match the step must return before any
    // timer runs.
    QCOMPARE(player.sim._fire_cooldown, 0.5f);
    QVERIFY(player.sim._unacknowledged_inputs.empty());
}

void TestLocalPlayerSim::records_are_capped_while_no_ticks_arrive()
{
    Player player;
    // Ten seconds of steps with nothing acknowledged, far more than the limit, so the oldest
    // records have to be dropped along the way.
    for (int i = 0; i < 10 * 60; ++i) {
        player.step(controls_from("forward"));
    }
    const auto& records = player.sim._unacknowledged_inputs;
    QCOMPARE(static_cast<int>(records.size()), LocalPlayerSim::MAX_UNACKNOWLEDGED_INPUTS);
    // The newest steps are the ones kept.
    QCOMPARE(records.back().ts, static_cast<int64_t>(std::lround(599 * DT * 1000.0)));
    QCOMPARE(records.back().seq, player.sim._input_sequence);
    // Two steps share a number, so the kept records span half as many numbers. With a limit of 10
    // and a newest number of 300 the oldest would be 296. This needs an even number of steps, so
    // that the last pair is complete.
    QCOMPARE(records.front().seq, records.back().seq - LocalPlayerSim::MAX_UNACKNOWLEDGED_INPUTS / 2 + 1);
}

// Enemy positions are their feet. The target always lies on the ray: a locked enemy only decides
// how far along it, so the aim does not jump to the middle of the body.
void TestLocalPlayerSim::aim_target_data()
{
    QTest::addColumn<QVector3D>("direction");
    QTest::addColumn<QList<QVector3D>>("enemies");
    QTest::addColumn<float>("hit_distance");  // 0: nothing hit
    QTest::addColumn<QVector3D>("hit_normal");  // zero: a hit without a normal
    QTest::addColumn<QVector3D>("target");

    // The camera at (0, 1.6, 0); an enemy standing 10 m ahead.
    const QVector3D ahead(0, 0, 1);
    const QList<QVector3D> enemy{QVector3D(0, 0, 10)};
    const QVector3D up(0, 1, 0);
    const QVector3D wall(0, 0, -1);
    QTest::newRow("an enemy on the ray is locked on") << ahead << enemy << 0.0f << QVector3D() << QVector3D(0, 1.6f, 10);
    // The hit has an upward normal, so it counts as floor although it is 2 m nearer than the
    // enemy. Only a wall may hide him.
    QTest::newRow("an enemy behind a low crate is still locked on")
        << ahead << enemy << 8.0f << up << QVector3D(0, 1.6f, 10);
    // The wall at 9 m is 1 m nearer than the enemy and becomes the target. In the next row it is
    // only 0.3 m nearer, which may be the enemy's own surroundings, and the lock holds.
    QTest::newRow("a wall more than 0.4 m nearer hides the enemy")
        << ahead << enemy << 9.0f << wall << QVector3D(0, 1.6f, 9);
    QTest::newRow("a wall within 0.4 m of the enemy does not hide it")
        << ahead << enemy << 9.7f << wall << QVector3D(0, 1.6f, 10);
    QTest::newRow("a hit without a normal counts as floor")
        << ahead << enemy << 8.0f << QVector3D() << QVector3D(0, 1.6f, 10);
    QTest::newRow("an enemy 0.8 m beside the ray is not locked")
        << ahead << QList<QVector3D>{QVector3D(0.8f, 0, 10)} << 0.0f << QVector3D() << QVector3D(0, 1.6f, 50);
    // The ray runs at a height of 1.6 m. It meets an enemy standing at 0 but passes over one
    // standing 0.1 m lower.
    QTest::newRow("an enemy whose head is below the ray is not locked")
        << ahead << QList<QVector3D>{QVector3D(0, -0.1f, 10)} << 0.0f << QVector3D() << QVector3D(0, 1.6f, 50);
    QTest::newRow("an enemy nearer than 1.2 m is not locked")
        << ahead << QList<QVector3D>{QVector3D(0, 0, 1.0f)} << 0.0f << QVector3D() << QVector3D(0, 1.6f, 50);
    // The farther enemy comes first in the list, so the order must not decide. The nearer one
    // stands 0.3 m to the side and still counts, while the target keeps x = 0.
    QTest::newRow("the nearer of two enemies wins")
        << ahead << QList<QVector3D>{QVector3D(0, 0, 20), QVector3D(0.3f, 0, 12)} << 0.0f << QVector3D()
        << QVector3D(0, 1.6f, 12);
    QTest::newRow("the sky sends the shot 50 m along the ray")
        << ahead << QList<QVector3D>() << 0.0f << QVector3D() << QVector3D(0, 1.6f, 50);
    // A floor this far off is hit at a shallow angle and is passed over in favour of the 50 m
    // point. The row below shows that a floor at 10 m is used.
    QTest::newRow("a floor 30 m ahead looking level aims 50 m along the ray")
        << ahead << QList<QVector3D>() << 30.0f << up << QVector3D(0, 1.6f, 50);
    QTest::newRow("a floor 10 m ahead is aimed at")
        << ahead << QList<QVector3D>() << 10.0f << up << QVector3D(0, 1.6f, 10);
    // The distance limit applies to floors only; a wall at 40 m is still the target.
    QTest::newRow("a far wall is aimed at") << ahead << QList<QVector3D>() << 40.0f << wall << QVector3D(0, 1.6f, 40);
}

void TestLocalPlayerSim::aim_target()
{
    QFETCH(QVector3D, direction);
    QFETCH(QList<QVector3D>, enemies);
    QFETCH(float, hit_distance);
    QFETCH(QVector3D, hit_normal);
    QFETCH(QVector3D, target);

    const AimSolver::Ray ray{QVector3D(0, 1.6f, 0), direction.normalized()};
    // Reports a hit at the distance of the row, measured from the start of the cast, however long
    // the cast is. A distance of 0 stands for open sky.
    const AimSolver::RayCast cast = [&](const QVector3D& from, const QVector3D& to) -> std::optional<AimRayHit> {
        if (hit_distance <= 0.0f) {
            return std::nullopt;
        }
        AimRayHit hit;
        hit.point = from + (to - from).normalized() * hit_distance;
        hit.distance = hit_distance;
        // A zero vector in the row means that the hit has no normal at all, which is not the same
        // as passing on a normal of length 0.
        if (!hit_normal.isNull()) {
            hit.normal = hit_normal;
        }
        return hit;
    };
    const QVector3D solved = AimSolver::target(ray, std::vector<QVector3D>(enemies.begin(), enemies.end()), cast);
    QVERIFY2((solved - target).length() < 1e-4f, qPrintable(describe(solved)));
}

// Yaw grows toward +x and pitch is negative when aiming up. An offset of 0.5 m over 50 m gives
// atan(0.01), about 0.57 degrees.
void TestLocalPlayerSim::aim_from_the_muzzle_data()
{
    QTest::addColumn<float>("camera_yaw");
    QTest::addColumn<float>("camera_pitch");
    QTest::addColumn<QVector3D>("muzzle");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");

    // The camera at (0, 1.6, 0) looks along +z at pitch 0: the target lies 50 m ahead.
    QTest::newRow("a muzzle below the camera aims slightly up") << 0.0f << 0.0f << QVector3D(0, 1.1f, 0) << 0.0f
                                                                << -qRadiansToDegrees(std::atan2(0.5f, 50.0f));
    // The muzzle is moved toward +x, so the shot has to turn back toward -x: a yaw of -0.57
    // degrees.
    QTest::newRow("a muzzle beside the camera aims slightly across")
        << 0.0f << 0.0f << QVector3D(0.5f, 1.6f, 0) << qRadiansToDegrees(std::atan2(-0.5f, 50.0f)) << 0.0f;
    // The target is at 50 m but the muzzle is at 60. Aiming straight at it would fire backwards,
    // so the camera's angles are used.
    QTest::newRow("a target behind the muzzle aims along the camera")
        << 0.0f << 0.0f << QVector3D(0, 1.6f, 60) << 0.0f << 0.0f;
    // Only 1 m lies between the muzzle and the target. So close, a small offset would swing the
    // aim widely, hence the camera's angles again.
    QTest::newRow("a target within 1.8 m of the muzzle aims along the camera")
        << 0.0f << 0.0f << QVector3D(0, 1.6f, 49) << 0.0f << 0.0f;
}

void TestLocalPlayerSim::aim_from_the_muzzle()
{
    QFETCH(float, camera_yaw);
    QFETCH(float, camera_pitch);
    QFETCH(QVector3D, muzzle);
    QFETCH(float, yaw);
    QFETCH(float, pitch);

    const AimSolver::Ray ray{QVector3D(0, 1.6f, 0), AimSolver::camera_forward(camera_yaw, camera_pitch)};
    // No enemies and an empty cast: solve() has to accept both and then uses the point 50 m along
    // the ray.
    const AimSolver::Aim aim = AimSolver::solve(ray, camera_yaw, camera_pitch, muzzle, {}, {});
    QVERIFY2(std::fabs(aim.yaw - yaw) < 1e-3f, qPrintable(QString::number(aim.yaw)));
    QVERIFY2(std::fabs(aim.pitch - pitch) < 1e-3f, qPrintable(QString::number(aim.pitch)));

    // Without a camera the aim is the camera's angles whatever the muzzle.
    const AimSolver::Aim blind = AimSolver::solve(std::nullopt, 33.0f, 12.0f, muzzle, {}, {});
    QCOMPARE(blind.yaw, 33.0f);
    QCOMPARE(blind.pitch, 12.0f);
}

// This macro defines main(), as the one in the lobby test does, so the two tests have to be built
// as separate programs.
QTEST_MAIN(TestLocalPlayerSim)
#include "tst_local_player_sim.moc"

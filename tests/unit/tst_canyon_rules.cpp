// Glacier Canyon's rules: the boats over match time, ground height, the river's drift and the
// push-out, and a player riding a boat and walking a bridge through the movement step.

#include "arena/sim/GlacierCanyonRules.h"
#include "arena/sim/MapFlags.h"
#include "arena/sim/MovementStep.h"
#include "arena/sim/RoomMapShape.h"

#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

// Turns a vector into text for the failure messages, since QVERIFY2 prints only the string it is
// given and not the values compared.
QString describe(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

}  // namespace

class TestCanyonRules : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs these slots by name: X_data() fills the table and X() then runs once per row,
    // so the two must be renamed together.
    void boat_x_data();
    void boat_x();
    void on_boat_data();
    void on_boat();
    void ground_height_data();
    void ground_height();
    void river_drift_data();
    void river_drift();
    void push_out_data();
    void push_out();

    void a_rider_drifts_with_the_boat_until_the_bound_holds_them();
    void a_walker_crosses_the_bridge_between_its_rails();
    void a_swimmer_drifts_to_the_river_end_and_climbs_a_bank();
};

// The rows fix one formula: start plus 4 m/s times the time, wrapped into a track from -26 to 26.
// The track is 52 m long, so a lap takes 13 s.
void TestCanyonRules::boat_x_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("time");
    QTest::addColumn<float>("expected");
    QTest::newRow("boat 0 starts at -18") << 0 << 0.0 << -18.0f;
    QTest::newRow("boat 1 starts at 0") << 1 << 0.0 << 0.0f;
    QTest::newRow("boat 2 starts at 18") << 2 << 0.0 << 18.0f;
    QTest::newRow("boat 1 wraps to -26 at 6.5 s") << 1 << 6.5 << -26.0f;
    QTest::newRow("boat 0 is back at -18 after 13 s") << 0 << 13.0 << -18.0f;
    QTest::newRow("boat 2 at 1 s is at 22") << 2 << 1.0 << 22.0f;
    // Indices past the last boat wrap around: 5 modulo 3 is 2, hence 18 + 4 = 22 as in the row
    // above.
    QTest::newRow("index 5 runs like boat 2") << 5 << 1.0 << 22.0f;
    QTest::newRow("boat 0 at 2 s is at -10") << 0 << 2.0 << -10.0f;
    // The far end belongs to the next lap: 18 + 4 * 2 = 26, which must read as -26 and never as
    // 26.
    QTest::newRow("boat 2 at 2 s wraps to -26") << 2 << 2.0 << -26.0f;
}

void TestCanyonRules::boat_x()
{
    QFETCH(int, index);
    QFETCH(double, time);
    QFETCH(float, expected);
    QCOMPARE(GlacierCanyonRules::get_boat_x(index, time), expected);
}

void TestCanyonRules::on_boat_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<double>("time");
    QTest::addColumn<bool>("expected");
    QTest::newRow("on boat 0's middle") << QVector3D(-18, 0, 0) << 0.0 << true;
    // Boat 0 is centred on -18 at time 0, so its end lies at -18 + 1.8 = -16.2; the next row is
    // 0.1 m beyond it.
    QTest::newRow("the 1.8 m end is inclusive") << QVector3D(-16.2f, 0, 0) << 0.0 << true;
    QTest::newRow("past the end") << QVector3D(-16.1f, 0, 0) << 0.0 << false;
    QTest::newRow("a swimmer at -1.2 is not on it") << QVector3D(-18, -1.2f, 0) << 0.0 << false;
    QTest::newRow("outside its 1.3 m half width") << QVector3D(-18, 0, 1.4f) << 0.0 << false;
    // Together with the swimmer's row this bounds the height test on both sides: y = 0 counts as
    // aboard, -1.2 and 0.9 do not.
    QTest::newRow("high above it") << QVector3D(-18, 0.9f, 0) << 0.0 << false;
    QTest::newRow("boat 1 has moved on after 1 s") << QVector3D(0, 0, 0) << 1.0 << false;
    QTest::newRow("boat 1 is 4 m on after 1 s") << QVector3D(4, 0, 0) << 1.0 << true;
}

void TestCanyonRules::on_boat()
{
    QFETCH(QVector3D, pos);
    QFETCH(double, time);
    QFETCH(bool, expected);
    QCOMPARE(GlacierCanyonRules::is_on_boat(pos, time), expected);
}

// Ground height depends on the y asked from as well as on x and z: the same spot gives the deck to
// someone above the bridge and the water at -1.2 to someone below it.
void TestCanyonRules::ground_height_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<double>("time");
    QTest::addColumn<float>("expected");
    QTest::newRow("bridge deck over the river") << QVector3D(-9, 0, 3.8f) << 0.0 << 0.0f;
    // The bridge is centred on x = -9 and reaches 1.8 m to each side, so -10.8 is still deck and
    // -10.9 in the next row is water.
    QTest::newRow("bridge at its x edge -10.8") << QVector3D(-10.8f, 0, 0) << 0.0 << 0.0f;
    QTest::newRow("beside the bridge is water") << QVector3D(-10.9f, 0, 0) << 0.0 << -1.2f;
    QTest::newRow("under the bridge is water") << QVector3D(-9, -0.3f, 0) << 0.0 << -1.2f;
    // Rock 1's top is at 2.2 and counts as ground from 1.7, half a metre below it. From 1.5 the
    // rock is a wall and the ground stays at 0.
    QTest::newRow("on rock 1 from 1.7") << QVector3D(-12, 1.7f, -8) << 0.0 << 2.2f;
    QTest::newRow("beside rock 1 at 1.5") << QVector3D(-12, 1.5f, -8) << 0.0 << 0.0f;
    // The rock's face is at x = -10.5; 0.15 m further out, at -10.35, the top still carries a
    // player standing at its height.
    QTest::newRow("rock's 0.15 rim holds") << QVector3D(-10.35f, 2.2f, -8) << 0.0 << 2.2f;
    // The bank's edge is inclusive, and it counts even from the water's height. That is what lets
    // a swimmer climb out.
    QTest::newRow("bank edge at 3.6") << QVector3D(5, -1.2f, 3.6f) << 0.0 << 0.0f;
    QTest::newRow("water with no boat within 1.8 m") << QVector3D(5, 0, 0) << 0.0 << -1.2f;
    QTest::newRow("outside a boat's width at time 0") << QVector3D(5, 0, 2) << 0.0 << -1.2f;
    QTest::newRow("outside a boat's width at 7.3 s") << QVector3D(5, 0, 2) << 7.3 << -1.2f;
    QTest::newRow("boat 1's deck") << QVector3D(0, 0, 0) << 0.0 << -0.45f;
}

void TestCanyonRules::ground_height()
{
    QFETCH(QVector3D, pos);
    QFETCH(double, time);
    QFETCH(float, expected);
    QCOMPARE(GlacierCanyonRules::get_canyon_ground_height(pos, time), expected);
}

// Drift is a speed along x in metres per second: 5.5 for a swimmer, the boat's own 4 for a rider,
// and 0 elsewhere.
void TestCanyonRules::river_drift_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<double>("time");
    QTest::addColumn<float>("expected");
    QTest::newRow("a swimmer drifts at 5.5") << QVector3D(5, -1.2f, 0) << 0.0 << 5.5f;
    QTest::newRow("no drift past 22.8") << QVector3D(23, -1.2f, 0) << 0.0 << 0.0f;
    // This has to equal the boat's speed in boat_x, or a rider would slide along the deck.
    QTest::newRow("a rider drifts with boat 1") << QVector3D(0, 0, 0) << 0.0 << 4.0f;
    QTest::newRow("none on a bridge") << QVector3D(-9, 0, 0) << 0.0 << 0.0f;
    QTest::newRow("none in the air over the river") << QVector3D(5, 0.5f, 0) << 0.0 << 0.0f;
    QTest::newRow("none on a bank") << QVector3D(5, -1.2f, 5) << 0.0 << 0.0f;
    QTest::newRow("a swimmer under a bridge drifts") << QVector3D(-9, -1.2f, 0) << 0.0 << 5.5f;
}

void TestCanyonRules::river_drift()
{
    QFETCH(QVector3D, pos);
    QFETCH(double, time);
    QFETCH(float, expected);
    QCOMPARE(GlacierCanyonRules::get_river_current_drift(pos, time), expected);
}

void TestCanyonRules::push_out_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<QVector3D>("expected");
    // Rock 1's face is at z = -6.5 and the body's radius is 0.35, so the nearest allowed centre is
    // -6.15; -6.3 is 0.15 m too close.
    QTest::newRow("beside rock 1 moves out to 0.35") << QVector3D(-12, 0, -6.3f) << QVector3D(-12, 0, -6.15f);
    // From the rock's middle all four faces are 1.5 m away. The tie has to resolve the same way
    // each time, here to -13.5 - 0.35 = -13.85.
    QTest::newRow("inside rock 1, tie goes to min x") << QVector3D(-12, 0, -8) << QVector3D(-13.85f, 0, -8);
    QTest::newRow("above rock 1 from 1.75") << QVector3D(-12, 2.0f, -8) << QVector3D(-12, 2.0f, -8);
    // The rail stands on the deck's edge at -10.8, which leaves -10.8 + 0.35 = -10.45 as the
    // outermost place for a walker.
    QTest::newRow("held by the bridge's rail") << QVector3D(-10.6f, 0, 0) << QVector3D(-10.45f, 0, 0);
    QTest::newRow("held by the other rail") << QVector3D(7.3f, 0, 2) << QVector3D(7.55f, 0, 2);
    QTest::newRow("jumped above the rail") << QVector3D(-10.6f, 0.5f, 0) << QVector3D(-10.6f, 0.5f, 0);
    QTest::newRow("swimming below the rail") << QVector3D(-10.6f, -1.2f, 0) << QVector3D(-10.6f, -1.2f, 0);
    QTest::newRow("clamped into the map") << QVector3D(30, 0, 20) << QVector3D(23, 0, 14.8f);
}

void TestCanyonRules::push_out()
{
    QFETCH(QVector3D, pos);
    QFETCH(QVector3D, expected);
    const QVector3D result = GlacierCanyonRules::resolve_canyon_collision(pos, 0.35f);
    // The comparison is relative per component, so a coordinate expected as 0 has to come back as
    // exactly 0.
    QVERIFY2(qFuzzyCompare(result, expected), qPrintable(describe(result)));
}

// A boat's rider keeps their place on it as it goes downstream; the bound at x = 23 holds them
// while the boat goes on, and once it has gone they fall into the water, where the drift has stopped.
void TestCanyonRules::a_rider_drifts_with_the_boat_until_the_bound_holds_them()
{
    // The map gets the clock's address and follows it as the test advances it, so the clock is
    // declared first and outlives the map.
    double clock = 0.0;
    const RoomMapShape map(MapFlags::from_map_name(QStringLiteral("Glacier Canyon")), &clock);
    MovementState body{QVector3D(0.0f, -0.45f, 0.0f), QVector3D(), true};
    // Boat 1 runs from x = 0 to the end of its track at 26 in 6.5 s; the rider is left at 23.
    const int steps_to_wrap = 7 * 60;
    // The boat's rear end passes 23 when its middle is at 24.8, after 6.2 s. Seven seconds
    // therefore leave about 0.8 s for the fall into the water.
    for (int i = 0; i < steps_to_wrap; ++i) {
        // The clock moves before the step, so the boat's place and the rider's are compared at the
        // same moment.
        clock += 1.0 / 60.0;
        MovementStep::step(body, 0.0f, 0.0f, 1.0f / 60.0f, map, {});
        if (i == 4 * 60) {
            // After 4 s the boat is at 16: the rider still stands on its deck, at its middle.
            QCOMPARE(body.position.y(), -0.45f);
            // The boat covers 0.067 m in a step, so 0.1 m tolerates rounding and one step of lag
            // but no steady slip.
            QVERIFY2(std::fabs(body.position.x() - GlacierCanyonRules::get_boat_x(1, clock)) < 0.1f,
                     qPrintable(describe(body.position)));
        }
    }
    QCOMPARE(body.position.x(), 23.0f);
    QVERIFY2(body.position.y() < -1.1f, qPrintable(describe(body.position)));
    QCOMPARE(map.river_drift(body.position), 0.0f);
}

void TestCanyonRules::a_walker_crosses_the_bridge_between_its_rails()
{
    const RoomMapShape map(MapFlags::from_map_name(QStringLiteral("Glacier Canyon")));
    // From the north bank across the bridge at x = -9, pushing against its -x rail all the way.
    MovementState body{QVector3D(-9.5f, 0.0f, -6.0f), QVector3D(), true};
    // The direction's length is about 0.996, just under full input. On the bank the walker slides
    // 2.4 * 0.3 / 0.95 = 0.76 m sideways and enters the bridge near x = -10.26, so the rail is met
    // soon after.
    const float mx = -0.3f;
    const float mz = 0.95f;
    for (int i = 0; i < 100; ++i) {
        MovementStep::step(body, mx, mz, 1.0f / 60.0f, map, {});
        // Bank and deck are both at height 0, so a single step that took the water for ground
        // would show here.
        QVERIFY2(body.position.y() == 0.0f, qPrintable(describe(body.position)));
        // The rails exist only over the river; on the banks the walker may go further out.
        if (std::fabs(body.position.z()) < 3.6f) {
            QVERIFY2(body.position.x() >= -10.45f, qPrintable(describe(body.position)));
        }
    }
    QVERIFY2(body.position.z() > 4.0f, qPrintable(describe(body.position)));
}

void TestCanyonRules::a_swimmer_drifts_to_the_river_end_and_climbs_a_bank()
{
    const RoomMapShape map(MapFlags::from_map_name(QStringLiteral("Glacier Canyon")));
    MovementState body{QVector3D(5.0f, -1.2f, 2.5f), QVector3D(), true};
    // The clock stays at 0, so the boats stand at -18, 0 and 18; z = 2.5 passes beside them.
    for (int i = 0; i < 5 * 60; ++i) {
        MovementStep::step(body, 0.0f, 0.0f, 1.0f / 60.0f, map, {});
    }
    // The 17.8 m to x = 22.8 take about 3.2 of the 5 seconds. One step covers 5.5 / 60 = 0.092 m,
    // so the last one can overshoot the end by less than 0.1 m.
    QVERIFY2(body.position.x() >= 22.8f && body.position.x() < 22.9f, qPrintable(describe(body.position)));
    QCOMPARE(body.position.y(), -1.2f);
    // One second of pushing toward +z has to cover the 1.1 m from z = 2.5 to the bank's edge.
    for (int i = 0; i < 60; ++i) {
        MovementStep::step(body, 0.0f, 1.0f, 1.0f / 60.0f, map, {});
    }
    QVERIFY2(body.position.z() > 3.6f, qPrintable(describe(body.position)));
    QCOMPARE(body.position.y(), 0.0f);
}

QTEST_MAIN(TestCanyonRules)
#include "tst_canyon_rules.moc"

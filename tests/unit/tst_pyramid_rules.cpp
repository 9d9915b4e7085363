// Frost Pyramid's rules: ground height of the summit, stairways, tiers and blocks, the push-out,
// and a player climbing a stairway to the summit through the movement step.

#include "arena/sim/FrostPyramidRules.h"
#include "arena/sim/MapFlags.h"
#include "arena/sim/MovementStep.h"
#include "arena/sim/RoomMapShape.h"

#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

// The numbers print with arg's default of six significant digits, so a deviation beyond the sixth
// digit does not show in a failure message.
QString describe(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

}  // namespace

// Qt Test runs the private slots one after another. A slot whose name ends in _data fills the rows
// for the slot named before the suffix, which then runs once per row; the three slots without one
// run a single scenario.
class TestPyramidRules : public QObject {
    Q_OBJECT

private slots:
    void stair_corridor_data();
    void stair_corridor();
    void ground_height_data();
    void ground_height();
    void push_out_data();
    void push_out();

    void the_stairway_is_walked_up_to_the_summit();
    void a_tier_is_climbed_only_by_jumping();
    void the_map_kind_follows_the_name();
};

void TestPyramidRules::stair_corridor_data()
{
    QTest::addColumn<float>("ax");
    QTest::addColumn<float>("az");
    QTest::addColumn<bool>("expected");
    // The strip's edge at 2.6 still counts as inside. One coordinate within it is enough however
    // large the other is, so 15 m out passes although the ramp ends at 10.5.
    QTest::newRow("on the x axis strip at 2.6") << 2.6f << 15.0f << true;
    QTest::newRow("on the z axis strip") << 15.0f << 1.0f << true;
    QTest::newRow("off both strips") << 2.7f << 2.7f << false;
}

void TestPyramidRules::stair_corridor()
{
    QFETCH(float, ax);
    QFETCH(float, az);
    QFETCH(bool, expected);
    QCOMPARE(FrostPyramidRules::is_in_stair_corridor(ax, az), expected);
}

void TestPyramidRules::ground_height_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<float>("expected");
    QTest::newRow("summit at any height") << QVector3D(0, -3, 0) << 4.2f;
    QTest::newRow("summit corner") << QVector3D(2.2f, 0, -2.2f) << 4.2f;
    // The ramp falls evenly from 4.2 at 2.2 m to 0 at 10.5 m, which is 4.2 / 8.3 = 0.50602 per
    // metre. At 2.4 that leaves 8.1 * 0.50602 = 4.0988, at 10 it leaves 0.253.
    QTest::newRow("ramp just off the summit") << QVector3D(2.4f, 0, 0) << 4.0988f;
    QTest::newRow("penguins' start on the ramp") << QVector3D(0, 0, -10) << 0.253f;
    QTest::newRow("ramp at m = 5 is below tier 4") << QVector3D(0, 0, 5) << 2.783f;
    // Tier n has its top at 0.6 * (n + 1), so tier 4 is at 3.0. Inside a corridor the ramp's
    // height counts instead, even where it is the lower one.
    QTest::newRow("tier 4 at (5, 5)") << QVector3D(5, 0, 5) << 3.0f;
    QTest::newRow("tier 0 at (9.5, 9.5)") << QVector3D(9.5f, 9, 9.5f) << 0.6f;
    QTest::newRow("tier 6 at (3, 3)") << QVector3D(3, 0, 3) << 4.2f;
    QTest::newRow("corridor beyond the base") << QVector3D(10.2f, 0, 0) << 0.1518f;
    QTest::newRow("beyond the base off the corridor") << QVector3D(10.2f, 0, 5) << 0.0f;
    QTest::newRow("ramp foot at 10.5") << QVector3D(0, 0, 10.5f) << 0.0f;
    // A block's top of 3.2 counts as ground from 0.4 below it: feet at 2.8 reach it, feet at 2.7
    // stay with the floor.
    QTest::newRow("on block 1 from 2.8") << QVector3D(-13.5f, 2.8f, -11.5f) << 3.2f;
    QTest::newRow("beside block 1 at 2.7") << QVector3D(-13.5f, 2.7f, -11.5f) << 0.0f;
    QTest::newRow("block 1's 0.2 rim") << QVector3D(-12.3f, 3.2f, -11.5f) << 3.2f;
    QTest::newRow("open floor") << QVector3D(15, 0, 10) << 0.0f;
}

void TestPyramidRules::ground_height()
{
    QFETCH(QVector3D, pos);
    QFETCH(float, expected);
    const float height = FrostPyramidRules::get_pyramid_ground_height(pos);
    // The expected heights are rounded to four decimals, hence the tolerance of 5e-4.
    QVERIFY2(std::fabs(height - expected) < 5e-4f, qPrintable(QString::number(double(height), 'f', 5)));
}

void TestPyramidRules::push_out_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<QVector3D>("expected");
    // The base reaches 10 m from the centre, so a body of radius 0.35 is held at 10.35.
    QTest::newRow("against the base on +x") << QVector3D(9.9f, 0, 5) << QVector3D(10.35f, 0, 5);
    QTest::newRow("against the base on -z") << QVector3D(5, 0, -9.9f) << QVector3D(5, 0, -10.35f);
    QTest::newRow("above tier 0's top minus 0.35") << QVector3D(5, 0.3f, 9.9f) << QVector3D(5, 0.3f, 9.9f);
    // Feet at 0.6 clear tier 0 but not tier 1, whose top is 1.2. Its side lies at 10 - 7.8 / 7 =
    // 8.8857, and the radius makes that 9.2357.
    QTest::newRow("on tier 0 against tier 1") << QVector3D(9.0f, 0.6f, 5) << QVector3D(9.2357f, 0.6f, 5);
    QTest::newRow("in a corridor") << QVector3D(2.5f, 0, 9.9f) << QVector3D(2.5f, 0, 9.9f);
    QTest::newRow("inside block 1 grown by 0.35") << QVector3D(-13.0f, 0, -11.4f) << QVector3D(-12.15f, 0, -11.4f);
    QTest::newRow("on block 1's top") << QVector3D(-13.0f, 3.2f, -11.4f) << QVector3D(-13.0f, 3.2f, -11.4f);
    // x and z are clamped separately, to 20.5 and 15.5.
    QTest::newRow("beyond the wall") << QVector3D(25, 0, -18) << QVector3D(20.5f, 0, -15.5f);
}

void TestPyramidRules::push_out()
{
    QFETCH(QVector3D, pos);
    QFETCH(QVector3D, expected);
    const QVector3D result = FrostPyramidRules::resolve_pyramid_collision(pos, 0.35f);
    QVERIFY2((result - expected).length() < 1e-4f, qPrintable(describe(result)));
}

void TestPyramidRules::the_stairway_is_walked_up_to_the_summit()
{
    const RoomMapShape map(MapFlags::from_map_name(QStringLiteral("Frost Pyramid")));
    MovementState body{QVector3D(0.0f, 0.0f, -13.0f), QVector3D(), true};
    float previous_y = 0.0f;
    for (int i = 0; i < 3 * 60; ++i) {
        MovementStep::step(body, 0.0f, 1.0f, 1.0f / 60.0f, map, {});
        // Up the ramp step by step, never falling back.
        QVERIFY2(body.position.y() >= previous_y - 1e-4f, qPrintable(describe(body.position)));
        previous_y = body.position.y();
        // Stop while on the summit, which ends 2.2 m from the centre: walking on along +z leads to
        // the far ramp, where the height drops again.
        if (body.position.z() > -1.0f) {
            break;
        }
    }
    QVERIFY2(body.position.z() > -1.0f, qPrintable(describe(body.position)));
    QCOMPARE(body.position.y(), 4.2f);
    QVERIFY(body.grounded);
}

void TestPyramidRules::a_tier_is_climbed_only_by_jumping()
{
    const RoomMapShape map(MapFlags::from_map_name(QStringLiteral("Frost Pyramid")));
    // Walking at the base off the corridors: held at the side of tier 0.
    MovementState body{QVector3D(6.0f, 0.0f, -12.0f), QVector3D(), true};
    for (int i = 0; i < 60; ++i) {
        MovementStep::step(body, 0.0f, 1.0f, 1.0f / 60.0f, map, {});
    }
    QVERIFY2(std::fabs(body.position.z() + 10.35f) < 1e-4f, qPrintable(describe(body.position)));
    QCOMPARE(body.position.y(), 0.0f);
    // A jump takes the player onto it.
    MovementStep::jump(body);
    // The feet must rise past 0.6 - 0.35 = 0.25 before tier 0 stops pushing back; the forward
    // input held through the jump then carries the player over its edge at -10.
    for (int i = 0; i < 60; ++i) {
        MovementStep::step(body, 0.0f, 1.0f, 1.0f / 60.0f, map, {});
    }
    QVERIFY2(body.position.z() > -10.0f, qPrintable(describe(body.position)));
    QVERIFY2(body.position.y() >= 0.6f, qPrintable(describe(body.position)));
}

void TestPyramidRules::the_map_kind_follows_the_name()
{
    const RoomMapShape map(MapFlags::from_map_name(QStringLiteral("Frost Pyramid")));
    QCOMPARE(map.ground_height(QVector3D(0, 0, 0)), 4.2f);
    QCOMPARE(map.river_drift(QVector3D(5, -1.2f, 0)), 0.0f);
    // Both words: the pyramid's ground with the river's drift.
    const RoomMapShape both(MapFlags::from_map_name(QStringLiteral("Glacier Pyramid")));
    QCOMPARE(both.ground_height(QVector3D(0, 0, 0)), 4.2f);
    QCOMPARE(both.river_drift(QVector3D(5, -1.2f, 0)), 5.5f);
    const RoomMapShape canyon(MapFlags::from_map_name(QStringLiteral("Glacier Canyon")));
    QCOMPARE(canyon.ground_height(QVector3D(5, 0, 0)), -1.2f);
    const RoomMapShape arena(MapFlags::from_map_name(QStringLiteral("Dazudoziz Arena")));
    // The exact centre of the middle block still has a definite way out: towards -x, by the half
    // width of 1.5 plus the radius of 0.35.
    QCOMPARE(arena.push_out(QVector3D(0, 0, 0), 0.35f), QVector3D(-1.85f, 0, 0));
}

// The class has Q_OBJECT but lives in a .cpp file, so the code moc generates for it has to be
// included here, after the class.
QTEST_MAIN(TestPyramidRules)
#include "tst_pyramid_rules.moc"

// The map rules: the map kind from a room's map name, the default map's ground height and push-out,
// and the push-out from other players.

#include "arena/sim/DefaultMap.h"
#include "arena/sim/MapFlags.h"
#include "arena/sim/MapRules.h"

#include <QList>
#include <QLocale>
#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

// The expected points are worked out in float, for example 1.5f plus the radius, so the last bits
// may differ from the result; the distance between the points must stay under 1e-5. A NaN
// coordinate makes the comparison false, so such a result fails the row.
bool near(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-5f;
}

// Gives QVERIFY2 the point the rule returned; without it a failed row would report only that
// near() was false.
QString describe(const QVector3D& v)
{
    return QString("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

}  // namespace

// Qt Test pairs each slot with the slot of the same name plus _data, runs the latter first and
// then calls the test once per row. Renaming one of a pair without the other leaves the test
// without its table.
class TestMapRules : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void map_kind_from_name_data();
    void map_kind_from_name();

    void ground_height_data();
    void ground_height();
    void obstacle_push_out_data();
    void obstacle_push_out();
    void player_push_out_data();
    void player_push_out();

    void obstacles_stand_on_the_ground_as_boxes();
};

// Qt Test calls this slot by its name, once before the first test. The default locale is
// process-wide and is not put back, so all tests here run under it, including the rows with a
// capital "I".
void TestMapRules::initTestCase()
{
    // Under a Turkish locale a locale-aware lower-casing turns "I" into dotless "ı".
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
}

void TestMapRules::map_kind_from_name_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("is_pyramid");
    QTest::addColumn<bool>("is_canyon");
    QTest::addColumn<MapKind>("kind");

    QTest::newRow("Frost Pyramid") << "Frost Pyramid" << true << false << MapKind::FrostPyramid;
    QTest::newRow("dotted capitals PİRAMİT") << QString::fromUtf8("PİRAMİT") << true << false
                                             << MapKind::FrostPyramid;
    // The word has to be found inside a longer name. Under Turkish lower-casing it would turn into
    // "pıramıt" with dotless letters and miss a search for "piramit".
    QTest::newRow("plain capitals PIRAMIT") << "BUZ PIRAMIT" << true << false << MapKind::FrostPyramid;
    QTest::newRow("short spelling pramit") << "Pramit" << true << false << MapKind::FrostPyramid;
    QTest::newRow("Glacier Canyon") << "Glacier Canyon" << false << true << MapKind::GlacierCanyon;
    QTest::newRow("canyon word alone") << "DEEP CANYON" << false << true << MapKind::GlacierCanyon;
    QTest::newRow("glacier word alone") << "glacier run" << false << true << MapKind::GlacierCanyon;
    // The two flags are set independently, and kind() settles the conflict: with both set it
    // answers FrostPyramid. Code that reads is_canyon directly therefore still sees true here.
    QTest::newRow("both words: pyramid wins, canyon flag stays")
        << "Pyramid of the Glacier" << true << true << MapKind::FrostPyramid;
    // With neither flag set the kind is DazudozizArena. The empty and the unknown name below take
    // the same way out, so a name that matches nothing still yields a playable kind.
    QTest::newRow("Dazudoziz Arena") << DefaultMap::NAME << false << false << MapKind::DazudozizArena;
    QTest::newRow("empty name") << "" << false << false << MapKind::DazudozizArena;
    QTest::newRow("unknown name") << "Snow Fort" << false << false << MapKind::DazudozizArena;
}

void TestMapRules::map_kind_from_name()
{
    QFETCH(QString, name);
    QFETCH(bool, is_pyramid);
    QFETCH(bool, is_canyon);
    QFETCH(MapKind, kind);

    const MapFlags flags = MapFlags::from_map_name(name);
    QCOMPARE(flags.is_pyramid, is_pyramid);
    QCOMPARE(flags.is_canyon, is_canyon);
    QCOMPARE(flags.kind(), kind);
}

void TestMapRules::ground_height_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<float>("height");

    QTest::newRow("open field is flat") << QVector3D(15, 0, 0) << 0.0f;
    // The centre block reaches from -1.5 to 1.5 on x and z and its top is at 2.2. A point somewhat
    // below the top already counts as standing on it.
    QTest::newRow("centre block at y 1.7 is stood on") << QVector3D(0, 1.7f, 0) << 2.2f;
    // 1.6 is 0.6 below the top of 2.2 and still counts, while 1.5 in the next row is 0.7 below and
    // gets the field's height 0.
    QTest::newRow("centre block from y 1.6") << QVector3D(0.5f, 1.6f, -0.5f) << 2.2f;
    QTest::newRow("centre block at y 1.5 is beside it") << QVector3D(0, 1.5f, 0) << 0.0f;
    // The footprint is grown by 0.15 for standing: 1.5 + 0.15 = 1.65, so x 1.6 is still on the
    // block and x 1.7 in the next row is off it.
    QTest::newRow("rim within the 0.15 margin") << QVector3D(1.6f, 2.2f, 0) << 2.2f;
    QTest::newRow("beyond the margin is the field") << QVector3D(1.7f, 2.2f, 0) << 0.0f;
    QTest::newRow("corner of the grown rectangle") << QVector3D(-1.6f, 2.2f, 1.6f) << 2.2f;
    // There is no upper limit on y: the answer is the surface under the point, not whether the
    // point touches it.
    QTest::newRow("high above the block is still its top") << QVector3D(0, 9, 0) << 2.2f;
    QTest::newRow("corner block") << QVector3D(12, 2.0f, 6) << 2.2f;
    // The height limit follows each obstacle's own top: 2.1 is 0.5 below 2.6 and counts, 1.9 in
    // the next row is 0.7 below and does not.
    QTest::newRow("wall top 2.6 from y 2.0") << QVector3D(-6, 2.1f, -3) << 2.6f;
    QTest::newRow("beside a wall below y 2.0") << QVector3D(-6, 1.9f, -3) << 0.0f;
    // y 2.5 is high enough to stand on a wall, so the 0 here comes from x and z alone.
    QTest::newRow("gap between the walls") << QVector3D(6, 2.5f, 1.75f) << 0.0f;
}

void TestMapRules::ground_height()
{
    QFETCH(QVector3D, pos);
    QFETCH(float, height);

    // QCOMPARE allows floats a small relative difference, which is nothing at all around zero, so
    // the rows expecting 0 need exactly 0.
    QCOMPARE(MapRules::get_ground_height(pos), height);
}

void TestMapRules::obstacle_push_out_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<float>("radius");
    QTest::addColumn<QVector3D>("expected");

    const float r = MapRules::PLAYER_RADIUS;
    // The block's corner is at (1.5, 1.5). A point on its diagonal is moved until it is r away
    // from the corner, which is r / √2 on each axis: 0.35 / 1.414 = 0.247, so both coordinates end
    // near 1.747.
    const float diagonal = 1.5f + r / std::sqrt(2.0f);
    // The centre is 1.5 away from all four faces, so the order in which they are tried decides,
    // and min_x wins: -1.5 - 0.35 = -1.85.
    QTest::newRow("centre of the centre block goes out past min_x") << QVector3D(0, 0, 0) << r
                                                                    << QVector3D(-1.85f, 0, 0);
    // x 1.6 is only 0.1 from the face, so height alone spares this point: at 1.8 the block no
    // longer pushes, at 1.7 in the next row it does.
    QTest::newRow("beside the block at y 1.8 is above it") << QVector3D(1.6f, 1.8f, 0) << r
                                                           << QVector3D(1.6f, 1.8f, 0);
    QTest::newRow("beside the block at y 1.7 is pushed") << QVector3D(1.6f, 1.7f, 0) << r
                                                         << QVector3D(1.85f, 1.7f, 0);
    QTest::newRow("touching a face from outside") << QVector3D(0.4f, 0, -1.7f) << r << QVector3D(0.4f, 0, -1.85f);
    // 1.9 - 1.5 = 0.4 is more than the radius 0.35, so the point must come back unchanged.
    QTest::newRow("out of reach is left alone") << QVector3D(1.9f, 0, 0) << r << QVector3D(1.9f, 0, 0);
    QTest::newRow("near a corner moves along the diagonal") << QVector3D(1.7f, 0, 1.7f) << r
                                                            << QVector3D(diagonal, 0, diagonal);
    // From inside, the point leaves through the nearest face: max_x is 0.3 away and max_z 1.2, so
    // x becomes 1.5 + 0.35 and z keeps its value.
    QTest::newRow("inside, nearest max_x") << QVector3D(1.2f, 0.5f, 0.3f) << r << QVector3D(1.85f, 0.5f, 0.3f);
    QTest::newRow("inside, nearest min_z") << QVector3D(0.3f, 0, -1.2f) << r << QVector3D(0.3f, 0, -1.85f);
    QTest::newRow("inside, nearest max_z") << QVector3D(0.3f, 0, 1.2f) << r << QVector3D(0.3f, 0, 1.85f);
    // max_x and min_z are both 0.5 away. The result must not depend on chance, so the order of the
    // faces is part of the rule.
    QTest::newRow("inside, max_x before min_z on a tie") << QVector3D(1, 0, -1) << r << QVector3D(1.85f, 0, -1);
    // At y 2.1 the centre block would no longer push, but this wall's top is 2.6. The point is 0.2
    // from the face at -4.6 and goes to -4.6 + 0.35 = -4.25.
    QTest::newRow("wall pushes below its own higher top") << QVector3D(-4.4f, 2.1f, -3) << r
                                                          << QVector3D(-4.25f, 2.1f, -3);
    QTest::newRow("walking through the wall gap") << QVector3D(-6, 0, 1.75f) << r << QVector3D(-6, 0, 1.75f);
    // No obstacle is involved here: the position is also held within the play area, at 17.2 on x
    // and 11.2 on z either way, and y is left as it was.
    QTest::newRow("past the play area's x comes back to 17.2") << QVector3D(20, 0, 0) << r
                                                               << QVector3D(17.2f, 0, 0);
    QTest::newRow("past both play area edges") << QVector3D(-20, 0.3f, -30) << r << QVector3D(-17.2f, 0.3f, -11.2f);
    // With radius 1.0 the point 0.5 from the face is pushed to 1.5 + 1.0 = 2.5; with PLAYER_RADIUS
    // it would stay where it is.
    QTest::newRow("a wider radius") << QVector3D(2, 0, 0) << 1.0f << QVector3D(2.5f, 0, 0);
}

void TestMapRules::obstacle_push_out()
{
    QFETCH(QVector3D, pos);
    QFETCH(float, radius);
    QFETCH(QVector3D, expected);

    const QVector3D result = MapRules::resolve_obstacle_collision(pos, radius);
    QVERIFY2(near(result, expected), qPrintable(describe(result)));
}

void TestMapRules::player_push_out_data()
{
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<QList<QVector3D>>("remotes");
    QTest::addColumn<float>("radius");
    QTest::addColumn<QVector3D>("expected");

    // Two players are kept two radii apart, one for each of them, which gives the 0.76 in the rows
    // below; the last row shows the same with 0.5 and 1.0.
    const float r = MapRules::ENTITY_RADIUS;
    const QVector3D origin(0, 0, 0);
    // Two equal positions give no direction to push along, so +x is the fixed choice; dividing by
    // the zero distance would yield NaN.
    QTest::newRow("same spot moves 0.76 along +x") << origin << QList<QVector3D>{origin} << r
                                                   << QVector3D(0.76f, 0, 0);
    QTest::newRow("close along z is pushed to 0.76") << QVector3D(0, 0, 0.5f) << QList<QVector3D>{origin} << r
                                                     << QVector3D(0, 0, 0.76f);
    QTest::newRow("out of reach is left alone") << QVector3D(0, 0, 0.8f) << QList<QVector3D>{origin} << r
                                                << QVector3D(0, 0, 0.8f);
    // The players are only 0.2 apart on the ground, so it is the height difference of 1.6 that
    // stops the push.
    QTest::newRow("remote 1.6 above does not push") << QVector3D(0, 0, 0.2f) << QList<QVector3D>{{0, 1.6f, 0}}
                                                    << r << QVector3D(0, 0, 0.2f);
    QTest::newRow("remote 1.6 below does not push") << QVector3D(0, 2.2f, 0.2f) << QList<QVector3D>{{0, 0.6f, 0}}
                                                    << r << QVector3D(0, 2.2f, 0.2f);
    // The distance is measured on x and z only. With y included it would be about 1.58, beyond
    // 0.76, and nothing would move. The push leaves y alone as well.
    QTest::newRow("remote 1.5 below still pushes") << QVector3D(0, 1.5f, 0.5f) << QList<QVector3D>{origin} << r
                                                   << QVector3D(0, 1.5f, 0.76f);
    // The first remote moves the point to x 0.76. That is 0.24 from the second at x 1.0, which
    // pushes it back to 1.0 - 0.76 = 0.24. It ends up close to the first remote again, as the list
    // is gone through once.
    QTest::newRow("each remote in turn from the moved point")
        << origin << QList<QVector3D>{origin, {1.0f, 0, 0}} << r << QVector3D(0.24f, 0, 0);
    QTest::newRow("no remote players") << QVector3D(3, 1, 2) << QList<QVector3D>{} << r << QVector3D(3, 1, 2);
    QTest::newRow("a wider radius") << QVector3D(0, 0, 0.5f) << QList<QVector3D>{origin} << 0.5f
                                    << QVector3D(0, 0, 1.0f);
}

void TestMapRules::player_push_out()
{
    QFETCH(QVector3D, pos);
    QFETCH(QList<QVector3D>, remotes);
    QFETCH(float, radius);
    QFETCH(QVector3D, expected);

    const std::vector<QVector3D> remote_positions(remotes.begin(), remotes.end());
    const QVector3D result = MapRules::resolve_entity_collision(pos, remote_positions, radius);
    QVERIFY2(near(result, expected), qPrintable(describe(result)));
}

void TestMapRules::obstacles_stand_on_the_ground_as_boxes()
{
    // The scenery and the static bodies are built from center() and half_extents().
    for (const MapObstacle& block : DefaultMap::OBSTACLES) {
        // The low corner must have y 0 and the high corner the obstacle's top, so both center()
        // and half_extents() need half the top as their y: 1.1 for a top of 2.2.
        const QVector3D low = block.center() - block.half_extents();
        const QVector3D high = block.center() + block.half_extents();
        QVERIFY(near(low, QVector3D(block.min_x, 0, block.min_z)));
        QVERIFY(near(high, QVector3D(block.max_x, block.top, block.max_z)));
    }
}

QTEST_MAIN(TestMapRules)
#include "tst_map_rules.moc"

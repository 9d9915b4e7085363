// Ray queries against the physics world's boxes: nearest hit, exclusions, switched-off bodies, moving boxes.

#include "engine/physics/PhysicsWorld.h"

#include <QList>
#include <QTest>
#include <QVector3D>

#include <cmath>

namespace {

// Hit points come out of float arithmetic, so they are compared by the length of their difference
// rather than for equality.
bool near(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-5f;
}

// Two unit boxes in a row along +x: body 0 spans x 4..6, body 1 spans x 9..11; both y, z -1..1.
struct TwoBoxes {
    PhysicsWorld world;
    // The pointers come from world and are used only while it lives; the test never deletes them.
    // The index of a body is also its user id.
    PhysicsBox* bodies[2];

    TwoBoxes()
    {
        // The second argument is the half size: centre 5 and half size 1 give x 4..6.
        bodies[0] = world.add_box(QVector3D(5, 0, 0), QVector3D(1, 1, 1));
        // Given inside out on purpose: it must still be the same unit box.
        bodies[1] = world.add_box(QVector3D(10, 0, 0), QVector3D(-1, -1, -1));
        bodies[0]->set_user_id(0);
        bodies[1]->set_user_id(1);
    }
};

}  // namespace

// The ray table runs against the two boxes in a row, built afresh for each data row so that
// exclusions and switches can't carry over. The other tests build a single box at the origin,
// where the expected points can be read off directly. A ray is given by its two end points, and an
// empty optional means that nothing was hit.
class TestPhysics : public QObject {
    Q_OBJECT

private slots:
    void ray_meets_the_nearest_solid_body_data();
    void ray_meets_the_nearest_solid_body();
    void normal_is_the_face_entered_data();
    void normal_is_the_face_entered();
    void enabled_check_is_asked_at_query_time();
    void moving_box_is_met_where_it_is_now();
};

void TestPhysics::ray_meets_the_nearest_solid_body_data()
{
    QTest::addColumn<QVector3D>("from");
    QTest::addColumn<QVector3D>("to");
    QTest::addColumn<QList<int>>("excluded");
    QTest::addColumn<QList<int>>("switched_off");
    QTest::addColumn<int>("body");  // -1: no hit
    QTest::addColumn<QVector3D>("point");
    QTest::addColumn<QVector3D>("normal");

    // Fills the point and normal columns of rows that expect a miss; those rows return before
    // either is compared.
    const QVector3D none;
    const QVector3D minus_x(-1, 0, 0);
    QTest::newRow("nearest of two in line") << QVector3D(0, 0, 0) << QVector3D(20, 0, 0) << QList<int>{}
                                            << QList<int>{} << 0 << QVector3D(4, 0, 0) << minus_x;
    // From x 20 the first face met is x 11 of body 1, although body 0 was added first. Nearness is
    // measured along the ray, not by order of adding.
    QTest::newRow("reversed ray meets the other first") << QVector3D(20, 0, 0) << QVector3D(0, 0, 0) << QList<int>{}
                                                        << QList<int>{} << 1 << QVector3D(11, 0, 0)
                                                        << QVector3D(1, 0, 0);
    QTest::newRow("excluded nearest lets the farther through") << QVector3D(0, 0, 0) << QVector3D(20, 0, 0)
                                                               << QList<int>{0} << QList<int>{} << 1
                                                               << QVector3D(9, 0, 0) << minus_x;
    QTest::newRow("every body excluded misses") << QVector3D(0, 0, 0) << QVector3D(20, 0, 0) << QList<int>{0, 1}
                                                << QList<int>{} << -1 << none << none;
    QTest::newRow("switched-off body is skipped") << QVector3D(0, 0, 0) << QVector3D(20, 0, 0) << QList<int>{}
                                                  << QList<int>{0} << 1 << QVector3D(9, 0, 0) << minus_x;
    // The end point is 0.1 short of the face at x 4: the query covers a segment, not an endless
    // ray.
    QTest::newRow("segment ending short of the box misses") << QVector3D(0, 0, 0) << QVector3D(3.9f, 0, 0)
                                                            << QList<int>{} << QList<int>{} << -1 << none << none;
    QTest::newRow("segment ending inside the box hits") << QVector3D(0, 0, 0) << QVector3D(4.5f, 0, 0)
                                                        << QList<int>{} << QList<int>{} << 0 << QVector3D(4, 0, 0)
                                                        << minus_x;
    QTest::newRow("box behind the start misses") << QVector3D(0, 0, 0) << QVector3D(-20, 0, 0) << QList<int>{}
                                                 << QList<int>{} << -1 << none << none;
    // The ray has no y part, so its y stays at 1.5, outside the boxes' -1..1, however far it runs.
    QTest::newRow("parallel ray beside the boxes misses") << QVector3D(0, 1.5f, 0) << QVector3D(20, 1.5f, 0)
                                                          << QList<int>{} << QList<int>{} << -1 << none << none;
    // y 1 is exactly the boundary, which counts as part of the box. The normal is still -x,
    // because the ray comes in across the x 4 face.
    QTest::newRow("parallel ray grazing the top face hits") << QVector3D(0, 1, 0) << QVector3D(20, 1, 0)
                                                            << QList<int>{} << QList<int>{} << 0
                                                            << QVector3D(4, 1, 0) << minus_x;
    // The ray passes y 1 after a quarter of its length and x 4 after half. It is inside only once
    // both are passed, so the later crossing decides the face and the point: (4, 0, 0) with normal
    // -x.
    QTest::newRow("diagonal ray enters through the side") << QVector3D(2, 2, 0) << QVector3D(6, -2, 0)
                                                          << QList<int>{} << QList<int>{} << 0 << QVector3D(4, 0, 0)
                                                          << minus_x;
    // The start is the centre of body 0. A box that already contains the start is not a hit, so
    // the ray goes on to x 9.
    QTest::newRow("start inside a box passes through to the next") << QVector3D(5, 0, 0) << QVector3D(20, 0, 0)
                                                                   << QList<int>{} << QList<int>{} << 1
                                                                   << QVector3D(9, 0, 0) << minus_x;
    // In contrast to a start inside, a start on the surface counts as entering, at distance 0.
    QTest::newRow("start on a face heading in hits at once") << QVector3D(4, 0, 0) << QVector3D(20, 0, 0)
                                                             << QList<int>{} << QList<int>{} << 0
                                                             << QVector3D(4, 0, 0) << minus_x;
    // The same start point as in the row above, but without a direction there is no face to enter.
    QTest::newRow("zero-length ray misses") << QVector3D(4, 0, 0) << QVector3D(4, 0, 0) << QList<int>{}
                                            << QList<int>{} << -1 << none << none;
}

void TestPhysics::ray_meets_the_nearest_solid_body()
{
    QFETCH(QVector3D, from);
    QFETCH(QVector3D, to);
    QFETCH(QList<int>, excluded);
    QFETCH(QList<int>, switched_off);
    QFETCH(int, body);
    QFETCH(QVector3D, point);
    QFETCH(QVector3D, normal);

    TwoBoxes scene;
    std::vector<const PhysicsBox*> exclude;
    for (int index : excluded) {
        exclude.push_back(scene.bodies[index]);
    }
    for (int index : switched_off) {
        scene.bodies[index]->set_enabled(false);
    }

    const std::optional<RayHit> hit = scene.world.intersect_ray(from, to, exclude);
    if (body < 0) {
        // The message reads the hit only if there is one, because an empty optional must not be
        // dereferenced.
        QVERIFY2(!hit, hit ? qPrintable(QString("hit body %1").arg(hit->body->user_id())) : "");
        return;
    }
    QVERIFY(hit);
    QCOMPARE(hit->body, scene.bodies[body]);
    QVERIFY2(near(hit->position, point), qPrintable(QString("point %1 %2 %3").arg(hit->position.x())
                                                        .arg(hit->position.y()).arg(hit->position.z())));
    QCOMPARE(hit->normal, normal);
    // The distance is a length in world units, not a fraction of the segment: the first row
    // expects 4, not 4 / 20 = 0.2.
    QVERIFY(std::fabs(hit->distance - (point - from).length()) < 1e-5f);
}

void TestPhysics::normal_is_the_face_entered_data()
{
    QTest::addColumn<QVector3D>("from");
    QTest::addColumn<QVector3D>("normal");

    // The small offsets on the other two axes keep each ray away from edges, where two faces would
    // be equally right.
    QTest::newRow("from -x") << QVector3D(-3, 0.2f, 0.3f) << QVector3D(-1, 0, 0);
    QTest::newRow("from +x") << QVector3D(3, 0.2f, 0.3f) << QVector3D(1, 0, 0);
    QTest::newRow("from below") << QVector3D(0.2f, -3, 0.3f) << QVector3D(0, -1, 0);
    QTest::newRow("from above") << QVector3D(0.2f, 3, 0.3f) << QVector3D(0, 1, 0);
    QTest::newRow("from -z") << QVector3D(0.2f, 0.3f, -3) << QVector3D(0, 0, -1);
    QTest::newRow("from +z") << QVector3D(0.2f, 0.3f, 3) << QVector3D(0, 0, 1);
}

void TestPhysics::normal_is_the_face_entered()
{
    QFETCH(QVector3D, from);
    QFETCH(QVector3D, normal);

    // A box of half size 1 at the origin, shot at through each face towards a point inside it.
    PhysicsWorld world;
    world.add_box(QVector3D(0, 0, 0), QVector3D(1, 1, 1));
    const QVector3D target(0.1f, 0.1f, 0.1f);
    // The end lies as far beyond the target as the start lies before it. From x -3 that is x 3.2,
    // so the ray also leaves the box, and the far face must not be reported.
    const std::optional<RayHit> hit = world.intersect_ray(from, target + (target - from));
    QVERIFY(hit);
    QCOMPARE(hit->normal, normal);
    // The point lies on that face.
    QCOMPARE(QVector3D::dotProduct(hit->position, normal), 1.0f);
}

void TestPhysics::enabled_check_is_asked_at_query_time()
{
    // The check stands for a scene node whose subtree is switched on and off by its owner.
    PhysicsWorld world;
    PhysicsBox* box = world.add_box(QVector3D(0, 0, 0), QVector3D(1, 1, 1));
    bool subtree_on = true;
    // The variable is captured by reference, so flipping it below changes the answer without
    // touching the box. An answer stored when the check was set would fail the second query.
    box->set_enabled_check([&subtree_on] { return subtree_on; });
    const QVector3D from(-5, 0, 0);
    const QVector3D to(5, 0, 0);

    QVERIFY(world.intersect_ray(from, to));
    subtree_on = false;
    QVERIFY(!world.intersect_ray(from, to));
    subtree_on = true;
    // The check says yes here, so the miss that follows can come only from the box's own switch.
    box->set_enabled(false);
    QVERIFY2(!world.intersect_ray(from, to), "the box's own switch counts as well as the check");
    box->set_enabled(true);
    // The flag is left at false so that the old check would still say no. The hit then shows that
    // an empty function counts as no check at all.
    subtree_on = false;
    box->set_enabled_check({});
    QVERIFY2(world.intersect_ray(from, to), "removing the check makes the box solid again");
}

void TestPhysics::moving_box_is_met_where_it_is_now()
{
    PhysicsWorld world;
    PhysicsBox* boat = world.add_box(QVector3D(0, 0, 0), QVector3D(1, 1, 1));
    const QVector3D along_x_from(-5, 0, 0);
    const QVector3D along_x_to(5, 0, 0);
    QCOMPARE(world.intersect_ray(along_x_from, along_x_to)->position, QVector3D(-1, 0, 0));

    // The box now spans z 2..4 and leaves the ray at z 0. Bounds kept from add_box() would still
    // report a hit.
    boat->set_center(QVector3D(0, 0, 3));
    QVERIFY(!world.intersect_ray(along_x_from, along_x_to));
    QCOMPARE(world.intersect_ray(QVector3D(-5, 0, 3), QVector3D(5, 0, 3))->position, QVector3D(-1, 0, 3));

    // The pointer is not used after this call. The ray repeated below is the one that has just hit
    // the box.
    world.remove_box(boat);
    QCOMPARE(world.box_count(), 0);
    QVERIFY(!world.intersect_ray(QVector3D(-5, 0, 3), QVector3D(5, 0, 3)));
}

QTEST_MAIN(TestPhysics)
#include "tst_physics.moc"

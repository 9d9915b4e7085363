// The 3D scene graph without GL: transforms, visibility, camera rays, culling, meshes, batching, particles.

#include "engine/SceneTree.h"
#include "engine/Tween.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/Frustum.h"
#include "engine/render3d/Label3D.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/Particles3D.h"
#include "engine/render3d/RenderList.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Scene3D.h"
#include "engine/render3d/Viewport3D.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>

using MeshPtr = std::shared_ptr<const Mesh>;
using MeshMaker = std::function<MeshPtr()>;
// QTest::addColumn and QFETCH carry values through the meta-type system, which has to know the
// function type. The macro specialises a Qt template, so it must stand outside every namespace.
Q_DECLARE_METATYPE(MeshMaker)

namespace {

// An absolute tolerance in metres, used for unit vectors and angles in degrees as well.
constexpr float EPS = 1e-4f;
const QSize VIEWPORT(1280, 720);

// Compares by distance, so an expected zero component is no problem, as it would be with a
// relative comparison.
bool fuzzy_equal(const QVector3D& a, const QVector3D& b, float eps = EPS) { return (a - b).length() < eps; }

QString describe(const QVector3D& v) { return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z()); }

// A scene seen by a camera at the origin looking along +Z.
struct SceneFixture {
    // The scene must be declared before the camera, since members are built in that order and the
    // camera is made a child of the scene's root.
    Scene3D scene;
    // The root owns the camera, as it owns the nodes made by add(), so the fixture deletes none of
    // them itself.
    Camera3D* camera = new Camera3D(scene.root());
    RenderList list;

    SceneFixture()
    {
        scene.set_camera(camera);
        // The camera needs the size for its projection and for converting screen points. build()
        // hands the same size to the list, and the two should agree.
        camera->set_viewport_size(VIEWPORT);
    }

    // The node belongs to the scene's root. The returned pointer lets a test turn or scale the
    // node further before it builds the list.
    MeshInstance3D* add(const MeshPtr& mesh, const Material& material, const QVector3D& position)
    {
        auto* node = new MeshInstance3D(mesh, material, scene.root());
        node->set_position(position);
        return node;
    }

    // The list reflects the scene at this moment. After a change to a node, build() has to run
    // again before its counts are read.
    void build() { list.build(scene, VIEWPORT); }
};

}  // namespace

// The expected numbers below are worked out for a camera at the origin, so tests about culling,
// hiding and detail leave the fixture's camera where it is.
class TestSceneGraph : public QObject {
    Q_OBJECT

private slots:
    void child_transforms_compose_with_the_parent_data()
    {
        QTest::addColumn<QVector3D>("parent_position");
        QTest::addColumn<QVector3D>("parent_rotation");
        QTest::addColumn<QVector3D>("parent_scale");
        QTest::addColumn<QVector3D>("child_position");
        QTest::addColumn<QVector3D>("expected");
        const QVector3D zero, one(1, 1, 1);
        QTest::newRow("yaw 90 turns +Z into +X") << zero << QVector3D(0, 90, 0) << one << QVector3D(0, 0, 1)
                                                << QVector3D(1, 0, 0);
        // The parent's scale applies before its position: (0, 1, 0) becomes (0, 2, 0) and then
        // moves to (1, 2, 0). The other order would give (2, 2, 0).
        QTest::newRow("scale then move") << QVector3D(1, 0, 0) << zero << QVector3D(2, 2, 2) << QVector3D(0, 1, 0)
                                         << QVector3D(1, 2, 0);
        // (1, 0, 0) scales to (2, 0, 0), the yaw of 90 turns +X into -Z, giving (0, 0, -2), and
        // the move adds 10 to x.
        QTest::newRow("scale, then yaw, then move") << QVector3D(10, 0, 0) << QVector3D(0, 90, 0) << QVector3D(2, 1, 1)
                                                    << QVector3D(1, 0, 0) << QVector3D(10, 0, -2);
        // Pitch turns +Z straight down, where yaw no longer changes it. With yaw first the point
        // would land on +X and the pitch would leave it there.
        QTest::newRow("pitch before yaw") << zero << QVector3D(90, 90, 0) << one << QVector3D(0, 0, 1)
                                          << QVector3D(0, -1, 0);
        // Roll turns +Y into -X, and the yaw then turns -X into +Z.
        QTest::newRow("roll before yaw") << zero << QVector3D(0, 90, 90) << one << QVector3D(0, 1, 0)
                                         << QVector3D(0, 0, 1);
    }

    void child_transforms_compose_with_the_parent()
    {
        QFETCH(QVector3D, parent_position);
        QFETCH(QVector3D, parent_rotation);
        QFETCH(QVector3D, parent_scale);
        QFETCH(QVector3D, child_position);
        QFETCH(QVector3D, expected);
        // The grandparent lifts everything by 5 m, so the expected value holds just when the
        // transform runs through the whole chain and not one level of it.
        Node3D grandparent;
        grandparent.set_position({0, 5, 0});
        auto* parent = new Node3D(&grandparent);
        parent->set_position(parent_position);
        parent->set_rotation_degrees(parent_rotation);
        parent->set_scale(parent_scale);
        auto* child = new Node3D(parent);
        child->set_position(child_position);

        const QVector3D global = expected + QVector3D(0, 5, 0);
        QVERIFY2(fuzzy_equal(child->global_position(), global), qPrintable(describe(child->global_position())));
        // The matrix and the position are read through two different calls, which must agree on
        // where the node's origin lies.
        QVERIFY(fuzzy_equal(child->global_transform().map(QVector3D()), global));

        // Setting the global position back lands on the same local position.
        child->set_global_position(global + QVector3D(0, 1, 0));
        QVERIFY(fuzzy_equal(child->global_position(), global + QVector3D(0, 1, 0)));
    }

    void forward_follows_yaw_data()
    {
        QTest::addColumn<float>("yaw");
        // One row per angle, named after it; the angles include a negative one and one beyond 180.
        for (float yaw : {0.0f, 30.0f, 90.0f, 180.0f, -90.0f, 225.0f}) {
            QTest::newRow(qPrintable(QStringLiteral("yaw %1").arg(yaw))) << yaw;
        }
    }

    void forward_follows_yaw()
    {
        QFETCH(float, yaw);
        // Yaw 0 faces +Z and yaw 90 faces +X, which is why x takes the sine and z the cosine.
        const QVector3D expected(std::sin(qDegreesToRadians(yaw)), 0.0f, std::cos(qDegreesToRadians(yaw)));
        Node3D node;
        node.set_rotation_degrees({0, yaw, 0});
        QVERIFY2(fuzzy_equal(node.forward(), expected), qPrintable(describe(node.forward())));

        // Half the yaw on a parent and half on the child face the same way.
        Node3D parent;
        parent.set_rotation_degrees({0, yaw / 2, 0});
        auto* child = new Node3D(&parent);
        child->set_rotation_degrees({0, yaw / 2, 0});
        QVERIFY(fuzzy_equal(child->forward(), expected));
    }

    void look_at_turns_forward_to_the_target_data()
    {
        QTest::addColumn<QVector3D>("parent_rotation");
        QTest::addColumn<QVector3D>("target");
        QTest::newRow("ahead") << QVector3D() << QVector3D(0, 0, 5);
        QTest::newRow("to the side and behind") << QVector3D() << QVector3D(-3, 0, -4);
        QTest::newRow("below") << QVector3D() << QVector3D(2, -6, 3);
        // Under a turned parent the direction in the world has to be converted into a local
        // rotation; using it unchanged would miss by the parent's 70 degrees.
        QTest::newRow("under a yawed parent") << QVector3D(0, 70, 0) << QVector3D(4, 1, -2);
    }

    void look_at_turns_forward_to_the_target()
    {
        QFETCH(QVector3D, parent_rotation);
        QFETCH(QVector3D, target);
        Node3D parent;
        parent.set_rotation_degrees(parent_rotation);
        auto* node = new Node3D(&parent);
        node->set_position({1, 1, 1});
        node->look_at(target);
        // The direction starts at the node's global position. The local (1, 1, 1) lies elsewhere
        // in the world once the parent is turned.
        const QVector3D expected = (target - node->global_position()).normalized();
        QVERIFY2(fuzzy_equal(node->forward(), expected), qPrintable(describe(node->forward())));
        // Many rotations face the same point, differing by a turn about the line of sight. look_at
        // has to pick the one with no roll, so that things stay upright.
        QVERIFY2(std::abs(node->rotation_degrees().z()) < EPS, "look_at must not roll");
    }

    void tweens_move_nodes_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVector3D>("value");
        QTest::addColumn<QVector3D>("child_global_position");
        // The child sits 1 m ahead of the node, so its global position shows the effect: a move
        // shifts it to (4, 0, 1), a yaw of 90 swings it to (1, 0, 0), a scale of 3 puts it at z =
        // 3.
        QTest::newRow("position") << QByteArray("position") << QVector3D(4, 0, 0) << QVector3D(4, 0, 1);
        QTest::newRow("rotation_degrees") << QByteArray("rotation_degrees") << QVector3D(0, 90, 0) << QVector3D(1, 0, 0);
        QTest::newRow("scale") << QByteArray("scale") << QVector3D(3, 3, 3) << QVector3D(0, 0, 3);
    }

    void tweens_move_nodes()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVector3D, value);
        QFETCH(QVector3D, child_global_position);
        // With the manual clock time passes only when the test advances it, so the result does not
        // depend on how fast the machine runs.
        SceneTree tree(SceneTree::ClockMode::Manual);
        Node3D node;
        auto* child = new Node3D(&node);
        child->set_position({0, 0, 1});
        QVERIFY(fuzzy_equal(child->global_position(), {0, 0, 1}));  // caches the transform before the tween
        // The tween reaches the value through the property's name, so the node must offer it as a
        // Qt property with a setter that takes effect on the children too.
        tree.create_tween(&node)->tween_property(&node, property.constData(), value, 0.5);
        // 0.6 s is past the tween's 0.5 s, so it has ended and must stand at its final value.
        tree.advance_seconds(0.6);
        QVERIFY2(fuzzy_equal(node.property(property.constData()).value<QVector3D>(), value), property.constData());
        // The child's global position was computed once before the tween. It has to be worked out
        // again although the change was made on the parent.
        QVERIFY2(fuzzy_equal(child->global_position(), child_global_position), qPrintable(describe(child->global_position())));
    }

    void hiding_or_switching_off_reaches_the_whole_subtree_data()
    {
        QTest::addColumn<bool>("switch_off");
        QTest::newRow("hidden") << false;
        QTest::newRow("switched off") << true;
    }

    void hiding_or_switching_off_reaches_the_whole_subtree()
    {
        QFETCH(bool, switch_off);
        SceneFixture f;
        auto* group = new Node3D(f.scene.root());
        auto* box = new MeshInstance3D(Mesh::box({1, 1, 1}), Material(), group);
        box->set_position({0, 0, 5});
        // One switch drives both cases: the group is either hidden or disabled, while the box
        // below it is never touched.
        auto set = [&](bool on) { switch_off ? group->set_enabled(on) : group->set_visible(on); };
        auto in_tree = [&] { return switch_off ? box->is_enabled_in_tree() : box->is_visible_in_tree(); };

        set(false);
        QVERIFY(!in_tree());
        QVERIFY(switch_off ? box->is_enabled() : box->is_visible());  // the child's own flag is untouched
        // The two states are independent: hiding a group does not switch it off, and switching it
        // off does not mark it hidden.
        QCOMPARE(switch_off ? box->is_visible_in_tree() : box->is_enabled_in_tree(), true);
        f.build();
        // Either state keeps the box out of the render list, even though a disabled box still
        // reports itself visible.
        QCOMPARE(f.list.instance_count(), 0);

        set(true);
        // Turning the group back on is enough, because the box kept its own flag throughout.
        QVERIFY(in_tree());
        f.build();
        QCOMPARE(f.list.instance_count(), 1);
    }

    void deleted_nodes_leave_their_parent()
    {
        SceneFixture f;
        auto* group = new Node3D(f.scene.root());
        // QPointer becomes null when its object is destroyed, so the test can see the deletion
        // without reading freed memory.
        QPointer<MeshInstance3D> box = new MeshInstance3D(Mesh::box({1, 1, 1}), Material(), group);
        box->set_position({0, 0, 5});
        QPointer<Node3D> grandchild = new Node3D(box);
        delete box.data();
        // The parent keeps its own list of child nodes besides Qt's. A deleted node must leave it,
        // or the next build would walk into a dangling pointer.
        QVERIFY(group->child_nodes().empty());
        QVERIFY(grandchild.isNull());
        f.build();
        QCOMPARE(f.list.instance_count(), 0);

        // Deleting a parent frees its subtree without its children touching it.
        QPointer<Node3D> child = new Node3D(group);
        delete group;
        QVERIFY(child.isNull());
        QCOMPARE(f.scene.root()->child_nodes().size(), size_t(1));  // only the camera is left

        // Moving a node to another parent takes it out of the first one's list.
        auto* a = new Node3D(f.scene.root());
        auto* b = new Node3D(f.scene.root());
        // The move must update both lists of both parents: a loses the node, while b is its parent
        // as a scene node and as a QObject.
        auto* moved = new Node3D(a);
        b->add_child(moved);
        QVERIFY(a->child_nodes().empty());
        QCOMPARE(moved->parent_node(), b);
        QCOMPARE(moved->parent(), b);
        // The root is an ancestor of b. Accepting it as a child would close a loop, and walking
        // the tree would never end, so the call leaves the root without a parent.
        b->add_child(f.scene.root());  // a cycle is refused
        QCOMPARE(f.scene.root()->parent_node(), nullptr);
    }

    void find_child_follows_names_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("direct child") << "VisualRoot" << "VisualRoot";
        // A slash separates the names, and each one is looked up among the direct children of the
        // node found so far.
        QTest::newRow("nested") << "VisualRoot/HealthBar3D" << "HealthBar3D";
        QTest::newRow("missing segment") << "VisualRoot/Missing/HealthBar3D" << "";
        // The search does not go deeper by itself: HealthBar3D is there, but one level down, so
        // its bare name finds nothing.
        QTest::newRow("grandchild without its parent") << "HealthBar3D" << "";
        QTest::newRow("empty path") << "" << "";
    }

    void find_child_follows_names()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        Node3D root;
        auto* visual = new Node3D(&root);
        visual->set_name(QStringLiteral("VisualRoot"));
        (new Node3D(visual))->set_name(QStringLiteral("HealthBar3D"));
        Node3D* found = root.find_child(path);
        // A null result and an empty expected name are treated as equal, which is how rows state
        // that nothing must be found.
        QCOMPARE(found != nullptr ? found->name() : QString(), expected);
    }

    void camera_rays_and_screen_points_agree_data()
    {
        QTest::addColumn<QPointF>("screen_point");
        QTest::newRow("centre") << QPointF(640, 360);
        QTest::newRow("top-left corner") << QPointF(0, 0);
        QTest::newRow("right edge, low") << QPointF(1280, 600);
    }

    void camera_rays_and_screen_points_agree()
    {
        QFETCH(QPointF, screen_point);
        Camera3D camera;
        camera.set_viewport_size(VIEWPORT);
        // The camera is moved, pitched and turned, so a conversion that forgets its transform
        // cannot pass by luck.
        camera.set_position({2, 3, -1});
        camera.set_rotation_degrees({15, 40, 0});
        const QVector3D origin = camera.project_ray_origin(screen_point);
        const QVector3D normal = camera.project_ray_normal(screen_point);
        QVERIFY(std::abs(normal.length() - 1.0f) < EPS);
        // The middle of the 1280 by 720 view looks exactly along the camera's forward direction;
        // the other points cannot be checked this simply.
        if (screen_point == QPointF(640, 360)) {
            QVERIFY2(fuzzy_equal(normal, camera.forward()), qPrintable(describe(normal)));
        }
        // A point 25 m along the ray must project back onto the pixel the ray came from, which
        // ties the two conversions to each other.
        const QVector3D hit = origin + normal * 25.0f;
        QVERIFY(!camera.is_position_behind(hit));
        const QPointF back = camera.unproject_position(hit);
        // Rounding in single precision goes through a matrix and back, so the points may differ by
        // a twentieth of a pixel.
        QVERIFY2(std::abs(back.x() - screen_point.x()) < 0.05 && std::abs(back.y() - screen_point.y()) < 0.05,
                 qPrintable(QStringLiteral("%1, %2").arg(back.x()).arg(back.y())));
        QVERIFY(camera.is_position_behind(origin - normal));
    }

    void frustum_keeps_only_what_the_camera_can_see_data()
    {
        QTest::addColumn<QVector3D>("position");
        QTest::addColumn<QVector3D>("size");
        QTest::addColumn<QVector3D>("rotation");
        QTest::addColumn<bool>("visible");
        const QVector3D cube(1, 1, 1), none;
        QTest::newRow("ahead") << QVector3D(0, 0, 10) << cube << none << true;
        QTest::newRow("behind the camera") << QVector3D(0, 0, -10) << cube << none << false;
        QTest::newRow("far off to the side") << QVector3D(60, 0, 10) << cube << none << false;
        QTest::newRow("above the view") << QVector3D(0, 40, 10) << cube << none << false;
        QTest::newRow("beyond the far plane") << QVector3D(0, 0, 600) << cube << none << false;
        // The centre lies far outside the view, but the wall is 130 m long and spans x from -5 to
        // 125. A test of the centre alone would drop it.
        QTest::newRow("long wall reaching into view") << QVector3D(60, 0, 10) << QVector3D(130, 1, 1) << none << true;
        // The pole lies along z up to z = 27, where the view reaches 27 * 0.767 = 20.7 m high,
        // while its underside is at 21.5 m. A sphere round the pole would reach into view, its box
        // does not.
        QTest::newRow("pole lying above the view") << QVector3D(0, 22, 10) << QVector3D(1, 1, 34) << none << false;
        // Tipped upright, the pole spans heights from 5 to 39 m at z = 10, where the view reaches
        // about 7.7 m, so its lower end shows.
        QTest::newRow("pole tipped down into view") << QVector3D(0, 22, 10) << QVector3D(1, 1, 34)
                                                    << QVector3D(90, 0, 0) << true;
        // The box encloses the camera, so its corners lie on all sides of it and it still has to
        // be kept.
        QTest::newRow("around the camera") << QVector3D(0, 0, 0) << QVector3D(4, 4, 4) << none << true;
    }

    void frustum_keeps_only_what_the_camera_can_see()
    {
        QFETCH(QVector3D, position);
        QFETCH(QVector3D, size);
        QFETCH(QVector3D, rotation);
        QFETCH(bool, visible);
        SceneFixture f;
        f.add(Mesh::box(size), Material(), position)->set_rotation_degrees(rotation);
        f.build();
        QCOMPARE(f.list.instance_count(), visible ? 1 : 0);
        // A box is either an instance or counted as culled, so the two numbers add up to one.
        QCOMPARE(f.list.culled_count(), visible ? 0 : 1);

        const Frustum frustum(f.camera->view_projection_matrix());
        // Position plus or minus half the size describes the box only while it is not turned, so
        // the turned pole skips this check.
        if (rotation.isNull()) {
            QCOMPARE(frustum.intersects_aabb(position - size / 2, position + size / 2), visible);
        }
        // The sphere tests use fixed places ahead of and behind the camera and hold in each row.
        QCOMPARE(frustum.intersects_sphere(QVector3D(0, 0, 10), 0.5f), true);
        QCOMPARE(frustum.intersects_sphere(QVector3D(0, 0, -10), 0.5f), false);
    }

    void what_lies_wholly_behind_a_wall_is_left_out_data()
    {
        QTest::addColumn<QVector3D>("ball");
        QTest::addColumn<QVector3D>("wall_scale");
        QTest::addColumn<QVector3D>("wall_rotation");
        QTest::addColumn<bool>("see_through");
        QTest::addColumn<bool>("hidden");
        // A wall 4 m wide and 3 m high, 10 m ahead; a ball of 1 m somewhere about it.
        const QVector3D plain(1, 1, 1), none;
        QTest::newRow("behind the middle") << QVector3D(0, 0, 14) << plain << none << false << true;
        QTest::newRow("far behind") << QVector3D(0, 0, 60) << plain << none << false << true;
        // Its right side shows about 8 pixels past the wall's edge.
        QTest::newRow("peeking past the side") << QVector3D(2.5f, 0, 14) << plain << none << false << false;
        // The ball's top shows at 3.5 / 20 = 0.175 of its depth, above the wall's top at 1.5 /
        // 9.75 = 0.154, so part of it can be seen.
        QTest::newRow("peeking over the top") << QVector3D(0, 3, 20) << plain << none << false << false;
        QTest::newRow("in front") << QVector3D(0, 0, 6) << plain << none << false << false;
        // The wall is 0.5 m thick, so its back face is at 10.25, just where this ball begins.
        // Touching it from behind still counts as hidden.
        QTest::newRow("against the back face") << QVector3D(0, 0, 10.75f) << plain << none << false << true;
        // The ball's centre lies on the front face at 9.75, so half of it stands out towards the
        // camera.
        QTest::newRow("half out of the front face") << QVector3D(0, 0, 9.75f) << plain << none << false << false;
        // Scaled four times in depth the wall runs from 9 to 11 m and holds the whole ball, from
        // 9.5 to 10.5.
        QTest::newRow("inside a thick wall") << QVector3D(0, 0, 10) << QVector3D(1, 1, 4) << none << false << true;
        // A negative scale reverses the winding of the wall's triangles. Telling front from back
        // by winding alone would then go wrong.
        QTest::newRow("behind a mirrored wall") << QVector3D(0, 0, 14) << QVector3D(-1, 1, 1) << none << false << true;
        QTest::newRow("behind a turned wall") << QVector3D(0, 0, 14) << plain << QVector3D(0, 25, 0) << false << true;
        QTest::newRow("behind a see-through wall") << QVector3D(0, 0, 14) << plain << none << true << false;
        // Seen from the camera a long side wall hides the ball, but the wall reaches behind the
        // camera, where the driver cuts it off: it hides nothing.
        QTest::newRow("behind a wall reaching past the camera")
            << QVector3D(6, 0, 8) << QVector3D(0.5f, 1, 10) << QVector3D(0, 60, 0) << false << false;
    }

    void what_lies_wholly_behind_a_wall_is_left_out()
    {
        QFETCH(QVector3D, ball);
        QFETCH(QVector3D, wall_scale);
        QFETCH(QVector3D, wall_rotation);
        QFETCH(bool, see_through);
        QFETCH(bool, hidden);
        SceneFixture f;
        // An alpha below 255 makes the material see-through, and such a wall must not hide
        // anything.
        MeshInstance3D* wall = f.add(Mesh::box({4, 3, 0.5f}), Material::coloured(QColor(200, 200, 255, see_through ? 128 : 255)),
                                     QVector3D(0, 0, 10));
        wall->set_scale(wall_scale);
        wall->set_rotation_degrees(wall_rotation);
        MeshInstance3D* target = f.add(Mesh::sphere(0.5f), Material::coloured(Qt::red), ball);
        f.build();
        // Occluded and culled are counted apart: both objects lie within the view, so whatever is
        // missing must be missing because of the wall.
        QCOMPARE(f.list.occluded_count(), hidden ? 1 : 0);
        QCOMPARE(f.list.culled_count(), 0);
        QCOMPARE(f.list.instance_count(), hidden ? 1 : 2);
        bool target_drawn = false;
        // The wall lands in the transparent batches in the see-through row, so both lists are
        // searched for the ball.
        for (const auto* batches : {&f.list.opaque_batches(), &f.list.transparent_batches()}) {
            for (const RenderList::MeshBatch& batch : *batches) {
                // Wall and ball have different meshes and so never share a batch, which lets the
                // batch's node tell them apart.
                target_drawn = target_drawn || batch.node == target;
            }
        }
        QCOMPARE(target_drawn, !hidden);
    }

    void positions_no_number_holds_are_never_taken_as_hidden_data()
    {
        QTest::addColumn<QVector3D>("wall");
        QTest::addColumn<QVector3D>("ball");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        // Comparisons with NaN are false, so a test written as "not outside" would take such a
        // ball for covered. It has to be rejected explicitly.
        QTest::newRow("ball nowhere") << QVector3D(0, 0, 10) << QVector3D(nan, 0, 14);
        QTest::newRow("ball at infinity") << QVector3D(0, 0, 10) << QVector3D(0, 0, inf);
        // A wall without a usable position has no outline on screen, so it must not cover
        // anything.
        QTest::newRow("wall nowhere") << QVector3D(nan, 0, 10) << QVector3D(0, 0, 14);
        QTest::newRow("wall at infinity") << QVector3D(-inf, 0, 10) << QVector3D(0, 0, 14);
        // Its near corners a hair beyond the camera's near plane, so they land far off the screen.
        QTest::newRow("wall grazing the near plane") << QVector3D(0, 0, 0.30001f) << QVector3D(0, 0, 14);
    }

    void positions_no_number_holds_are_never_taken_as_hidden()
    {
        QFETCH(QVector3D, wall);
        QFETCH(QVector3D, ball);
        SceneFixture f;
        f.add(Mesh::box({4, 3, 0.5f}), Material(), wall);
        f.add(Mesh::sphere(0.5f), Material::coloured(Qt::red), ball);
        f.build();
        // The rows put their odd values into x or z, so these two coordinates decide whether a
        // position can be used.
        const bool wall_sound = std::isfinite(wall.x()) && std::isfinite(wall.z());
        const bool ball_sound = std::isfinite(ball.x()) && std::isfinite(ball.z());
        // Only a wall that can be worked with hides, and only a ball that can be.
        QCOMPARE(f.list.occluded_count(), wall_sound && ball_sound ? 1 : 0);
    }

    void primitive_meshes_are_closed_and_face_outwards_data()
    {
        QTest::addColumn<MeshMaker>("make");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("indices");
        QTest::addColumn<QVector3D>("aabb_max");
        // Convex shapes centred on the origin: every normal points away from the centre.
        QTest::addColumn<bool>("convex");
        // Six faces with four vertices each, since corners cannot share normals, and two triangles
        // per face: 24 vertices, 36 indices.
        QTest::newRow("box") << MeshMaker([] { return Mesh::box({2, 4, 6}); }) << 24 << 36 << QVector3D(1, 2, 3) << true;
        // 12 rings leave 11 circles of 24 vertices plus two poles, 266 in all. The triangles
        // number 24 * 11 * 2 = 528, which is 1584 indices.
        QTest::newRow("sphere") << MeshMaker([] { return Mesh::sphere(0.5f, 24, 12); }) << 266 << 1584
                                << QVector3D(0.5f, 0.5f, 0.5f) << true;
        // The side and the two caps need different normals at the same rim, so there are four
        // circles of 24 and two cap centres: 98 vertices.
        QTest::newRow("cylinder") << MeshMaker([] { return Mesh::cylinder(0.5f, 0.5f, 2.0f, 24); }) << 98 << 288
                                  << QVector3D(0.5f, 1.0f, 0.5f) << true;
        // The tip is repeated for each of the 24 side triangles, so that every copy has its own
        // normal. With the side's rim, the cap's rim and the cap's centre that makes 73.
        QTest::newRow("cone") << MeshMaker([] { return Mesh::cone(0.5f, 1.0f, 24); }) << 73 << 144
                              << QVector3D(0.5f, 0.5f, 0.5f) << true;
        // Each half has six circles of 24, and the two poles are added: 290 vertices. The length
        // of 2.0 includes the round ends, as the bounds show.
        QTest::newRow("capsule") << MeshMaker([] { return Mesh::capsule(0.5f, 2.0f, 24, 6); }) << 290 << 1728
                                 << QVector3D(0.5f, 1.0f, 0.5f) << true;
        QTest::newRow("plane") << MeshMaker([] { return Mesh::plane({2, 3}); }) << 4 << 6 << QVector3D(1, 0, 1.5f)
                               << true;
        // The arguments are the inner and outer radius, so the tube's radius is 0.25. A torus has
        // no poles or seams, just 24 * 12 vertices with two triangles each.
        QTest::newRow("torus") << MeshMaker([] { return Mesh::torus(0.5f, 1.0f, 24, 12); }) << 288 << 1728
                               << QVector3D(1, 0.25f, 1) << false;
        // Two triangular ends with three vertices each and three rectangular sides with four each
        // make 18 vertices and 8 triangles.
        QTest::newRow("prism") << MeshMaker([] { return Mesh::prism({1, 2, 3}); }) << 18 << 24
                               << QVector3D(0.5f, 1, 1.5f) << true;
    }

    void primitive_meshes_are_closed_and_face_outwards()
    {
        QFETCH(MeshMaker, make);
        QFETCH(int, vertices);
        QFETCH(int, indices);
        QFETCH(QVector3D, aabb_max);
        QFETCH(bool, convex);
        const MeshPtr mesh = make();
        QCOMPARE(int(mesh->vertices().size()), vertices);
        QCOMPARE(int(mesh->indices().size()), indices);
        QVERIFY2(fuzzy_equal(mesh->aabb_max(), aabb_max, 1e-3f), qPrintable(describe(mesh->aabb_max())));
        // All the shapes are centred on the origin, so the lower corner is the upper one negated.
        QVERIFY(fuzzy_equal(mesh->aabb_min(), -aabb_max, 1e-3f));

        for (const Mesh::Vertex& v : mesh->vertices()) {
            // Culling may rely on the bounding sphere, so no vertex may lie outside it beyond
            // rounding.
            QVERIFY((v.position - mesh->bounding_center()).length() <= mesh->bounding_radius() + EPS);
            QVERIFY2(std::abs(v.normal.length() - 1.0f) < EPS, qPrintable(describe(v.normal)));
            // The torus's normals point away from the circle through its tube.
            const QVector3D inside = convex ? QVector3D() : QVector3D(v.position.x(), 0, v.position.z()).normalized() * 0.75f;
            // The plane's normals are at right angles to its positions and give exactly 0, so the
            // limit lies a little below zero.
            QVERIFY2(QVector3D::dotProduct(v.normal, v.position - inside) > -EPS,
                     qPrintable(describe(v.position) + describe(v.normal)));
        }
        const auto& vs = mesh->vertices();
        const auto& is = mesh->indices();
        double area = 0.0;
        for (size_t t = 0; t < is.size(); t += 3) {
            // The indices are checked before they are used, so a bad one fails the test instead of
            // reading past the vertices.
            QVERIFY(is[t] < vs.size() && is[t + 1] < vs.size() && is[t + 2] < vs.size());
            const QVector3D a = vs[is[t]].position, b = vs[is[t + 1]].position, c = vs[is[t + 2]].position;
            // The cross product points to the side from which the corners run counter-clockwise,
            // and its length is twice the triangle's area.
            const QVector3D face = QVector3D::crossProduct(b - a, c - a);
            // Triangles without area, such as those a careless pole would produce, cost work and
            // have no usable direction for the next check.
            QVERIFY2(face.length() > 1e-7f, "zero-area triangle");
            // Counter-clockwise seen from the side the vertex normals point to (the culled side is the back).
            const QVector3D normals = vs[is[t]].normal + vs[is[t + 1]].normal + vs[is[t + 2]].normal;
            QVERIFY2(QVector3D::dotProduct(face, normals) > 0.0f, qPrintable(QStringLiteral("triangle %1").arg(t / 3)));
            area += face.length() / 2.0;
        }
        QVERIFY(area > 0.0);
    }

    void primitive_meshes_are_shared()
    {
        // The comparison is between shared pointers, so it asks for the very same mesh and not
        // just for equal contents. Batching by mesh depends on this.
        QCOMPARE(Mesh::box({1, 2, 3}), Mesh::box({1, 2, 3}));
        QVERIFY(Mesh::box({1, 2, 3}) != Mesh::box({1, 2, 4}));
        QCOMPARE(Mesh::sphere(0.5f), Mesh::sphere(0.5f));
        // Giving the detail explicitly is part of what identifies a mesh: the 16 by 8 sphere is
        // shared with its like, not with the one whose detail follows its radius.
        QCOMPARE(Mesh::sphere(0.5f, 16, 8), Mesh::sphere(0.5f, 16, 8));
        QVERIFY(Mesh::sphere(0.5f, 16, 8) != Mesh::sphere(0.5f));
        // A cone is a cylinder with a top radius of zero, and both calls must arrive at one mesh.
        QCOMPARE(Mesh::cone(0.5f, 1.0f), Mesh::cylinder(0.0f, 0.5f, 1.0f));
        QVERIFY(Mesh::box({1, 1, 1})->id() != Mesh::sphere(0.5f)->id());
    }

    void round_shapes_take_the_detail_their_size_needs_data()
    {
        QTest::addColumn<MeshMaker>("small");
        QTest::addColumn<MeshMaker>("large");
        // An eye against a body: both keep a round outline, the eye with far fewer triangles.
        QTest::newRow("sphere") << MeshMaker([] { return Mesh::sphere(0.04f); })
                                << MeshMaker([] { return Mesh::sphere(0.34f); });
        QTest::newRow("capsule") << MeshMaker([] { return Mesh::capsule(0.065f, 0.46f); })
                                 << MeshMaker([] { return Mesh::capsule(0.34f, 0.92f); });
        // The sizes follow real parts of a figure: a thin stick against a wide, flat disc.
        QTest::newRow("cylinder") << MeshMaker([] { return Mesh::cylinder(0.006f, 0.006f, 0.22f); })
                                  << MeshMaker([] { return Mesh::cylinder(0.38f, 0.38f, 0.04f); });
        QTest::newRow("torus") << MeshMaker([] { return Mesh::torus(0.06f, 0.1f); })
                               << MeshMaker([] { return Mesh::torus(0.19f, 0.3f); });
    }

    void round_shapes_take_the_detail_their_size_needs()
    {
        QFETCH(MeshMaker, small);
        QFETCH(MeshMaker, large);
        const MeshPtr eye = small();
        const MeshPtr body = large();
        // The indices are compared rather than the vertices, since they measure the triangles
        // drawn. The small shape must have less than half as many.
        QVERIFY2(eye->indices().size() * 2 < body->indices().size(),
                 qPrintable(QStringLiteral("%1 against %2").arg(eye->indices().size()).arg(body->indices().size())));
        // Never more detail than the 24 segments the shapes had at a fixed detail.
        QVERIFY(body->indices().size() <= Mesh::sphere(0.34f, 24, 12)->indices().size() * 2);
        // Each carries coarser versions of itself, each with fewer triangles.
        for (const Mesh* level = body.get(); level->coarser(); level = level->coarser().get()) {
            QVERIFY(level->coarser()->indices().size() < level->indices().size());
        }
        QVERIFY(body->coarser());
    }

    void merged_pieces_sit_where_their_nodes_would()
    {
        // A ball squashed to half its height and lifted 1 m, and a box turned a quarter about y.
        QMatrix4x4 ball;
        // QMatrix4x4 applies the last operation first: the ball is squashed about its own centre
        // and then lifted, so it spans heights from 0.75 to 1.25.
        ball.translate(0, 1, 0);
        ball.scale(1, 0.5f, 1);
        QMatrix4x4 bar;
        bar.translate(2, 0, 0);
        bar.rotate(90, 0, 1, 0);
        const MeshPtr merged = Mesh::merged({{Mesh::sphere(0.5f, 16, 8), ball}, {Mesh::box({2, 0.2f, 0.2f}), bar}});
        // Every box has 36 indices whatever its size, so a unit box serves for the count. No
        // triangle is lost in the merge.
        QCOMPARE(int(merged->indices().size()),
                 int(Mesh::sphere(0.5f, 16, 8)->indices().size() + Mesh::box({1, 1, 1})->indices().size()));
        // The turned bar runs along z from -1 to 1 and is 0.2 m thick, which sets the lower y and
        // z. The ball sets the lower x and the upper y.
        QVERIFY2(fuzzy_equal(merged->aabb_min(), QVector3D(-0.5f, -0.1f, -1.0f), 1e-3f), qPrintable(describe(merged->aabb_min())));
        QVERIFY2(fuzzy_equal(merged->aabb_max(), QVector3D(2.1f, 1.25f, 1.0f), 1e-3f), qPrintable(describe(merged->aabb_max())));
        // Normals stay unit and outward through the squash; faces still wind outward.
        const auto& vs = merged->vertices();
        const auto& is = merged->indices();
        for (const Mesh::Vertex& v : vs) {
            QVERIFY2(std::abs(v.normal.length() - 1.0f) < EPS, qPrintable(describe(v.normal)));
            // The ball ends at x = 0.5 and the bar begins at 1.9, so x alone tells which piece a
            // vertex came from.
            const QVector3D centre = v.position.x() > 1.0f ? QVector3D(2, 0, 0) : QVector3D(0, 1, 0);
            // Under an uneven scale normals cannot be transformed like positions; they would tilt
            // off the surface and lose their length.
            QVERIFY2(QVector3D::dotProduct(v.normal, v.position - centre) > 0.0f, qPrintable(describe(v.position)));
        }
        for (size_t t = 0; t < is.size(); t += 3) {
            const QVector3D a = vs[is[t]].position, b = vs[is[t + 1]].position, c = vs[is[t + 2]].position;
            const QVector3D normals = vs[is[t]].normal + vs[is[t + 1]].normal + vs[is[t + 2]].normal;
            QVERIFY(QVector3D::dotProduct(QVector3D::crossProduct(b - a, c - a), normals) > 0.0f);
        }
        // The same pieces give the same mesh.
        QCOMPARE(Mesh::merged({{Mesh::sphere(0.5f, 16, 8), ball}, {Mesh::box({2, 0.2f, 0.2f}), bar}}), merged);
    }

    void merged_pieces_drop_detail_together_data()
    {
        // A body of radius 0.34 and an eye highlight of radius 0.014 beside it, at a given size of
        // a metre on screen: each takes the segments that keep its outline within half a pixel at
        // the merged version's size; the highlight leaves once it is under a pixel across.
        QTest::addColumn<float>("pixels_per_metre");
        QTest::addColumn<int>("body_segments");
        QTest::addColumn<int>("highlight_segments");  // 0: left out
        QTest::newRow("120 px/m: everything at full detail") << 120.0f << 22 << 6;
        // Alone at 50 px/m the body would manage with 14 segments. It gets 16, because the merged
        // version drawn was made for a somewhat larger size on screen.
        QTest::newRow("50 px/m: the body at 16") << 50.0f << 16 << 6;
        // The highlight is 0.028 m across, which is 0.7 pixels here and 1.4 pixels in the row
        // before, where it still stays.
        QTest::newRow("25 px/m: body at 10, highlight under a pixel") << 25.0f << 10 << 0;
    }

    void merged_pieces_drop_detail_together()
    {
        QFETCH(float, pixels_per_metre);
        QFETCH(int, body_segments);
        QFETCH(int, highlight_segments);
        QMatrix4x4 beside;
        beside.translate(0.5f, 0, 0);
        // The first piece sits at the origin and the highlight 0.5 m to the side, clear of the
        // body's radius of 0.34, so neither covers triangles of the other.
        const MeshPtr figure = Mesh::merged({{Mesh::sphere(0.34f), QMatrix4x4()}, {Mesh::sphere(0.014f), beside}});
        SceneFixture f;
        // The distance that gives the wanted scale: 120 px/m needs 469.2 / 120 = 3.91 m, 25 px/m
        // needs 18.8 m.
        f.add(figure, Material::coloured(Qt::red), {0, 0, 469.2f / pixels_per_metre});
        f.build();
        QCOMPARE(int(f.list.opaque_batches().size()), 1);
        // A sphere has half as many rings as segments, so its indices number segments * (rings -
        // 1) * 6. For 16 segments that is 672, and the highlight's 6 add 72.
        size_t expected = Mesh::sphere(0.34f, body_segments, body_segments / 2)->indices().size();
        if (highlight_segments > 0) {
            expected += Mesh::sphere(0.014f, highlight_segments, highlight_segments / 2)->indices().size();
        }
        QCOMPARE((*f.list.opaque_batches().front().mesh)->indices().size(), expected);
    }

    void triangles_inside_a_solid_are_left_out_data()
    {
        // A ball of radius `radius` at `position` merged with a solid ball of radius 0.5 (or a
        // ring, which is not convex) at the origin standing by: what is left of the small ball.
        QTest::addColumn<MeshMaker>("solid");
        QTest::addColumn<float>("radius");
        QTest::addColumn<QVector3D>("position");
        QTest::addColumn<QString>("left");
        const MeshMaker ball([] { return Mesh::sphere(0.5f, 16, 8); });
        // The small ball reaches at most 0.2 m from the centre, deep within the solid, so none of
        // its triangles can be seen.
        QTest::newRow("wholly inside: nothing") << ball << 0.1f << QVector3D(0.1f, 0, 0) << "none";
        // The gap closes at a single point: 0.6 - 0.1 = 0.5. Touching must not cost a triangle.
        QTest::newRow("outside, touching: everything") << ball << 0.1f << QVector3D(0.6f, 0, 0) << "all";
        QTest::newRow("half in: what shows") << ball << 0.2f << QVector3D(0.5f, 0, 0) << "outside part";
        // The ring's tube has a radius of 0.35 about a circle of 0.55, so the small ball sits
        // inside it. It is kept all the same: the cutting is done for convex solids.
        QTest::newRow("inside a ring: everything") << MeshMaker([] { return Mesh::torus(0.2f, 0.9f, 16, 8); }) << 0.1f
                                                   << QVector3D(0.55f, 0, 0) << "all";
    }

    void triangles_inside_a_solid_are_left_out()
    {
        QFETCH(MeshMaker, solid);
        QFETCH(float, radius);
        QFETCH(QVector3D, position);
        QFETCH(QString, left);
        QMatrix4x4 placed;
        placed.translate(position);
        const MeshPtr ball = Mesh::sphere(radius, 16, 8);
        // The second list holds solids that take part in the cutting but are not drawn themselves,
        // so the indices counted below belong to the small ball alone.
        const MeshPtr merged = Mesh::merged({{ball, placed}}, {{solid(), QMatrix4x4()}});
        const size_t all = ball->indices().size();
        if (left == QLatin1String("none")) {
            QCOMPARE(merged->indices().size(), size_t(0));
        } else if (left == QLatin1String("all")) {
            QCOMPARE(merged->indices().size(), all);
        } else {
            // Every triangle that reaches out of the solid ball stays; some inside it go.
            size_t reaching_out = 0;
            const auto& vs = ball->vertices();
            const auto& is = ball->indices();
            for (size_t t = 0; t < is.size(); t += 3) {
                // One corner outside is enough for a triangle to show. The small margin counts
                // corners right on the surface as outside.
                const bool out = std::any_of(is.begin() + t, is.begin() + t + 3, [&](quint32 i) {
                    return (vs[i].position + position).length() > 0.5f - 1e-4f;
                });
                reaching_out += out ? 3 : 0;
            }
            // This is a lower limit: the solid is a ball made of flat faces, which lie slightly
            // within its radius of 0.5, so triangles just inside that radius may stay as well.
            QVERIFY2(merged->indices().size() >= reaching_out, qPrintable(QString::number(merged->indices().size())));
            QVERIFY(merged->indices().size() < all);
        }
        // A solid among the pieces keeps every triangle of its own.
        QCOMPARE(Mesh::merged({{solid(), QMatrix4x4()}}, {{solid(), QMatrix4x4()}})->indices().size(),
                 solid()->indices().size());
    }

    void a_figure_too_small_to_show_draws_nothing()
    {
        // Two eye highlights alone: a hundred metres away they are a tenth of a pixel.
        QMatrix4x4 beside;
        beside.translate(0.1f, 0, 0);
        // Both pieces are highlights, so there is no larger part left to draw once they fall under
        // a pixel.
        const MeshPtr shine = Mesh::merged({{Mesh::sphere(0.014f), QMatrix4x4()}, {Mesh::sphere(0.014f), beside}});
        SceneFixture f;
        f.add(shine, Material::coloured(Qt::white), {0, 0, 100});
        // At 3 m a metre covers 156 pixels and a highlight about 4.4, so this copy is drawn at
        // full detail.
        f.add(shine, Material::coloured(Qt::white), {0, 0, 3});
        f.build();
        // The far copy makes neither an instance nor an empty batch, and the batch that is left
        // uses the original mesh.
        QCOMPARE(f.list.instance_count(), 1);
        QCOMPARE(int(f.list.opaque_batches().size()), 1);
        QCOMPARE(*f.list.opaque_batches().front().mesh, shine);
    }

    void far_instances_draw_a_coarser_mesh()
    {
        SceneFixture f;
        const MeshPtr body = Mesh::sphere(0.34f);
        f.add(body, Material::coloured(Qt::red), {0, 0, 3});
        // At 60 m a metre covers 7.8 pixels. The far ball stands right behind the near one and is
        // still expected in the list, so a ball must not hide things as a box does.
        f.add(body, Material::coloured(Qt::red), {0, 0, 60});
        f.build();
        // The two nodes share a mesh and a material, but instances in one batch draw one mesh, so
        // different detail means two batches.
        QCOMPARE(int(f.list.opaque_batches().size()), 2);
        std::vector<size_t> drawn;
        for (const RenderList::MeshBatch& batch : f.list.opaque_batches()) {
            drawn.push_back((*batch.mesh)->indices().size());
        }
        // Sorting makes the check independent of the order in which the batches come.
        std::sort(drawn.begin(), drawn.end());
        // Near the camera the full mesh, far away a coarser one.
        QCOMPARE(drawn.back(), body->indices().size());
        QVERIFY2(drawn.front() * 2 <= drawn.back(), qPrintable(QString::number(drawn.front())));

        // A mesh made at a fixed detail is drawn as it is, however far.
        SceneFixture fixed;
        // Asking for 24 by 12 fixes the detail, so this mesh has no coarser version to switch to.
        const MeshPtr fixed_sphere = Mesh::sphere(0.34f, 24, 12);
        fixed.add(fixed_sphere, Material::coloured(Qt::red), {0, 0, 60});
        fixed.build();
        QCOMPARE(*fixed.list.opaque_batches().front().mesh, fixed_sphere);
    }

    void distant_instances_keep_their_outline_within_half_a_pixel_data()
    {
        // How large a metre shows at the sphere's depth (the camera's 75 degrees over 720 pixels
        // make 469.2 pixels a metre at 1 m), and the segments round a sphere of radius 0.34 that
        // keep its outline within half a pixel there with the fewest triangles.
        QTest::addColumn<float>("pixels_per_metre");
        QTest::addColumn<int>("segments");
        // The outline strays by radius * (1 - cos(pi / n)). At 120 px/m the radius is 40.8 pixels,
        // and half a pixel needs n of about 20.05, which becomes the next even number, 22.
        QTest::newRow("own character, 120 px/m: 22") << 120.0f << 22;
        QTest::newRow("across the field, 60 px/m: 16") << 60.0f << 16;
        QTest::newRow("far side, 25 px/m: 10") << 25.0f << 10;
        QTest::newRow("15 px/m: 8") << 15.0f << 8;
        // The radius is 2.72 pixels here, for which about 5.1 segments would do; the next even
        // number is 6, also the smallest count in use.
        QTest::newRow("8 px/m: 6") << 8.0f << 6;
    }

    void distant_instances_keep_their_outline_within_half_a_pixel()
    {
        QFETCH(float, pixels_per_metre);
        QFETCH(int, segments);
        SceneFixture f;
        // The ball lies on the camera's axis, so its distance equals its depth and the scale comes
        // out as named in the row.
        f.add(Mesh::sphere(0.34f), Material::coloured(Qt::red), {0, 0, 469.2f / pixels_per_metre});
        f.build();
        QCOMPARE(int(f.list.opaque_batches().size()), 1);
        const MeshPtr& drawn = *f.list.opaque_batches().front().mesh;
        // The count of indices grows with the segments, so it identifies which version was drawn.
        QCOMPARE(drawn->indices().size(), Mesh::sphere(0.34f, segments, segments / 2)->indices().size());
    }

    void segments_keep_a_circle_within_half_a_pixel_data()
    {
        QTest::addColumn<float>("radius");
        QTest::addColumn<float>("pixels_per_metre");
        QTest::addColumn<int>("segments");
        QTest::newRow("body, 0.34 m at 120 px/m") << 0.34f << 120.0f << 22;
        QTest::newRow("body, 0.34 m at 60 px/m") << 0.34f << 60.0f << 16;
        // 0.04 m at 120 px/m is a radius of 4.8 pixels, which needs about 6.8 segments; the next
        // even number is 8.
        QTest::newRow("eye, 0.04 m at 120 px/m") << 0.04f << 120.0f << 8;
        QTest::newRow("eye highlight, 0.014 m: the fewest, 6") << 0.014f << 120.0f << 6;
        // Half a pixel on a radius of 120 pixels would take about 34 segments, so here the upper
        // limit decides.
        QTest::newRow("1 m at 120 px/m: the most, 24") << 1.0f << 120.0f << 24;
        // A radius of zero must not reach a division; it gets the smallest count like any very
        // small shape.
        QTest::newRow("no size: the fewest, 6") << 0.0f << 120.0f << 6;
    }

    void segments_keep_a_circle_within_half_a_pixel()
    {
        QFETCH(float, radius);
        QFETCH(float, pixels_per_metre);
        QFETCH(int, segments);
        QCOMPARE(Mesh::segments_for_radius(radius, pixels_per_metre), segments);
    }

    void instances_batch_by_mesh_and_material_data()
    {
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("batches");
        QTest::newRow("same mesh and material") << 0 << 1;
        // The albedo travels with each instance, so it does not split a batch. The settings in the
        // rows below belong to the batch as a whole, and each gives two.
        QTest::newRow("only the albedo differs") << 1 << 1;
        // This variant changes nothing in the switch: both kinds call Mesh::box themselves and
        // rely on getting the same shared mesh.
        QTest::newRow("boxes of one size made apart") << 2 << 1;
        QTest::newRow("emission differs") << 3 << 2;
        QTest::newRow("cull mode differs") << 4 << 2;
        QTest::newRow("unshaded differs") << 5 << 2;
        QTest::newRow("mesh differs") << 6 << 2;
    }

    void instances_batch_by_mesh_and_material()
    {
        QFETCH(int, variant);
        QFETCH(int, batches);
        SceneFixture f;
        const Material base = Material::coloured(Qt::red);
        Material other = base;
        MeshPtr other_mesh = Mesh::box({1, 1, 1});
        switch (variant) {
        case 1: other.albedo = Qt::blue; break;
        case 3: other.emission = Qt::yellow; break;
        case 4: other.cull_mode = Material::CullMode::Disabled; break;
        case 5: other.unshaded = true; break;
        case 6: other_mesh = Mesh::sphere(0.5f); break;
        default: break;
        }
        // Interleaved in the tree: grouping must not depend on the order nodes were added in.
        for (int i = 0; i < 6; ++i) {
            const bool odd = i % 2 == 1;
            // The six objects stand in a row 1 m apart at one depth, so none of them is wholly
            // hidden by another and all six are counted.
            f.add(odd ? other_mesh : Mesh::box({1, 1, 1}), odd ? other : base, QVector3D(float(i) - 3.0f, 0, 10));
        }
        f.build();
        QCOMPARE(int(f.list.opaque_batches().size()), batches);
        int total = 0;
        for (const RenderList::MeshBatch& batch : f.list.opaque_batches()) {
            // The batches must cover the instance array one after another without gaps, since each
            // draws the run from first to first + count.
            QCOMPARE(batch.first, total);
            total += batch.count;
        }
        QCOMPARE(total, 6);
        QVERIFY(f.list.transparent_batches().empty());

        // Each instance carries its own albedo.
        int blue = 0;
        for (const RenderList::MeshInstanceData& data : f.list.mesh_instances()) {
            // Red has no blue and the changed albedo is pure blue, so the third component tells
            // them apart. Three of the six carry it.
            blue += data.color[2] > 0.5f ? 1 : 0;
        }
        QCOMPARE(blue, variant == 1 ? 3 : 0);
    }

    void transparent_instances_draw_back_to_front()
    {
        SceneFixture f;
        const Material glass = Material::coloured(QColor(255, 255, 255, 100));
        // The depths are added out of order, so the sorted result cannot come from the order in
        // the tree.
        for (float z : {5.0f, 30.0f, 12.0f, 20.0f}) {
            f.add(Mesh::box({1, 1, 1}), glass, {0, 0, z});
        }
        // Off to the side: in line with them it would hide those behind it.
        f.add(Mesh::box({1, 1, 1}), Material(), {3, 0, 8});
        f.build();
        QCOMPARE(int(f.list.opaque_batches().size()), 1);
        QCOMPARE(f.list.opaque_batches().front().count, 1);
        QList<float> order;
        // Neighbours in the order may share a batch or not; walking every batch's run gives the
        // drawing order either way.
        for (const RenderList::MeshBatch& batch : f.list.transparent_batches()) {
            for (int i = batch.first; i < batch.first + batch.count; ++i) {
                // The model matrix is stored as three rows of four, so element 11 ends the third
                // row and holds the z position.
                order.append(f.list.mesh_instances()[size_t(i)].model[11]);  // translation z
                // The alpha of 100 must arrive unchanged as a share of 255, as it decides how much
                // of what lies behind shows through.
                QCOMPARE(f.list.mesh_instances()[size_t(i)].color[3], 100.0f / 255.0f);
            }
        }
        // Blending mixes each surface with what is already drawn, so the farthest has to come
        // first.
        QCOMPARE(order, QList<float>({30.0f, 20.0f, 12.0f, 5.0f}));
    }

    void opaque_batches_draw_nearest_first()
    {
        SceneFixture f;
        const MeshPtr box = Mesh::box({1, 1, 1});
        // Side by side, so that none hides another.
        f.add(box, Material::coloured(Qt::red), {-3, 0, 30});
        // The explicit detail keeps this sphere's mesh the same at any distance, so the order is
        // the one thing under test.
        f.add(Mesh::sphere(0.5f, 24, 12), Material::coloured(Qt::red), {-1, 0, 5});
        f.add(Mesh::cylinder(0.5f, 0.5f, 1.0f), Material::coloured(Qt::red), {1, 0, 15});
        f.add(box, Material::coloured(Qt::blue), {3, 0, 10});
        f.build();
        // The sphere; both boxes, the nearer first; the cylinder.
        QCOMPARE(int(f.list.opaque_batches().size()), 3);
        QList<float> order;
        int next = 0;
        for (const RenderList::MeshBatch& batch : f.list.opaque_batches()) {
            QCOMPARE(batch.first, next);
            next += batch.count;
            for (int i = batch.first; i < batch.first + batch.count; ++i) {
                order.append(f.list.mesh_instances()[size_t(i)].model[11]);  // translation z
            }
        }
        // Within the boxes' batch the nearer one comes first too. Drawing near things first lets
        // the depth test reject the pixels they cover.
        QCOMPARE(order, QList<float>({5.0f, 10.0f, 30.0f, 15.0f}));
    }

    void large_instances_are_fogged_per_pixel_data()
    {
        QTest::addColumn<int>("fog_mode");
        QTest::addColumn<QVector3D>("scale");
        QTest::addColumn<float>("distance");
        QTest::addColumn<bool>("pixel_fog");
        // The mode travels through the table as an int, which needs no meta-type declaration, and
        // is cast back in the test.
        const int linear = int(Environment3D::FogMode::Linear);
        // Linear fog from 20 m.
        QTest::newRow("a 1 m box in the fog") << linear << QVector3D(1, 1, 1) << 60.0f << false;
        // A 2.9 m box is still small enough for fog computed at its vertices; the walls of 12 m
        // are not.
        QTest::newRow("a 2.9 m box in the fog") << linear << QVector3D(2.9f, 2.9f, 2.9f) << 60.0f << false;
        QTest::newRow("a wall 12 m long in the fog") << linear << QVector3D(12, 3, 0.5f) << 60.0f << true;
        QTest::newRow("a slab 40 m across, 0.2 m thick") << linear << QVector3D(40, 0.2f, 40) << 60.0f << true;
        // Its far corner is 8 + 6.2 m away.
        QTest::newRow("a wall 12 m long 8 m away") << linear << QVector3D(12, 3, 0.5f) << 8.0f << false;
        // The half diagonal is 6.2 m, so the far corner is 20.2 m away, just inside the fog that
        // starts at 20. The centre at 14 m would not tell.
        QTest::newRow("a wall 12 m long 14 m away") << linear << QVector3D(12, 3, 0.5f) << 14.0f << true;
        // Exponential fog has no start and thickens from the camera on, so even a wall at 8 m is
        // affected.
        QTest::newRow("exponential fog: a wall 12 m long 8 m away")
            << int(Environment3D::FogMode::Exponential) << QVector3D(12, 3, 0.5f) << 8.0f << true;
        QTest::newRow("no fog: a wall 12 m long in the distance")
            << int(Environment3D::FogMode::Off) << QVector3D(12, 3, 0.5f) << 60.0f << false;
    }

    void large_instances_are_fogged_per_pixel()
    {
        QFETCH(int, fog_mode);
        QFETCH(QVector3D, scale);
        QFETCH(float, distance);
        QFETCH(bool, pixel_fog);
        SceneFixture f;
        f.scene.environment().fog_mode = Environment3D::FogMode(fog_mode);
        f.scene.environment().fog_start = 20.0f;
        f.scene.environment().fog_end = 100.0f;
        const MeshPtr box = Mesh::box({1, 1, 1});
        // Beside the line of sight to the other, so that it hides none of it.
        f.add(box, Material::coloured(Qt::red), {-1.5f, 0, 3});
        // Every box uses the same unit mesh, scaled by its node, so the size must be judged after
        // the scale or each would count as 1 m.
        f.add(box, Material::coloured(Qt::red), {0, 0, distance})->set_scale(scale);
        f.build();
        // The small near box is fogged per vertex; the other batches with it unless fogged per pixel.
        QCOMPARE(int(f.list.opaque_batches().size()), pixel_fog ? 2 : 1);
        // The small near box is drawn first and is never fogged per pixel. With a single batch
        // both checks look at the same one.
        QCOMPARE(f.list.opaque_batches().front().pixel_fog, false);
        QCOMPARE(f.list.opaque_batches().back().pixel_fog, pixel_fog);
    }

    void particles_emit_move_and_finish_data()
    {
        QTest::addColumn<bool>("one_shot");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("alive");
        // The rate is the amount divided by the lifetime, 60 per second here, so half a second
        // gives 30.
        QTest::newRow("continuous: 60 per second for half a second") << false << 30 << 30;
        // After 5 s births and deaths balance at 60, which is also the most that may exist at a
        // time.
        QTest::newRow("continuous: capped at the amount") << false << 300 << 60;
        QTest::newRow("one-shot: all at once") << true << 1 << 60;
        // 62 frames are 1.03 s, just past the lifetime of 1 s.
        QTest::newRow("one-shot: gone after the lifetime") << true << 62 << 0;
    }

    void particles_emit_move_and_finish()
    {
        QFETCH(bool, one_shot);
        QFETCH(int, frames);
        QFETCH(int, alive);
        Particles3D particles;
        particles.set_one_shot(one_shot);
        particles.set_amount(60);
        particles.set_lifetime(1.0f);
        QSignalSpy finished(&particles, &Particles3D::finished);
        for (int i = 0; i < frames; ++i) {
            particles.process(1.0 / 60.0);
        }
        // Adding 1/60 again and again is not exact, so a particle may be born or die one frame
        // early or late.
        QVERIFY2(std::abs(particles.alive_count() - alive) <= 1, qPrintable(QString::number(particles.alive_count())));
        // A one-shot emitter stops emitting in the frame that releases its particles, while they
        // are still in flight.
        QCOMPARE(particles.is_emitting(), !one_shot);
        // The signal comes once, when the last particle of a one-shot has gone, and not again in
        // the frames after. A continuous emitter does not send it.
        QCOMPARE(finished.count(), one_shot && alive == 0 ? 1 : 0);
    }

    void particles_fall_in_world_space()
    {
        Node3D parent;
        auto* particles = new Particles3D(&parent);
        parent.set_position({5, 10, 0});
        particles->set_one_shot(true);
        particles->set_amount(8);
        // Without a starting speed gravity is the only thing that moves the particles, so x must
        // stay exactly where they were born.
        particles->set_initial_velocity(0.0f, 0.0f);
        particles->set_gravity({0, -10, 0});
        // One tiny step releases all the particles while the parent is still at (5, 10, 0).
        particles->process(0.001);
        // Moving the emitter leaves the emitted particles where they are.
        parent.set_position({-50, 0, 0});
        for (int i = 0; i < 30; ++i) {
            particles->process(0.01);
        }
        QCOMPARE(particles->alive_count(), 8);
        for (const Particles3D::Particle& p : particles->particles()) {
            QVERIFY(std::abs(p.position.x() - 5.0f) < EPS);
            // 0.3 s of free fall: about 0.45 m down, the stepping adds a little.
            QVERIFY2(p.position.y() < 10.0f - 0.44f && p.position.y() > 10.0f - 0.48f, qPrintable(describe(p.position)));
        }
    }

    void particles_advance_on_the_frame_clock()
    {
        // The tree is made before the particles, and the test never calls process() itself: the
        // particles have to be driven by the tree's frames.
        SceneTree tree(SceneTree::ClockMode::Manual);
        Particles3D particles;
        particles.set_one_shot(true);
        particles.set_amount(5);
        particles.set_lifetime(0.5f);
        QSignalSpy finished(&particles, &Particles3D::finished);
        tree.advance_frames(1);
        QCOMPARE(particles.alive_count(), 5);
        // 0.6 s exceeds the lifetime of 0.5 s, so the particles are gone and the signal has come
        // once.
        tree.advance_seconds(0.6);
        QCOMPARE(particles.alive_count(), 0);
        QCOMPARE(finished.count(), 1);
    }

    void a_label_never_builds_an_image_from_an_unbounded_text_data()
    {
        QTest::addColumn<QString>("text");
        // The three texts strain different limits: one endless line, lines that are empty, and
        // many short lines with something to draw.
        QTest::newRow("a million characters") << QString(1000000, QLatin1Char('W'));
        QTest::newRow("20,000 line breaks") << QString(20000, QLatin1Char('\n')) + QStringLiteral("x");
        QTest::newRow("20,000 short lines") << QStringLiteral("ab\n").repeated(20000);
    }
    void a_label_never_builds_an_image_from_an_unbounded_text()
    {
        QFETCH(QString, text);
        const QImage bounded = Label3D::render_text(text, 32, Qt::white, 4, Qt::black);
        // The head of the text is drawn (256 characters, 8 lines) and no side passes 4096 px.
        QVERIFY(bounded.width() <= 4096 && bounded.height() <= 4096);
        // Rendering the first 256 characters must give an image of the same size, which shows that
        // nothing after them widened or heightened it.
        const QImage head = Label3D::render_text(text.left(256), 32, Qt::white, 4, Qt::black);
        QCOMPARE(bounded.size(), head.size());
    }

    void label_images_are_cached_by_look()
    {
        const QImage white = Label3D::render_text(QStringLiteral("Player"), 32, Qt::white, 0, Qt::black);
        QVERIFY(!white.isNull());
        // Equal cache keys mean that both calls returned the same image data, not just one that
        // looks alike.
        QCOMPARE(Label3D::render_text(QStringLiteral("Player"), 32, Qt::white, 0, Qt::black).cacheKey(), white.cacheKey());
        // The colour is drawn into the image, so it has to be part of the cache's key; otherwise a
        // red label could come out white.
        QVERIFY(Label3D::render_text(QStringLiteral("Player"), 32, Qt::red, 0, Qt::black).cacheKey() != white.cacheKey());
        // An empty text has nothing to draw and gives a null image.
        QVERIFY(Label3D::render_text(QString(), 32, Qt::white, 0, Qt::black).isNull());

        const QImage outlined = Label3D::render_text(QStringLiteral("Player"), 32, Qt::white, 4, Qt::black);
        // The outline extends beyond the letters on all sides, so the image must grow or the
        // outline would be cut off.
        QVERIFY(outlined.width() > white.width() && outlined.height() > white.height());
        int glyph = 0, outline = 0;
        for (int y = 0; y < outlined.height(); ++y) {
            for (int x = 0; x < outlined.width(); ++x) {
                const QColor c = outlined.pixelColor(x, y);
                // Only opaque pixels that are nearly white or nearly black are counted. The
                // smoothed edges between letter, outline and background belong to neither.
                glyph += c.alpha() == 255 && c.lightness() > 240 ? 1 : 0;
                outline += c.alpha() == 255 && c.lightness() < 15 ? 1 : 0;
            }
        }
        QVERIFY2(glyph > 50 && outline > 50, qPrintable(QStringLiteral("%1 glyph, %2 outline").arg(glyph).arg(outline)));

        Label3D label(QStringLiteral("Player"));
        // A new label's defaults are size 32, white and no outline, so it finds the very image
        // rendered above.
        QCOMPARE(label.image().cacheKey(), white.cacheKey());
        QVERIFY(label.is_billboard());
        label.set_color(Qt::red);
        // Changing the colour must replace the image the label already held.
        QVERIFY(label.image().cacheKey() != white.cacheKey());
    }

    // Widget tests run where there is no GL: the viewport must still show (Qt crashes showing a
    // GL widget there).
    void viewport_without_gl_shows_the_background()
    {
        SceneFixture f;
        f.scene.environment().background = QColor(10, 120, 200);
        Viewport3D viewport;
        // The viewport and the offscreen one both borrow the fixture's scene, which is declared
        // first and therefore outlives them.
        viewport.set_scene(&f.scene);
        viewport.resize(40, 30);
        viewport.show();
        // Waiting until the window is exposed makes sure that it was really shown, which is the
        // moment a GL widget would fail.
        QVERIFY(QTest::qWaitForWindowExposed(&viewport));
        QVERIFY(!viewport.has_gl());
        OffscreenViewport offscreen;
        offscreen.set_scene(&f.scene);
        // Without GL an offscreen render has no result to give and answers with a null image.
        QVERIFY(offscreen.render_image(QSize(8, 8)).isNull());
        // The middle of the 40 by 30 widget shows the background colour, painted without GL; the
        // box-free scene has nothing else to show.
        QCOMPARE(viewport.grab().toImage().pixelColor(20, 15), QColor(10, 120, 200));
        QCOMPARE(viewport.stats().draw_calls, 0);
    }
};

// The slots are defined inside the class here, but Q_OBJECT still needs the generated code
// included after it.
QTEST_MAIN(TestSceneGraph)
#include "tst_scene_graph.moc"

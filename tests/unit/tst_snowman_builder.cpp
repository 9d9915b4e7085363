// The map snowman: its pieces in order with their shapes, sizes, places and looks, its height, placement and independence.

#include "arena/SnowmanBuilder.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"

#include <QSet>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <memory>

namespace {

// Leaves room for float rounding in the rotations, yet is far below the smallest difference that
// matters here, the 0.005 between the hat band's and the crown's radius.
constexpr float EPS = 1e-4f;

// Measures the length of the difference, so small errors on several axes add up instead of being
// allowed per axis.
bool near(const QVector3D& a, const QVector3D& b, float eps = EPS)
{
    return (a - b).length() < eps;
}

QString text(const QVector3D& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// Names the look of a colour the way the decoration is described.
QString look_of(const QColor& c)
{
    // Qt gives hue -1 for a colour without hue, such as pure grey. The tests on hue therefore also
    // ask for saturation or a lower hue limit, or -1 would count as below 10 and pass for red.
    const int hue = c.hsvHue();
    const int sat = c.hsvSaturation();
    const int val = c.value();
    if (sat < 30 && val > 235) {
        return QStringLiteral("snow white");
    }
    // Must come before dark grey: a colour with saturation 0 and value 30 fits both ranges and is
    // meant to be coal.
    if (val < 40) {
        return QStringLiteral("coal black");
    }
    if (sat < 50 && val < 110) {
        return QStringLiteral("dark grey");
    }
    // Red lies on both sides of the point where the hue circle wraps from 359 to 0, hence two
    // ranges.
    if (sat > 150 && val > 150 && (hue < 10 || hue > 350)) {
        return QStringLiteral("red");
    }
    if (sat > 150 && val > 200 && hue >= 15 && hue <= 40) {
        return QStringLiteral("carrot orange");
    }
    // Shares most of its hues with the carrot; the value keeps them apart, as wood ends at 170 and
    // the carrot starts above 200. For example, RGB (90, 70, 50) has hue 30, saturation 113 and
    // value 90 and comes out as wood.
    if (hue >= 15 && hue <= 45 && val >= 60 && val <= 170) {
        return QStringLiteral("brown wood");
    }
    // No row expects this name, so a colour outside the ranges fails its comparison.
    return QStringLiteral("unnamed");
}

// The piece's bounding box in the snowman's own coordinates.
void piece_bounds(const MeshInstance3D* piece, const QMatrix4x4& to_frame, QVector3D& lo, QVector3D& hi)
{
    // lo and hi are widened, not set, so one pair can gather several pieces; the caller has to
    // start them inside out.
    const QVector3D a = piece->mesh()->aabb_min();
    const QVector3D b = piece->mesh()->aabb_max();
    // The three bits of corner choose the x, y and z side: 5 is binary 101 and takes the upper x,
    // lower y and upper z. All eight are needed because after a rotation any of them can be the
    // outermost. For a tilted piece the result can be larger than the piece itself.
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D p = to_frame.map(QVector3D(corner & 1 ? b.x() : a.x(), corner & 2 ? b.y() : a.y(),
                                                   corner & 4 ? b.z() : a.z()));
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
}

// The order counts as well as the names, since the list is compared as a whole.
const QStringList PIECE_NAMES = {
    QStringLiteral("Base"),    QStringLiteral("Body"),    QStringLiteral("Head"),     QStringLiteral("Nose"),
    QStringLiteral("EyeLeft"), QStringLiteral("EyeRight"), QStringLiteral("Button1"), QStringLiteral("Button2"),
    QStringLiteral("Button3"), QStringLiteral("HatBrim"), QStringLiteral("HatCrown"), QStringLiteral("HatBand"),
    QStringLiteral("ArmLeft"), QStringLiteral("ArmRight"),
};

}  // namespace

class TestSnowmanBuilder : public QObject {
    Q_OBJECT

private slots:
    void is_a_plain_group_of_mesh_pieces_in_order();
    void piece_has_its_shape_place_and_look_data();
    void piece_has_its_shape_place_and_look();
    void stands_about_2_64_high_on_its_feet();
    void stands_where_it_is_placed_data();
    void stands_where_it_is_placed();
    void two_snowmen_share_no_node_or_material();
};

void TestSnowmanBuilder::is_a_plain_group_of_mesh_pieces_in_order()
{
    // The snowman comes without a parent, so the caller has to delete it; the smart pointer does
    // so even when a check returns early.
    const std::unique_ptr<Node3D> snowman(SnowmanBuilder::create_snowman());
    QCOMPARE(snowman->name(), QStringLiteral("Snowman"));
    QCOMPARE(snowman->parent_node(), nullptr);

    QStringList names;
    for (const Node3D* child : snowman->child_nodes()) {
        const auto* piece = qobject_cast<const MeshInstance3D*>(child);
        QVERIFY2(piece != nullptr && piece->mesh() != nullptr, qPrintable(child->name()));
        // Without deeper levels a piece's own transform leads straight into the snowman's frame,
        // which the height test relies on.
        QVERIFY2(piece->child_nodes().empty(), qPrintable(child->name()));
        names << child->name();
    }
    QCOMPARE(names, PIECE_NAMES);
}

// For spheres both radius columns hold the same number and only the upper one is used for the
// mesh.
void TestSnowmanBuilder::piece_has_its_shape_place_and_look_data()
{
    QTest::addColumn<QString>("name");
    // A sphere's radius and full height, or a cylinder's upper and lower radius and height.
    QTest::addColumn<bool>("sphere");
    QTest::addColumn<float>("top_radius");
    QTest::addColumn<float>("bottom_radius");
    QTest::addColumn<float>("height");
    QTest::addColumn<QVector3D>("position");
    // Where the piece's own up axis (a cylinder's upper end) points in the snowman's frame.
    QTest::addColumn<QVector3D>("up_axis");
    QTest::addColumn<QString>("look");

    const QVector3D up(0, 1, 0);
    const float tilt = qDegreesToRadians(42.0f);
    const QString white = QStringLiteral("snow white");
    const QString black = QStringLiteral("coal black");
    const QString grey = QStringLiteral("dark grey");
    // A full sphere of radius 0.62 is 1.24 high, so a height of 1.2 stands for a squash to about
    // 0.968 along y. Body and head are flattened in the same way, while eyes and buttons stay
    // round.
    QTest::newRow("base: sphere r 0.62 h 1.2 at y 0.6")
        << "Base" << true << 0.62f << 0.62f << 1.2f << QVector3D(0, 0.6f, 0) << up << white;
    QTest::newRow("body: sphere r 0.44 h 0.86 at y 1.4")
        << "Body" << true << 0.44f << 0.44f << 0.86f << QVector3D(0, 1.4f, 0) << up << white;
    QTest::newRow("head: sphere r 0.3 h 0.58 at y 2.02")
        << "Head" << true << 0.3f << 0.3f << 0.58f << QVector3D(0, 2.02f, 0) << up << white;
    // The axis points to +z, so the thin end faces forward. Half of 0.28 around z 0.36 reaches
    // from 0.22 to 0.5, which leaves the thick end inside the head of radius 0.3.
    QTest::newRow("nose: carrot 0.01 to 0.06, 0.28 long, tip forward")
        << "Nose" << false << 0.01f << 0.06f << 0.28f << QVector3D(0, 2.02f, 0.36f) << QVector3D(0, 0, 1)
        << QStringLiteral("carrot orange");
    // The eye's centre is about 0.29 from the head's centre, so it sits partly sunk into the
    // surface.
    QTest::newRow("left eye") << "EyeLeft" << true << 0.035f << 0.035f << 0.07f << QVector3D(-0.1f, 2.1f, 0.26f)
                              << up << black;
    QTest::newRow("right eye") << "EyeRight" << true << 0.035f << 0.035f << 0.07f << QVector3D(0.1f, 2.1f, 0.26f)
                               << up << black;
    QTest::newRow("top button") << "Button1" << true << 0.04f << 0.04f << 0.08f << QVector3D(0, 1.55f, 0.4f) << up
                                << black;
    QTest::newRow("middle button") << "Button2" << true << 0.04f << 0.04f << 0.08f << QVector3D(0, 1.35f, 0.4f)
                                   << up << black;
    QTest::newRow("bottom button") << "Button3" << true << 0.04f << 0.04f << 0.08f << QVector3D(0, 1.15f, 0.4f)
                                   << up << black;
    QTest::newRow("hat brim: r 0.38, 0.04 high")
        << "HatBrim" << false << 0.38f << 0.38f << 0.04f << QVector3D(0, 2.3f, 0) << up << grey;
    // Reaches from y 2.3 to 2.64 and so makes the top of the whole figure.
    QTest::newRow("hat crown: r 0.24, 0.34 high")
        << "HatCrown" << false << 0.24f << 0.24f << 0.34f << QVector3D(0, 2.47f, 0) << up << grey;
    // Its radius is 0.005 larger than the crown's; with equal radii the two surfaces would
    // coincide.
    QTest::newRow("hat band: r 0.245, 0.07 high, red")
        << "HatBand" << false << 0.245f << 0.245f << 0.07f << QVector3D(0, 2.36f, 0) << up << QStringLiteral("red");
    // The lower end lies at about (-0.36, 1.24), inside the body sphere, so the arm looks stuck
    // in. The upper end reaches about (-0.8, 1.72).
    QTest::newRow("left arm: upper end tilted 42 degrees out to -x")
        << "ArmLeft" << false << 0.025f << 0.035f << 0.65f << QVector3D(-0.58f, 1.48f, 0)
        << QVector3D(-std::sin(tilt), std::cos(tilt), 0) << QStringLiteral("brown wood");
    QTest::newRow("right arm: upper end tilted 42 degrees out to +x")
        << "ArmRight" << false << 0.025f << 0.035f << 0.65f << QVector3D(0.58f, 1.48f, 0)
        << QVector3D(std::sin(tilt), std::cos(tilt), 0) << QStringLiteral("brown wood");
}

void TestSnowmanBuilder::piece_has_its_shape_place_and_look()
{
    QFETCH(QString, name);
    QFETCH(bool, sphere);
    QFETCH(float, top_radius);
    QFETCH(float, bottom_radius);
    QFETCH(float, height);
    QFETCH(QVector3D, position);
    QFETCH(QVector3D, up_axis);
    QFETCH(QString, look);

    const std::unique_ptr<Node3D> snowman(SnowmanBuilder::create_snowman());
    const auto* piece = qobject_cast<const MeshInstance3D*>(snowman->find_child(name));
    QVERIFY(piece != nullptr);

    // Compares the meshes themselves, so the factory has to give the same mesh again for the same
    // sizes. A flattened sphere must use the plain sphere's mesh and get its flatness from the
    // scale.
    if (sphere) {
        QVERIFY(piece->mesh() == Mesh::sphere(top_radius));
    } else {
        QVERIFY(piece->mesh() == Mesh::cylinder(top_radius, bottom_radius, height));
    }
    // The height along the piece's own axis, after any squashing.
    const float own_height = (piece->mesh()->aabb_max().y() - piece->mesh()->aabb_min().y()) * piece->scale().y();
    QVERIFY2(std::abs(own_height - height) < EPS, qPrintable(QString::number(own_height)));
    // Multiplying by (1, 0, 1) masks out y, so a squash is allowed along the piece's own axis and
    // nowhere else.
    QVERIFY2(near(piece->scale() * QVector3D(1, 0, 1), QVector3D(1, 0, 1)), qPrintable(text(piece->scale())));

    QVERIFY2(near(piece->position(), position), qPrintable(text(piece->position())));
    // mapVector leaves out the translation, and normalizing removes the squash, so what remains is
    // the pure direction.
    const QVector3D axis = piece->transform().mapVector(QVector3D(0, 1, 0)).normalized();
    QVERIFY2(near(axis, up_axis), qPrintable(text(axis)));

    QCOMPARE(look_of(piece->material().albedo), look);
    QVERIFY(!piece->material().transparent);
}

void TestSnowmanBuilder::stands_about_2_64_high_on_its_feet()
{
    const std::unique_ptr<Node3D> snowman(SnowmanBuilder::create_snowman());
    // Starts inside out, so the first corner mapped replaces all six values.
    QVector3D lo(1e9f, 1e9f, 1e9f);
    QVector3D hi(-1e9f, -1e9f, -1e9f);
    for (const Node3D* child : snowman->child_nodes()) {
        piece_bounds(qobject_cast<const MeshInstance3D*>(child), child->transform(), lo, hi);
    }
    // The crown's centre at 2.47 plus half its height of 0.34 gives 2.64. The tilted arms end far
    // below that, so their loose boxes don't disturb the result.
    QVERIFY2(std::abs(hi.y() - 2.64f) < 0.005f, qPrintable(QString::number(hi.y())));
    // The base's centre at 0.6 minus half of 1.2 gives 0, so the figure neither floats nor sinks
    // into the ground.
    QVERIFY2(std::abs(lo.y()) < 0.005f, qPrintable(QString::number(lo.y())));
}

void TestSnowmanBuilder::stands_where_it_is_placed_data()
{
    // When set, the call is made without arguments, and pos and rot_y_deg serve as expected values
    // only.
    QTest::addColumn<bool>("defaults");
    QTest::addColumn<QVector3D>("pos");
    QTest::addColumn<float>("rot_y_deg");

    QTest::newRow("no arguments: at the origin, facing +z") << true << QVector3D() << 0.0f;
    QTest::newRow("default map: (-11.5, 0, 7.5) turned 40") << false << QVector3D(-11.5f, 0, 7.5f) << 40.0f;
    QTest::newRow("pyramid map: (-13.5, 0, 8.5) turned 45") << false << QVector3D(-13.5f, 0, 8.5f) << 45.0f;
    QTest::newRow("canyon map: (-14, 0, 9.5) turned 35") << false << QVector3D(-14, 0, 9.5f) << 35.0f;
}

void TestSnowmanBuilder::stands_where_it_is_placed()
{
    QFETCH(bool, defaults);
    QFETCH(QVector3D, pos);
    QFETCH(float, rot_y_deg);

    const std::unique_ptr<Node3D> snowman(defaults ? SnowmanBuilder::create_snowman()
                                                   : SnowmanBuilder::create_snowman(pos, rot_y_deg));
    QCOMPARE(snowman->name(), QStringLiteral("Snowman"));
    QCOMPARE(snowman->parent_node(), nullptr);
    QVERIFY(near(snowman->global_position(), pos));

    // The face looks along the turned +z: from the head's centre out through the nose.
    const float yaw = qDegreesToRadians(rot_y_deg);
    // A positive turn about y takes +z toward +x: 40 degrees give about (0.643, 0, 0.766).
    const QVector3D facing(std::sin(yaw), 0, std::cos(yaw));
    const QVector3D head = snowman->find_child(QStringLiteral("Head"))->global_position();
    const QVector3D nose = snowman->find_child(QStringLiteral("Nose"))->global_position();
    // Head and nose centres share the height 2.02, so their difference is level and can be
    // compared with facing directly.
    QVERIFY2(near((nose - head).normalized(), facing), qPrintable(text(nose - head)));
    // The piece offset must turn along with the figure. For the default map the nose ends up at
    // about (-11.27, 2.02, 7.78).
    QVERIFY(near(nose, pos + QVector3D(0, 2.02f, 0) + facing * 0.36f));
}

void TestSnowmanBuilder::two_snowmen_share_no_node_or_material()
{
    // Both snowmen stay alive through the whole test, so equal addresses can't come from reused
    // memory.
    const std::unique_ptr<Node3D> first(SnowmanBuilder::create_snowman());
    const std::unique_ptr<Node3D> second(SnowmanBuilder::create_snowman());

    // findChildren goes through all levels but leaves out the object it is called on, so the roots
    // are handled separately.
    QSet<const QObject*> first_nodes{first.get()};
    for (const QObject* node : first->findChildren<QObject*>()) {
        first_nodes.insert(node);
    }
    QVERIFY(!first_nodes.contains(second.get()));
    for (const QObject* node : second->findChildren<QObject*>()) {
        QVERIFY(!first_nodes.contains(node));
    }

    // Recolouring one snowman leaves the other as it was.
    auto* first_head = qobject_cast<MeshInstance3D*>(first->find_child(QStringLiteral("Head")));
    const auto* second_head = qobject_cast<const MeshInstance3D*>(second->find_child(QStringLiteral("Head")));
    // A copy of the colour, so it can't change along with the material it was read from.
    const QColor before = second_head->material().albedo;
    // Works on a copy; the piece changes only through set_material. Colour and emission are both
    // altered so that sharing of either would show in the second head.
    Material muddy = first_head->material();
    muddy.albedo = QColor(90, 70, 50);
    muddy.emission = Qt::red;
    first_head->set_material(muddy);
    QCOMPARE(second_head->material().albedo, before);
    QCOMPARE(second_head->material().emission, QColor(Qt::black));
}

// Starts only a core application, without a window system: the test builds nodes and compares
// values but draws nothing.
QTEST_GUILESS_MAIN(TestSnowmanBuilder)
#include "tst_snowman_builder.moc"

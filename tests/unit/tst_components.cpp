// The arena's components: the character contract the arena relies on and the snowball's flight on the stepped clock.

#include "arena/ArenaHost.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "arena/components/HealthBar3D.h"
#include "arena/components/SnowballFlight.h"
#include "arena/components/SnowballProjectile.h"
#include "engine/SceneTree.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/RenderList.h"
#include "engine/render3d/Scene3D.h"
#include "engine/render3d/Particles3D.h"
#include "rules/TeamId.h"

#include <QPointer>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// One step of the manual clock in seconds, at 60 steps a second.
constexpr double FRAME = 1.0 / 60.0;

// Compares by distance with an absolute tolerance, which also works around zero, where Qt's
// relative fuzzy compare would demand exact equality.
bool near(const QVector3D& a, const QVector3D& b, float eps = 1e-4f)
{
    return (a - b).length() < eps;
}

QString text(const QVector3D& v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// An arena stand-in: a ground function, one target player, and the hits it was told about.
class TestHost : public ArenaHost {
public:
    // One report of a hit, as the arena would receive it.
    struct Hit {
        QString target_id;
        bool is_purple = false;
        // QCOMPARE on lists of hits needs this equality.
        bool operator==(const Hit&) const = default;
    };

    // Replaceable per test, so a test can raise the ground without a map; flat at 0 by default.
    std::function<float(const QVector3D&)> ground = [](const QVector3D&) { return 0.0f; };
    // Further than the balls in the hit tests fly, so they stay at the height they were thrown at.
    // The landing test sets 0 to make the ball fall at once.
    float drop_start_distance = 100.0f;
    QString target_id = QStringLiteral("p7");
    int target_team = team_number(TeamId::Seals);
    // The target stands on the +x axis 1 m up. With the radius below, a ball thrown along x at
    // that height first touches it at 6 - 0.35 = 5.65.
    QVector3D target_position{6.0f, 1.0f, 0.0f};
    float target_radius = 0.35f;
    QList<Hit> hits;

    // Registers this object as the current arena, which is how a ball without any reference to it
    // finds it. Once the host is destroyed, ArenaHost::instance() is null again.
    TestHost() { set_instance(this); }

    float get_map_ground_height(const QVector3D& pos) const override { return ground(pos); }
    float get_snowball_drop_start_distance() const override { return drop_start_distance; }
    // Answers for a single point and not for a path, so a fast ball is caught only if the caller
    // asks at points close enough together. An empty id means no hit; the shooter's own team is
    // never hit.
    QString check_projectile_hit(const QVector3D& pos, TeamId shooter_team) const override
    {
        if (team_number(shooter_team) == target_team || (pos - target_position).length() > target_radius) {
            return {};
        }
        return target_id;
    }
    void on_projectile_hit_enemy(const QString& id, bool is_purple) override { hits.append({id, is_purple}); }
    std::optional<QVector3D> solid_hit_between(const QVector3D& from, const QVector3D& to) const override
    {
        // The start is tested first, so a ball thrown from inside a solid ends where it starts,
        // whatever the ray would report.
        if (physics.solid_box_at(from)) {
            return from;
        }
        const std::optional<RayHit> hit = physics.intersect_ray(from, to);
        return hit ? std::optional<QVector3D>(hit->position) : std::nullopt;
    }

    // The map's solids, as the arena keeps them.
    PhysicsWorld physics;
};

// Creates a component by its path and casts it to T, with the caller as owner. The result is null
// if the path makes nothing or a different type.
template <class T>
std::unique_ptr<T> make(const char* path)
{
    return std::unique_ptr<T>(qobject_cast<T*>(ComponentFactory::create(QLatin1String(path))));
}

}  // namespace

// The tests run on a scene tree whose clock moves only when told, so animations, flights and
// timers give the same result on any machine. Characters are driven through update_state() and the
// play_ methods and then read back from their nodes; snowballs are thrown at a TestHost standing
// in for the arena.
class TestComponents : public QObject {
    Q_OBJECT

private slots:
    // A fresh tree for each test and data row. It has to exist before the components, whose
    // animation and timers run on its clock.
    void init() { _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual); }
    void cleanup() { _tree.reset(); }

    void factory_makes_components_by_layout_path_data();
    void factory_makes_components_by_layout_path();
    void character_keeps_the_contract_data();
    void character_keeps_the_contract();
    void character_is_dead_while_the_last_hp_is_not_positive_data();
    void character_is_dead_while_the_last_hp_is_not_positive();
    void health_bar_shows_hp_over_at_least_one_data();
    void health_bar_shows_hp_over_at_least_one();
    void health_bar_turns_from_green_to_red();
    void freed_health_bar_is_left_alone();
    void character_waddles_while_moving_and_lies_down_while_dead();
    void hit_flash_fades_back_to_the_body_colours();
    void launcher_recoils_and_returns();
    void character_keeps_its_detail_at_play_distance_data();
    void character_keeps_its_detail_at_play_distance();

    void flight_falls_after_the_drop_start_data();
    void flight_falls_after_the_drop_start();
    void snowball_lands_on_the_ground_and_frees_itself_data();
    void snowball_lands_on_the_ground_and_frees_itself();
    void snowball_reports_its_hit_once_data();
    void snowball_reports_its_hit_once();
    void snowball_that_never_lands_ends_after_its_lifetime();
    void snowball_ends_in_the_first_solid_on_its_way_data();
    void snowball_ends_in_the_first_solid_on_its_way();

private:
    std::unique_ptr<SceneTree> _tree;
};

// --- characters ---

void TestComponents::factory_makes_components_by_layout_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("class_name");  // empty: nothing is made

    QTest::newRow("penguin") << "scenes/components/PenguinCharacter" << "PenguinCharacter";
    QTest::newRow("seal") << "scenes/components/SealCharacter" << "SealCharacter";
    QTest::newRow("snowball") << "scenes/components/SnowballProjectile" << "SnowballProjectile";
    QTest::newRow("unknown path") << "scenes/components/WalrusCharacter" << "";
    QTest::newRow("empty path") << "" << "";
}

// An unknown or empty path must give null and not some default component.
void TestComponents::factory_makes_components_by_layout_path()
{
    QFETCH(QString, path);
    QFETCH(QString, class_name);

    const std::unique_ptr<Node3D> node(ComponentFactory::create(path));
    if (class_name.isEmpty()) {
        QCOMPARE(node.get(), nullptr);
        return;
    }
    QVERIFY(node != nullptr);
    // className() names the most derived class, so a factory returning only the common base would
    // fail here.
    QCOMPARE(QString::fromLatin1(node->metaObject()->className()), class_name);
    // Without a parent the caller is the sole owner, which is what allows the unique_ptr above.
    QCOMPARE(node->parent_node(), nullptr);
}

// The contract covers the names, child paths and muzzle placement that code outside the character
// looks up; renaming a node in a character breaks it.
void TestComponents::character_keeps_the_contract_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("team");
    QTest::addColumn<bool>("is_seal");

    QTest::newRow("penguin of team 1") << "scenes/components/PenguinCharacter" << 1 << false;
    QTest::newRow("seal of team 2") << "scenes/components/SealCharacter" << 2 << true;
}

void TestComponents::character_keeps_the_contract()
{
    QFETCH(QString, path);
    QFETCH(int, team);
    QFETCH(bool, is_seal);

    const std::unique_ptr<ArenaCharacter> character(qobject_cast<ArenaCharacter*>(ComponentFactory::create(path)));
    QVERIFY(character != nullptr);
    // The last argument marks the character as a bot, read back below.
    character->setup(QStringLiteral("Frosty"), team_from_number(team), true);
    QCOMPARE(team_number(character->team), team);
    QCOMPARE(character->nickname(), QStringLiteral("Frosty"));
    QVERIFY(character->is_bot());

    QVERIFY(qobject_cast<HealthBar3D*>(character->find_child(QStringLiteral("HealthBar3D"))) != nullptr);
    QVERIFY(character->find_child(QStringLiteral("VisualRoot")) != nullptr);
    QCOMPARE(character->name().contains(QLatin1String("seal"), Qt::CaseInsensitive), is_seal);
    QCOMPARE(character->name().contains(QLatin1String("Penguin")), !is_seal);

    // The arena places and turns the character; the muzzle follows, in front and at shoulder height.
    const QVector3D pos(3.0f, 0.5f, -2.0f);
    character->set_position(pos);
    character->set_rotation_degrees({0.0f, 90.0f, 0.0f});
    // A character faces +z when unturned, so a yaw of 90 degrees turns its front to +x.
    const QVector3D forward(1.0f, 0.0f, 0.0f);
    const QVector3D muzzle = character->get_muzzle_position();
    const Node3D* muzzle_node = character->find_child(QStringLiteral("VisualRoot/DizuVodazez/MuzzlePoint"));
    QVERIFY(muzzle_node != nullptr);
    // The method and the node must agree in world space, after both the move and the turn above.
    QVERIFY2(near(muzzle, muzzle_node->global_position()), qPrintable(text(muzzle)));
    // The projection onto the facing direction has to be positive and clear: a muzzle that ignored
    // the turn would still point along z and give about 0.
    QVERIFY2(QVector3D::dotProduct(muzzle - pos, forward) > 0.2f, qPrintable(text(muzzle)));
    QVERIFY2(muzzle.y() - pos.y() > 0.4f && muzzle.y() - pos.y() < 1.2f, qPrintable(text(muzzle)));
}

// Only the latest hp counts. The lists with several values check both directions, dying after
// living and coming back after death.
void TestComponents::character_is_dead_while_the_last_hp_is_not_positive_data()
{
    QTest::addColumn<QList<float>>("hp_given");
    QTest::addColumn<bool>("dead");

    QTest::newRow("hp 0 is dead") << QList<float>{0} << true;
    QTest::newRow("hp -5 is dead") << QList<float>{-5} << true;
    QTest::newRow("hp 1 is alive") << QList<float>{1} << false;
    QTest::newRow("respawned after death is alive") << QList<float>{100, 0, 100} << false;
    QTest::newRow("killed after living is dead") << QList<float>{100, 40, 0} << true;
}

void TestComponents::character_is_dead_while_the_last_hp_is_not_positive()
{
    QFETCH(QList<float>, hp_given);
    QFETCH(bool, dead);

    const auto penguin = make<ArenaCharacter>(ComponentFactory::PENGUIN_CHARACTER);
    // Before the first update a character counts as alive.
    QVERIFY(!penguin->_is_dead);
    for (const float hp : hp_given) {
        penguin->update_state(hp, 100, false);
        // A frame runs between updates, so the state must also survive the animation step and not
        // only the call.
        _tree->advance(FRAME);
    }
    QCOMPARE(penguin->_is_dead, dead);
}

// The expected fraction is hp / max(max_hp, 1), limited to 0..1. The floor of 1 avoids dividing by
// zero: hp 1 with max_hp 0 gives 1 / 1 = 1, and hp 0.25 with max_hp -5 gives 0.25 / 1.
void TestComponents::health_bar_shows_hp_over_at_least_one_data()
{
    QTest::addColumn<float>("hp");
    QTest::addColumn<float>("max_hp");
    QTest::addColumn<float>("fraction");

    QTest::newRow("half of 100") << 50.0f << 100.0f << 0.5f;
    QTest::newRow("full") << 100.0f << 100.0f << 1.0f;
    QTest::newRow("max_hp 0 and hp 0 is empty") << 0.0f << 0.0f << 0.0f;
    QTest::newRow("max_hp 0 divides by 1") << 1.0f << 0.0f << 1.0f;
    QTest::newRow("negative max_hp divides by 1") << 0.25f << -5.0f << 0.25f;
    QTest::newRow("above max_hp stays full") << 150.0f << 100.0f << 1.0f;
    QTest::newRow("negative hp is empty") << -5.0f << 100.0f << 0.0f;
    // Not-a-number fails every comparison, so a plain clamp can let it through; the bar has to
    // show empty instead.
    QTest::newRow("hp not a number is empty") << float(qQNaN()) << 100.0f << 0.0f;
}

void TestComponents::health_bar_shows_hp_over_at_least_one()
{
    QFETCH(float, hp);
    QFETCH(float, max_hp);
    QFETCH(float, fraction);

    const auto seal = make<ArenaCharacter>(ComponentFactory::SEAL_CHARACTER);
    seal->update_state(hp, max_hp, false);
    const HealthBar3D* bar = seal->health_bar();
    QVERIFY(bar != nullptr);
    QVERIFY2(std::abs(bar->fraction() - fraction) < 1e-5f, qPrintable(QString::number(bar->fraction())));

    // The picture agrees: the fill covers that share of the bar from its left edge.
    const QImage& image = bar->image();
    // The middle row avoids the top and bottom edges, so it crosses only the border, the fill and
    // the background.
    const int row = image.height() / 2;
    // The leftmost pixel belongs to the border and serves as the background colour that the empty
    // part must match.
    const QRgb back = image.pixel(0, row);
    // Two border pixels on each side are left out of the count.
    const int first = 2;
    const int end = image.width() - 2;
    int filled = 0;
    while (first + filled < end && image.pixel(first + filled, row) != back) {
        ++filled;
    }
    // Beyond the fill nothing but background may follow, so a gap or a stray pixel further right
    // fails.
    for (int x = first + filled; x < end; ++x) {
        QCOMPARE(image.pixel(x, row), back);
    }
    // The inner width is 100 pixels, so a fraction of 0.5 must fill 50 and 0.25 must fill 25.
    QCOMPARE(filled, int(std::lround(fraction * 100)));
}

// Checks only which channel dominates, so the exact shades can change. The middle needs both
// channels bright, which a plain dark blend of red and green would miss.
void TestComponents::health_bar_turns_from_green_to_red()
{
    const QColor full = HealthBar3D::color_for(1.0f);
    const QColor half = HealthBar3D::color_for(0.5f);
    const QColor empty = HealthBar3D::color_for(0.0f);
    QVERIFY(full.green() > 2 * full.red());
    QVERIFY(empty.red() > 2 * empty.green());
    QVERIFY(half.red() > 150 && half.green() > 150);
}

void TestComponents::freed_health_bar_is_left_alone()
{
    // The arena frees the local player's bar; the character must keep working without it.
    const auto penguin = make<ArenaCharacter>(ComponentFactory::PENGUIN_CHARACTER);
    // Deleting the node behind the character's back is the point: the character may not keep a raw
    // pointer to it.
    delete penguin->find_child(QStringLiteral("HealthBar3D"));
    QCOMPARE(penguin->health_bar(), nullptr);
    // Both living and dead updates run without the bar, each with frames after it, so the
    // animation path is covered too.
    penguin->update_state(40, 100, true);
    _tree->advance_frames(5);
    penguin->update_state(0, 100, false);
    _tree->advance_frames(5);
    QVERIFY(penguin->_is_dead);
    // The character must not create a new bar in place of the freed one.
    QCOMPARE(penguin->find_child(QStringLiteral("HealthBar3D")), nullptr);
}

void TestComponents::character_waddles_while_moving_and_lies_down_while_dead()
{
    const auto penguin = make<ArenaCharacter>(ComponentFactory::PENGUIN_CHARACTER);
    const Node3D* body = penguin->visual_root();
    const Node3D* bar = penguin->health_bar();
    // The bar is the body's sibling and not its child; its rest position is kept to show that the
    // waddle leaves it alone.
    const QVector3D bar_rest = bar->position();

    penguin->update_state(100, 100, true);
    // The extremes over half a second are recorded, because a single frame could fall where the
    // swing passes through zero.
    float highest = 0.0f;
    float widest_sway = 0.0f;
    for (int i = 0; i < 30; ++i) {
        _tree->advance(FRAME);
        highest = std::max(highest, body->position().y());
        widest_sway = std::max(widest_sway, std::abs(body->rotation_degrees().z()));
    }
    QVERIFY2(highest > 0.02f, qPrintable(QString::number(highest)));
    QVERIFY2(widest_sway > 2.0f, qPrintable(QString::number(widest_sway)));
    QCOMPARE(bar->position(), bar_rest);

    penguin->update_state(100, 100, false);
    // Half a second is enough for the body to settle back to exactly upright, without a leftover
    // tilt.
    _tree->advance_seconds(0.5);
    QVERIFY2(near(body->position(), {}), qPrintable(text(body->position())));
    QVERIFY2(near(body->rotation_degrees(), {}), qPrintable(text(body->rotation_degrees())));

    // Dead: tipped onto its side and lifted onto the snow, even when told it moves.
    penguin->update_state(0, 100, true);
    _tree->advance_seconds(0.5);
    // The body rolls to -90 degrees around z, so adding 90 should leave about 0.
    QVERIFY2(std::abs(body->rotation_degrees().z() + 90.0f) < 0.5f, qPrintable(text(body->rotation_degrees())));
    QVERIFY(body->position().y() > 0.3f);

    // A respawn stands up at once.
    penguin->update_state(100, 100, false);
    // No frame is advanced before this check: update_state() itself has to reset the pose, or a
    // respawned player would be seen lying down for a moment.
    QVERIFY2(near(body->rotation_degrees(), {}), qPrintable(text(body->rotation_degrees())));
    QVERIFY(near(body->position(), {}));
}

void TestComponents::hit_flash_fades_back_to_the_body_colours()
{
    const auto seal = make<ArenaCharacter>(ComponentFactory::SEAL_CHARACTER);
    const auto* head = qobject_cast<const MeshInstance3D*>(seal->find_child(QStringLiteral("VisualRoot/Fur")));
    QVERIFY(head != nullptr);
    // Kept as a copy, since the flash changes the node's own material.
    const Material original = head->material();

    seal->play_hit_flash();
    QVERIFY(head->material().emission != original.emission);
    const float start = head->material().emission_energy;
    QVERIFY(start > 0.5f);
    // Halfway through, the glow must already be weaker, which rules out a flash that simply
    // switches off at the end.
    _tree->advance_seconds(ArenaCharacter::FLASH_SECONDS / 2);
    QVERIFY(head->material().emission_energy < start);

    // A second hit in the middle of the first must not keep the glow as the body's colour.
    seal->play_hit_flash();
    _tree->advance_seconds(ArenaCharacter::FLASH_SECONDS + 0.1);
    // The whole material is compared, so emission colour and energy must both return and nothing
    // else may have changed.
    QCOMPARE(head->material(), original);
}

void TestComponents::launcher_recoils_and_returns()
{
    const auto penguin = make<ArenaCharacter>(ComponentFactory::PENGUIN_CHARACTER);
    Node3D* launcher = penguin->find_child(QStringLiteral("VisualRoot/DizuVodazez"));
    QVERIFY(launcher != nullptr);
    const QVector3D rest = launcher->position();

    penguin->play_fire();
    // Four frames are about 0.067 s, early enough to catch the launcher kicked back. Back is -z,
    // because the figure faces +z.
    _tree->advance_frames(4);
    QVERIFY2(launcher->position().z() < rest.z() - 0.03f, qPrintable(text(launcher->position())));
    // Firing again mid-kick starts from the rest position, never drifting back further.
    penguin->play_fire();
    _tree->advance_seconds(ArenaCharacter::RECOIL_SECONDS + 0.1);
    // Taking the kicked position as the new rest would leave the launcher behind its place after
    // the second shot.
    QVERIFY2(near(launcher->position(), rest), qPrintable(text(launcher->position())));
}

void TestComponents::character_keeps_its_detail_at_play_distance_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("penguin") << QString::fromLatin1(ComponentFactory::PENGUIN_CHARACTER);
    QTest::newRow("seal") << QString::fromLatin1(ComponentFactory::SEAL_CHARACTER);
}

// Checks the choice of mesh detail through the real render list: full detail close up, far fewer
// triangles in the distance, and matching levels among the body's parts at all the sampled
// distances.
void TestComponents::character_keeps_its_detail_at_play_distance()
{
    QFETCH(QString, path);
    // The arena's camera: 70 degrees over a 720-pixel-high view, 4.4 m behind the own character.
    Scene3D scene;
    auto* camera = new Camera3D(scene.root());
    camera->set_fov(70.0f);
    scene.set_camera(camera);
    Node3D* character = ComponentFactory::create(path);
    scene.root()->add_child(character);
    const QList<MeshInstance3D*> parts = character->findChildren<MeshInstance3D*>();
    QVERIFY(!parts.isEmpty());
    // Builds a new render list for one distance and returns the triangles drawn and the number of
    // parts drawn with their finest mesh.
    const auto drawn_triangles = [&](float distance) {
        // The camera at the origin looks along +z; the figure stands that far in front of it.
        character->set_position({0.0f, 0.0f, distance});
        RenderList list;
        list.build(scene, QSize(1280, 720));
        size_t triangles = 0;
        int full_detail = 0;
        for (const RenderList::MeshBatch& batch : list.opaque_batches()) {
            // Three indices make a triangle, and a batch draws its mesh once for each of its count
            // instances.
            triangles += (*batch.mesh)->indices().size() / 3 * size_t(batch.count);
            // The comparison is by pointer: a batch is at full detail when it uses the node's own
            // mesh and not one of its coarser versions.
            full_detail += *batch.mesh == batch.node->mesh() ? batch.count : 0;
        }
        return std::make_pair(triangles, full_detail);
    };

    // Seen from behind as the own character: every part at its full detail.
    const auto [near_triangles, near_full] = drawn_triangles(4.4f);
    // Equality also shows that no part was culled or left out of the opaque batches.
    QCOMPARE(near_full, int(parts.size()));
    // At the far end of a field, 30 m away, well under half of that.
    const size_t far_triangles = drawn_triangles(30.0f).first;
    QVERIFY2(far_triangles * 2 < near_triangles, qPrintable(QStringLiteral("%1 of %2").arg(far_triangles).arg(near_triangles)));
    // Coarser must not mean gone: a character drawn with no triangles would pass the check above.
    QVERIFY(far_triangles > 0);

    // The body's colours change detail together: at every distance the versions drawn are all
    // the ones for one and the same size on screen, so no piece pokes out of a coarser neighbour.
    const Node3D* body = character->find_child(QStringLiteral("VisualRoot"));
    // Steps of 5 cm are fine enough to catch a short stretch in which one part has already changed
    // level and its neighbour has not.
    for (float distance = 4.0f; distance < 40.0f; distance += 0.05f) {
        character->set_position({0.0f, 0.0f, distance});
        RenderList list;
        list.build(scene, QSize(1280, 720));
        float lowest = std::numeric_limits<float>::max();  // below every chosen version's range
        float highest = 0.0f;
        for (const RenderList::MeshBatch& batch : list.opaque_batches()) {
            // Only direct children of the body have to change together; parts deeper down, such as
            // those of the launcher, may differ.
            if (batch.node->parent_node() != body) {
                continue;
            }
            // The drawn version holds for sizes of a metre from its coarser's threshold up to its own.
            float upper = std::numeric_limits<float>::max();
            // Walks from the finest mesh to the drawn one. Each hop leaves the threshold at which
            // the finer level gives way, so the last is the drawn version's upper limit. If the
            // finest is drawn, the loop never runs and there is no upper limit.
            for (const Mesh* level = batch.node->mesh().get(); level != batch.mesh->get(); level = level->coarser().get()) {
                upper = level->coarser_below_pixels_per_metre();
            }
            // The coarsest version has nothing to give way to, so its range reaches down to 0.
            const float lower = (*batch.mesh)->coarser() ? (*batch.mesh)->coarser_below_pixels_per_metre() : 0.0f;
            // These two lines intersect the ranges of all the body's parts: the smallest upper
            // limit and the largest lower one.
            lowest = std::min(lowest, upper);
            highest = std::max(highest, lower);
        }
        // A non-empty intersection means one size on screen explains all the choices. Ranges of 40
        // to 90 and 60 upward, for example, share 60 to 90; ranges of 40 to 60 and 60 upward share
        // nothing and fail.
        QVERIFY2(highest < lowest, qPrintable(QStringLiteral("at %1 m: %2 against %3").arg(distance).arg(highest).arg(lowest)));
    }
}

// --- snowballs ---

void TestComponents::flight_falls_after_the_drop_start_data()
{
    QTest::addColumn<QVector3D>("velocity");
    QTest::addColumn<float>("drop_start");
    QTest::addColumn<QVector3D>("after_one_second");
    QTest::addColumn<float>("travelled");

    // The fall is g t^2 / 2 for the time past the drop start, to within a 60 Hz step.
    const float g = SnowballFlight::GRAVITY;
    QTest::newRow("straight while short of the drop start")
        << QVector3D(10, 0, 0) << 20.0f << QVector3D(10, 5, 0) << 10.0f;
    // The negative distance means it is not checked, because a falling ball's path is curved and
    // has no simple length.
    QTest::newRow("falls from the start with no straight part")
        << QVector3D(10, 0, 0) << 0.0f << QVector3D(10, 5 - g / 2, 0) << -1.0f;
    // At 10 m/s the first 5 m take half a second. The fall lasts the other half, so it is g * 0.5
    // * 0.5 / 2 = g / 8.
    QTest::newRow("falls only after the drop start")
        << QVector3D(10, 0, 0) << 5.0f << QVector3D(10, 5 - g / 8, 0) << -1.0f;
    // The speed is the length of (3, 4, 0), which is 5, so one second adds 5 m. Counting only the
    // horizontal part would give 3.
    QTest::newRow("distance is the path length") << QVector3D(3, 4, 0) << 50.0f << QVector3D(3, 9, 0) << 5.0f;
}

void TestComponents::flight_falls_after_the_drop_start()
{
    QFETCH(QVector3D, velocity);
    QFETCH(float, drop_start);
    QFETCH(QVector3D, after_one_second);
    QFETCH(float, travelled);

    // Position, velocity and distance travelled so far. The step returns a new state, which has to
    // be fed back in, since the drop start is measured against the running distance.
    SnowballFlight::State state{{0, 5, 0}, velocity, 0.0f};
    for (int i = 0; i < 60; ++i) {
        state = SnowballFlight::step(state, float(FRAME), drop_start);
    }
    // The tolerance is wide because gravity is applied in steps, which differs slightly from the
    // exact formula.
    QVERIFY2(near(state.position, after_one_second, 0.1f), qPrintable(text(state.position)));
    if (travelled >= 0.0f) {
        QVERIFY2(std::abs(state.travelled - travelled) < 1e-3f, qPrintable(QString::number(state.travelled)));
    }
}

void TestComponents::snowball_lands_on_the_ground_and_frees_itself_data()
{
    QTest::addColumn<bool>("with_arena");
    QTest::addColumn<double>("arena_closes_after");  // < 0: stays open
    QTest::addColumn<float>("landing_height");

    QTest::newRow("lands on the arena's ground") << true << -1.0 << 1.5f;
    QTest::newRow("without an arena lands at height 0") << false << -1.0 << 0.0f;
    // The result of 0 instead of 1.5 shows that the ball asks for the current arena as it flies
    // and does not keep the one it started with.
    QTest::newRow("arena closing mid-flight lands at height 0") << true << 0.1 << 0.0f;
}

void TestComponents::snowball_lands_on_the_ground_and_frees_itself()
{
    QFETCH(bool, with_arena);
    QFETCH(double, arena_closes_after);
    QFETCH(float, landing_height);

    std::unique_ptr<TestHost> host;
    if (with_arena) {
        host = std::make_unique<TestHost>();
        host->ground = [](const QVector3D&) { return 1.5f; };
        host->drop_start_distance = 0.0f;
    }
    // The ball frees itself after its burst, so ownership is released here; the QPointer turns
    // null when that happens.
    QPointer<SnowballProjectile> ball = make<SnowballProjectile>(ComponentFactory::SNOWBALL_PROJECTILE).release();
    ball->setup({0, 4, 0}, {5, 0, 0}, TeamId::Penguins);
    if (!with_arena) {
        // Without an arena the ball takes its own drop start; it must still come down.
        _tree->advance_seconds(2.5);
    }
    if (arena_closes_after >= 0.0) {
        _tree->advance_seconds(arena_closes_after);
        // Destroys the arena in mid-flight. The ball must notice the missing instance and not call
        // into the dead object.
        host.reset();
        QCOMPARE(ArenaHost::instance(), nullptr);
    }
    // Limited to 10 s, so a ball that never lands fails the next check and does not hang the test.
    // The pointer is tested before the flag because the ball may already be gone.
    for (int i = 0; i < 600 && ball && !ball->_exploded; ++i) {
        _tree->advance(FRAME);
    }
    QVERIFY(ball && ball->_exploded);
    // The tolerance is far smaller than one step of fall, so the ball has to be set onto the
    // ground and not left at the first point below it.
    QVERIFY2(std::abs(ball->global_position().y() - landing_height) < 1e-4f, qPrintable(text(ball->global_position())));
    // Shows that the ball flew there and was not dropped on the spot.
    QVERIFY(ball->global_position().x() > 0.5f);

    // A burst of snow, and the ball stays where it burst even when the arena steers it.
    const QVector3D landed = ball->global_position();
    ball->velocity = {10, 10, 10};
    // A second explode() must do nothing; otherwise there would be two bursts below.
    ball->explode();
    _tree->advance(FRAME);
    const auto bursts = ball->findChildren<Particles3D*>();
    QCOMPARE(bursts.size(), 1);
    QVERIFY(bursts.first()->alive_count() > 0);
    QVERIFY(near(ball->global_position(), landed));

    // The node lives on as long as its burst is visible and then deletes itself.
    _tree->advance_seconds(SnowballProjectile::BURST_SECONDS + 0.1);
    QVERIFY(ball.isNull());
}

void TestComponents::snowball_reports_its_hit_once_data()
{
    QTest::addColumn<bool>("is_local");
    QTest::addColumn<bool>("is_purple");
    QTest::addColumn<int>("shooter_team");
    QTest::addColumn<float>("speed");
    QTest::addColumn<bool>("bursts_at_target");
    QTest::addColumn<QList<TestHost::Hit>>("hits");

    const QString target = QStringLiteral("p7");
    // Only a ball thrown by the local player reports its hit, since several clients each showing
    // the same ball would otherwise report it several times.
    QTest::newRow("own ball reports once") << true << false << 1 << 12.0f << true
                                           << QList<TestHost::Hit>{{target, false}};
    QTest::newRow("own purple ball reports purple") << true << true << 1 << 12.0f << true
                                                    << QList<TestHost::Hit>{{target, true}};
    // At 100 m/s a 60 Hz frame covers 1.67 m while the target is only 0.7 m across, so testing
    // just the end of each step could jump over it.
    QTest::newRow("fast own ball cannot skip the target") << true << false << 1 << 100.0f << true
                                                          << QList<TestHost::Hit>{{target, false}};
    // The picture is the same for a ball that is not local: it bursts at the target, but no report
    // is sent.
    QTest::newRow("server ball bursts without reporting") << false << false << 1 << 12.0f << true
                                                          << QList<TestHost::Hit>{};
    // Team 2 is the target's team, so the ball passes through it.
    QTest::newRow("ball of the target's own team flies on") << true << false << 2 << 12.0f << false
                                                            << QList<TestHost::Hit>{};
}

void TestComponents::snowball_reports_its_hit_once()
{
    QFETCH(bool, is_local);
    QFETCH(bool, is_purple);
    QFETCH(int, shooter_team);
    QFETCH(float, speed);
    QFETCH(bool, bursts_at_target);
    QFETCH(QList<TestHost::Hit>, hits);

    TestHost host;
    QPointer<SnowballProjectile> ball = make<SnowballProjectile>(ComponentFactory::SNOWBALL_PROJECTILE).release();
    ball->setup({0, 1, 0}, {speed, 0, 0}, team_from_number(shooter_team), false, is_local, is_purple);

    // Long enough for 8 m of flight at any speed: past the target at 6, while a burst ball still
    // exists for the checks below.
    _tree->advance_seconds(8.0 / double(speed));
    QCOMPARE(host.hits, hits);
    QVERIFY(ball);
    QCOMPARE(ball->_exploded, bursts_at_target);
    const float x = ball->global_position().x();
    if (bursts_at_target) {
        // A ball should burst where it first touches the target, at 5.65, and not at the target's
        // centre or at the end of the step.
        QVERIFY2(std::abs(x - (host.target_position.x() - host.target_radius)) < 0.25f, qPrintable(QString::number(x)));
    } else {
        QVERIFY2(x > 7.0f, qPrintable(QString::number(x)));
    }

    // Nothing more is sent however long the clock runs.
    _tree->advance_seconds(1.0);
    // The list as a whole is compared again, so a repeated report during or after the burst would
    // show as an extra entry.
    QCOMPARE(host.hits, hits);
    // Deleting is harmless if the ball has already freed itself, as the QPointer is null then.
    delete ball.data();  // a ball still in the air is the arena's to free
}

void TestComponents::snowball_that_never_lands_ends_after_its_lifetime()
{
    TestHost host;
    QPointer<SnowballProjectile> ball = make<SnowballProjectile>(ComponentFactory::SNOWBALL_PROJECTILE).release();
    // With no velocity the ball covers no distance, never reaches the drop start and hangs at 3 m,
    // so only the lifetime can end it.
    ball->setup({0, 3, 0}, {}, TeamId::Penguins);
    // Checked half a second early, so a lifetime cut short fails too.
    _tree->advance_seconds(SnowballProjectile::MAX_LIFETIME - 0.5);
    QVERIFY(ball && !ball->_exploded);
    // Runs over the end of the lifetime and the whole burst, after which the ball must have freed
    // itself.
    _tree->advance_seconds(0.5 + SnowballProjectile::BURST_SECONDS + 0.1);
    QVERIFY(ball.isNull());
}

void TestComponents::snowball_ends_in_the_first_solid_on_its_way_data()
{
    QTest::addColumn<QVector3D>("box_min");
    QTest::addColumn<QVector3D>("box_max");
    QTest::addColumn<bool>("box_on");
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<float>("speed");
    // Where the ball must stop on x: the solid's near face, the start itself, or 5.65 at the
    // enemy.
    QTest::addColumn<float>("end_x");
    QTest::addColumn<QStringList>("hit");

    // The ball flies along +x at 1 m height toward the enemy standing at x = 6 (hit within 0.35 m).
    QTest::newRow("a block before the enemy ends the ball at its face, no hit")
        << QVector3D(3.5f, 0, -1.5f) << QVector3D(5.5f, 2.2f, 1.5f) << true << QVector3D(0, 1, 0) << 30.0f << 3.5f
        << QStringList{};
    // The deck is 0.05 m thick and a frame's flight is 1.67 m, so the whole way between two
    // positions has to be tested.
    QTest::newRow("a 5 cm deck stops a fast ball")
        << QVector3D(3.0f, 0.9f, -2) << QVector3D(3.05f, 1.1f, 2) << true << QVector3D(0, 1, 0) << 100.0f << 3.0f
        << QStringList{};
    // Ending at 0 means that the ball neither leaves the block nor jumps to its far face.
    QTest::newRow("a ball that starts inside a block ends there at once")
        << QVector3D(-1, 0, -1) << QVector3D(1, 2.2f, 1) << true << QVector3D(0, 1, 0) << 30.0f << 0.0f
        << QStringList{};
    // Same block as in the first row but disabled, so the only difference is the switch, and the
    // ball gets through to report its hit.
    QTest::newRow("a switched-off block lets the ball through to the enemy")
        << QVector3D(3.5f, 0, -1.5f) << QVector3D(5.5f, 2.2f, 1.5f) << false << QVector3D(0, 1, 0) << 30.0f << 5.65f
        << QStringList{"p7"};
    // The box ends at 0.8 m, 0.2 m below the ball's path; a test that looked only at x and z would
    // stop it.
    QTest::newRow("a block the ball passes over stops nothing")
        << QVector3D(2, 0, -1) << QVector3D(3, 0.8f, 1) << true << QVector3D(0, 1, 0) << 30.0f << 5.65f
        << QStringList{"p7"};
}

void TestComponents::snowball_ends_in_the_first_solid_on_its_way()
{
    QFETCH(QVector3D, box_min);
    QFETCH(QVector3D, box_max);
    QFETCH(bool, box_on);
    QFETCH(QVector3D, start);
    QFETCH(float, speed);
    QFETCH(float, end_x);
    QFETCH(QStringList, hit);

    TestHost host;
    // add_box() takes the centre and the half extents, so 3.5 to 5.5 on x becomes centre 4.5 and
    // half extent 1.
    host.physics.add_box((box_min + box_max) / 2.0f, (box_max - box_min) / 2.0f)->set_enabled(box_on);
    QPointer<SnowballProjectile> ball = make<SnowballProjectile>(ComponentFactory::SNOWBALL_PROJECTILE).release();
    // Thrown as a local ball, so that an empty list of hits really means it was stopped and not
    // merely that it does not report.
    ball->setup(start, {speed, 0, 0}, TeamId::Penguins, false, true, false);

    // Time for 10 m of flight, more than any row needs: 0.33 s at 30 m/s and 0.1 s at 100 m/s.
    _tree->advance_seconds(10.0 / double(speed));
    QVERIFY(ball);
    QVERIFY(ball->_exploded);
    const float x = ball->global_position().x();
    QVERIFY2(std::abs(x - end_x) < 0.25f, qPrintable(QString::number(x)));
    QStringList reported;
    for (const TestHost::Hit& one : host.hits) {
        reported << one.target_id;
    }
    // The report is checked as well as the place, since a ball could stop at the block and still
    // hit the enemy behind it.
    QCOMPARE(reported, hit);
    // The ball has no parent here (in a match the arena's projectile node owns it), and the test
    // ends before the burst's timer frees it.
    delete ball.data();
}

// Qt Test finds the slots through the class's meta-object. As the class is defined in this .cpp,
// the generated .moc has to be included at the end.
QTEST_MAIN(TestComponents)
#include "tst_components.moc"

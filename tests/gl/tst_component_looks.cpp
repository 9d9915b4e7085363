// The penguin, the seal, the snowballs and the snowman drawn off-screen: saved as PNG files and checked for their colours.

#include "arena/SnowmanBuilder.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "arena/components/SnowballProjectile.h"
#include "engine/SceneTree.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Scene3D.h"
#include "rules/TeamId.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <functional>
#include <memory>

namespace {

const QSize SHOT_SIZE(480, 480);
// A neutral slate backdrop: neither team colour nor snow, so every match below is the figure's.
const QColor BACKDROP(70, 78, 92);

using ColorTest = std::function<bool(const QColor&)>;

// Compares channels with each other as well as with a floor, so lit and shaded parts both count.
// (40, 120, 220) passes with leads of 180 over red and 100 over green; the backdrop fails, its
// blue being 92.
bool is_team_blue(const QColor& c)
{
    return c.blue() >= 150 && c.blue() - c.red() >= 90 && c.blue() - c.green() >= 40;
}

// The lead of red over green keeps yellow out: (240, 130, 40) passes with 110, (240, 200, 40)
// fails with 40.
bool is_team_orange(const QColor& c)
{
    return c.red() >= 180 && c.green() >= 70 && c.green() <= 200 && c.blue() <= 90 && c.red() - c.green() >= 55;
}

// Allows the faint blue tint of shaded snow: (225, 235, 245) has a lightness of 235 and a
// saturation of about 21.
bool is_snow_white(const QColor& c)
{
    return c.lightness() >= 225 && c.hsvSaturation() <= 40;
}

// The value is the largest channel, so all three must be at most 45. The backdrop's is 92.
bool is_coal_black(const QColor& c)
{
    return c.value() <= 45;
}

// Green stops at 50 here and starts at 70 in the orange test, so no pixel counts as both.
bool is_red(const QColor& c)
{
    return c.red() >= 120 && c.green() <= 50 && c.blue() <= 50;
}

bool is_purple(const QColor& c)
{
    return c.blue() >= 150 && c.red() >= 100 && c.green() <= c.red() - 50;
}

// A weak lead of red over blue: (120, 105, 90) leads by 30 at a saturation of about 64 and passes.
// Team orange leads by at least 90, so it never counts as fur here.
bool is_grey_brown(const QColor& c)
{
    return c.red() > c.blue() + 10 && c.red() - c.blue() < 60 && c.value() >= 60 && c.value() <= 200 &&
           c.hsvSaturation() <= 110;
}

// Gives an absolute number, so the limits in the test belong to the picture size. A shot of 480 by
// 480 has 230400 pixels, and a limit of 1500 is about 0.65 percent of them. A null image gives 0.
int count(const QImage& image, const ColorTest& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += test(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// One scene holding every subject; each shot shows one of them through the camera.
struct Studio {
    // The viewport keeps a pointer to the scene. Members are destroyed in reverse order, so with
    // the scene declared first the viewport goes before it.
    Scene3D scene;
    Camera3D* camera = nullptr;
    OffscreenViewport viewport;

    Studio()
    {
        scene.environment().background = BACKDROP;
        scene.environment().ambient_energy = 0.35f;
        auto* light = new DirectionalLight3D(scene.root());
        light->set_direction({-0.35f, -0.8f, -0.5f});
        scene.set_light(light);
        camera = new Camera3D(scene.root());
        camera->set_fov(40.0f);
        scene.set_camera(camera);
        viewport.set_scene(&scene);
    }

    // Hands back the same pointer with its own type, so a subject can be created, added and kept
    // in one statement.
    template <class T>
    T* add(T* node)
    {
        scene.root()->add_child(node);
        return node;
    }

    // Sets the visibility of every subject anew, so nothing from the previous shot stays in the
    // picture. The image is also saved under the given name; a failed render is returned as a null
    // image for the caller to check.
    QImage shoot(const QList<Node3D*>& subjects, const QVector3D& eye, const QVector3D& target, const QString& file,
                 const QSize& size = SHOT_SIZE)
    {
        for (Node3D* child : scene.root()->child_nodes()) {
            // The camera and the light are children of the root like the subjects, and must not be
            // hidden with them.
            if (child != camera && qobject_cast<DirectionalLight3D*>(child) == nullptr) {
                child->set_visible(subjects.contains(child));
            }
        }
        // The position comes first, because the direction to the target depends on where the
        // camera stands.
        camera->set_position(eye);
        camera->look_at(target);
        const QImage image = viewport.render_image(size).convertToFormat(QImage::Format_RGB32);
        if (!image.isNull()) {
            image.save(QDir::current().filePath(file));
        }
        return image;
    }
};

// Builds the text shown when a check fails, such as "blue 1830, orange 240", so that one failure
// tells all the colour counts of that shot.
QString counts(const QImage& image, const QList<QPair<const char*, ColorTest>>& tests)
{
    QStringList parts;
    for (const auto& [name, test] : tests) {
        parts << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(count(image, test));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

class TestComponentLooks : public QObject {
    Q_OBJECT

private slots:
    void figures_snowballs_and_snowman_show_their_colours();
};

void TestComponentLooks::figures_snowballs_and_snowman_show_their_colours()
{
    // With the manual clock, time moves when the test advances frames, so the single shots show
    // the subjects just as they were set up.
    SceneTree tree(SceneTree::ClockMode::Manual);
    Studio studio;

    auto* penguin = studio.add(qobject_cast<ArenaCharacter*>(
        ComponentFactory::create(QLatin1String(ComponentFactory::PENGUIN_CHARACTER))));
    penguin->setup(QStringLiteral("Frosty"), TeamId::Penguins, false);
    penguin->update_state(100, 100, false);
    penguin->set_rotation_degrees({0, 25, 0});

    auto* seal = studio.add(
        qobject_cast<ArenaCharacter*>(ComponentFactory::create(QLatin1String(ComponentFactory::SEAL_CHARACTER))));
    seal->setup(QStringLiteral("Blubber"), TeamId::Seals, true);
    seal->update_state(60, 100, false);
    // The subjects stand apart along x, from the balls near -3 over the penguin at 0 and the seal
    // at 4 to the snowman at 8, so they do not overlap in the group picture. For the single shots
    // the camera moves along with them.
    seal->set_position({4, 0, 0});
    seal->set_rotation_degrees({0, -30, 0});

    auto* ball = studio.add(qobject_cast<SnowballProjectile*>(
        ComponentFactory::create(QLatin1String(ComponentFactory::SNOWBALL_PROJECTILE))));
    ball->setup({-3.0f, 1.0f, 0}, {}, TeamId::Penguins);
    auto* purple_ball = studio.add(qobject_cast<SnowballProjectile*>(
        ComponentFactory::create(QLatin1String(ComponentFactory::SNOWBALL_PROJECTILE))));
    // The same kind of ball with the three last flags set must come out purple, which the snowball
    // shot checks.
    purple_ball->setup({-2.6f, 1.0f, 0}, {}, TeamId::Penguins, true, true, true);

    Node3D* snowman = studio.add(SnowmanBuilder::create_snowman({8, 0, 0}, 20.0f));

    const QImage penguin_shot = studio.shoot({penguin}, {0.6f, 1.2f, 3.2f}, {0, 0.7f, 0}, "component_penguin.png");
    // Tested on the first shot alone, since without a working GL context no shot can be drawn.
    QVERIFY2(!penguin_shot.isNull(), "no GL: run under a real (Xvfb) display");
    const QString penguin_counts =
        counts(penguin_shot, {{"blue", is_team_blue}, {"orange", is_team_orange}, {"white", is_snow_white},
                              {"black", is_coal_black}});
    QVERIFY2(count(penguin_shot, is_team_blue) > 1500, qPrintable(penguin_counts));
    QVERIFY2(count(penguin_shot, is_team_orange) > 100, qPrintable(penguin_counts));
    QVERIFY2(count(penguin_shot, is_snow_white) > 2000, qPrintable(penguin_counts));
    QVERIFY2(count(penguin_shot, is_coal_black) > 2000, qPrintable(penguin_counts));

    const QImage seal_shot = studio.shoot({seal}, {4.9f, 1.2f, 3.2f}, {4, 0.6f, -0.2f}, "component_seal.png");
    const QString seal_counts = counts(
        seal_shot, {{"orange", is_team_orange}, {"blue", is_team_blue}, {"grey-brown", is_grey_brown}});
    QVERIFY2(count(seal_shot, is_team_orange) > 1500, qPrintable(seal_counts));
    // A seal in the other team's colour would fail here. The limit is 20 rather than 0 to leave
    // room for a few stray pixels.
    QVERIFY2(count(seal_shot, is_team_blue) < 20, qPrintable(seal_counts));
    QVERIFY2(count(seal_shot, is_grey_brown) > 5000, qPrintable(seal_counts));

    // The balls are 0.4 apart and the camera aims at the point midway between them, x = -2.8, so
    // both are in view.
    const QImage ball_shot =
        studio.shoot({ball, purple_ball}, {-2.8f, 1.2f, 1.4f}, {-2.8f, 1.0f, 0}, "component_snowballs.png");
    const QString ball_counts = counts(ball_shot, {{"white", is_snow_white}, {"purple", is_purple}});
    QVERIFY2(count(ball_shot, is_snow_white) > 1500, qPrintable(ball_counts));
    QVERIFY2(count(ball_shot, is_purple) > 1500, qPrintable(ball_counts));

    const QImage snowman_shot = studio.shoot({snowman}, {8.6f, 1.5f, 4.6f}, {8, 1.3f, 0}, "component_snowman.png");
    const QString snowman_counts =
        counts(snowman_shot, {{"white", is_snow_white}, {"orange", is_team_orange}, {"black", is_coal_black},
                              {"red", is_red}});
    QVERIFY2(count(snowman_shot, is_snow_white) > 10000, qPrintable(snowman_counts));
    QVERIFY2(count(snowman_shot, is_team_orange) > 30, qPrintable(snowman_counts));
    QVERIFY2(count(snowman_shot, is_coal_black) > 30, qPrintable(snowman_counts));
    QVERIFY2(count(snowman_shot, is_red) > 100, qPrintable(snowman_counts));

    // Everything together on a snowfield, one ball bursting, for a look at the whole set.
    auto* ground = studio.add(new MeshInstance3D(Mesh::plane({40, 40}), Material::coloured(QColor(176, 192, 212))));
    // The burst starts before the six frames are advanced, so the picture catches it under way.
    ball->explode();
    tree.advance_frames(6);
    // The camera aims at x = 2.5, the middle between the ball at -3 and the snowman at 8, and the
    // picture is twice as wide as the others to hold the row. The figures are much smaller from
    // this distance, hence the lower limits.
    const QImage group = studio.shoot({penguin, seal, ball, purple_ball, snowman, ground}, {2.5f, 3.0f, 11.0f},
                                      {2.5f, 0.9f, 0}, "component_group.png", QSize(960, 480));
    const QString group_counts = counts(group, {{"blue", is_team_blue}, {"orange", is_team_orange}});
    QVERIFY2(count(group, is_team_blue) > 100, qPrintable(group_counts));
    QVERIFY2(count(group, is_team_orange) > 100, qPrintable(group_counts));
}

QTEST_MAIN(TestComponentLooks)
#include "tst_component_looks.moc"

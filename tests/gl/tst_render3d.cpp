// The 3D renderer on a real GL context: what a camera sees, blending, batching, fog, labels, widgets.

#include "engine/SceneTree.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Label3D.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Particles3D.h"
#include "engine/render3d/Scene3D.h"
#include "engine/render3d/Sprite3D.h"
#include "engine/render3d/Viewport3D.h"

#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Small images: what is tested does not depend on the size, and software rendering is slow.
const QSize IMAGE_SIZE(64, 48);
// No test gives an object this colour, so a pixel near it means that nothing was drawn there. It
// also differs from black by at least 20 in each channel, so an unlit box cannot pass for it.
const QColor BACKGROUND(20, 30, 40);

// A camera at the origin looking along +Z, the sun shining the same way (so faces towards the
// camera are fully lit), and no ambient light.
struct Fixture {
    // The order of members matters: camera and sun take scene.root() as parent and need the scene
    // first, and the viewport, which holds a pointer to the scene, is destroyed before it.
    Scene3D scene;
    Camera3D* camera = new Camera3D(scene.root());
    DirectionalLight3D* sun = new DirectionalLight3D(scene.root());
    OffscreenViewport viewport;

    Fixture()
    {
        scene.set_camera(camera);
        scene.set_light(sun);
        // This is the direction in which the light travels, not where the sun stands. A face with
        // normal (0, 0, -1) looks at the camera and meets it head on.
        sun->set_direction({0.0f, 0.0f, 1.0f});
        scene.environment().background = BACKGROUND;
        // With no ambient light, a face turned away from the sun is pure black, so any brightness
        // comes from the sun or the material.
        scene.environment().ambient_energy = 0.0f;
        viewport.set_scene(&scene);
    }

    // Adds a unit box, centred on the position, which is in the parent's space. The pointer is
    // returned so that a test can scale, turn or replace the mesh afterwards.
    MeshInstance3D* add_box(const QVector3D& position, const Material& material, Node3D* parent = nullptr)
    {
        auto* box = new MeshInstance3D(Mesh::box({1, 1, 1}), material, parent != nullptr ? parent : scene.root());
        box->set_position(position);
        return box;
    }

    // The tests read viewport.stats() after this call, so those figures describe the latest frame
    // only.
    QImage render() { return viewport.render_image(IMAGE_SIZE); }
};

// For the usual 64 by 48 image this is pixel (32, 24).
QColor centre(const QImage& image) { return image.pixelColor(image.width() / 2, image.height() / 2); }

// Compares each channel on its own and leaves alpha out. With the default tolerance (20, 30, 40)
// matches (23, 27, 40) but not (24, 30, 40).
bool near_color(const QColor& a, const QColor& b, int tolerance = 3)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QString describe(const QColor& c) { return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

int count_pixels(const QImage& image, const std::function<bool(const QColor&)>& match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += match(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

// Each test builds its own Fixture or widget, draws, and then checks single pixels, counts of
// pixels or the viewport's statistics. Colours are derived as light factor times 255, with a few
// steps of tolerance for rounding.
class TestRender3D : public QObject {
    Q_OBJECT

private slots:
    void lit_box_shows_in_the_centre_and_background_in_the_corners()
    {
        Fixture f;
        f.add_box({0, 0, 4}, Material::coloured(Qt::red));
        const QImage image = f.render();
        // Checked first, because without a GL context the image is null and the colour checks that
        // follow would fail for a misleading reason.
        QVERIFY2(!image.isNull(), "no GL context");
        QCOMPARE(image.size(), IMAGE_SIZE);

        const QColor c = centre(image);
        QVERIFY2(c.red() > 240 && c.green() < 10 && c.blue() < 10, qPrintable(describe(c)));
        // The last valid pixel of a 64 by 48 image is (63, 47). The box covers the middle only, so
        // all four corners show the cleared background.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(63, 0), QPoint(0, 47), QPoint(63, 47)}) {
            QVERIFY2(near_color(image.pixelColor(corner), BACKGROUND), qPrintable(describe(image.pixelColor(corner))));
        }
        QCOMPARE(f.viewport.stats().instances, 1);
    }

    void a_new_size_draws_in_full()
    {
        Fixture f;
        f.add_box({0, 0, 4}, Material::coloured(Qt::red));
        // Shrinking, growing and going back: each frame is whole, in its own size.
        for (const QSize& size : {QSize(64, 48), QSize(30, 20), QSize(100, 60), QSize(64, 48)}) {
            // The same viewport serves every size, so anything it keeps from the size before has
            // to be replaced or adjusted.
            const QImage image = f.viewport.render_image(size);
            QCOMPARE(image.size(), size);
            const QColor c = centre(image);
            QVERIFY2(c.red() > 240 && c.green() < 10 && c.blue() < 10, qPrintable(describe(c)));
            // The corner most likely to show a leftover size: after 30 by 20, pixel (99, 59) lies
            // far outside the earlier frame.
            const QPoint far_corner(size.width() - 1, size.height() - 1);
            QVERIFY2(near_color(image.pixelColor(far_corner), BACKGROUND), qPrintable(describe(image.pixelColor(far_corner))));
        }
    }

    void faces_away_from_the_sun_get_only_ambient_light()
    {
        Fixture f;
        f.scene.environment().ambient_energy = 0.25f;
        f.sun->set_direction({0.0f, 0.0f, -1.0f});  // lights the back faces only
        f.add_box({0, 0, 4}, Material::coloured(Qt::white));
        const QColor c = centre(f.render());
        // The visible face gets nothing from the sun, so white shows at 0.25 × 255, about 64.
        QVERIFY2(std::abs(c.red() - 64) <= 3, qPrintable(describe(c)));
    }

    void faces_keep_their_light_under_any_scale_data()
    {
        QTest::addColumn<QVector3D>("parent_scale");
        QTest::addColumn<int>("red");
        // A box turned 45 degrees about Y shows two faces; the left one faces the camera and the
        // sun at 45 degrees: lit by cos 45 = 0.707.
        QTest::newRow("uniform scale") << QVector3D(2, 2, 2) << 180;
        // Stretched along Z, the turned face leans towards X: its normal is (-0.894, 0, -0.447),
        // lit by 0.447. Turning the normal with the model matrix instead would give 0.894.
        QTest::newRow("turned inside a parent stretched along Z") << QVector3D(1, 1, 2) << 114;
    }

    void faces_keep_their_light_under_any_scale()
    {
        QFETCH(QVector3D, parent_scale);
        // The light factor times 255: 0.707 gives 180 and 0.447 gives 114. A normal turned with
        // the model matrix would give 228, far outside the tolerance.
        QFETCH(int, red);
        Fixture f;
        auto* parent = new Node3D(f.scene.root());
        parent->set_scale(parent_scale);
        // Divided component by component, so that the parent's scale brings the box back to (0, 0,
        // 4). For a scale of (1, 1, 2) the local position is (0, 0, 2).
        MeshInstance3D* box = f.add_box(QVector3D(0, 0, 4) / parent_scale, Material::coloured(Qt::white), parent);
        box->set_scale(QVector3D(1, 1, 1) * 0.5f);
        // The turn belongs to the box and the stretch to the parent, so the stretch acts on faces
        // that are already turned. On an unturned box it would leave the normals along the axes.
        box->set_rotation_degrees({0, 45, 0});
        const QImage image = f.render();
        // The edge between the two visible faces runs down the middle of the image. Three pixels
        // to the left is clear of it and on the left face.
        const QColor left = image.pixelColor(image.width() / 2 - 3, image.height() / 2);
        QVERIFY2(std::abs(left.red() - red) <= 3, qPrintable(describe(left)));
    }

    void each_batch_draws_with_its_own_material()
    {
        Fixture f;
        // The light then tells the materials apart: unshaded stays red, the glowing box shows only
        // its blue emission, and the plain one is black.
        f.sun->set_direction({0.0f, 0.0f, -1.0f});  // lights the back faces only: shaded fronts are black
        Material unshaded = Material::coloured(Qt::red);
        unshaded.unshaded = true;
        Material glowing = Material::coloured(Qt::red);
        glowing.emission = QColor(0, 0, 255);
        const Material shaded = Material::coloured(Qt::red);
        // Four batches, drawn nearest first, each with other material values than the one before.
        const QList<QVector3D> centres = {{-1.6f, 0, 5}, {0, 0, 5.2f}, {1.6f, 0, 5.4f}, {3.2f, 0, 5.6f}};
        f.add_box(centres[0], unshaded);
        f.add_box(centres[1], glowing);
        f.add_box(centres[2], shaded);
        // Its material equals that of the first box. The different mesh keeps it from joining that
        // box's batch, which would bring the count of draw calls below four.
        f.add_box(centres[3], unshaded)->set_mesh(Mesh::box({1, 1, 0.5f}));
        const QImage image = f.render();
        QCOMPARE(f.viewport.stats().draw_calls, 4);
        const QList<QColor> expected = {QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 0, 0), QColor(255, 0, 0)};
        for (int i = 0; i < centres.size(); ++i) {
            // Half a metre nearer than the centre is the front face, the side the camera sees. The
            // last box is only 0.5 deep, so its front is at 5.35 instead of 5.1, but the ray
            // through this point still meets it at x = 3.36, inside 2.7 to 3.7.
            const QPoint point = f.camera->unproject_position(centres[i] - QVector3D(0, 0, 0.5f)).toPoint();
            const QColor c = image.pixelColor(point);
            QVERIFY2(near_color(c, expected[i]), qPrintable(QStringLiteral("box %1: %2").arg(i).arg(describe(c))));
        }
    }

    void two_sided_surfaces_are_lit_on_the_side_that_shows_data()
    {
        // The way the plane's own front points: -1 is towards the camera, 1 is away from it.
        QTest::addColumn<float>("normal_z");
        QTest::addColumn<float>("sun_z");
        QTest::addColumn<int>("red");
        // The camera looks along +Z; a sun along +Z lights the sides that face the camera.
        QTest::newRow("front towards the camera, sun on the front") << -1.0f << 1.0f << 255;
        QTest::newRow("back towards the camera, sun on the back") << 1.0f << 1.0f << 255;
        // The camera sees the side the sun does not reach, so only ambient light is left: 0.25 ×
        // 255 is about 64.
        QTest::newRow("back towards the camera, sun on the front") << 1.0f << -1.0f << 64;
    }

    void two_sided_surfaces_are_lit_on_the_side_that_shows()
    {
        QFETCH(float, normal_z);
        QFETCH(float, sun_z);
        QFETCH(int, red);
        Fixture f;
        f.scene.environment().ambient_energy = 0.25f;
        f.sun->set_direction({0.0f, 0.0f, sun_z});
        Material material = Material::coloured(Qt::white);
        // Without this the rows with the back towards the camera would show the background, since
        // a culled back face is not drawn at all.
        material.cull_mode = Material::CullMode::Disabled;
        // The plane faces +Y; turned about X its face points along normal_z.
        auto* plane = new MeshInstance3D(Mesh::plane({2, 2}), material, f.scene.root());
        plane->set_position({0, 0, 3});
        // A turn of -90 degrees about X takes +Y to -Z, and +90 takes it to +Z, which matches the
        // sign of normal_z.
        plane->set_rotation_degrees({normal_z < 0 ? -90.0f : 90.0f, 0, 0});
        const QColor c = centre(f.render());
        QVERIFY2(std::abs(c.red() - red) <= 3, qPrintable(describe(c)));
    }

    void hidden_or_switched_off_nodes_are_not_drawn_data()
    {
        QTest::addColumn<bool>("on_parent");
        QTest::addColumn<bool>("switch_off");
        QTest::newRow("hidden node") << false << false;
        QTest::newRow("hidden parent") << true << false;
        QTest::newRow("switched-off node") << false << true;
        QTest::newRow("switched-off parent") << true << true;
    }

    void hidden_or_switched_off_nodes_are_not_drawn()
    {
        QFETCH(bool, on_parent);
        QFETCH(bool, switch_off);
        Fixture f;
        auto* group = new Node3D(f.scene.root());
        MeshInstance3D* box = f.add_box({0, 0, 4}, Material::coloured(Qt::red), group);
        // In the parent rows the box itself stays visible and enabled, so it can only vanish if
        // the state of the group counts for its children.
        Node3D* target = on_parent ? group : static_cast<Node3D*>(box);
        if (switch_off) {
            target->set_enabled(false);
        } else {
            target->set_visible(false);
        }
        const QColor c = centre(f.render());
        QVERIFY2(near_color(c, BACKGROUND), qPrintable(describe(c)));
        // The colour alone would also fit a box drawn in the wrong place; zero instances shows
        // that it was left out.
        QCOMPARE(f.viewport.stats().instances, 0);
    }

    void what_a_wall_hides_is_left_out_and_what_peeks_out_still_shows_data()
    {
        // The wall's front edge is at x = 2, z = 9.75, so the sight line past it reaches x = 2.87
        // at the ball's depth of 14. A ball at 2.7 spans 2.2 to 3.2, which leaves about 0.3 m in
        // view.
        QTest::addColumn<float>("ball_x");
        QTest::addColumn<bool>("hidden");
        // A wall 4 m wide 10 m ahead; a red ball of 1 m 4 m behind it, in the middle or with a
        // few pixels of its side past the wall's edge.
        QTest::newRow("behind the middle") << 0.0f << true;
        QTest::newRow("peeking past the edge") << 2.7f << false;
    }

    void what_a_wall_hides_is_left_out_and_what_peeks_out_still_shows()
    {
        QFETCH(float, ball_x);
        QFETCH(bool, hidden);
        // Large enough for the wall to cover many of the cells the culling works in.
        const QSize size(320, 240);
        Fixture f;
        f.add_box({0, 0, 10}, Material::coloured(Qt::white))->set_scale({4, 3, 0.5f});
        // Taken before the ball exists, as the reference for the hidden case. It has to use the
        // same size for the images to be comparable.
        const QImage wall_alone = f.viewport.render_image(size);
        QVERIFY2(!wall_alone.isNull(), "no GL context");
        auto* ball = new MeshInstance3D(Mesh::sphere(0.5f), Material::coloured(Qt::red), f.scene.root());
        ball->set_position({ball_x, 0, 14});
        const QImage image = f.viewport.render_image(size);
        // A hidden ball moves from the drawn count to the occluded one: 1 and 1, against 2 drawn
        // and 0 occluded when its side peeks out.
        QCOMPARE(f.viewport.stats().occluded, hidden ? 1 : 0);
        QCOMPARE(f.viewport.stats().instances, hidden ? 1 : 2);
        const int red = count_pixels(image, [](const QColor& c) { return c.red() > 100 && c.green() < 60 && c.blue() < 60; });
        if (hidden) {
            // Compared exactly, without tolerance: leaving out a hidden object must not change a
            // single pixel.
            QCOMPARE(image, wall_alone);
        } else {
            QVERIFY2(red > 0, "the ball's side does not show");
        }
    }

    void transparent_surface_blends_over_what_is_behind_it()
    {
        Fixture f;
        Material glass = Material::coloured(QColor(255, 0, 0, 128));
        // Both surfaces are unshaded, so the result depends on blending alone.
        glass.unshaded = true;
        // Added first, yet drawn after the opaque box behind it.
        f.add_box({0, 0, 3}, glass);
        Material wall = Material::coloured(Qt::green);
        wall.unshaded = true;
        f.add_box({0, 0, 6}, wall);
        const QColor c = centre(f.render());
        // Alpha 128 is a share of 0.502, so the centre has 255 × 0.502 = 128 of the glass's red
        // and 255 × 0.498 = 127 of the wall's green.
        QVERIFY2(std::abs(c.red() - 128) <= 4 && std::abs(c.green() - 127) <= 4 && c.blue() < 4, qPrintable(describe(c)));
    }

    void hundreds_of_identical_boxes_draw_in_a_few_calls()
    {
        Fixture f;
        f.camera->set_position({0, 12, -4});
        f.camera->look_at({0, 0, 14});
        f.sun->set_direction({0.2f, -1.0f, 0.4f});
        // Fills a grid of 20 columns, x from -10 to 9, and 15 rows, z from 4 to 18. The camera
        // looks down on it from above and behind the near edge.
        for (int i = 0; i < 300; ++i) {
            // Two colours: the albedo travels per instance, so it does not split the batch.
            f.add_box({float(i % 20) - 10.0f, 0.0f, float(i / 20) + 4.0f},
                      Material::coloured(i % 2 == 0 ? QColor(200, 50, 50) : QColor(50, 200, 50)));
        }
        const QImage image = f.render();
        // Every box is either drawn or culled, so the sum catches boxes that get lost on the way.
        QCOMPARE(f.viewport.stats().instances + f.viewport.stats().culled, 300);
        QVERIFY2(f.viewport.stats().instances > 250, qPrintable(QString::number(f.viewport.stats().instances)));
        QCOMPARE(f.viewport.stats().draw_calls, 1);
        // Red and green differ by 150 in the box colours but only by 10 in the background, so the
        // test for 60 still tells them apart on faces that are not fully lit.
        const int coloured = count_pixels(image, [](const QColor& c) { return std::abs(c.red() - c.green()) > 60; });
        // An eighth of 64 × 48 is 384 pixels. One draw call would be no success if the boxes did
        // not show up.
        QVERIFY2(coloured > image.width() * image.height() / 8, qPrintable(QString::number(coloured)));
    }

    void fog_tints_far_objects_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("linear") << int(Environment3D::FogMode::Linear);
        QTest::newRow("exponential") << int(Environment3D::FogMode::Exponential);
    }

    void fog_tints_far_objects()
    {
        QFETCH(int, mode);
        Fixture f;
        Environment3D& env = f.scene.environment();
        env.fog_mode = Environment3D::FogMode(mode);
        env.fog_color = QColor(0, 0, 255);
        // The near box has its front at 2.5, before the linear fog starts, and the far one at
        // 69.5, past its end. For the exponential mode the usual e^(-0.05 × distance) leaves about
        // 0.88 and 0.03 of the box's own colour.
        env.fog_start = 5.0f;
        env.fog_end = 60.0f;
        env.fog_density = 0.05f;
        Material white = Material::coloured(Qt::white);
        white.unshaded = true;
        MeshInstance3D* box = f.add_box({0, 0, 3}, white);
        const QColor near = centre(f.render());
        box->set_position({0, 0, 70});
        // At 70 m a box of one metre could be too small to fill the centre pixel, so it is
        // enlarged in X and Y. Its depth stays 1.
        box->set_scale({20, 20, 1});
        const QColor far = centre(f.render());
        QVERIFY2(near.red() > 200 && near.blue() > 200, qPrintable(describe(near)));
        // Blue is high in both pictures, since white contains it too. The loss of red is what
        // shows the fog.
        QVERIFY2(far.red() < 20 && far.blue() > 200, qPrintable(describe(far)));
    }

    void labels_appear()
    {
        Fixture f;
        auto* label = new Label3D(QStringLiteral("HI"), f.scene.root());
        label->set_font_size(64);
        label->set_pixel_size(0.04f);
        label->set_position({0, 0, 3});
        const QImage image = f.render();
        // The background has a lightness of 30, so only the letters count. A minimum is used
        // because the exact number of pixels depends on the font.
        const int bright = count_pixels(image, [](const QColor& c) { return c.lightness() > 200; });
        QVERIFY2(bright > 40, qPrintable(QString::number(bright)));
        // The two letters are one sprite: the count goes by label, not by character.
        QCOMPARE(f.viewport.stats().sprites, 1);
    }

    void sprites_show_upright_and_unmirrored_data()
    {
        QTest::addColumn<QVector3D>("camera_rotation");
        QTest::addColumn<QVector3D>("sprite_position");
        QTest::addColumn<bool>("billboard");
        QTest::addColumn<QVector3D>("sprite_rotation");
        QTest::newRow("billboard straight ahead") << QVector3D() << QVector3D(0, 0, 3) << true << QVector3D();
        QTest::newRow("billboard, camera turned to +X") << QVector3D(0, 90, 0) << QVector3D(3, 0, 0) << true
                                                        << QVector3D();
        // The sprite is 3 m ahead of a camera pitched 60 and turned 30 degrees: 3 × (cos 60 · sin
        // 30, -sin 60, cos 60 · cos 30) = (0.75, -2.598, 1.299).
        QTest::newRow("billboard, camera looking down") << QVector3D(60, 30, 0)
                                                        << QVector3D(0.75f, -2.598f, 1.299f) << true << QVector3D();
        // Without billboarding the sprite's own rotation counts. Half a turn about Y makes it face
        // a camera that looks along +Z.
        QTest::newRow("fixed sprite turned to the camera") << QVector3D() << QVector3D(0, 0, 3) << false
                                                           << QVector3D(0, 180, 0);
    }

    // Quarters of the image: red top-left, green top-right, blue bottom-left, white bottom-right.
    void sprites_show_upright_and_unmirrored()
    {
        QFETCH(QVector3D, camera_rotation);
        QFETCH(QVector3D, sprite_position);
        QFETCH(bool, billboard);
        QFETCH(QVector3D, sprite_rotation);
        Fixture f;
        f.camera->set_rotation_degrees(camera_rotation);
        QImage quarters(2, 2, QImage::Format_ARGB32_Premultiplied);
        quarters.setPixelColor(0, 0, Qt::red);
        quarters.setPixelColor(1, 0, Qt::green);
        quarters.setPixelColor(0, 1, Qt::blue);
        quarters.setPixelColor(1, 1, Qt::white);
        auto* sprite = new Sprite3D(f.scene.root());
        sprite->set_image(quarters);
        // One metre per pixel makes the sprite 2 m square, so each colour fills a quarter large
        // enough to sample.
        sprite->set_pixel_size(1.0f);
        sprite->set_billboard(billboard);
        sprite->set_position(sprite_position);
        sprite->set_rotation_degrees(sprite_rotation);
        const QImage image = f.render();
        const QPoint c(image.width() / 2, image.height() / 2);
        // Five pixels from the centre keeps each sample away from the seams, where neighbouring
        // colours may mix.
        const int d = 5;
        auto dominant = [&](const QPoint& p) {
            const QColor k = image.pixelColor(p);
            // White has to be tested first, because it also passes the test for red. A colour that
            // fits no case comes back as its numbers, which then appear in the failure message.
            if (k.red() > 200 && k.green() > 200 && k.blue() > 200) return QStringLiteral("white");
            if (k.red() > 200) return QStringLiteral("red");
            if (k.green() > 200) return QStringLiteral("green");
            if (k.blue() > 200) return QStringLiteral("blue");
            return describe(k);
        };
        // The four samples tell the errors apart: red and green change places when the picture is
        // mirrored, red and blue when it is upside down.
        QCOMPARE(dominant(c + QPoint(-d, -d)), QStringLiteral("red"));
        QCOMPARE(dominant(c + QPoint(d, -d)), QStringLiteral("green"));
        QCOMPARE(dominant(c + QPoint(-d, d)), QStringLiteral("blue"));
        QCOMPARE(dominant(c + QPoint(d, d)), QStringLiteral("white"));
    }

    // Sprites with different images draw in one call, and each shows its own image after another
    // sprite's image changes or another sprite goes away.
    void sprites_keep_their_own_images()
    {
        Fixture f;
        const auto solid = [](const QColor& color) {
            QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
            image.fill(color);
            return image;
        };
        auto* left = new Sprite3D(f.scene.root());
        left->set_image(solid(QColor(255, 0, 0)));
        // Four pixels of 0.25 m give a sprite 1 m wide. With centres at x = 1 and x = -1 the two
        // stay in separate halves of the picture.
        left->set_pixel_size(0.25f);
        // Looking along +Z, +X is on the left of the picture.
        left->set_position({1, 0, 3});
        auto* right = new Sprite3D(f.scene.root());
        right->set_image(solid(QColor(0, 255, 0)));
        right->set_pixel_size(0.25f);
        right->set_position({-1, 0, 3});
        const auto pixels_of = [](const QImage& image, const QColor& color) {
            return count_pixels(image, [&color](const QColor& c) { return near_color(c, color); });
        };

        QImage image = f.render();
        QCOMPARE(f.viewport.stats().draw_calls, 1);
        // The picture is cut into halves of 32 by 48, so a sprite showing the other one's image
        // fails even though both colours are present in the frame.
        QVERIFY(pixels_of(image.copy(0, 0, 32, 48), QColor(255, 0, 0)) > 10);
        QVERIFY(pixels_of(image.copy(32, 0, 32, 48), QColor(0, 255, 0)) > 10);

        right->set_image(solid(QColor(0, 0, 255)));
        image = f.render();
        QVERIFY(pixels_of(image.copy(0, 0, 32, 48), QColor(255, 0, 0)) > 10);
        QVERIFY(pixels_of(image.copy(32, 0, 32, 48), QColor(0, 0, 255)) > 10);
        // No green anywhere: the replaced image must not be drawn again from a copy kept on the
        // GPU.
        QCOMPARE(pixels_of(image, QColor(0, 255, 0)), 0);

        // Deleting the node has to take it out of the scene as well. The next frame checks that
        // the other sprite still finds its own image after this one has gone.
        delete left;
        image = f.render();
        QCOMPARE(pixels_of(image, QColor(255, 0, 0)), 0);
        QVERIFY(pixels_of(image.copy(32, 0, 32, 48), QColor(0, 0, 255)) > 10);
    }

    // More images in one frame than the shared texture holds: every sprite still shows its own.
    void every_sprite_shows_when_a_frame_has_many_images()
    {
        Fixture f;
        std::vector<QColor> colors;
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 8; ++column) {
                // Forty hues 9 degrees apart, from 0 to 351. One step changes a channel by about
                // 38, so with the tolerance of 2 below no colour is taken for its neighbour.
                const QColor color = QColor::fromHsv(int(colors.size()) * 9, 255, 255);
                colors.push_back(color);
                QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
                image.fill(color);
                auto* sprite = new Sprite3D(f.scene.root());
                sprite->set_image(image);
                // Sprites of 0.5 m on a grid of 0.8 m leave 0.3 m between them, so none covers
                // part of another.
                sprite->set_pixel_size(0.125f);
                sprite->set_position({(float(column) - 3.5f) * 0.8f, (float(row) - 2.0f) * 0.8f, 5});
            }
        }
        const QImage image = f.viewport.render_image(QSize(160, 120));
        QCOMPARE(f.viewport.stats().sprites, 40);
        for (const QColor& color : colors) {
            const int shown = count_pixels(image, [&color](const QColor& c) { return near_color(c, color, 2); });
            QVERIFY2(shown >= 16, qPrintable(describe(color) + QStringLiteral(": ") + QString::number(shown)));
        }
    }

    void particles_draw_in_one_call()
    {
        Fixture f;
        auto* puff = new Particles3D(f.scene.root());
        puff->set_position({0, 0, 4});
        puff->set_one_shot(true);
        puff->set_amount(50);
        puff->set_gravity({});
        puff->set_size(0.6f, 0.6f);
        // No SceneTree runs in this test, so the particles are moved on by hand. After only 0.05
        // s, and with no gravity, the puff is still in front of the centre pixel.
        puff->process(0.05);
        const QImage image = f.render();
        // All fifty are out after that one step, and none is drawn by a call of its own.
        QCOMPARE(f.viewport.stats().particles, 50);
        QCOMPARE(f.viewport.stats().draw_calls, 1);
        QVERIFY(centre(image).lightness() > 150);
    }

    void drawn_where_the_camera_projects_it()
    {
        Fixture f;
        f.camera->set_position({1, 2, -3});
        f.camera->set_rotation_degrees({10, 20, 0});
        const QVector3D spot(3, 1, 6);
        Material red = Material::coloured(Qt::red);
        red.unshaded = true;
        MeshInstance3D* marker = f.add_box(spot, red);
        marker->set_scale({0.5f, 0.5f, 0.5f});
        const QImage image = f.render();
        // Asked after render(), because a position in pixels depends on the size the camera is
        // drawing for.
        const QPointF at = f.camera->unproject_position(spot);
        // The guard keeps pixelColor() within the image, and it also fails if the camera has been
        // moved so that the marker is out of view.
        QVERIFY(QRectF(0, 0, IMAGE_SIZE.width(), IMAGE_SIZE.height()).contains(at));
        const QColor c = image.pixelColor(at.toPoint());
        QVERIFY2(c.red() > 150 && c.green() < 30, qPrintable(describe(c)));
    }

    void offscreen_viewport_renders_every_frame_when_always()
    {
        // Declared before the fixture, so the viewport that draws on its frames is destroyed while
        // the tree still exists.
        SceneTree tree(SceneTree::ClockMode::Manual);
        Fixture f;
        f.add_box({0, 0, 4}, Material::coloured(Qt::red));
        // Frames drawn by the tree use this size, unlike render_image(), which is given one.
        f.viewport.set_size(QSize(16, 16));
        QSignalSpy rendered(&f.viewport, &OffscreenViewport::image_rendered);
        f.viewport.set_update_mode(OffscreenViewport::UpdateMode::Always);
        tree.advance_frames(3);
        // One image per frame, neither skipped nor doubled. The manual clock makes the number
        // exact.
        QCOMPARE(rendered.count(), 3);
        QCOMPARE(rendered.last().at(0).value<QImage>().size(), QSize(16, 16));
        f.viewport.set_update_mode(OffscreenViewport::UpdateMode::Once);
        tree.advance_frames(2);
        QCOMPARE(rendered.count(), 3);
    }

    void viewport_widget_composites_its_child_widgets_data()
    {
        QTest::addColumn<Viewport3D::Composition>("composition");
        QTest::newRow("GL child widget") << Viewport3D::Composition::GlWidget;
        QTest::newRow("frame read back into an image") << Viewport3D::Composition::Image;
    }

    // Either way the frame reaches the window, the HUD shows over the scene, the scene is the
    // right way up and every frame drawn is announced.
    void viewport_widget_composites_its_child_widgets()
    {
        QFETCH(Viewport3D::Composition, composition);
        // Takes effect for widgets built after it, so it has to come before the widget. It is
        // reset right after the construction to leave later widgets unaffected, and the comparison
        // below shows that this one keeps its choice.
        Viewport3D::set_composition_for_tests(composition);
        Fixture f;
        f.add_box({0, 0, 2}, Material::coloured(Qt::red));
        f.add_box({0, 1.2f, 2.5f}, Material::coloured(Qt::green));
        // Comes after the fixture, so the widget is destroyed before the scene it points to.
        Viewport3D widget;
        Viewport3D::set_composition_for_tests(std::nullopt);
        QCOMPARE(widget.composition(), composition);
        widget.resize(160, 120);
        widget.set_scene(&f.scene);
        // Nothing then asks for frames continually, which lets the end of the test tie a new frame
        // to its request.
        widget.set_update_mode(Viewport3D::UpdateMode::WhenRequested);
        auto* hud = new QLabel(QStringLiteral("HUD"), &widget);
        hud->setStyleSheet(QStringLiteral("background: rgb(255, 255, 0); color: black;"));
        hud->setGeometry(0, 0, 40, 20);
        QSignalSpy drawn(&widget, &Viewport3D::frame_drawn);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QVERIFY(widget.has_gl());
        // The frame is drawn from the event loop, so this keeps processing events until the signal
        // has come.
        QTRY_VERIFY(drawn.count() > 0);

        const QImage shot = widget.grab().toImage();
        const QColor c = centre(shot);
        QVERIFY2(c.red() > 150 && c.green() < 30 && c.blue() < 30, qPrintable(describe(c)));
        // The green box above the red one shows above it.
        const QColor above = shot.pixelColor(shot.width() / 2, shot.height() / 5);
        QVERIFY2(above.green() > 150 && above.red() < 30, qPrintable(describe(above)));
        // Close to the corner of the label, where its yellow background is free of letters.
        QVERIFY2(near_color(shot.pixelColor(2, 2), QColor(255, 255, 0)), qPrintable(describe(shot.pixelColor(2, 2))));
        QVERIFY2(near_color(shot.pixelColor(shot.width() - 3, shot.height() - 3), BACKGROUND),
                 qPrintable(describe(shot.pixelColor(shot.width() - 3, shot.height() - 3))));
        // The camera must follow the widget's size, or positions it projects would not match what
        // is on screen.
        QCOMPARE(f.camera->viewport_size(), QSize(160, 120));

        // Counted anew because showing and grabbing may already have drawn several frames. The
        // check asks for more, not for exactly one more, as the window may also repaint by itself.
        const int before = int(drawn.count());
        widget.request_render();
        QTRY_VERIFY(drawn.count() > before);
    }
};

QTEST_MAIN(TestRender3D)
#include "tst_render3d.moc"

// A penguin and a seal wearing items drawn off-screen: a downloaded-style model and built-in shapes, saved as PNG files.

#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "cosmetics/CosmeticAttacher.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Scene3D.h"
#include "engine/storage/AtomicFile.h"
#include "peer/PeerHatModel.h"
#include "support/TempUserData.h"
#include "rules/TeamId.h"

#include <QDir>
#include <QImage>
#include <QTest>

namespace {

// Puts two dressed characters in one lit scene, renders it once to a square image and counts the
// pixels that match each item's colour, so an item that is not drawn leaves its count too low. The
// items are given as JSON after each character is set up. The hat's model file has to be in the
// cache folder before that, and its check looks for a node instead of a colour.
const QSize SHOT_SIZE(480, 480);
const QColor BACKDROP(70, 78, 92);

int count(const QImage& image, const std::function<bool(const QColor&)>& test)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            n += test(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return n;
}

// Passes #10D020, which is (16, 208, 32), and darker shades of it down to a green of 120, since
// lighting changes the drawn colour. The backdrop's green of 78 keeps it out.
bool is_green(const QColor& c)
{
    return c.green() >= 120 && c.red() <= 80 && c.blue() <= 80;
}

// #E0B020 is (224, 176, 32): red leads green by 48, within the limit of 80 that keeps out reds and
// deep oranges.
bool is_gold(const QColor& c)
{
    return c.red() >= 150 && c.green() >= 110 && c.blue() <= 60 && c.red() - c.green() <= 80;
}

bool is_magenta(const QColor& c)
{
    return c.red() >= 130 && c.blue() >= 130 && c.green() <= 60;
}

}  // namespace

class TestCosmeticLooks : public QObject {
    Q_OBJECT

private slots:
    void penguin_and_seal_wear_items();
};

void TestCosmeticLooks::penguin_and_seal_wear_items()
{
    TempUserData user_data;
    QVERIFY(user_data.is_valid());
    // The top hat as a finished download would have left it in the cache.
    QVERIFY(AtomicFile::write(user_data.file(QStringLiteral("cosmetics_cache/peer_top_hat.glb")), PeerHatModel::glb()));

    Scene3D scene;
    scene.environment().background = BACKDROP;
    scene.environment().ambient_energy = 0.35f;
    auto* light = new DirectionalLight3D(scene.root());
    light->set_direction({-0.35f, -0.8f, -0.5f});
    scene.set_light(light);
    auto* camera = new Camera3D(scene.root());
    camera->set_fov(40.0f);
    scene.set_camera(camera);
    OffscreenViewport viewport;
    // The viewport is declared after the scene it points to, so it is destroyed first.
    viewport.set_scene(&scene);

    auto* penguin = qobject_cast<ArenaCharacter*>(
        ComponentFactory::create(QLatin1String(ComponentFactory::PENGUIN_CHARACTER)));
    scene.root()->add_child(penguin);
    penguin->setup(QStringLiteral("Frosty"), TeamId::Penguins, false);
    penguin->set_position({-0.9f, 0, 0});
    // These items form an object keyed by slot, while the seal's form an array, so both shapes are
    // exercised. The modelUrl repeats the file name written under cosmetics_cache.
    CosmeticAttacher::attach_all(
        penguin, Json::JsonValue{{"head", {{"slot", "head"}, {"itemId", "top_hat"}, {"modelUrl", "peer_top_hat.glb"}}},
                                 {"glasses", {{"slot", "glasses"}, {"meshType", "shades"}, {"primaryColor", "#10D020"}}},
                                 {"scarf", {{"slot", "scarf"}, {"meshType", "scarf"}, {"primaryColor", "#D020D0"}}}});

    auto* seal =
        qobject_cast<ArenaCharacter*>(ComponentFactory::create(QLatin1String(ComponentFactory::SEAL_CHARACTER)));
    scene.root()->add_child(seal);
    seal->setup(QStringLiteral("Blubber"), TeamId::Seals, true);
    seal->set_position({0.9f, 0, 0});
    CosmeticAttacher::attach_all(
        seal, Json::JsonValue::array({Json::JsonValue{{"slot", "head"}, {"meshType", "viking"}, {"primaryColor", "#E0B020"}},
                                      Json::JsonValue{{"slot", "scarf"}, {"meshType", "scarf"}, {"primaryColor", "#D020D0"}}}));

    // The target is about 4.26 units away, where half of a 40 degree view spans roughly 1.55
    // units, so characters at x = -0.9 and 0.9 both fit.
    camera->set_position({0, 1.5f, 4.2f});
    camera->look_at({0, 0.8f, 0});
    const QImage shot = viewport.render_image(SHOT_SIZE).convertToFormat(QImage::Format_RGB32);
    QVERIFY2(!shot.isNull(), "no GL: run under a real (Xvfb) display");
    shot.save(QDir::current().filePath(QStringLiteral("cosmetics_penguin_seal.png")));
    const QString counts = QStringLiteral("green %1 gold %2 magenta %3")
                               .arg(count(shot, is_green))
                               .arg(count(shot, is_gold))
                               .arg(count(shot, is_magenta));
    // Green comes from the shades, gold from the viking item and magenta from both scarves
    // together. A failure prints all three counts.
    QVERIFY2(count(shot, is_green) > 100, qPrintable(counts));
    QVERIFY2(count(shot, is_gold) > 500, qPrintable(counts));
    QVERIFY2(count(shot, is_magenta) > 500, qPrintable(counts));
    QVERIFY(penguin->visual_root()->find_child(QStringLiteral("Cosmetic_head/Model")));
}

QTEST_MAIN(TestCosmeticLooks)
#include "tst_cosmetic_looks.moc"

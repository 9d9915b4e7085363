// Screenshots of the lobby's map preview for each of the three maps, and a check that the 3D view
// draws the map (not just its background) once the window is open.

#include "ClientApp.h"
#include "engine/SceneTree.h"
#include "engine/render3d/OffscreenViewport.h"
#include "lobby/MainMenu.h"
#include "lobby/MapPreview.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "ui/LocaleManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;

// How many distinct colours a picture holds: the background alone is one.
int colour_count(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            colours.insert(image.pixel(x, y));
        }
    }
    return int(colours.size());
}

}  // namespace

class TestMapPreviewScreens : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void each_map_in_its_preview_data();
    void each_map_in_its_preview();
    void cleanup() { tear_down_client(); }
};

void TestMapPreviewScreens::initTestCase()
{
    ClientApp::register_component_makers();
}

void TestMapPreviewScreens::each_map_in_its_preview_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("map");
    QTest::addColumn<bool>("in_game");
    QTest::addColumn<QString>("file");
    QTest::newRow("Dazudoziz Arena, Turkish") << "tr" << "Dazudoziz Arena" << true << "map_preview_default_tr.png";
    QTest::newRow("Glacier Canyon, English") << "en" << "Glacier Canyon" << true << "map_preview_canyon_en.png";
    QTest::newRow("Frost Pyramid, Turkish") << "tr" << "Frost Pyramid" << true << "map_preview_pyramid_tr.png";
    QTest::newRow("a coming map, English") << "en" << "Moon Base" << false << "map_preview_coming_soon_en.png";
}

void TestMapPreviewScreens::each_map_in_its_preview()
{
    QFETCH(QString, lang);
    QFETCH(QString, map);
    QFETCH(bool, in_game);
    QFETCH(QString, file);
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR")}));
    {
        SceneTree& tree = *_tree;
        _server->enable_game();
        _locale->set_language(lang);
        tree.register_scene(QStringLiteral("scenes/MainMenu"), [] { return new MainMenu(); });
        tree.window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(tree.window()));
        tree.change_scene_to_file(QStringLiteral("scenes/MainMenu"));
        tree.advance(FRAME);
        auto* lobby = qobject_cast<MainMenu*>(tree.current_scene());
        QVERIFY(lobby);
        const auto play = [&tree](double seconds) {
            QElapsedTimer wall;
            wall.start();
            for (int frames = int(seconds / FRAME); frames > 0 && wall.elapsed() < 30000; --frames) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                tree.advance(FRAME);
            }
        };
        play(0.5);
        MapRecord record;
        record.name = map;
        record.isInGame = in_game;
        lobby->_open_map_preview_modal(record);
        play(1.0);
        MapPreview* preview = lobby->map_preview();
        QVERIFY(preview->is_open());
        const QImage view = preview->viewport()->image();
        QVERIFY(!view.isNull());
        QApplication::processEvents();
        const QImage shot = tree.window()->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir::current().filePath(file)));
        QVERIFY2(colour_count(view) > 8, qPrintable(QString::number(colour_count(view))));
    }
}

QTEST_MAIN(TestMapPreviewScreens)
#include "tst_map_preview_screens.moc"

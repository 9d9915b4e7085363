// Screenshots of the lobby's map preview for each of the three maps and a map still to come, and a
// check that the 3D view draws the map (not just its background) once the window is open. The
// preview is reached as a player reaches it: a playable map by its "3D Preview" button in map
// selection, a map still to come (which map selection does not list) by the action button of the
// server's new-map notification.

#include "engine/SceneTree.h"
#include "engine/render3d/OffscreenViewport.h"
#include "lobby/MainMenu.h"
#include "lobby/MapPreview.h"
#include "lobby/MapSelectModal.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "notifications/NotificationToast.h"
#include "peer/PeerServer.h"
#include "support/LobbyFixture.h"
#include "ui/LocaleManager.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <memory>

namespace {

// The server's maps: the three playable ones and one still in the making.
const QByteArray SERVER_MAPS = R"([
  {"mapId":"frostbite_arena","name":"Dazudoziz Arena","isInGame":true},
  {"mapId":"glacier_canyon","name":"Glacier Canyon","isInGame":true},
  {"mapId":"frost_pyramid","name":"Frost Pyramid","isInGame":true},
  {"mapId":"moon_base","name":"Moon Base","isInGame":false}
])";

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

class TestMapPreviewScreens : public QObject, protected LobbyFixture {
    Q_OBJECT

private slots:
    void initTestCase() { set_up_once(); }
    void each_map_in_its_preview_data();
    void each_map_in_its_preview();
    void cleanup();

private:
    std::unique_ptr<NotificationManager> _notifications;
};

void TestMapPreviewScreens::cleanup()
{
    _tree.reset();
    _notifications.reset();
    tear_down_lobby();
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
    QVERIFY(set_up_lobby({.client = {.device_locale = QStringLiteral("tr_TR")}}));
    _server->enable_game();
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/maps"), 200, SERVER_MAPS);
    _locale->set_language(lang);
    _notifications = std::make_unique<NotificationManager>();
    QVERIFY(show_window(false));
    QVERIFY(enter_lobby());
    MainMenu* menu = lobby();
    QVERIFY(play_until([menu] { return menu->cached_maps().size() == 4 && NetworkManager::get()->is_connected_to_server(); }));
    play_seconds(0.5);
    if (in_game) {
        QVERIFY(click(menu->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton"))));
        play_seconds(0.3);
        MapSelectModal* select = menu->map_select_modal();
        QVERIFY(select && select->isVisible());
        QVERIFY(click(select->preview_button(map)));
    } else {
        _server->push_all(QStringLiteral(R"({"type":"notification","id":"map_%1","category":"new_map","mapName":"%1",)"
                                         R"("titleEn":"A new map is coming","messageEn":"Take a look at it."})")
                              .arg(map)
                              .toUtf8());
        NotificationToast* toast = nullptr;
        QVERIFY(play_until([this, &toast] {
            toast = _notifications->toast();
            return toast && toast->state() == NotificationToast::State::Counting && toast->top() == NotificationToast::SHOWN_TOP;
        }));
        QVERIFY(click(toast->action_button()));
        QCOMPARE(menu->current_tab(), 1);
    }
    MapPreview* preview = menu->map_preview();
    QVERIFY(preview->is_open());
    QCOMPARE(preview->label(QStringLiteral("ModalMapTitle"))->text(), map);
    QCOMPARE(preview->host_button()->isVisible(), in_game);
    play_seconds(1.0);
    const QImage view = preview->viewport()->image();
    QVERIFY(!view.isNull());
    QApplication::processEvents();
    const QImage shot = window()->grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QDir::current().filePath(file)));
    QVERIFY2(colour_count(view) > 8, qPrintable(QString::number(colour_count(view))));
}

QTEST_MAIN(TestMapPreviewScreens)
#include "tst_map_preview_screens.moc"

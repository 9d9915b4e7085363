// The arena screen on a real display: it opens against the peer server, joins its room and shows
// the default map with the snowman, the local penguin and the HUD. Saves arena_screen.png.

#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaWorld.h"
#include "arena/components/ArenaCharacter.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/os/Log.h"
#include "engine/os/OsServices.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/Viewport3D.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QNetworkProxy>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

constexpr int WAIT_MS = 8000;
constexpr double FRAME = 1.0 / 60.0;

class LobbyStandIn : public Screen {
    Q_OBJECT
};

void quiet_log(const QString&, bool) {}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

int count_in(const QImage& image, const QRect& area, const std::function<bool(const QColor&)>& match)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            count += match(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class TestArenaScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        Log::set_sink(quiet_log);
    }

    void arena_opens_on_the_default_map_with_the_snowman_a_penguin_and_its_hud();
};

void TestArenaScreen::arena_opens_on_the_default_map_with_the_snowman_a_penguin_and_its_hud()
{
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    TempUserData user_data;
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    SceneTree tree(SceneTree::ClockMode::Manual);

    // The peer answers a join as the game server does.
    PeerServer server;
    QVERIFY(server.listen());
    server.on_action(QStringLiteral("join"), [&server](int id, const nlohmann::ordered_json& message) {
        nlohmann::ordered_json joined = {{"type", "joined"}, {"roomId", message.value("roomId", "")},
                                         {"playerId", "p_peer_1"}, {"team", 1}, {"mapName", "Dazudoziz Arena"}};
        server.push(id, QByteArray::fromStdString(joined.dump()));
    });

    NetworkManager network;
    network.server_host = QStringLiteral("127.0.0.1");
    network.server_ws_port = server.port();
    network.server_http_port = server.port();
    network.player_id = QStringLiteral("p_local");
    network.nickname = QStringLiteral("Frosty");
    LocaleManager::Settings locale_settings;
    locale_settings.country_lookup_base_url.clear();
    LocaleManager locale(locale_settings);

    tree.register_scene(QString::fromLatin1(ArenaGame::SCENE_PATH), [] { return new ArenaGame(); });
    tree.register_scene(QString::fromLatin1(ArenaGame::LOBBY_SCENE), [] { return new LobbyStandIn(); });
    QVERIFY(tree.change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    QWidget* window = tree.window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    tree.advance(FRAME);
    auto* arena = qobject_cast<ArenaGame*>(tree.current_scene());
    QVERIFY(arena);

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < WAIT_MS && arena->local_player_id != QLatin1String("p_peer_1")) {
        QCoreApplication::processEvents();
        tree.advance(FRAME);
    }
    QCOMPARE(arena->local_player_id, QStringLiteral("p_peer_1"));
    QCOMPARE(arena->hud().nodes().network_status->text(), QStringLiteral("🟢 Bağlı"));
    for (int i = 0; i < 3; ++i) {
        tree.advance(FRAME);
        QCoreApplication::processEvents();
    }

    // What the scene holds: the default map's scenery with the snowman, and the local penguin.
    const ArenaWorld& world = arena->world();
    QVERIFY(world.environment()->is_visible_in_tree());
    Node3D* snowman = world.root()->find_child(QStringLiteral("ArenaSnowman"));
    QVERIFY(snowman);
    QCOMPARE(snowman->position(), ArenaGame::ARENA_SNOWMAN_POSITION);
    QCOMPARE(snowman->rotation_degrees().y(), ArenaGame::ARENA_SNOWMAN_YAW_DEGREES);
    ArenaCharacter* penguin = arena->local_character();
    QVERIFY(penguin && penguin->inherits("PenguinCharacter"));

    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!shot.isNull());
    const QString file = QDir::current().filePath(QStringLiteral("arena_screen.png"));
    QVERIFY(shot.save(file));
    QVERIFY(QFileInfo(file).size() > 0);
    QVERIFY2(arena->viewport()->stats().instances > 30,
             qPrintable(QStringLiteral("%1 meshes drawn").arg(arena->viewport()->stats().instances)));

    const int w = shot.width();
    const int h = shot.height();
    // Pale sky above the horizon, between the top bar and the middle.
    const int sky = count_in(shot, QRect(0, h / 7, w, h / 4),
                             [](const QColor& c) { return near(c, ArenaWorld::SKY_COLOR, 24); });
    QVERIFY2(sky > w * 10, qPrintable(QStringLiteral("%1 sky pixels").arg(sky)));
    // Bright, blue-white snow in the lower corners, where no HUD is drawn on desktop.
    const auto snow = [](const QColor& c) { return c.lightness() > 170 && c.blue() >= c.red() && c.blue() > 200; };
    const QRect lower_left(0, h * 3 / 4, w / 4, h / 4 - 4);
    QVERIFY2(count_in(shot, lower_left, snow) > lower_left.width() * lower_left.height() / 2, "no snowy ground");
    // The team colours of the scoreboard and the green of the health bar.
    const QRect top_bar(0, 0, w, h / 7);
    const int blue = count_in(shot, top_bar, [](const QColor& c) { return near(c, ArenaCharacter::TEAM_BLUE, 30); });
    const int orange = count_in(shot, top_bar, [](const QColor& c) { return near(c, ArenaCharacter::TEAM_ORANGE, 30); });
    QVERIFY2(blue > 40 && orange > 40, qPrintable(QStringLiteral("blue %1, orange %2").arg(blue).arg(orange)));
    const int green = count_in(shot, QRect(w / 4, h * 5 / 6, w / 2, h / 6),
                               [](const QColor& c) { return near(c, QColor(0x4c, 0xd9, 0x64), 20); });
    QVERIFY2(green > 500, qPrintable(QStringLiteral("%1 health bar pixels").arg(green)));

    // The crosshair's white dot marks the very centre of the view.
    QVERIFY2(shot.pixelColor(w / 2, h / 2).lightness() > 240, "no crosshair in the centre");

    // The penguin stands in front of the camera: its dark back covers the middle of its figure.
    const Camera3D* camera = world.camera();
    const QVector3D body = penguin->global_position() + QVector3D(0.0f, 0.45f, 0.0f);
    QVERIFY(!camera->is_position_behind(body));
    const QPoint at = camera->unproject_position(body).toPoint();
    const int dark = count_in(shot, QRect(at - QPoint(6, 6), QSize(13, 13)),
                              [](const QColor& c) { return c.lightness() < 90; });
    QVERIFY2(dark > 80, qPrintable(QStringLiteral("%1 dark pixels at the penguin").arg(dark)));

    CredentialStore::set_instance_for_tests(nullptr);
    OsServices::set_device_locale_for_tests(std::nullopt);
}

QTEST_MAIN(TestArenaScreen)
#include "tst_arena_screen.moc"

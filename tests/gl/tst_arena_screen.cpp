// The arena screen on a real display: it opens against the peer server, joins its room and shows
// the default map with the snowman, the local penguin and the HUD, and draws its start countdown.
// Saves arena_screen.png, arena_spawn_looking_down.png, arena_board.png and arena_countdown.png.

#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaWorld.h"
#include "arena/StartCountdownOverlay.h"
#include "arena/components/ArenaCharacter.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/Viewport3D.h"
#include "peer/PeerServer.h"
#include "peer/PeerGame.h"
#include "support/ClientFixture.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

constexpr int WAIT_MS = 8000;
constexpr double FRAME = 1.0 / 60.0;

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

class TestArenaScreen : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void cleanup() { tear_down_client(); }

    void arena_opens_on_the_default_map_with_the_snowman_a_penguin_and_its_hud();
    void the_start_countdown_fades_out_with_one_painter_at_a_time();
};

void TestArenaScreen::arena_opens_on_the_default_map_with_the_snowman_a_penguin_and_its_hud()
{
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR"), .player_id = QStringLiteral("p_local")}));
    SceneTree& tree = *_tree;

    // The peer answers a join as the game server does.
    PeerServer& server = *_server;
    server.on_action(QStringLiteral("join"), [&server](int id, const nlohmann::ordered_json& message) {
        nlohmann::ordered_json joined = {{"type", "joined"}, {"roomId", message.value("roomId", "")},
                                         {"playerId", "p_peer_1"}, {"team", 1}, {"mapName", "Dazudoziz Arena"}};
        server.push(id, QByteArray::fromStdString(joined.dump()));
    });

    register_arena();
    register_lobby_stand_in();
    QVERIFY(tree.change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    QWidget* window = tree.window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    tree.advance(FRAME);
    auto* arena = qobject_cast<ArenaGame*>(tree.current_scene());
    QVERIFY(arena);

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < WAIT_MS && arena->match_state().local_player_id() != QLatin1String("p_peer_1")) {
        QCoreApplication::processEvents();
        tree.advance(FRAME);
    }
    QCOMPARE(arena->match_state().local_player_id(), QStringLiteral("p_peer_1"));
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

    // The crosshair's dot marks the very centre of the view in its resting colour (0, 1, 0.85).
    QVERIFY2(near(shot.pixelColor(w / 2, h / 2), QColor::fromRgbF(0.0f, 1.0f, 0.85f), 12),
             qPrintable(shot.pixelColor(w / 2, h / 2).name()));
    // The camera stands 4.4 m behind the spawn point, beyond the play area's edge: no snowbank
    // may lie under it, whose bright top would run across the bottom of the view. Left of the
    // health bar the bottom rows are snow.
    const QRect bottom_left(0, h - 40, w / 4, 40);
    const auto white_at_bottom = [&bottom_left](const QImage& image) {
        return count_in(image, bottom_left,
                        [](const QColor& c) { return c.red() >= 250 && c.green() >= 250 && c.blue() >= 250; });
    };
    const int few = bottom_left.width() * bottom_left.height() / 20;
    QVERIFY2(white_at_bottom(shot) < few, qPrintable(QStringLiteral("%1 white pixels").arg(white_at_bottom(shot))));

    // The penguin stands in front of the camera: its dark back covers the middle of its figure.
    const Camera3D* camera = world.camera();
    const QVector3D body = penguin->global_position() + QVector3D(0.0f, 0.45f, 0.0f);
    QVERIFY(!camera->is_position_behind(body));
    const QPoint at = camera->unproject_position(body).toPoint();
    const int dark = count_in(shot, QRect(at - QPoint(6, 6), QSize(13, 13)),
                              [](const QColor& c) { return c.lightness() < 90; });
    QVERIFY2(dark > 80, qPrintable(QStringLiteral("%1 dark pixels at the penguin").arg(dark)));

    // Looking 25 degrees down at the spawn point shows the snow just before the camera, too.
    arena->controls().camera_pitch = 25.0f;
    for (int i = 0; i < 3; ++i) {
        tree.advance(FRAME);
        QCoreApplication::processEvents();
    }
    const QImage down = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(down.save(QDir::current().filePath(QStringLiteral("arena_spawn_looking_down.png"))));
    QVERIFY2(white_at_bottom(down) < few, qPrintable(QStringLiteral("%1 white pixels").arg(white_at_bottom(down))));

    // Holding TAB on the window opens the score board's card over the view.
    QTest::keyPress(window->windowHandle(), Qt::Key_Tab);
    tree.advance(FRAME);
    QWidget* board = arena->hud().nodes().board.overlay;
    QVERIFY(board && board->isVisible());
    const QImage held = window->grab().toImage();
    QVERIFY(held.save(QDir::current().filePath(QStringLiteral("arena_board.png"))));
    QTest::keyRelease(window->windowHandle(), Qt::Key_Tab);
    QVERIFY(board->isHidden());
}

namespace {
// Qt's complaints about a painter: a second one on the same device, or one on a device that cannot take it.
QStringList painter_messages(const LogCapture& log)
{
    QStringList messages;
    for (const QString& message : log.qt_messages()) {
        if (message.contains(QLatin1String("QPainter")) || message.contains(QLatin1String("paint device"))) {
            messages << message;
        }
    }
    return messages;
}
}  // namespace

// The countdown's number pops by an effect of its own inside the overlay that fades after the
// start word; drawing the window through the whole fade must never open a second painter.
void TestArenaScreen::the_start_countdown_fades_out_with_one_painter_at_a_time()
{
    QVERIFY(set_up_client({.player_id = QStringLiteral("p_local")}));
    SceneTree& tree = *_tree;
    PeerGameOptions options;
    options.fill_with_bots = false;
    options.start_countdown_seconds = 1.5;
    PeerGame& game = _server->enable_game(options);
    register_arena();
    QVERIFY(tree.change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    QWidget* window = tree.window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    auto qt_log = std::make_unique<LogCapture>(LogCapture::WithQtMessages);
    QPointer<StartCountdownOverlay> overlay;
    bool counted = false;
    // The shot of the countdown waits a few frames after it starts: the HUD's texts change in that
    // frame, and their labels are laid out anew by requests posted from the label up to the window,
    // one level per pass of the event loop; grabbed at once, the health text is cut at its old width.
    constexpr int SETTLE_FRAMES = 6;
    int shot_frame = -1;
    int fade_shot_frame = -1;
    // The server steps every third frame; each frame is drawn as the player would see it.
    for (int frame = 0; frame < 6 * 60; ++frame) {
        QCoreApplication::processEvents();
        tree.advance(FRAME);
        if (frame % 3 == 0) {
            game.advance(3 * FRAME);
        }
        window->repaint();
        if (!overlay && tree.current_scene()) {
            overlay = tree.current_scene()->findChild<StartCountdownOverlay*>();
        }
        if (overlay && overlay->state() == StartCountdownOverlay::State::Counting && !counted) {
            counted = true;
            shot_frame = frame + SETTLE_FRAMES;
        }
        if (frame == shot_frame) {
            window->grab().save(QDir::current().filePath(QStringLiteral("arena_countdown.png")));
        }
        // The start word and the line above it half way through their fade.
        if (overlay && overlay->state() == StartCountdownOverlay::State::Fading && fade_shot_frame < 0) {
            fade_shot_frame = frame + int(StartCountdownOverlay::FADE_SECONDS / 2 / FRAME);
        }
        if (frame == fade_shot_frame) {
            window->grab().save(QDir::current().filePath(QStringLiteral("arena_start_word_fading.png")));
        }
        if (counted && overlay && overlay->state() == StartCountdownOverlay::State::Hidden) {
            break;
        }
    }
    const QStringList painter = painter_messages(*qt_log);
    qt_log.reset();
    QVERIFY(counted);
    QVERIFY(overlay && overlay->state() == StartCountdownOverlay::State::Hidden);
    QCOMPARE(overlay->prev_countdown_int(), 0);
    QCOMPARE(painter, QStringList());
}

QTEST_MAIN(TestArenaScreen)
#include "tst_arena_screen.moc"

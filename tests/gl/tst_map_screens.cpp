// Glacier Canyon and Frost Pyramid on a real display, in a match against the peer server with
// bots: the arena shows the room's own map and hides the default one. Saves map_canyon.png and
// map_pyramid.png.

#include "arena/ArenaGame.h"
#include "arena/ArenaWorld.h"
#include "arena/MapEnvironment.h"
#include "engine/SceneTree.h"
#include "engine/render3d/Node3D.h"
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace {

// Enters the arena with a room id and map name already set, then plays until the match has run for
// 60 frames. Client and peer game have separate clocks, both moved by the test, so nothing depends
// on the speed of the machine's drawing. The map is checked by the visibility of its root node,
// and the picture is saved last.
constexpr double FRAME = 1.0 / 60.0;
// At 60 frames a second this allows 15 seconds of game time, so a match that never starts ends in
// a failure instead of an endless loop.
constexpr int MAX_FRAMES = 900;

}  // namespace

class TestMapScreens : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    // Qt Test calls this after each row, even when a check has ended the row early.
    void cleanup() { tear_down_client(); }

    void a_match_shows_the_rooms_map_data();
    void a_match_shows_the_rooms_map();
};

void TestMapScreens::a_match_shows_the_rooms_map_data()
{
    QTest::addColumn<QString>("room_id");
    QTest::addColumn<QString>("map_name");
    QTest::addColumn<QString>("root_name");
    QTest::addColumn<QString>("file");
    QTest::newRow("glacier canyon") << "room_glacier_1" << "Glacier Canyon" << "GlacierCanyonMapRoot"
                                    << "map_canyon.png";
    QTest::newRow("frost pyramid") << "perm_pyramid_1" << "Frost Pyramid" << "FrostPyramidMapRoot"
                                   << "map_pyramid.png";
}

void TestMapScreens::a_match_shows_the_rooms_map()
{
    QFETCH(QString, room_id);
    QFETCH(QString, map_name);
    QFETCH(QString, root_name);
    QFETCH(QString, file);
    QVERIFY(set_up_client({.player_id = QStringLiteral("p_local")}));
    SceneTree& tree = *_tree;
    PeerGameOptions options;
    options.start_countdown_seconds = 0.5;
    PeerGame& game = _server->enable_game(options);
    // As the lobby leaves them once the player is in the room.
    _nm->set_current_room_id(room_id);
    _nm->set_current_room_map(map_name);
    register_arena();
    QVERIFY(tree.change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    QWidget* window = tree.window();
    window->resize(1280, 720);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    tree.advance(FRAME);
    auto* arena = qobject_cast<ArenaGame*>(tree.current_scene());
    QVERIFY(arena);

    // A second of the running match, with the bots about.
    int frames = 0;
    int running_frames = 0;
    // The peer game moves every third frame by three frames' time, 0.05 seconds, so it keeps pace
    // with the client at 20 steps a second. A frame counts as running only once players have
    // arrived and the start countdown has reached zero. Events are processed first so that
    // messages already received can reach the client before its frame.
    while (frames < MAX_FRAMES && running_frames < 60) {
        QCoreApplication::processEvents();
        tree.advance(FRAME);
        if (++frames % 3 == 0) {
            game.advance(3 * FRAME);
        }
        if (!arena->match_state().latest_players().empty() && arena->match_state().start_countdown() <= 0.0f) {
            ++running_frames;
        }
    }
    // Anything below 60 means the frame limit was reached first.
    QCOMPARE(running_frames, 60);
    Node3D* root = arena->world().root()->find_child(root_name);
    QVERIFY(root && root->is_visible_in_tree());
    QVERIFY(!arena->world().environment()->is_visible_in_tree());
    QVERIFY(arena->match_state().latest_players().size() >= 10);

    // Converting a null image gives a null image, so the check below still catches a failed grab.
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QDir::current().filePath(file)));
}

QTEST_MAIN(TestMapScreens)
#include "tst_map_screens.moc"

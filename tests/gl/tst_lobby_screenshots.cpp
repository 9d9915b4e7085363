// Screenshots of the lobby, map selection, match preparation (with its turning character) and the
// matchmaking window in both languages, with the peer server's rooms in the list.

#include "ClientApp.h"
#include "engine/SceneTree.h"
#include "lobby/MainMenu.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/MatchmakingModal.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;

}  // namespace

class TestLobbyScreenshots : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { tear_down_client(); }
    void every_window_in_both_languages_data();
    void every_window_in_both_languages();
};

void TestLobbyScreenshots::initTestCase()
{
    ClientApp::register_component_makers();
}

void TestLobbyScreenshots::every_window_in_both_languages_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("Turkish") << "tr";
    QTest::newRow("English") << "en";
}

void TestLobbyScreenshots::every_window_in_both_languages()
{
    QFETCH(QString, lang);
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR"), .player_id = {},
                           .nickname = QStringLiteral("Kutup_Avcı518")}));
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
            for (int frames = int(seconds / FRAME); frames > 0 && wall.elapsed() < 20000; --frames) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                tree.advance(FRAME);
            }
        };
        const auto shoot = [&tree, &lang](const char* what) {
            QApplication::processEvents();
            const QImage shot = tree.window()->grab().toImage();
            QVERIFY(!shot.isNull());
            QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("lobby_%1_%2.png").arg(QLatin1String(what), lang))));
        };
        play(1.0);
        QVERIFY(!lobby->room_list()->cards().isEmpty());
        shoot("rooms");

        lobby->_open_map_select_modal();
        play(0.4);
        shoot("map_select");

        lobby->map_select_modal()->private_toggle()->click();
        lobby->map_select_modal()->select_button(QStringLiteral("Glacier Canyon"))->click();
        play(0.5);
        QVERIFY(lobby->match_prep_modal());
        shoot("match_prep");

        lobby->match_prep_modal()->hide();
        lobby->_start_quick_matchmaking(QStringLiteral("Frost Pyramid"));
        play(0.3);
        shoot("matchmaking");
    }
}

QTEST_MAIN(TestLobbyScreenshots)
#include "tst_lobby_screenshots.moc"

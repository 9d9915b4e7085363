// Screenshots of the lobby, map selection, match preparation (with its turning character) and the
// matchmaking window in both languages, with the peer server's rooms in the list. Each window is
// reached as a player reaches it, by clicks on the window: Quick Play, a map, then the preparation
// window's launch into matchmaking.

#include "engine/SceneTree.h"
#include "lobby/MainMenu.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/MatchmakingModal.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/LobbyFixture.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>

class TestLobbyScreenshots : public QObject, protected LobbyFixture {
    Q_OBJECT

private slots:
    void initTestCase() { set_up_once(); }
    void cleanup() { tear_down_lobby(); }
    void every_window_in_both_languages_data();
    void every_window_in_both_languages();
};

void TestLobbyScreenshots::every_window_in_both_languages_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("Turkish") << "tr";
    QTest::newRow("English") << "en";
}

void TestLobbyScreenshots::every_window_in_both_languages()
{
    QFETCH(QString, lang);
    QVERIFY(set_up_lobby({.client = {.device_locale = QStringLiteral("tr_TR"), .player_id = {},
                                     .nickname = QStringLiteral("Kutup_Avcı518")}}));
    _server->enable_game();
    _locale->set_language(lang);
    QVERIFY(show_window(false));
    QVERIFY(enter_lobby());
    MainMenu* menu = lobby();
    const auto shoot = [this, &lang](const char* what) {
        QApplication::processEvents();
        const QImage shot = window()->grab().toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("lobby_%1_%2.png").arg(QLatin1String(what), lang))));
    };
    play_seconds(1.0);
    QVERIFY(!menu->room_list()->cards().isEmpty());
    shoot("rooms");

    QVERIFY(click(menu->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton"))));
    MapSelectModal* select = menu->map_select_modal();
    QVERIFY(select && select->isVisible());
    play_seconds(0.4);
    shoot("map_select");

    // A private room on Glacier Canyon.
    QVERIFY(click(select->private_toggle()));
    QVERIFY(select->is_private());
    QVERIFY(click(select->select_button(QStringLiteral("Glacier Canyon"))));
    play_seconds(0.5);
    MatchPrepModal* prep = menu->match_prep_modal();
    QVERIFY(prep && prep->isVisible());
    QCOMPARE(prep->map(), QStringLiteral("Glacier Canyon"));
    shoot("match_prep");

    // Back to the maps, the room made public again, and a quick match on Frost Pyramid as the
    // penguins.
    QVERIFY(click(prep->back_button()));
    play_seconds(0.3);
    select = menu->map_select_modal();
    QVERIFY(select && select->isVisible());
    QVERIFY(click(select->private_toggle()));
    QVERIFY(!select->is_private());
    QVERIFY(click(select->select_button(QStringLiteral("Frost Pyramid"))));
    play_seconds(0.3);
    prep = menu->match_prep_modal();
    QVERIFY(prep && prep->isVisible());
    QCOMPARE(prep->map(), QStringLiteral("Frost Pyramid"));
    QVERIFY(click(prep->penguin_button()));
    QCOMPARE(_nm->current_team(), 1);
    QVERIFY(click(prep->launch_button()));
    MatchmakingModal* waiting = menu->matchmaking_modal();
    QVERIFY(waiting && waiting->isVisible());
    QVERIFY(menu->is_matchmaking_active());
    play_seconds(0.3);
    shoot("matchmaking");
}

QTEST_MAIN(TestLobbyScreenshots)
#include "tst_lobby_screenshots.moc"

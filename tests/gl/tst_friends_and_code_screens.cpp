// Screenshots of the friends window (its friends and requests tabs, the question before a friend is
// removed, the invitation toast), the join-by-code window and the nickname window, over the lobby
// with the peer server's rooms.

#include "ClientApp.h"
#include "engine/SceneTree.h"
#include "lobby/FriendsModal.h"
#include "lobby/JoinByCodeWindow.h"
#include "lobby/MainMenu.h"
#include "lobby/NicknameWindow.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "peer/PeerFriends.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestFriendsAndCodeScreens : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void initTestCase() { ClientApp::register_component_makers(); }
    void cleanup() { tear_down_client(); }
    void the_windows_over_the_lobby();

private:
    void shoot(const char* what);
    void play(double seconds);
};

void TestFriendsAndCodeScreens::play(double seconds)
{
    for (int frames = int(seconds * 60.0); frames > 0; --frames) {
        QCoreApplication::processEvents();
        _tree->advance(1.0 / 60.0);
    }
}

void TestFriendsAndCodeScreens::shoot(const char* what)
{
    QApplication::processEvents();
    const QImage shot = _tree->window()->grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("friends_%1.png").arg(QLatin1String(what)))));
}

void TestFriendsAndCodeScreens::the_windows_over_the_lobby()
{
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR"), .player_id = QStringLiteral("p_4242"),
                           .nickname = QStringLiteral("Kutup_Avcı518")}));
    _server->enable_game();
    PeerFriends& people = _server->enable_friends();
    const QString me = QStringLiteral("user_4242");
    _nm->set_user_id(me);
    people.add_player(QStringLiteral("u_buz"), QStringLiteral("Buz_Kurdu"), true);
    people.add_player(QStringLiteral("u_kar"), QStringLiteral("Kar_Tilkisi"), false);
    people.add_player(QStringLiteral("u_fok"), QStringLiteral("Fok_Avcısı"), true);
    people.add_player(QStringLiteral("u_pen1"), QStringLiteral("Penguen_01"), false);
    people.add_player(QStringLiteral("u_pen2"), QStringLiteral("Penguen_02"), false);
    people.make_friends(me, QStringLiteral("u_buz"));
    people.make_friends(me, QStringLiteral("u_kar"));
    people.add_request(QStringLiteral("u_fok"), me);
    people.add_request(me, QStringLiteral("u_pen1"));
    people.add_request(me, QStringLiteral("u_pen2"));
    _locale->set_language(QStringLiteral("tr"));
    _tree->register_scene(QStringLiteral("scenes/MainMenu"), [] { return new MainMenu(); });
    _tree->window()->resize(1280, 720);
    _tree->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(_tree->window()));
    QVERIFY(_tree->change_scene_to_file(QStringLiteral("scenes/MainMenu")));
    QVERIFY(frames_until([this] {
        auto* lobby = qobject_cast<MainMenu*>(_tree->current_scene());
        return lobby && lobby->room_list() && !lobby->room_list()->cards().isEmpty();
    }));
    auto* lobby = qobject_cast<MainMenu*>(_tree->current_scene());

    lobby->_open_friends_modal();
    QVERIFY(frames_until([lobby] { return lobby->friends_modal()->findChild<QWidget*>(QStringLiteral("FriendCard")); }));
    play(0.4);
    shoot("friends_tab");

    lobby->friends_modal()->_switch_friends_tab(1);
    play(0.1);
    shoot("requests_tab");

    lobby->friends_modal()->_switch_friends_tab(2);
    lobby->friends_modal()->add_input()->setText(QStringLiteral("Hayalet"));
    lobby->friends_modal()->_on_send_friend_request();
    QVERIFY(frames_until([lobby] { return lobby->friends_modal()->add_status_label()->text() == QStringLiteral("Oyuncu bulunamadı."); }));
    shoot("add_tab");

    lobby->friends_modal()->_switch_friends_tab(0);
    QWidget* card = lobby->friends_modal()->findChild<QWidget*>(QStringLiteral("FriendCard"));
    QVERIFY(card);
    card->findChild<QAbstractButton*>(QStringLiteral("RemoveFriendBtn"))->click();
    play(0.1);
    shoot("remove_question");
    lobby->friends_modal()->keep_friend_button()->click();
    card->findChild<QAbstractButton*>(QStringLiteral("InviteFriendBtn"))->click();
    QVERIFY(frames_until([lobby] { return lobby->findChild<QWidget*>(QStringLiteral("LobbyToast")) != nullptr; }));
    play(0.2);
    shoot("invite_toast");
    lobby->friends_modal()->close_button()->click();
    play(3.0);

    lobby->_open_enter_code_modal();
    lobby->join_by_code_window()->code_input()->setText(QStringLiteral("QZ7K"));
    lobby->join_by_code_window()->_on_join_by_code_confirmed();
    QVERIFY(frames_until([lobby] {
        return lobby->join_by_code_window()->status_label()->text().startsWith(QStringLiteral("Oda bulunamadı"));
    }));
    shoot("code_not_found");

    lobby->join_by_code_window()->cancel_button()->click();
    lobby->_open_edit_nick_modal();
    play(0.1);
    shoot("nickname");
}

QTEST_MAIN(TestFriendsAndCodeScreens)
#include "tst_friends_and_code_screens.moc"

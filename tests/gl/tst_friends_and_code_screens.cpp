// Screenshots of the friends window (its friends and requests tabs, the question before a friend is
// removed, the invitation toast), the join-by-code window and the nickname window, over the lobby
// with the peer server's rooms. Each window is reached as a player reaches it: clicks on the
// window and keys typed into the focused field.

#include "engine/SceneTree.h"
#include "lobby/FriendsButton.h"
#include "lobby/FriendsModal.h"
#include "lobby/JoinByCodeWindow.h"
#include "lobby/LobbyHeader.h"
#include "lobby/MainMenu.h"
#include "lobby/NicknameWindow.h"
#include "network/NetworkManager.h"
#include "peer/PeerFriends.h"
#include "peer/PeerServer.h"
#include "support/LobbyFixture.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestFriendsAndCodeScreens : public QObject, protected LobbyFixture {
    Q_OBJECT

private slots:
    void initTestCase() { set_up_once(); }
    void cleanup() { tear_down_lobby(); }
    void the_windows_over_the_lobby();

private:
    void shoot(const char* what);
    // The first friend's card on the shown friends tab, once its cards are laid out.
    QWidget* shown_friend_card();
};

void TestFriendsAndCodeScreens::shoot(const char* what)
{
    QApplication::processEvents();
    const QImage shot = window()->grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("friends_%1.png").arg(QLatin1String(what)))));
}

QWidget* TestFriendsAndCodeScreens::shown_friend_card()
{
    QWidget* shown = nullptr;
    play_until([this, &shown] {
        for (QWidget* card : lobby()->friends_modal()->findChildren<QWidget*>(QStringLiteral("FriendCard"))) {
            if (card->isVisible()) {
                shown = card;
                return true;
            }
        }
        return false;
    });
    return shown;
}

void TestFriendsAndCodeScreens::the_windows_over_the_lobby()
{
    QVERIFY(set_up_lobby({.client = {.device_locale = QStringLiteral("tr_TR"), .player_id = QStringLiteral("p_4242"),
                                     .nickname = QStringLiteral("Kutup_Avcı518")},
                          .settle_after_clicks = true}));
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
    window()->resize(1280, 720);
    QVERIFY(show_window(false));
    QVERIFY(enter_lobby());
    MainMenu* menu = lobby();

    // The header's friends button opens the window on its friends tab.
    QVERIFY(click(menu->header()->friends_button()));
    FriendsModal* friends = menu->friends_modal();
    QVERIFY(friends && friends->isVisible());
    QCOMPARE(friends->active_tab(), 0);
    QVERIFY(shown_friend_card());
    play_seconds(0.4);
    shoot("friends_tab");

    QVERIFY(click(friends->tab_button(1)));
    QCOMPARE(friends->active_tab(), 1);
    QVERIFY(friends->page(1)->isVisible());
    play_seconds(0.1);
    shoot("requests_tab");

    // A name the server does not know, typed into the add tab's field and sent by its button.
    QVERIFY(click(friends->tab_button(2)));
    QCOMPARE(friends->active_tab(), 2);
    QVERIFY(click(friends->add_input()));
    type(QStringLiteral("Hayalet"));
    QCOMPARE(friends->add_input()->text(), QStringLiteral("Hayalet"));
    QVERIFY(click(friends->send_button()));
    QVERIFY(play_until([friends] { return friends->add_status_label()->text() == QStringLiteral("Oyuncu bulunamadı."); }));
    shoot("add_tab");

    QVERIFY(click(friends->tab_button(0)));
    QCOMPARE(friends->active_tab(), 0);
    QWidget* card = shown_friend_card();
    QVERIFY(card);
    QVERIFY(click(card->findChild<QAbstractButton*>(QStringLiteral("RemoveFriendBtn"))));
    QVERIFY(friends->remove_confirmation()->isVisible());
    play_seconds(0.1);
    shoot("remove_question");
    QVERIFY(click(friends->keep_friend_button()));
    QVERIFY(!friends->remove_confirmation()->isVisible());
    QVERIFY(click(card->findChild<QAbstractButton*>(QStringLiteral("InviteFriendBtn"))));
    QVERIFY(play_until([menu] { return menu->findChild<QWidget*>(QStringLiteral("LobbyToast")) != nullptr; }));
    play_seconds(0.2);
    shoot("invite_toast");
    QVERIFY(click(friends->close_button()));
    QVERIFY(!friends->isVisible());
    play_seconds(3.0);

    // A code no room holds, typed into the join-by-code window opened by the lobby's button.
    QVERIFY(click(menu->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/EnterCodeBtn"))));
    JoinByCodeWindow* code = menu->join_by_code_window();
    QVERIFY(code->window()->isVisible());
    QVERIFY(click(code->code_input()));
    type(QStringLiteral("QZ7K"));
    QCOMPARE(code->code_input()->text(), QStringLiteral("QZ7K"));
    QVERIFY(click(code->join_button()));
    QVERIFY(play_until([code] { return code->status_label()->text().startsWith(QStringLiteral("Oda bulunamadı")); }));
    shoot("code_not_found");

    QVERIFY(click(code->cancel_button()));
    QVERIFY(!code->window()->isVisible());
    QVERIFY(click(menu->node(QStringLiteral("BodyContainer/MainVBox/TabContainer/LobbyBrowser/TopBar/EditNickBtn"))));
    QVERIFY(menu->nickname_window()->window()->isVisible());
    play_seconds(0.1);
    shoot("nickname");
}

QTEST_MAIN(TestFriendsAndCodeScreens)
#include "tst_friends_and_code_screens.moc"

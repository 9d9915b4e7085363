// The friends window as a player uses it: the lists the peer server on 127.0.0.1 keeps, rendered
// on three tabs, and every action clicked on the window (send a request, accept, decline, withdraw,
// remove after the question, invite) followed by the server's new lists; the lobby toast.

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/TransformEffect.h"
#include "lobby/FriendsButton.h"
#include "lobby/FriendsModal.h"
#include "lobby/JoinByCodeWindow.h"
#include "lobby/LobbyHeader.h"
#include "lobby/LobbyToast.h"
#include "lobby/MainMenu.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "peer/PeerFriends.h"
#include "peer/PeerServer.h"
#include "support/LobbyFixture.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

// The id under which init() registers the player on the server and which it gives to the network
// manager. Both must agree, or the lists asked for would belong to someone else.
const QString ME = QStringLiteral("user_4242");

// Gives the "#aarrggbb" form in lower case. The tests search style sheets for this text, so a
// widget that wrote the same colour in another form would not match.
QString argb(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

}  // namespace

// The fixture owns the server, the network manager, the scene tree and the lobby, and provides the
// clicking, typing and playing helpers. Each test and each data row starts with a new lobby, so
// the tab remembered by the window does not carry over from one to the next.
class TestFriendsWindow : public QObject, protected LobbyFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void the_first_opening_with_the_server_failing_shows_nothing();
    void the_lists_are_rendered_on_their_tabs();
    void entries_without_names_or_not_records_data();
    void entries_without_names_or_not_records();
    void the_tab_shown_last_is_shown_and_reloaded_at_the_next_opening();
    void a_request_is_sent_by_its_trimmed_name();
    void a_request_that_fails_shows_the_server_message_and_keeps_the_name_data();
    void a_request_that_fails_shows_the_server_message_and_keeps_the_name();
    void accept_decline_and_withdraw_change_the_server_and_reload_data();
    void accept_decline_and_withdraw_change_the_server_and_reload();
    void removing_a_friend_asks_first();
    void invite_sends_the_real_room_and_a_toast_says_what_was_sent_data();
    void invite_sends_the_real_room_and_a_toast_says_what_was_sent();
    void a_failed_invitation_shows_no_toast();
    void only_the_latest_reload_is_applied();
    void only_the_latest_request_reply_is_shown();
    void two_toasts_lie_on_top_of_each_other_and_fade_on_their_own();
    void replies_after_the_lobby_is_gone_are_dropped();

private:
    // Asked of the current lobby at each call and not stored. open_and_load() checks it for null
    // after the opening click; the uses after that rely on this check.
    FriendsModal* friends() const { return lobby()->friends_modal(); }
    // Plays until this much wall time has passed: long enough for a reply the server holds back.
    void play_wall_ms(int ms);
    void open_and_load();
    void seed_the_example_lists();
    QList<QWidget*> visible(const char* object_name, QWidget* below) const;
    QWidget* card_of(const char* card_name, const QString& user_id) const;
    QAbstractButton* button_in(QWidget* card, const char* name) const;
    QList<LobbyToast*> toasts() const;
};

void TestFriendsWindow::init()
{
    QVERIFY(set_up_lobby({.client = {.device_locale = QStringLiteral("en_US"), .player_id = QStringLiteral("p_4242"),
                                     .nickname = QStringLiteral("Kutup_Avcı518")},
                          .settle_after_clicks = true}));
    _server->enable_game();
    PeerFriends& people = _server->enable_friends();
    // Third argument true marks the player as online, as it does for the friends added in
    // seed_the_example_lists().
    people.add_player(ME, QStringLiteral("Kutup_Avcı518"), true);
    _nm->set_user_id(ME);
    // English, to show that the friends window speaks Turkish whatever the language.
    _locale->set_language(QStringLiteral("en"));
    // Qt reports a widget as visible only when its window is shown, so without this the
    // isVisible() checks in the tests would fail.
    QVERIFY(show_window());
    QVERIFY(enter_lobby());
}

void TestFriendsWindow::cleanup()
{
    tear_down_lobby();
}

void TestFriendsWindow::play_wall_ms(int ms)
{
    // Replies held back by the server run on real time, so this measures with a wall clock where
    // play_seconds() would not serve. The limit lies 1000 above the wait, so the predicate is what
    // normally ends it: 1300 ends after 1300 ms, well before 2300.
    QElapsedTimer wall;
    wall.start();
    play_until([&wall, ms] { return wall.elapsed() >= ms; }, ms + 1000);
}

// The header's friends button opens the window.
void TestFriendsWindow::open_and_load()
{
    // The log goes back to the start of the test, so a second opening has to be measured against
    // the count before the click and not against a fixed number.
    const int before = requests_to(QStringLiteral("GET"), QStringLiteral("/api/friends"));
    QVERIFY(click(lobby()->header()->friends_button()));
    QVERIFY(friends() && friends()->isVisible());
    // Both halves are needed. The count shows that the request reached the server, is_reloading()
    // that the reply, good or bad, has been dealt with. More than one request for a single opening
    // would make the wait fail.
    QVERIFY(play_until([this, before] {
        return requests_to(QStringLiteral("GET"), QStringLiteral("/api/friends")) == before + 1 && !friends()->is_reloading();
    }));
    // New cards are shown and laid out by queued events.
    play_seconds(0.1);
}

// Two friends (one online), one incoming and two outgoing requests.
void TestFriendsWindow::seed_the_example_lists()
{
    // Has to run before open_and_load(), because the window fetches its lists when it is opened
    // and does not see later changes on the server by itself.
    PeerFriends* people = _server->friends();
    people->add_player(QStringLiteral("u_buz"), QStringLiteral("Buz_Kurdu"), true);
    people->add_player(QStringLiteral("u_kar"), QStringLiteral("Kar_Tilkisi"), false);
    people->add_player(QStringLiteral("u_fok"), QStringLiteral("Fok_Avcisi"), true);
    people->add_player(QStringLiteral("u_pen1"), QStringLiteral("Penguen_01"), false);
    people->add_player(QStringLiteral("u_pen2"), QStringLiteral("Penguen_02"), false);
    people->make_friends(ME, QStringLiteral("u_buz"));
    // The arguments are swapped compared with the line above, so a friendship must be listed
    // whichever side is named first.
    people->make_friends(QStringLiteral("u_kar"), ME);
    // The sender comes first. This request is therefore incoming for ME, and the two below are
    // outgoing, which makes three on the requests tab.
    people->add_request(QStringLiteral("u_fok"), ME);
    people->add_request(ME, QStringLiteral("u_pen1"));
    people->add_request(ME, QStringLiteral("u_pen2"));
}

QList<QWidget*> TestFriendsWindow::visible(const char* object_name, QWidget* below) const
{
    // Cards made by the last reply are shown by a queued call.
    QCoreApplication::sendPostedEvents();
    QList<QWidget*> found;
    // Searches at any depth, but a widget on a page that is not shown is not visible and is left
    // out. A card can thus be found only while its own tab is open.
    for (QWidget* widget : below->findChildren<QWidget*>(QString::fromLatin1(object_name))) {
        if (widget->isVisible()) {
            found.append(widget);
        }
    }
    return found;
}

// Cards are told apart by their "userId" property, since two players' cards share the same object
// name. Null means that no such card is visible, which includes cards on a hidden tab. Cards are
// made anew after a reload, so look one up again instead of keeping the pointer.
QWidget* TestFriendsWindow::card_of(const char* card_name, const QString& user_id) const
{
    for (QWidget* card : visible(card_name, friends())) {
        if (card->property("userId").toString() == user_id) {
            return card;
        }
    }
    return nullptr;
}

// Passes a null card on as a null button, so it can be wrapped around card_of() without a check in
// between.
QAbstractButton* TestFriendsWindow::button_in(QWidget* card, const char* name) const
{
    return card ? card->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
}

QList<LobbyToast*> TestFriendsWindow::toasts() const
{
    QList<LobbyToast*> shown;
    // Only direct children of the lobby are taken, in the order of its child list. That order is
    // also the stacking order, so the toast shown later comes later in the result.
    for (LobbyToast* toast : lobby()->findChildren<LobbyToast*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (toast->isVisible()) {
            shown.append(toast);
        }
    }
    return shown;
}

// --- Lists -------------------------------------------------------------------------------------

void TestFriendsWindow::the_first_opening_with_the_server_failing_shows_nothing()
{
    // This scripted reply takes the place of the list the server would otherwise send for the
    // first opening.
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/friends"), 503,
                         R"({"success":false,"message":"busy"})");
    open_and_load();
    QCOMPARE(friends()->active_tab(), 0);
    QVERIFY(friends()->page(0)->isVisible());
    // The page must be completely empty. After a failure it may not even say that there are no
    // friends, because that text belongs to a list that was really received and was empty.
    QVERIFY(friends()->page(0)->findChildren<QWidget*>().isEmpty());
    // No count follows the caption, as no list has arrived yet; a successful but empty reply would
    // give "(0)".
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(0)), QStringLiteral("Arkadaşlarım"));
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(1)), QStringLiteral("İstekler"));
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(2)), QStringLiteral("Arkadaş Ekle"));
}

void TestFriendsWindow::the_lists_are_rendered_on_their_tabs()
{
    seed_the_example_lists();
    open_and_load();
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(0)), QStringLiteral("Arkadaşlarım (2)"));
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(1)), QStringLiteral("İstekler (3)"));
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(2)), QStringLiteral("Arkadaş Ekle"));
    // The active tab is recognised by the colour in its style sheet, so the check depends on the
    // constants of FriendsModal and not on a copied value.
    QCOMPARE(friends()->tab_button(0)->styleSheet().contains(argb(FriendsModal::TAB_ACTIVE)), true);
    QCOMPARE(friends()->tab_button(1)->styleSheet().contains(argb(FriendsModal::TAB_IDLE)), true);

    const QList<QWidget*> cards = visible("FriendCard", friends());
    QCOMPARE(cards.size(), 2);
    QWidget* online = card_of("FriendCard", QStringLiteral("u_buz"));
    QWidget* offline = card_of("FriendCard", QStringLiteral("u_kar"));
    QVERIFY(online && offline);
    // The label is searched for inside this one card, since each card has a label with the same
    // object name.
    QCOMPARE(online->findChild<QLabel*>(QStringLiteral("FriendName"))->text(), QStringLiteral("Buz_Kurdu"));
    QCOMPARE(online->findChild<QLabel*>(QStringLiteral("OnlineDot"))->text(), QStringLiteral("🟢"));
    QCOMPARE(online->findChild<QLabel*>(QStringLiteral("OnlineState"))->text(), QStringLiteral("Çevrimiçi"));
    QCOMPARE(offline->findChild<QLabel*>(QStringLiteral("OnlineDot"))->text(), QStringLiteral("⚪"));
    QCOMPARE(offline->findChild<QLabel*>(QStringLiteral("OnlineState"))->text(), QStringLiteral("Çevrimdışı"));
    QVERIFY(button_in(online, "InviteFriendBtn") && button_in(online, "RemoveFriendBtn"));
    QCOMPARE(ButtonCaption::shown(button_in(online, "InviteFriendBtn")), QStringLiteral("Maça Çağır"));
    QCOMPARE(button_in(online, "InviteFriendBtn")->size(), QSize(100, 34));
    QCOMPARE(button_in(online, "RemoveFriendBtn")->size(), QSize(44, 34));

    // Request cards become visible only with their tab, so the page is switched before they are
    // looked up. The lists were already fetched when the window was opened.
    QVERIFY(click(friends()->tab_button(1)));
    QVERIFY(friends()->page(1)->isVisible() && !friends()->page(0)->isVisible());
    // The headings count each direction separately, 1 and 2, while the tab caption shows their
    // sum, 3.
    QCOMPARE(friends()->findChild<QLabel*>(QStringLiteral("IncomingHeading"))->text(),
             QStringLiteral("📥 Gelen Arkadaşlık İstekleri (1)"));
    QCOMPARE(friends()->findChild<QLabel*>(QStringLiteral("OutgoingHeading"))->text(),
             QStringLiteral("📤 Giden Arkadaşlık İstekleri (2)"));
    QVERIFY(card_of("IncomingRequestCard", QStringLiteral("u_fok")));
    QCOMPARE(card_of("OutgoingRequestCard", QStringLiteral("u_pen1"))->findChild<QLabel*>(QStringLiteral("RequestName"))->text(),
             QStringLiteral("Penguen_01 (Beklemede)"));
    // findChild() also returns hidden widgets, so the label must not exist at all while there is
    // an incoming request.
    QVERIFY(!friends()->findChild<QLabel*>(QStringLiteral("NoIncomingLabel")));

    // The empty lists say so.
    _server->enable_friends();
    // The lists are fetched on opening, so the window is closed and opened again to show the
    // emptied server.
    QVERIFY(click(friends()->close_button()));
    open_and_load();
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(1)), QStringLiteral("İstekler (0)"));
    QCOMPARE(friends()->findChild<QLabel*>(QStringLiteral("NoIncomingLabel"))->text(),
             QStringLiteral("Gelen arkadaşlık isteği yok."));
    QCOMPARE(friends()->findChild<QLabel*>(QStringLiteral("NoOutgoingLabel"))->text(),
             QStringLiteral("Giden istek bulunmuyor."));
    // The window came back on the requests tab, which was the last one shown, so the friends tab
    // has to be chosen first.
    QVERIFY(click(friends()->tab_button(0)));
    QCOMPARE(friends()->findChild<QLabel*>(QStringLiteral("NoFriendsLabel"))->text(),
             QStringLiteral("Henüz arkadaş eklemediniz.\n'Arkadaş Ekle' sekmesinden bir oyuncu adı girerek istek "
                            "gönderebilirsiniz."));
}

void TestFriendsWindow::entries_without_names_or_not_records_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("cards");
    QTest::addColumn<QString>("first_name");
    QTest::addColumn<QString>("requests_caption");
    // The reply has no request lists at all, and they count as empty. The missing nickname is
    // replaced by "Oyuncu" and the card is still made.
    QTest::newRow("a friend without a nickname") << QByteArray(R"({"success":true,"friends":[{"userId":"u1","isOnline":true}]})")
                                                 << 1 << "Oyuncu" << "İstekler (0)";
    // Of the four friends only the last is a record, so one card remains. Of the two incoming
    // entries one is a record, and it counts although it has no nickname.
    QTest::newRow("elements that are not records") << QByteArray(R"({"success":true,"friends":[5,"x",null,{"userId":"u2","nickname":"Ayaz"}],"pendingIncoming":[1,{"userId":"u3"}]})")
                                                   << 1 << "Ayaz" << "İstekler (1)";
    // An object, a string and a number stand where lists belong. Each is taken as an empty list,
    // which still gives the caption its "(0)".
    QTest::newRow("lists of the wrong type") << QByteArray(R"({"success":true,"friends":{"a":1},"pendingIncoming":"x","pendingOutgoing":7})")
                                             << 0 << "" << "İstekler (0)";
}

void TestFriendsWindow::entries_without_names_or_not_records()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, cards);
    QFETCH(QString, first_name);
    QFETCH(QString, requests_caption);
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/friends"), 200, reply);
    open_and_load();
    const QList<QWidget*> shown = visible("FriendCard", friends());
    QCOMPARE(shown.size(), cards);
    // With no cards expected, first() on the empty list would be invalid.
    if (cards > 0) {
        QCOMPARE(shown.first()->findChild<QLabel*>(QStringLiteral("FriendName"))->text(), first_name);
    }
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(1)), requests_caption);
}

void TestFriendsWindow::the_tab_shown_last_is_shown_and_reloaded_at_the_next_opening()
{
    seed_the_example_lists();
    open_and_load();
    QVERIFY(click(friends()->tab_button(1)));
    // Closing only hides the window. The same object is opened again below, which is how the
    // chosen tab can survive.
    QVERIFY(click(friends()->close_button()));
    QVERIFY(!friends()->isVisible());
    // Something changes on the server while the window is closed.
    _server->friends()->add_request(QStringLiteral("u_pen1"), ME);
    open_and_load();
    QCOMPARE(friends()->active_tab(), 1);
    QVERIFY(friends()->page(1)->isVisible());
    // Just one page may be shown at a time, so the two others are checked as well as the active
    // one.
    QVERIFY(!friends()->page(0)->isVisible() && !friends()->page(2)->isVisible());
    QVERIFY(friends()->tab_button(1)->styleSheet().contains(argb(FriendsModal::TAB_ACTIVE)));
    // Two incoming and two outgoing make 4, with u_pen1 now standing in both directions. A window
    // that showed its old lists would still say 3.
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(1)), QStringLiteral("İstekler (4)"));
}

// --- Requests ----------------------------------------------------------------------------------

void TestFriendsWindow::a_request_is_sent_by_its_trimmed_name()
{
    _server->friends()->add_player(QStringLiteral("u_buz"), QStringLiteral("Buz_Kurdu"), true);
    open_and_load();
    QVERIFY(click(friends()->tab_button(2)));
    QVERIFY(friends()->page(2)->isVisible());
    // The click gives the input the keyboard focus that type() relies on.
    QVERIFY(click(friends()->add_input()));
    type(QStringLiteral("  Buz_Kurdu  "));
    // Enter in the input sends nothing: only the button does.
    QTest::keyClick(window()->windowHandle(), Qt::Key_Return);
    // Leaves time for a request sent by mistake to reach the server before the count is read.
    play_seconds(0.3);
    QCOMPARE(requests_to(QStringLiteral("POST"), QStringLiteral("/api/friends/request")), 0);

    QVERIFY(click(friends()->send_button()));
    // Read straight after the click, so this is the text shown while the reply is still on its
    // way.
    QCOMPARE(friends()->add_status_label()->text(), QStringLiteral("İstek gönderiliyor..."));
    QCOMPARE(colour_of(friends()->add_status_label()), argb(FriendsModal::MESSAGE_BLUE));
    // The input is cleared on success and keeps its text on failure, so its being empty is the
    // sign that a good reply has been handled.
    QVERIFY(play_until([this] { return friends()->add_input()->text().isEmpty(); }));
    QCOMPARE(friends()->add_status_label()->text(), QStringLiteral("Arkadaşlık isteği gönderildi!"));
    QCOMPARE(colour_of(friends()->add_status_label()), argb(FriendsModal::MESSAGE_GREEN));
    // The window sent a name, and the server must have found the user id that belongs to it.
    QVERIFY(_server->friends()->has_request(ME, QStringLiteral("u_buz")));
    // Comparing the body shows that the blanks were removed before sending: "  Buz_Kurdu  " was
    // typed and "Buz_Kurdu" must arrive. If no request matched, the loop would pass without
    // comparing, which the check on has_request() above rules out.
    for (const PeerHttpRequest& request : _server->received_requests()) {
        if (request.path == QLatin1String("/api/friends/request")) {
            QCOMPARE(request.json()["target"].get<std::string>(), std::string("Buz_Kurdu"));
        }
    }
    // The reload after the success shows the new outgoing request.
    QVERIFY(play_until([this] { return ButtonCaption::shown(friends()->tab_button(1)) == QStringLiteral("İstekler (1)"); }));
}

void TestFriendsWindow::a_request_that_fails_shows_the_server_message_and_keeps_the_name_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("asks_the_server");
    // Three blanks leave nothing after trimming. The window answers by itself, and no request goes
    // out.
    QTest::newRow("empty") << "   " << "Lütfen bir oyuncu adı girin." << false;
    QTest::newRow("no such player") << "Hayalet" << "Oyuncu bulunamadı." << true;
    // A leading part of the player's own nickname, "Kutup_Avcı518". The server has to compare
    // whole names, so this finds nobody.
    QTest::newRow("a part of a name") << "Kutup_Avc" << "Oyuncu bulunamadı." << true;
}

void TestFriendsWindow::a_request_that_fails_shows_the_server_message_and_keeps_the_name()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(bool, asks_the_server);
    open_and_load();
    QVERIFY(click(friends()->tab_button(2)));
    QVERIFY(click(friends()->add_input()));
    type(typed);
    QVERIFY(click(friends()->send_button()));
    // The text is waited for because two of the rows need the server's reply; in the empty case it
    // is there at once.
    QVERIFY(play_until([this, &message] { return friends()->add_status_label()->text() == message; }));
    QCOMPARE(colour_of(friends()->add_status_label()), argb(FriendsModal::MESSAGE_RED));
    // The text must stay exactly as typed, so that it can be corrected and sent again. In the
    // empty row this means the blanks are kept too.
    QCOMPARE(friends()->add_input()->text(), typed);
    QCOMPARE(requests_to(QStringLiteral("POST"), QStringLiteral("/api/friends/request")), asks_the_server ? 1 : 0);
}

void TestFriendsWindow::accept_decline_and_withdraw_change_the_server_and_reload_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("user_id");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("friends_after");
    QTest::addColumn<QString>("friends_caption");
    QTest::addColumn<QString>("requests_caption");
    // Starts from 2 friends and 3 requests. Accepting moves one over, giving 3 and 2; the two rows
    // below only take a request away, giving 2 and 2.
    QTest::newRow("accept") << "IncomingRequestCard" << "u_fok" << "AcceptRequestBtn" << true << "Arkadaşlarım (3)"
                            << "İstekler (2)";
    QTest::newRow("decline") << "IncomingRequestCard" << "u_fok" << "DeclineRequestBtn" << false << "Arkadaşlarım (2)"
                             << "İstekler (2)";
    QTest::newRow("withdraw") << "OutgoingRequestCard" << "u_pen2" << "CancelRequestBtn" << false << "Arkadaşlarım (2)"
                              << "İstekler (2)";
}

void TestFriendsWindow::accept_decline_and_withdraw_change_the_server_and_reload()
{
    QFETCH(QString, card);
    QFETCH(QString, user_id);
    QFETCH(QString, button);
    QFETCH(bool, friends_after);
    QFETCH(QString, friends_caption);
    QFETCH(QString, requests_caption);
    seed_the_example_lists();
    open_and_load();
    QVERIFY(click(friends()->tab_button(1)));
    // The byte array made by toLatin1() lives until the end of this statement, which is long
    // enough for the call. Its constData() must not be stored for later use.
    QWidget* request = card_of(card.toLatin1().constData(), user_id);
    QVERIFY(request);
    QVERIFY(click(button_in(request, button.toLatin1().constData())));
    // The changed caption shows that the reload after the action has been applied. From here on
    // the card pointer taken above is not used again, as the reload may have replaced the cards.
    QVERIFY(play_until([this, &requests_caption] {
        return ButtonCaption::shown(friends()->tab_button(1)) == requests_caption;
    }));
    // Compared without waiting, so both captions have to be updated from the same reply.
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(0)), friends_caption);
    QCOMPARE(_server->friends()->are_friends(ME, user_id), friends_after);
    // Both directions are checked because the rows cover an incoming and an outgoing request.
    QVERIFY(!_server->friends()->has_request(user_id, ME) && !_server->friends()->has_request(ME, user_id));
    QVERIFY(!card_of(card.toLatin1().constData(), user_id));
}

void TestFriendsWindow::removing_a_friend_asks_first()
{
    seed_the_example_lists();
    open_and_load();
    QWidget* friend_card = card_of("FriendCard", QStringLiteral("u_kar"));
    // The click only brings up the question; the request is sent by the confirm button further
    // down.
    QVERIFY(click(button_in(friend_card, "RemoveFriendBtn")));
    QVERIFY(friends()->remove_confirmation()->isVisible());
    QCOMPARE(friends()->remove_question()->text(), QStringLiteral("Kar_Tilkisi arkadaş listenden silinsin mi?"));
    // While the question stands nothing below it takes a click.
    QVERIFY(!click(button_in(card_of("FriendCard", QStringLiteral("u_buz")), "InviteFriendBtn")));

    QVERIFY(click(friends()->keep_friend_button()));
    QVERIFY(!friends()->remove_confirmation()->isVisible());
    // Time for a wrongly sent removal to show up in the server's log. Without it a count of 0
    // would prove little.
    play_seconds(0.3);
    QCOMPARE(requests_to(QStringLiteral("DELETE"), QStringLiteral("/api/friends/u_kar")), 0);
    QVERIFY(_server->friends()->are_friends(ME, QStringLiteral("u_kar")));

    // The card is looked up again and the question asked a second time, so having said no once
    // must not block a later removal.
    QVERIFY(click(button_in(card_of("FriendCard", QStringLiteral("u_kar")), "RemoveFriendBtn")));
    QVERIFY(click(friends()->confirm_remove_button()));
    QVERIFY(play_until([this] { return ButtonCaption::shown(friends()->tab_button(0)) == QStringLiteral("Arkadaşlarım (1)"); }));
    // The log covers the whole test, so a count of 1 also shows that the first, refused question
    // sent nothing.
    QCOMPARE(requests_to(QStringLiteral("DELETE"), QStringLiteral("/api/friends/u_kar")), 1);
    QVERIFY(!_server->friends()->are_friends(ME, QStringLiteral("u_kar")));
    QVERIFY(!card_of("FriendCard", QStringLiteral("u_kar")));
    QVERIFY(card_of("FriendCard", QStringLiteral("u_buz")));
}

void TestFriendsWindow::invite_sends_the_real_room_and_a_toast_says_what_was_sent_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("sent_map");
    // In the lobby the player is in no room: none is made up.
    QTest::newRow("in the lobby, with a map chosen") << "" << "Glacier Canyon" << "Glacier Canyon";
    // Without a chosen map the invitation names "Dazudoziz Arena", while the room stays empty: the
    // map has a fallback and the room has none.
    QTest::newRow("in the lobby, no map chosen yet") << "" << "" << "Dazudoziz Arena";
    QTest::newRow("in a room") << "room_private_7" << "Frost Pyramid" << "Frost Pyramid";
}

void TestFriendsWindow::invite_sends_the_real_room_and_a_toast_says_what_was_sent()
{
    QFETCH(QString, room);
    QFETCH(QString, map);
    QFETCH(QString, sent_map);
    seed_the_example_lists();
    // Room and map are set on the network manager before the click, because the invitation takes
    // them from there.
    _nm->set_current_room_id(room);
    _nm->set_current_room_map(map);
    open_and_load();
    // The button sits on one friend's card, but the request goes to invite-all, the path scripted
    // in a_failed_invitation_shows_no_toast. That is why one invitation is recorded and the toast
    // speaks of all friends.
    QVERIFY(click(button_in(card_of("FriendCard", QStringLiteral("u_buz")), "InviteFriendBtn")));
    // The toast comes after the server's successful reply, so the recorded invitations can be read
    // without a further wait.
    QVERIFY(play_until([this] { return !toasts().isEmpty(); }));
    QCOMPARE(_server->friends()->invitations().size(), 1);
    const PeerFriends::Invitation sent = _server->friends()->invitations().first();
    QCOMPARE(sent.from_user_id, ME);
    QCOMPARE(sent.room_id, room);
    QCOMPARE(sent.map_name, sent_map);

    LobbyToast* toast = toasts().first();
    QCOMPARE(toast->label()->text(), QStringLiteral("Tüm arkadaşlarına maç daveti ve bildirimi gönderildi!"));
    QVERIFY(toast->panel()->isVisible());
    // At the bottom centre, 70 pixels above the bottom edge, above the friends window.
    const QRect panel(toast->panel()->mapTo(lobby(), QPoint(0, 0)), toast->panel()->size());
    // QRect::bottom() is top + height - 1, so one is added to get the edge. A panel at 100 with
    // height 40 has bottom() 139 and its edge at 140.
    QCOMPARE(panel.bottom() + 1, lobby()->height() - 70);
    // Halving an odd width rounds, so the two centres may differ by a pixel.
    QVERIFY(qAbs(panel.center().x() - lobby()->width() / 2) <= 1);
    // Among siblings the later child is drawn on top, so a higher index puts the toast above the
    // window.
    QVERIFY(lobby()->children().indexOf(toast) > lobby()->children().indexOf(friends()));
}

void TestFriendsWindow::a_failed_invitation_shows_no_toast()
{
    seed_the_example_lists();
    _server->script_http(QStringLiteral("POST"), QStringLiteral("/api/friends/invite-all"), 500,
                         R"({"success":false,"message":"no"})");
    open_and_load();
    QVERIFY(click(button_in(card_of("FriendCard", QStringLiteral("u_buz")), "InviteFriendBtn")));
    // Makes sure that the invitation was really sent; otherwise the missing toast could simply
    // mean that the click did nothing.
    QVERIFY(play_until([this] { return requests_to(QStringLiteral("POST"), QStringLiteral("/api/friends/invite-all")) == 1; }));
    // The failing reply still has to travel back and be handled, and a wrong toast would appear
    // only then.
    play_wall_ms(500);
    QVERIFY(toasts().isEmpty());
}

void TestFriendsWindow::only_the_latest_reload_is_applied()
{
    // The first reload answers late with a list that is out of date by then.
    _server->script_http_delayed(QStringLiteral("GET"), QStringLiteral("/api/friends"), 200,
                                 R"({"success":true,"friends":[{"userId":"old","nickname":"Eski"}]})", {}, 900);
    // open_and_load() cannot be used here, as it would wait for the very reply that is being held
    // back.
    QVERIFY(click(lobby()->header()->friends_button()));
    // The first request has to be at the server before the next reply is scripted, so that it is
    // the one to get the slow answer.
    QVERIFY(play_until([this] { return requests_to(QStringLiteral("GET"), QStringLiteral("/api/friends")) == 1; }));
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/friends"), 200,
                         R"({"success":true,"friends":[{"userId":"new","nickname":"Yeni"},{"userId":"n2","nickname":"Yeni2"}]})");
    QVERIFY(click(friends()->close_button()));
    // Opening the window again starts a second reload while the first is still unanswered.
    QVERIFY(click(lobby()->header()->friends_button()));
    // The new list has two friends and the old one has one, so the caption tells which of the
    // replies was applied.
    QVERIFY(play_until([this] { return ButtonCaption::shown(friends()->tab_button(0)) == QStringLiteral("Arkadaşlarım (2)"); }));
    // The old reply is held back for 900 ms, so it has arrived by the end of this wait and must
    // have been ignored.
    play_wall_ms(1300);
    QCOMPARE(ButtonCaption::shown(friends()->tab_button(0)), QStringLiteral("Arkadaşlarım (2)"));
    QVERIFY(card_of("FriendCard", QStringLiteral("new")));
    QVERIFY(!card_of("FriendCard", QStringLiteral("old")));
}

void TestFriendsWindow::only_the_latest_request_reply_is_shown()
{
    _server->friends()->add_player(QStringLiteral("u_buz"), QStringLiteral("Buz_Kurdu"), true);
    _server->script_http_delayed(QStringLiteral("POST"), QStringLiteral("/api/friends/request"), 404,
                                 R"({"success":false,"message":"Eski cevap"})", {}, 900);
    open_and_load();
    QVERIFY(click(friends()->tab_button(2)));
    QVERIFY(click(friends()->add_input()));
    type(QStringLiteral("Buz_Kurdu"));
    QVERIFY(click(friends()->send_button()));
    // As with the reloads, the second reply may be scripted only once the first request has been
    // received.
    QVERIFY(play_until([this] { return requests_to(QStringLiteral("POST"), QStringLiteral("/api/friends/request")) == 1; }));
    _server->script_http(QStringLiteral("POST"), QStringLiteral("/api/friends/request"), 200,
                         R"({"success":true,"message":"Yeni cevap"})");
    // The name is still in the input, since it is cleared only on success, so a second click sends
    // it again. The button must accept that click while the first request is pending.
    QVERIFY(click(friends()->send_button()));
    QVERIFY(play_until([this] { return friends()->add_status_label()->text() == QStringLiteral("Yeni cevap"); }));
    // Long enough for the first reply, held back for 900 ms. If it were shown, it would put "Eski
    // cevap" in red over the newer success.
    play_wall_ms(1300);
    QCOMPARE(friends()->add_status_label()->text(), QStringLiteral("Yeni cevap"));
    QCOMPARE(colour_of(friends()->add_status_label()), argb(FriendsModal::MESSAGE_GREEN));
}

void TestFriendsWindow::two_toasts_lie_on_top_of_each_other_and_fade_on_their_own()
{
    // Called on the lobby directly, as the timing of the toasts is tested here and not the action
    // that brings them up.
    lobby()->_show_global_toast(QStringLiteral("Birinci"));
    play_seconds(1.0);
    lobby()->_show_global_toast(QStringLiteral("İkinci"));
    play_seconds(0.1);
    QList<LobbyToast*> shown = toasts();
    QCOMPARE(shown.size(), 2);
    // Equal bottom edges show that the second toast does not push the first one up or lie beside
    // it.
    QCOMPARE(shown.at(0)->panel()->geometry().bottom(), shown.at(1)->panel()->geometry().bottom());
    // The newer lies above the older.
    QVERIFY(lobby()->children().indexOf(shown.at(1)) > lobby()->children().indexOf(shown.at(0)));
    // The older fades out 2.2 s after it came, over 0.4 s, and is removed.
    play_seconds(1.3);
    // The first toast is now 1.0 + 0.1 + 1.3 = 2.4 s old, halfway through its fade, and the second
    // is 1.4 s old and still full. The bound of 0.9 leaves room for inexact timing.
    QVERIFY(TransformEffect::of(shown.at(0)->panel())->opacity() < 0.9);
    QCOMPARE(TransformEffect::of(shown.at(1)->panel())->opacity(), 1.0);
    // The first toast may be deleted from here on, so the list is fetched again and the pointers
    // in "shown" are not used any more.
    QVERIFY(play_until([this] { return toasts().size() == 1; }));
    QCOMPARE(toasts().first()->label()->text(), QStringLiteral("İkinci"));
    QVERIFY(play_until([this] { return toasts().isEmpty(); }));
}

void TestFriendsWindow::replies_after_the_lobby_is_gone_are_dropped()
{
    seed_the_example_lists();
    open_and_load();
    // Scripted after open_and_load(), so it applies to the reload that follows the removal and not
    // to the first one. Three kinds of reply are held back for 600 ms, each with its own handler.
    _server->script_http_delayed(QStringLiteral("GET"), QStringLiteral("/api/friends"), 200,
                                 R"({"success":true,"friends":[]})", {}, 600);
    _server->script_http_delayed(QStringLiteral("POST"), QStringLiteral("/api/friends/invite-all"), 200,
                                 R"({"success":true,"message":"ok"})", {}, 600);
    _server->script_http_delayed(QStringLiteral("GET"), QStringLiteral("/api/rooms/by-code/LATE"), 404,
                                 R"({"success":false})", {}, 600);
    QVERIFY(click(button_in(card_of("FriendCard", QStringLiteral("u_kar")), "RemoveFriendBtn")));
    QVERIFY(click(friends()->confirm_remove_button()));
    QVERIFY(click(button_in(card_of("FriendCard", QStringLiteral("u_buz")), "InviteFriendBtn")));
    // One request came from opening the window, and the second is the reload after the removal,
    // whose reply is now outstanding.
    QVERIFY(play_until([this] { return requests_to(QStringLiteral("GET"), QStringLiteral("/api/friends")) == 2; }));
    // The friends window closed (its replies still on their way), a code typed into the
    // join-by-code window opened by the lobby's button.
    QVERIFY(click(friends()->close_button()));
    QVERIFY(!friends()->isVisible());
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/EnterCodeBtn"))));
    // The code window is an object of its own within the lobby, so its reply is a third one that
    // can outlive the lobby.
    JoinByCodeWindow* code = lobby()->join_by_code_window();
    QVERIFY(code->window()->isVisible());
    QVERIFY(click(code->code_input()));
    type(QStringLiteral("LATE"));
    QVERIFY(click(code->join_button()));
    // Leaving before this request is received would not test a late reply to it.
    QVERIFY(play_until([this] { return requests_to(QStringLiteral("GET"), QStringLiteral("/api/rooms/by-code/LATE")) == 1; }));

    _tree->register_scene(QStringLiteral("scenes/Elsewhere"), [] { return new Screen(); });
    // Becomes null by itself when the lobby is deleted, where a plain pointer would dangle. It has
    // to be taken before the scene change, while lobby() still gives the old lobby.
    const QPointer<MainMenu> left = lobby();
    QVERIFY(_tree->change_scene_to_file(QStringLiteral("scenes/Elsewhere")));
    // The lobby need not be deleted within the scene change itself, so its end is waited for
    // before the late replies are given time.
    QVERIFY(play_until([&left] { return left.isNull(); }));
    // More than the 600 ms the replies are held back, so they come in with the lobby gone. A
    // handler that still touched it would use freed memory here.
    play_wall_ms(1000);
    QCOMPARE(_tree->current_scene_path(), QStringLiteral("scenes/Elsewhere"));
    // The invitation was sent once and is not repeated after its sender has gone.
    QCOMPARE(requests_to(QStringLiteral("POST"), QStringLiteral("/api/friends/invite-all")), 1);
}

// The tests use real widgets, so the main() made here has to create a QApplication, which
// QTEST_MAIN does when Qt Widgets is part of the build.
QTEST_MAIN(TestFriendsWindow)
#include "tst_friends_window.moc"

// The lobby's room list: how a server list becomes rooms, what a search finds, the order, and the
// pages of eight cards that scrolling to the end adds.

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/os/OsServices.h"
#include "lobby/RoomCard.h"
#include "lobby/RoomList.h"
#include "lobby/RoomRecord.h"
#include "support/TempUserData.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using Json::JsonValue;

namespace {

// Places default to 10, and any field not passed here keeps the default of RoomRecord. A room is
// full when players equals places, so 10 of 10 is full and 9 of 10 is open.
RoomRecord room(const QString& id, const QString& name, const QString& map, int players, int places = 10)
{
    RoomRecord r;
    r.roomId = id;
    r.roomName = name;
    r.mapName = map;
    r.currentPlayers = players;
    r.maxPlayers = places;
    return r;
}

// With 3 of 10 players no room here is full, so the open-before-full rule cannot affect tests that
// only count cards and pages.
QList<RoomRecord> open_rooms(int count)
{
    QList<RoomRecord> rooms;
    for (int i = 0; i < count; ++i) {
        rooms.append(room(QStringLiteral("room_frostbite_%1").arg(i), QStringLiteral("Arena %1").arg(i),
                          QStringLiteral("Dazudoziz Arena"), 3));
    }
    return rooms;
}

}  // namespace

class TestLobbyRooms : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around every test function and around every data row, so
    // no row sees the widgets or the language of the one before.
    void init();
    void cleanup();

    void server_elements_become_rooms_data();
    void server_elements_become_rooms();
    void elements_that_are_not_objects_are_dropped();
    void search_finds_rooms_data();
    void search_finds_rooms();
    void open_rooms_come_before_full_ones();
    void twenty_rooms_show_in_pages_of_eight_as_the_list_is_scrolled();
    void rooms_beyond_the_first_page_come_when_eight_cards_do_not_fill_the_list();
    void a_new_list_during_the_page_pause_shows_its_own_first_page();
    void ping_badge_colours_data();
    void ping_badge_colours();
    void a_pressed_card_joins_once_and_reset_makes_it_idle();

private:
    void make_list(int list_height);
    void wheel_to_the_end();

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<LocaleManager> _locale;
    std::unique_ptr<QWidget> _window;
    // These four are plain pointers to widgets that _window owns through Qt's parent tree. They
    // are valid only between make_list() and the reset of _window.
    QScrollArea* _scroll = nullptr;
    QWidget* _list = nullptr;
    QLineEdit* _search = nullptr;
    QLabel* _stats = nullptr;
    // Declared last, so it is destroyed first even without cleanup(). It was given the raw widget
    // pointers above and must not outlive the window.
    std::unique_ptr<RoomList> _rooms;
};

void TestLobbyRooms::init()
{
    _user_data = std::make_unique<TempUserData>();
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    // The manual clock moves only through advance_frames() and advance_seconds(), so the pause
    // before a new page is tested to fractions of a second without real waiting.
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    LocaleManager::Settings settings;
    settings.country_lookup_base_url.clear();
    _locale = std::make_unique<LocaleManager>(settings);
    // The expected texts in the tests are mostly Turkish literals, so the language is fixed here.
    // search_finds_rooms() sets its own language for each row.
    _locale->set_language(QStringLiteral("tr"));
}

void TestLobbyRooms::cleanup()
{
    // The reverse of the order of creation: the room list goes before the window whose widgets it
    // was handed, and the temporary user data goes last.
    _rooms.reset();
    _window.reset();
    _locale.reset();
    _tree.reset();
    _user_data.reset();
    // The locale override is static and would outlive the fixtures, so it has to be taken back by
    // hand.
    OsServices::set_device_locale_for_tests(std::nullopt);
}

// Builds the smallest window a RoomList can work on. The height decides the paging: eight cards
// overflow a list of 300 but do not fill one of 2400. Call it once the language is set and before
// any records are shown.
void TestLobbyRooms::make_list(int list_height)
{
    _window = std::make_unique<QWidget>();
    _window->resize(900, list_height + 60);
    auto* column = new QVBoxLayout(_window.get());
    _search = new QLineEdit(_window.get());
    _stats = new QLabel(_window.get());
    _scroll = new QScrollArea(_window.get());
    _scroll->setWidgetResizable(true);
    _scroll->setFixedHeight(list_height);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns and deletes it.
    _list = new QWidget();
    // The layout installs itself on _list. It has to be there before setWidget(), or the scroll
    // area would not follow the size of the cards added later.
    new QVBoxLayout(_list);
    _scroll->setWidget(_list);
    column->addWidget(_search);
    column->addWidget(_stats);
    column->addWidget(_scroll);
    _window->show();
    // Scroll ranges and isVisible() mean something only once the window is really shown.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    _rooms = std::make_unique<RoomList>(RoomList::Nodes{_scroll, _list, _search, _stats}, [] { return true; });
    _rooms->_setup_search_and_lazy_load();
    // A fixed seed makes the shuffled order of the rooms the same in every run.
    _rooms->seed_shuffle(7);
}

// Sends 40 wheel notches downwards, more than the lists here need to reach their end. The surplus
// events arrive while a page is already pending and must not start another: the paging test still
// finds exactly 16 cards afterwards.
void TestLobbyRooms::wheel_to_the_end()
{
    // Lets pending layout work finish first, so that the scroll range already includes the newest
    // cards.
    QApplication::processEvents();
    const QPoint at = _scroll->viewport()->mapTo(_window.get(), _scroll->viewport()->rect().center());
    for (int i = 0; i < 40; ++i) {
        QWheelEvent wheel(at, _window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(_scroll->viewport(), &wheel);
    }
}

// Each row pairs one server element with the complete compact dump of the resulting room. Every
// field is checked, including those the element leaves out, and so is the order of the keys.
void TestLobbyRooms::server_elements_become_rooms_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char* name, const char* element, const char* expected) {
        QTest::newRow(name) << QByteArray(element) << QByteArray(expected);
    };
    row("PascalCase names, FrostPyramid spelled out", R"({"RoomId":"r1","MapName":"FrostPyramid","CurrentPlayers":3})",
        R"({"roomId":"r1","roomName":"Arena","mapName":"Frost Pyramid","currentPlayers":3,"maxPlayers":10,"status":1,"pingMs":24,"teamACount":0,"teamBCount":0,"hasInviteCode":false,"inviteCode":""})");
    // Both spellings are present with different values: "a" must beat "b", and 8 must beat 12.
    row("camelCase wins over PascalCase", R"({"roomId":"a","RoomId":"b","maxPlayers":8,"MaxPlayers":12})",
        R"({"roomId":"a","roomName":"Arena","mapName":"Dazudoziz Arena","currentPlayers":0,"maxPlayers":8,"status":1,"pingMs":24,"teamACount":0,"teamBCount":0,"hasInviteCode":false,"inviteCode":""})");
    // The code decides, not the flag: the element says hasInviteCode is false, yet the room ends
    // up with true because a code came with it.
    row("an invite code marks the room", R"({"roomId":"p","inviteCode":"AB2C","hasInviteCode":false})",
        R"({"roomId":"p","roomName":"Arena","mapName":"Dazudoziz Arena","currentPlayers":0,"maxPlayers":10,"status":1,"pingMs":24,"teamACount":0,"teamBCount":0,"hasInviteCode":true,"inviteCode":"AB2C"})");
    // 7.9 becomes 7, 1e30 stops at 100000 and a ping of -5 is raised to 0. A number out of range
    // is pulled to the limit, not replaced by the default.
    row("fractions are cut, huge numbers clamped", R"({"currentPlayers":7.9,"maxPlayers":1e30,"pingMs":-5})",
        R"({"roomId":"","roomName":"Arena","mapName":"Dazudoziz Arena","currentPlayers":7,"maxPlayers":100000,"status":1,"pingMs":0,"teamACount":0,"teamBCount":0,"hasInviteCode":false,"inviteCode":""})");
    // Nothing is converted between types: the number 5 gives an empty id, the string "4" gives 0
    // players and "yes" gives false.
    row("wrong types take the defaults", R"({"roomId":5,"roomName":null,"currentPlayers":"4","hasInviteCode":"yes"})",
        R"({"roomId":"","roomName":"Arena","mapName":"Dazudoziz Arena","currentPlayers":0,"maxPlayers":10,"status":1,"pingMs":24,"teamACount":0,"teamBCount":0,"hasInviteCode":false,"inviteCode":""})");
}

void TestLobbyRooms::server_elements_become_rooms()
{
    QFETCH(QByteArray, element);
    QFETCH(QByteArray, expected);
    const RoomRecord record = RoomRecord::from_json(Json::parse(element));
    QCOMPARE(QString::fromUtf8(Json::dump_compact(record.to_json())), QString::fromUtf8(expected));
}

// Of six elements the number, the string, the null and the array are skipped. The two objects stay
// in their original order, and a bad element does not spoil the rest of the list.
void TestLobbyRooms::elements_that_are_not_objects_are_dropped()
{
    const QList<RoomRecord> rooms = RoomRecord::list_from_json(Json::parse(QByteArray(R"([1,"x",{"roomId":"a"},null,[],{"roomId":"b"}])")));
    QCOMPARE(rooms.size(), 2);
    QCOMPARE(rooms.at(0).roomId, QStringLiteral("a"));
    QCOMPARE(rooms.at(1).roomId, QStringLiteral("b"));
}

// The ids in found must be listed in sorted order, because the test sorts what it sees. The second
// number of the counter is the count of matches, not of all rooms: "2 / 2" although three rooms
// were given.
void TestLobbyRooms::search_finds_rooms_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<QString>("counter");
    // Neither room has Canyon in its name, so the match comes from the map name. The blanks around
    // the query must be ignored.
    QTest::newRow("Canyon finds every room on Glacier Canyon") << "en" << "  Canyon " << QStringList{"c1", "c2"}
                                                               << "2 / 2 arenas";
    // "Resmi" appears in no record, so o1 can only be found through the translated form of its
    // [Official] tag.
    QTest::newRow("Resmi finds [Official] through its Turkish name") << "tr" << "Resmi" << QStringList{"o1"}
                                                                     << "1 / 1 arena";
    QTest::newRow("no match") << "tr" << "zzz" << QStringList{} << "0 / 0 arena";
    QTest::newRow("empty search lists all") << "tr" << "" << QStringList{"c1", "c2", "o1"} << "3 / 3 arena";
}

void TestLobbyRooms::search_finds_rooms()
{
    QFETCH(QString, lang);
    QFETCH(QString, query);
    QFETCH(QStringList, found);
    QFETCH(QString, counter);
    // Set before the list is built and filled, so that its texts come out in the language of the
    // row.
    _locale->set_language(lang);
    make_list(600);
    _rooms->show_records({room("c1", "Buz Kalesi", "Glacier Canyon", 2), room("c2", "Nehir", "Glacier Canyon", 4),
                          room("o1", "Dazudoziz Arena #1 [Official]", "Dazudoziz Arena", 1)});
    _search->setFocus();
    // Typed after the records are shown, and the clock is not advanced before the checks, so the
    // filter has to take effect as the text changes. An empty query sends no keys and checks the
    // unfiltered list.
    QTest::keyClicks(_search, query);
    QStringList shown;
    for (const RoomRecord& r : _rooms->filtered_rooms()) {
        shown << r.roomId;
    }
    // Rooms are shuffled, so only the set of ids is compared and not their order.
    shown.sort();
    QCOMPARE(shown, found);
    QCOMPARE(_stats->text(), counter);
    // Three rooms at most fit on the first page, so there must be exactly one card for each match
    // and none left from before the search.
    QCOMPARE(_rooms->cards().size(), found.size());
    if (found.isEmpty()) {
        auto* label = _list->findChild<QLabel*>(QStringLiteral("EmptyRoomsLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), _locale->t(QStringLiteral("menu_no_search_results")));
    }
}

// Shows the same two rooms under five shuffle seeds. The full room is passed first and the other
// is one player short of full, so neither the input order nor the shuffle may put the full one
// ahead.
void TestLobbyRooms::open_rooms_come_before_full_ones()
{
    make_list(600);
    for (unsigned seed = 1; seed <= 5; ++seed) {
        _rooms->seed_shuffle(seed);
        _rooms->show_records({room("full", "A", "Dazudoziz Arena", 10), room("open", "B", "Dazudoziz Arena", 9)});
        QCOMPARE(_rooms->filtered_rooms().first().roomId, QStringLiteral("open"));
    }
    // The card is looked up by id, so this part does not depend on where the card stands in the
    // list.
    RoomCard* full = nullptr;
    for (RoomCard* card : _rooms->cards()) {
        if (card->room_id() == QLatin1String("full")) {
            full = card;
        }
    }
    QVERIFY(full);
    // A full room stays visible but dimmed to 45 % opacity, and neither team can be joined.
    QVERIFY(qAbs(TransformEffect::of(full)->opacity() - 0.45) < 0.01);
    QVERIFY(!full->penguin_button()->isEnabled());
    QVERIFY(!full->seal_button()->isEnabled());
}

void TestLobbyRooms::twenty_rooms_show_in_pages_of_eight_as_the_list_is_scrolled()
{
    make_list(300);
    _rooms->show_records(open_rooms(20));
    // Still eight cards after two frames: a list that overflows its 300 pixels waits for scrolling
    // before it adds more.
    _tree->advance_frames(2);
    QCOMPARE(_rooms->cards().size(), 8);
    QCOMPARE(_stats->text(), QStringLiteral("8 / 20 arena"));

    wheel_to_the_end();
    QVERIFY(_rooms->is_lazy_loading());
    QVERIFY(_rooms->lazy_loader_indicator() && _rooms->lazy_loader_indicator()->isVisible());
    QCOMPARE(_rooms->lazy_loader_indicator()->property("text").toString(),
             QStringLiteral("❄\uFE0F Daha fazla arena yükleniyor..."));
    // Brackets the pause before a page: nothing new after 0.1 s, the next eight cards after 0.15 s
    // in all.
    _tree->advance_seconds(0.1);
    QCOMPARE(_rooms->cards().size(), 8);
    _tree->advance_seconds(0.05);
    QCOMPARE(_rooms->cards().size(), 16);
    QVERIFY(!_rooms->lazy_loader_indicator()->isVisible());

    // The last page is short: 16 cards plus the 4 remaining rooms make 20.
    wheel_to_the_end();
    _tree->advance_seconds(0.15);
    QCOMPARE(_rooms->cards().size(), 20);
    QCOMPARE(_stats->text(), QStringLiteral("20 / 20 arena"));

    // A new list clears the cards but keeps the indicator for its next page.
    QPointer<QWidget> indicator = _rooms->lazy_loader_indicator();
    _rooms->show_records(open_rooms(20));
    _tree->advance_frames(2);
    // A QPointer turns null when its widget is deleted, so this fails if clearing the cards took
    // the indicator with them.
    QVERIFY(indicator);
    QCOMPARE(_rooms->cards().size(), 8);
}

// Nothing scrolls here. In a list 2400 high eight cards leave room, so there would be nothing to
// scroll, and the other four rooms have to come by themselves as the clock runs.
void TestLobbyRooms::rooms_beyond_the_first_page_come_when_eight_cards_do_not_fill_the_list()
{
    make_list(2400);
    _rooms->show_records(open_rooms(12));
    _tree->advance_seconds(0.5);
    QCOMPARE(_rooms->cards().size(), 12);
    QCOMPARE(_stats->text(), QStringLiteral("12 / 12 arena"));
}

void TestLobbyRooms::a_new_list_during_the_page_pause_shows_its_own_first_page()
{
    make_list(300);
    _rooms->show_records(open_rooms(20));
    _tree->advance_frames(2);
    wheel_to_the_end();
    QVERIFY(_rooms->is_lazy_loading());
    // Replaces the list while a page of the old one is still pending. That page must be dropped:
    // 0.3 s is twice the pause, long enough for a late page to show up as extra cards.
    _rooms->show_records(open_rooms(3));
    _tree->advance_seconds(0.3);
    QCOMPARE(_rooms->cards().size(), 3);
    QCOMPARE(_rooms->displayed_room_count(), 3);
    QVERIFY(!_rooms->is_lazy_loading());
}

// The rows sit on both sides of each limit: green below 50, yellow from 50 to 99, red from 100.
void TestLobbyRooms::ping_badge_colours_data()
{
    QTest::addColumn<int>("ping");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("49 green") << 49 << QColor::fromRgbF(0.35f, 0.95f, 0.45f);
    QTest::newRow("50 yellow") << 50 << QColor::fromRgbF(1.0f, 0.85f, 0.25f);
    QTest::newRow("99 yellow") << 99 << QColor::fromRgbF(1.0f, 0.85f, 0.25f);
    QTest::newRow("100 red") << 100 << QColor::fromRgbF(0.95f, 0.35f, 0.35f);
}

void TestLobbyRooms::ping_badge_colours()
{
    QFETCH(int, ping);
    QFETCH(QColor, colour);
    RoomCard card;
    RoomRecord r = room("a", "A", "Dazudoziz Arena", 1);
    r.pingMs = ping;
    card.setup(r);
    QCOMPARE(card.ping_label()->text(), QStringLiteral("%1ms").arg(ping));
    // Compared by name, which is #rrggbb, so small differences between the float components and
    // the stored colour do not matter.
    QCOMPARE(card.ping_label()->palette().color(QPalette::WindowText).name(), colour.name());
}

void TestLobbyRooms::a_pressed_card_joins_once_and_reset_makes_it_idle()
{
    make_list(600);
    RoomRecord locked = room("p", "Gizli", "Dazudoziz Arena", 1);
    // Only the code is set, not hasInviteCode. The key in front of the name and the has_code
    // argument of the signal must both come out of that.
    locked.inviteCode = QStringLiteral("AB2C");
    _rooms->show_records({locked});
    RoomCard* card = _rooms->cards().value(0);
    QVERIFY(card);
    QCOMPARE(card->room_name_label()->text(), QStringLiteral("🔑 Gizli"));
    QList<std::tuple<int, bool>> joins;
    connect(_rooms.get(), &RoomList::card_join_clicked, this,
            [&joins](RoomCard*, const RoomRecord&, int team, bool has_code) { joins.append({team, has_code}); });
    QTest::mouseClick(card->seal_button(), Qt::LeftButton);
    // The second click comes while the first join is still under way and must not emit the signal
    // again.
    QTest::mouseClick(card->seal_button(), Qt::LeftButton);
    QCOMPARE(joins.size(), 1);
    // Team 2 belongs to the seal button; true says that the room needs an invite code.
    QCOMPARE(joins.first(), std::make_tuple(2, true));
    QCOMPARE(ButtonCaption::shown(card->seal_button()), QStringLiteral("   Giriliyor..."));
    QVERIFY(!card->penguin_button()->isEnabled());
    // The card does not leave the joining state by itself in this test. The reset enables both
    // buttons again and brings back the team's caption.
    card->reset_join_state();
    QVERIFY(!card->is_joining());
    QVERIFY(card->penguin_button()->isEnabled() && card->seal_button()->isEnabled());
    QCOMPARE(ButtonCaption::shown(card->seal_button()), QStringLiteral("Fok"));
}

QTEST_MAIN(TestLobbyRooms)
#include "tst_lobby_rooms.moc"

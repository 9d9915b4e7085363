// The notification toast and centre as a player meets them in the main window under Xvfb: real
// clicks on the widget under the point, the stepped frame clock for every animation, the direct
// join into the arena against the peer server, and screenshots of both.

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/json/Json.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationCenter.h"
#include "notifications/NotificationManager.h"
#include "notifications/NotificationToast.h"
#include "peer/PeerServer.h"
#include "support/FramePump.h"
#include "support/LabelText.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json::JsonValue;
using State = NotificationToast::State;

namespace {

// An upper limit for waits on socket traffic, which arrives in real time and not by the manual
// clock. Such a wait ends as soon as its condition holds.
constexpr int WAIT_MS = 5000;
// The step given to frames_until(), so while a test waits for the socket, toasts slide and count
// down by 1/60 s a frame.
constexpr double FRAME = 1.0 / 60.0;
const QString LOBBY = QStringLiteral("scenes/MainMenu");
const QString ARENA = QStringLiteral("scenes/ArenaGame");

// Stands in for the lobby: the members the notifications reach by name, and nothing else.
class FakeLobby : public Screen {
    Q_OBJECT
    Q_PROPERTY(bool _is_matchmaking_active MEMBER matchmaking)
    Q_PROPERTY(bool _is_transitioning MEMBER transitioning)

public:
    FakeLobby() { setObjectName(QStringLiteral("MainMenu")); }
    // Records the call instead of joining. Room and map go into one string, so a single comparison
    // such as "room_x|Frost Pyramid" checks both values and their order.
    Q_INVOKABLE void join_matchmaking_from_invite(const QString& room_id, const QString& map_name)
    {
        invites.append(room_id + QLatin1Char('|') + map_name);
    }
    // MEMBER ties the property to this field, so a value written by property name is seen here and
    // a value set here is seen by name.
    bool matchmaking = false;
    bool transitioning = false;
    QStringList invites;
};

// Counts arenas built, not arenas on show. Entering the arena twice would leave the same scene
// path behind, and this count is what tells the two cases apart.
int g_arena_screens = 0;

class FakeArena : public Screen {
    Q_OBJECT

public:
    FakeArena() { ++g_arena_screens; }
};

// A press and release of the left button on whatever widget lies under the window point.
void click_at(QWidget* window, const QPoint& point)
{
    // childAt() skips hidden widgets and returns the topmost one at the point, so a covered button
    // does not get the click. The result is null where no child lies.
    QWidget* target = window->childAt(point);
    // A failure here returns from this helper alone: the test is marked as failed, but its next
    // line still runs.
    QVERIFY2(target != nullptr, "nothing under the point");
    // mouseClick() takes a position in the target's own coordinates. mapFrom() requires the window
    // to be an ancestor of the target, which holds for whatever childAt() returns.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, point));
}

// The widget must be a descendant of the window. The point is right only for this moment, so for a
// sliding toast it has to be taken anew or while the toast is at rest.
QPoint centre_in_window(QWidget* window, QWidget* widget)
{
    return widget->mapTo(window, widget->rect().center());
}

}  // namespace

// Each test runs between init() and cleanup() with its own server, tree and managers. It puts in
// notifications through push_local() or the peer server, then moves the clock by hand and looks at
// the toast, the centre or the frames the server received.
class TestNotificationScreens : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void toast_slides_in_counts_down_and_leaves();
    void second_toast_starts_after_the_gap();
    void press_during_the_exit_runs_the_action_once();
    void enqueue_during_the_gap_keeps_one_timer();
    void close_button_dismisses_without_action();
    void toast_is_refused_off_the_lobby_and_while_matchmaking();
    void language_switch_rewrites_a_showing_toast();
    void direct_join_from_a_toast_enters_the_arena_once();
    void direct_join_room_by_map_data();
    void direct_join_room_by_map();
    void centre_lists_marks_read_and_acts();
    void centre_shows_server_text_as_plain_text();
    void screenshots();

private:
    void push_local(const QString& category, const QString& title = QStringLiteral("Ödül!"));
    QWidget* window() const { return _tree->window(); }
    NotificationToast* toast() const { return _feed->toast(); }
    NotificationCenter* centre() const { return _feed->center(); }
    // Null once another scene is current, because the cast fails for anything but a FakeLobby.
    FakeLobby* lobby() const { return qobject_cast<FakeLobby*>(_tree->current_scene()); }

    // Declared in the order init() builds them. Members are destroyed in reverse, so even without
    // cleanup() the notification manager goes before the tree and the server.
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<NetworkManager> _nm;
    std::unique_ptr<LocaleManager> _locale;
    std::unique_ptr<NotificationManager> _feed;
};

void TestNotificationScreens::init()
{
    // Set before the managers are built, so credentials stay in memory from the start.
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    _server = std::make_unique<PeerServer>();
    // Port 0 lets the system choose a free port, so parallel runs do not collide. The chosen
    // number is read back below for both HTTP and WebSocket.
    QVERIFY(_server->listen(0));
    // An empty list as the stored notifications, so the exact counts in the tests come only from
    // what each test pushes.
    _server->script_http("GET", "/api/notifications", 200, "[]");
    // With the manual clock time stands still between advances, which makes checks at 6.75 s and
    // 6.85 s repeatable on a slow machine.
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _tree->register_scene(LOBBY, [] { return new FakeLobby(); });
    _tree->register_scene(ARENA, [] { return new FakeArena(); });
    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_http_port(_server->port());
    _nm->set_server_ws_port(_server->port());
    _locale = std::make_unique<LocaleManager>(LocaleManager::Settings{QString(), 100});
    // Set outright because the tests compare English labels.
    _locale->set_language("en");
    _feed = std::make_unique<NotificationManager>();
    _tree->change_scene_to_file(LOBBY);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // As after the change to the arena in a later test, one frame passes before the test relies on
    // the new scene.
    _tree->advance_frames(1);
    // The counter is global and outlives the objects of a test, so it starts over here.
    g_arena_screens = 0;
}

// Takes things down in the reverse of the order in init(), so no object outlives one built before
// it. The credential store goes last, after its possible users.
void TestNotificationScreens::cleanup()
{
    _feed.reset();
    _locale.reset();
    _nm.reset();
    _tree.reset();
    _server.reset();
    _user_data.reset();
    CredentialStore::set_instance_for_tests(nullptr);
}

void TestNotificationScreens::push_local(const QString& category, const QString& title)
{
    _feed->show_local_notification(title, QStringLiteral("Reklam izledin, +1 jeton kazandın."), category);
}

// Times count from the push. The bar waits 0.3 s and runs 6.5 s, so it ends at 6.8 s: the toast
// still counts at 6.75 s, leaves at 6.85 s and is gone 0.26 s later.
void TestNotificationScreens::toast_slides_in_counts_down_and_leaves()
{
    push_local("reward");
    QCOMPARE(toast()->state(), State::Counting);
    // No frame has passed yet, so the toast is still wholly above the window although its state is
    // already Counting. That state covers the slide in as well as the countdown.
    QCOMPARE(toast()->top(), -140);
    QCOMPARE(toast()->progress(), 100);
    _tree->advance_seconds(0.4);
    QCOMPARE(toast()->top(), 16);
    QCOMPARE(toast()->bottom(), 130);
    // Centred: a toast 590 wide in a window 1280 wide starts at x = 345.
    QCOMPARE(toast()->x(), (1280 - 590) / 2);
    _tree->advance_seconds(3.15);  // 3.55 s: half of the 6.5 s bar after its 0.3 s delay
    // At 3.55 s the bar has run 3.25 of its 6.5 s. The margin of 2 allows for rounding to whole
    // percent and for time moving in frames.
    QVERIFY2(qAbs(toast()->progress() - 50) <= 2, qPrintable(QString::number(toast()->progress())));
    _tree->advance_seconds(3.2);  // 6.75 s
    QCOMPARE(toast()->state(), State::Counting);
    _tree->advance_seconds(0.1);  // 6.85 s
    QCOMPARE(toast()->state(), State::Leaving);
    _tree->advance_seconds(0.26);
    QCOMPARE(toast()->state(), State::Idle);
    QVERIFY(!toast()->isVisible());
}

void TestNotificationScreens::second_toast_starts_after_the_gap()
{
    push_local("reward", "one");
    push_local("reward", "two");
    // The queue holds only waiting toasts; the one on show is not in it.
    QCOMPARE(toast()->queue().size(), 1);
    // At 7.06 s the first toast has run its 6.8 s and slid out. The gap still holds 0.3 s later
    // and is over after 0.38 s, so its end is bracketed between 7.36 s and 7.44 s.
    _tree->advance_seconds(6.8 + 0.26);
    QCOMPARE(toast()->state(), State::Gap);
    _tree->advance_seconds(0.3);
    QCOMPARE(toast()->state(), State::Gap);
    _tree->advance_seconds(0.08);
    QCOMPARE(toast()->state(), State::Counting);
    QCOMPARE(Json::get_text(toast()->active_toast_data(), "titleEn"), QStringLiteral("two"));
}

void TestNotificationScreens::press_during_the_exit_runs_the_action_once()
{
    QSignalSpy inspections(_feed.get(), &NotificationManager::map_inspect_requested);
    push_local("new_map");
    _tree->advance_seconds(0.5);
    // Taken while the toast is at rest. Three frames into the exit, 0.05 s, the toast has moved
    // only a little, so the same point still hits it.
    const QPoint button = centre_in_window(window(), toast()->action_button());
    click_at(window(), button);
    QCOMPARE(toast()->state(), State::Leaving);
    _tree->advance_frames(3);
    click_at(window(), button);  // still on screen, sliding away
    // A click on the card outside the button also runs the action, as the direct join test shows
    // with the message label, so this way in must be shut during the exit too.
    click_at(window(), centre_in_window(window(), toast()->title_label()));
    // Long enough for the rest of the exit and the gap. With an empty queue the toast then ends in
    // Idle.
    _tree->advance_seconds(1.0);
    QCOMPARE(inspections.size(), 1);
    QCOMPARE(toast()->state(), State::Idle);
}

// The first toast is closed at 0.5 s. After 0.3 s more its exit is over and the gap runs; after
// another 0.35 s the gap has ended.
void TestNotificationScreens::enqueue_during_the_gap_keeps_one_timer()
{
    push_local("reward", "one");
    push_local("reward", "two");
    _tree->advance_seconds(0.5);
    click_at(window(), centre_in_window(window(), toast()->close_button()));
    _tree->advance_seconds(0.3);
    QCOMPARE(toast()->state(), State::Gap);
    push_local("reward", "three");
    toast()->dismiss_toast();  // nothing to dismiss in the gap
    _tree->advance_seconds(0.35);
    // A second timer started by the late push, or by the dismissal, would move the queue on twice.
    // "two" on show with exactly one toast waiting rules that out.
    QCOMPARE(toast()->state(), State::Counting);
    QCOMPARE(Json::get_text(toast()->active_toast_data(), "titleEn"), QStringLiteral("two"));
    QCOMPARE(toast()->queue().size(), 1);
    // "three" follows in turn, once.
    _tree->advance_seconds(6.8 + 0.24 + 0.4);
    // One full turn is 6.8 s on show, 0.24 s of exit and a gap below 0.4 s, 7.44 s in all. "two"
    // had begun slightly earlier, so "three" is on show by now.
    QCOMPARE(Json::get_text(toast()->active_toast_data(), "titleEn"), QStringLiteral("three"));
    // A second full turn with nothing left to show. Idle proves that "three" was queued once.
    _tree->advance_seconds(6.8 + 0.24 + 0.4);
    QCOMPARE(toast()->state(), State::Idle);
}

// Uses new_map because its action emits map_inspect_requested, so a count of 0 means something.
// The close button sits on a card that takes clicks itself, and its click must not count as one on
// the card.
void TestNotificationScreens::close_button_dismisses_without_action()
{
    QSignalSpy inspections(_feed.get(), &NotificationManager::map_inspect_requested);
    push_local("new_map");
    _tree->advance_seconds(0.5);
    click_at(window(), centre_in_window(window(), toast()->close_button()));
    _tree->advance_seconds(0.5);
    QCOMPARE(inspections.size(), 0);
    QCOMPARE(toast()->state(), State::Idle);
}

void TestNotificationScreens::toast_is_refused_off_the_lobby_and_while_matchmaking()
{
    lobby()->matchmaking = true;
    push_local("reward");
    QCOMPARE(toast()->state(), State::Idle);
    // Cleared so that the next refusal can come only from the scene not being the lobby.
    lobby()->matchmaking = false;
    _tree->change_scene_to_file(ARENA);
    _tree->advance_frames(1);
    push_local("reward");
    QCOMPARE(toast()->state(), State::Idle);
    // A refused toast is dropped and not kept for later, yet the list for the centre still
    // receives it: two pushes, two entries.
    QVERIFY(toast()->queue().isEmpty());
    QCOMPARE(_feed->notifications().size(), 2);
}

void TestNotificationScreens::language_switch_rewrites_a_showing_toast()
{
    _feed->show_local_notification("x", "y", "quick_play_invite");
    _tree->advance_seconds(1.0);
    QCOMPARE(toast()->caption_label()->text(), QStringLiteral("KELVORA • MATCH INVITE"));
    QCOMPARE(toast()->action_button()->text(), QStringLiteral("JOIN"));
    // At 1.0 s the bar has run 0.7 of its 6.5 s, so it is no longer full. Since the clock stands
    // still during the switch, an equal value afterwards shows that the countdown did not restart.
    const int progress = toast()->progress();
    _locale->set_language("tr");
    QCOMPARE(toast()->caption_label()->text(), QStringLiteral("KELVORA • OYUN DAVETİ"));
    QCOMPARE(toast()->action_button()->text(), QStringLiteral("KATIL"));
    QCOMPARE(toast()->progress(), progress);
    QCOMPARE(toast()->state(), State::Counting);
}

void TestNotificationScreens::direct_join_from_a_toast_enters_the_arena_once()
{
    // The team starts at 0, while the join message checked at the end must carry team 1.
    _nm->set_current_team(0);
    _nm->connect_websocket();
    // The socket has to be up before the push, since push_all() sends to the clients connected at
    // that time.
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _nm->is_connected_to_server(); }, WAIT_MS, FRAME));
    _server->push_all(R"({"type":"notification","id":"n1","category":"room_created","mapName":"Glacier Canyon"})");
    QVERIFY(FramePump::frames_until(*_tree, [&] { return toast()->state() == State::Counting; }, WAIT_MS, FRAME));
    _tree->advance_seconds(0.5);
    // Kept now because lobby() returns null as soon as the arena is the current scene.
    FakeLobby* menu = lobby();
    click_at(window(), centre_in_window(window(), toast()->message_label()));
    // The flag is already up although no frame has passed since the click. The second click lands
    // in exactly this interval, before the scene changes.
    QVERIFY(menu->transitioning);
    click_at(window(), centre_in_window(window(), toast()->action_button()));
    QVERIFY(FramePump::frames_until(*_tree, [&] {
        for (const PeerFrame& frame : _server->received_frames()) {
            if (frame.text.contains("\"join\"")) {
                return true;
            }
        }
        return false;
    }, WAIT_MS, FRAME));
    // The condition is never true, so this runs for its whole 300 ms. It gives a second join time
    // to reach the server before the count; the result is of no interest.
    FramePump::frames_until(*_tree, [] { return false; }, 300, FRAME);
    QCOMPARE(g_arena_screens, 1);
    QCOMPARE(_tree->current_scene_path(), ARENA);
    QCOMPARE(_nm->current_room_map(), QStringLiteral("Glacier Canyon"));
    // Counts by the parsed action field, since the text search above only tells that some frame
    // contains the word.
    int joins = 0;
    for (const PeerFrame& frame : _server->received_frames()) {
        const JsonValue message = Json::parse(frame.text);
        if (Json::get_text(message, "action") == "join") {
            ++joins;
            QCOMPARE(Json::get_text(message, "roomId"), QStringLiteral("room_glacier_1"));
            QCOMPARE(Json::get_int(message, "team"), 1);
        }
    }
    QCOMPARE(joins, 1);
}

// None of the rows gives a room id, so the room must follow from the map. Frost Pyramid leads to
// room_frostbite_1, which shows that the id cannot be formed from the words of the map name.
void TestNotificationScreens::direct_join_room_by_map_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("room");
    QTest::newRow("Glacier Canyon without a room joins room_glacier_1") << "room_created" << "Glacier Canyon" << "room_glacier_1";
    QTest::newRow("Frost Pyramid without a room joins room_frostbite_1") << "room_created" << "Frost Pyramid" << "room_frostbite_1";
    QTest::newRow("an unknown category joins like a room") << "party" << "Glacier Canyon" << "room_glacier_1";
}

void TestNotificationScreens::direct_join_room_by_map()
{
    QFETCH(QString, category);
    QFETCH(QString, map);
    QFETCH(QString, room);
    _nm->connect_websocket();
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _nm->is_connected_to_server(); }, WAIT_MS, FRAME));
    // Calls the action directly, without a toast or a click, so only the choice of room and the
    // entry into the arena are under test.
    _feed->_execute_notification_action(JsonValue{{"category", Json::from_qstring(category)},
                                                  {"mapName", Json::from_qstring(map)}});
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _nm->current_room_id() == room; }, WAIT_MS, FRAME));
    QCOMPARE(g_arena_screens, 1);
}

void TestNotificationScreens::centre_lists_marks_read_and_acts()
{
    _nm->connect_websocket();
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _nm->is_connected_to_server(); }, WAIT_MS, FRAME));
    _server->push_all(R"({"type":"notification","id":"a","category":"reward","titleEn":"Reward"})");
    _server->push_all(R"({"type":"notification","id":"b","category":"new_map","titleEn":"Map"})");
    _server->push_all(R"({"type":"notification","id":"c","category":"quick_play_invite","titleEn":"Invite","roomId":"room_x","mapName":"Frost Pyramid"})");
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _feed->get_unread_count() == 3; }, WAIT_MS, FRAME));
    // Attached after the three arrivals, so it sees only the signal sent on opening. Its argument
    // is the unread count, 0 because opening marks everything read.
    QSignalSpy updates(_feed.get(), &NotificationManager::notifications_updated);
    _feed->open_notification_center();
    QCOMPARE(updates.size(), 1);
    QCOMPARE(updates.first().at(0).toInt(), 0);
    _tree->advance_seconds(0.2);
    // Newest first: a, b, c were pushed and c stands at 0. Later checks fetch the buttons again,
    // because each new entry shifts the indexes.
    QList<QPushButton*> buttons = centre()->entry_buttons();
    QCOMPARE(buttons.size(), 3);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("JOIN MATCH"));   // invite
    QCOMPARE(buttons.at(1)->text(), QStringLiteral("EXPLORE MAP"));  // map
    QCOMPARE(buttons.at(2)->text(), QStringLiteral("JOIN MATCH"));   // reward

    // A notification while open shows at the top at once and still counts.
    _server->push_all(R"({"type":"notification","id":"d","titleEn":"Fresh"})");
    QVERIFY(FramePump::frames_until(*_tree, [&] { return centre()->entry_buttons().size() == 4; }, WAIT_MS, FRAME));
    // Opening cleared the three earlier entries only; one that arrives while the centre is open
    // starts unread.
    QCOMPARE(_feed->get_unread_count(), 1);
    QCOMPARE(centre()->entry_buttons().first()->parentWidget()->findChild<QLabel*>("EntryTitle")->text(),
             QStringLiteral("Fresh"));

    // A toast lies beneath the backdrop: a click there reaches the centre. Waiting for the
    // socket steps the clock, so the first toast may already have left: wait for one that has
    // slid fully into the window.
    QVERIFY(FramePump::frames_until(
        *_tree,
        [&] {
            // Counting alone is not enough, because it begins with the toast above the window,
            // where its button could not be hit.
            return toast()->isVisible() && toast()->state() == State::Counting &&
                   window()->rect().contains(toast()->geometry());
        },
        WAIT_MS, FRAME));
    QWidget* under = window()->childAt(centre_in_window(window(), toast()->action_button()));
    QVERIFY(under == centre() || centre()->isAncestorOf(under));

    _locale->set_language("tr");
    QCOMPARE(centre()->title_label()->text(), QStringLiteral("BİLDİRİM MERKEZİ"));
    // The order is now d, c, b, a, so index 2 is the map entry, 1 the invitation and the last one
    // the reward.
    QCOMPARE(centre()->entry_buttons().at(2)->text(), QStringLiteral("HARİTAYI AÇ"));
    QCOMPARE(centre()->close_button()->text(), QStringLiteral("Kapat"));

    // The reward entry only closes the centre.
    click_at(window(), centre_in_window(window(), centre()->entry_buttons().last()));
    _tree->advance_seconds(0.2);
    QVERIFY(!centre()->isVisible());
    QCOMPARE(_tree->current_scene_path(), LOBBY);

    // The invitation goes through the lobby's matchmaking.
    _feed->open_notification_center();
    _tree->advance_seconds(0.2);
    click_at(window(), centre_in_window(window(), centre()->entry_buttons().at(1)));
    _tree->advance_seconds(0.2);
    QVERIFY(!centre()->isVisible());
    QCOMPARE(lobby()->invites, QStringList{"room_x|Frost Pyramid"});

    // The backdrop takes a click and does nothing; the close buttons close.
    _feed->open_notification_center();
    _tree->advance_seconds(0.2);
    click_at(window(), QPoint(10, 710));
    _tree->advance_seconds(0.2);
    QVERIFY(centre()->isVisible());
    click_at(window(), centre_in_window(window(), centre()->corner_close_button()));
    _tree->advance_seconds(0.2);
    QVERIFY(!centre()->isVisible());
}

void TestNotificationScreens::centre_shows_server_text_as_plain_text()
{
    _nm->connect_websocket();
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _nm->is_connected_to_server(); }, WAIT_MS, FRAME));
    _server->push_all(R"({"type":"notification","id":"m","titleEn":"<b>bold</b><img src='x'>","messageEn":"<a href='x'>link</a>"})");
    QVERIFY(FramePump::frames_until(*_tree, [&] { return toast()->state() == State::Counting; }, WAIT_MS, FRAME));
    // The format needs its own check: a QLabel left on automatic would render these tags, and
    // text() would still return the same raw string.
    QCOMPARE(toast()->title_label()->textFormat(), Qt::PlainText);
    QCOMPARE(toast()->message_label()->text(), QStringLiteral("<a href='x'>link</a>"));
    _feed->open_notification_center();
    QLabel* title = centre()->entry_buttons().first()->parentWidget()->findChild<QLabel*>("EntryTitle");
    QCOMPARE(title->textFormat(), Qt::PlainText);
    QCOMPARE(title->text(), QStringLiteral("<b>bold</b><img src='x'>"));
}

void TestNotificationScreens::screenshots()
{
    const QString out = QDir::current().filePath(QStringLiteral("notification_shots"));
    QDir().mkpath(out);
    _nm->connect_websocket();
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _nm->is_connected_to_server(); }, WAIT_MS, FRAME));
    _server->push_all(R"({"type":"notification","id":"s1","category":"room_created","titleEn":"🔥 New Game Created: Buz Ustaları of the Northern Glacier League","messageEn":"A new match just started on Glacier Canyon! Rivals are waiting on the ice—join the battle now!","mapName":"Glacier Canyon"})");
    // Waits in the queue behind the first notification, so the toast picture shows the long title
    // while the centre picture shows both entries.
    _server->push_all(R"({"type":"notification","id":"s2","category":"new_map","titleEn":"Frost Pyramid is here","messageEn":"A new map was added. Explore it now."})");
    QVERIFY(FramePump::frames_until(*_tree, [&] { return toast()->state() == State::Counting; }, WAIT_MS, FRAME));
    _tree->advance_seconds(1.0);
    QVERIFY(window()->grab().toImage().save(out + QStringLiteral("/toast.png")));
    // The long title is cut with "…" in the toast's own title font.
    QVERIFY(toast()->title_label()->text().endsWith(QChar(0x2026)));
    // The shortened text must itself fit its label. An ellipsis at the end of a text that is then
    // clipped would not be seen.
    QVERIFY(LabelText::drawn_whole(toast()->title_label()));
    _feed->open_notification_center();
    _tree->advance_seconds(0.3);
    QVERIFY(window()->grab().toImage().save(out + QStringLiteral("/centre.png")));
}

// The .moc include after this is needed because the Q_OBJECT classes are defined in this source
// file and not in a header.
QTEST_MAIN(TestNotificationScreens)
#include "tst_notification_screens.moc"

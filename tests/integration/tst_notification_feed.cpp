// The notification feed against the peer server on 127.0.0.1 on the stepped frame clock: the
// server list at start and every minute in the lobby, pushed notifications, new rooms in room
// lists, the seen ids across restarts, the unread count and do-not-disturb.

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/json/Json.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/JsonFile.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "notifications/NotificationToast.h"
#include "notifications/SeenNotificationIds.h"
#include "peer/PeerServer.h"
#include "support/FramePump.h"
#include "support/TempUserData.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json::JsonValue;

namespace {

// The limit handed to every frames_until() call; reaching it makes the wait return false.
constexpr int WAIT_MS = 5000;
constexpr double FRAME = 1.0 / 60.0;
const QString NOTIFICATIONS_PATH = QStringLiteral("/api/notifications");

// Stands in for the lobby: the feed knows it by its root's name.
class FakeLobby : public Screen {
    Q_OBJECT
    Q_PROPERTY(bool _is_matchmaking_active MEMBER matchmaking)

public:
    FakeLobby() { setObjectName(QStringLiteral("MainMenu")); }
    bool matchmaking = false;
};

// Registered as the sign-in screen. It has no lobby name, so the feed treats it as a place without
// toasts.
class OtherScreen : public Screen {
    Q_OBJECT
};

// Wall-clock time for createdAtMs, which stepping the frames does not move.
qint64 now_ms()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A created_at_ms of 0 does not count as old: first_fetch_sorts_entries_by_seed_and_age() expects
// a toast for such an entry.
JsonValue server_entry(const QString& id, qint64 created_at_ms = 0)
{
    return JsonValue{{"id", Json::from_qstring(id)}, {"category", "room_created"}, {"titleEn", "t"},
                     {"roomId", Json::from_qstring(QStringLiteral("room_of_") + id)},
                     {"createdAtMs", created_at_ms}};
}

// Ids count from 1 and the newest comes first, as the server sends them, so srv_22 is the oldest
// of a list of 22.
JsonValue server_list(int count, const QString& prefix = QStringLiteral("srv_"))
{
    JsonValue list = JsonValue::array();
    for (int i = 1; i <= count; ++i) {
        list.push_back(server_entry(prefix + QString::number(i)));
    }
    return list;
}

QStringList ids_of(const QList<JsonValue>& records)
{
    QStringList ids;
    for (const JsonValue& record : records) {
        ids.append(Json::get_text(record, "id"));
    }
    return ids;
}

// Every record the toast took: the one it shows, then those waiting.
QStringList offered(const NotificationManager& feed)
{
    const NotificationToast* toast = feed.toast();
    QStringList ids;
    // A toast whose time has run out is neither showing nor queued, so callers have to look while
    // the first one is still up.
    if (toast->is_toast_showing()) {
        ids.append(Json::get_text(toast->active_toast_data(), "id"));
    }
    return ids + ids_of(toast->queue());
}

}  // namespace

// init() prepares everything but the feed, so that a test can first script the list, change the
// screen or set do-not-disturb, and then call start_manager(). Two clocks are at work: the scene
// tree moves only when a test advances it, while the sockets need real time in the event loop. The
// waiting helpers therefore alternate between the two.
class TestNotificationFeed : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void first_fetch_sorts_entries_by_seed_and_age();
    void first_fetch_runs_on_the_sign_in_screen_without_toasts();
    void polls_keep_local_and_pushed_notifications();
    void restart_lists_seen_entries_without_toast_or_unread();
    void seen_file_keeps_the_last_300_ids();
    void pushed_notifications_data();
    void pushed_notifications();
    void do_not_disturb_hides_invite_toasts_only();
    void new_rooms_after_the_first_list_are_announced_once();
    void own_notifications_are_never_listed();
    void generated_ids_are_unique();

private:
    void start_manager();
    // Keeps the user data and the peer, so the new feed finds the seen ids its predecessor saved.
    void restart_manager();
    void script_list(const JsonValue& list);
    int notification_requests() const;
    // The count runs from the start of the test, not from the current feed: after a restart the
    // next fetch is number 2.
    bool wait_for_requests(int count);
    void connect_socket();
    // Lets pushed frames arrive and be handled over a few frames (well within a toast's time).
    void settle();

    // Declared in the order they are built, so even implicit destruction takes the feed first and
    // the user data last, as cleanup() does.
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<NetworkManager> _nm;
    std::unique_ptr<NotificationManager> _feed;
};

void TestNotificationFeed::init()
{
    // In place before the NetworkManager is built, so that credentials stay in memory during the
    // test.
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    _server = std::make_unique<PeerServer>();
    // Port 0 lets the system pick a free port; port() tells which one, and HTTP and WebSocket
    // share it.
    QVERIFY(_server->listen(0));
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _tree->register_scene(QStringLiteral("scenes/MainMenu"), [] { return new FakeLobby(); });
    _tree->register_scene(QStringLiteral("scenes/AuthScreen"), [] { return new OtherScreen(); });
    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_http_port(_server->port());
    _nm->set_server_ws_port(_server->port());
    // The tests of own rooms rely on this nickname: "Kar'ın Arenası" and "Kar bir oda kurdu" count
    // as the player's own because of it.
    _nm->set_nickname_locally(QStringLiteral("Kar"));
    _tree->change_scene_to_file(QStringLiteral("scenes/MainMenu"));
    _tree->advance_frames(1);
    // A default for tests that do not care about the list: their fetch succeeds and brings
    // nothing. A later script_list() call takes its place.
    script_list(JsonValue::array());
}

void TestNotificationFeed::cleanup()
{
    // The reverse of the order in init(): the feed goes while the network manager and the tree it
    // works with still exist.
    _feed.reset();
    _nm.reset();
    _tree.reset();
    _server.reset();
    _user_data.reset();
    CredentialStore::set_instance_for_tests(nullptr);
}

void TestNotificationFeed::start_manager()
{
    _feed = std::make_unique<NotificationManager>();
}

void TestNotificationFeed::restart_manager()
{
    // The old feed must be gone before the new one is built; assigning alone would let both live
    // at once over the same file of seen ids.
    _feed.reset();
    start_manager();
}

void TestNotificationFeed::script_list(const JsonValue& list)
{
    _server->script_http("GET", NOTIFICATIONS_PATH, 200, Json::dump_compact(list));
}

int TestNotificationFeed::notification_requests() const
{
    int count = 0;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        count += request.path == NOTIFICATIONS_PATH ? 1 : 0;
    }
    return count;
}

bool TestNotificationFeed::wait_for_requests(int count)
{
    // The reply is handled in the frame after it arrives.
    const bool asked = FramePump::frames_until(*_tree, [&] { return notification_requests() >= count; }, WAIT_MS, FRAME);
    // The peer has the request by now, but its reply is still on the way. The 50 ms of real time
    // let it arrive, and the two frames after that let the feed handle it. The result tells only
    // whether the request was made.
    _tree->advance_frames(1);
    QTest::qWait(50);
    _tree->advance_frames(2);
    return asked;
}

void TestNotificationFeed::connect_socket()
{
    _nm->connect_websocket();
    // Both ends have to agree: a push sent before the peer knows its client would reach nobody.
    QVERIFY(FramePump::frames_until(*_tree, [&] { return !_server->client_ids().isEmpty() && _nm->is_connected_to_server(); },
                                    WAIT_MS, FRAME));
}

void TestNotificationFeed::settle()
{
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(10);
        _tree->advance_frames(1);
    }
}

void TestNotificationFeed::first_fetch_sorts_entries_by_seed_and_age()
{
    // One reading for all entries, so that their ages differ by exactly the amounts below.
    const qint64 now = now_ms();
    JsonValue list = JsonValue::array();
    list.push_back(server_entry("fresh", now - 1000));
    list.push_back(server_entry("zero", 0));
    // Old enough to be listed and counted as unread without a toast.
    list.push_back(server_entry("six_minutes_old", now - 6 * 60 * 1000));
    // Its time is now, so only the seed id can be what keeps it from being toasted and counted.
    list.push_back(server_entry("notif_seed_1", now));
    list.push_back("not an object");
    list.push_back(JsonValue{{"category", "new_map"}});  // no id
    script_list(list);
    start_manager();
    QSignalSpy updates(_feed.get(), &NotificationManager::notifications_updated);

    // The first fetch is held back after the start; 1.4 seconds in, nothing may have been asked
    // yet.
    _tree->advance_seconds(1.4);
    QCOMPARE(notification_requests(), 0);
    QVERIFY(wait_for_requests(1));

    // The server's order, its first entry foremost; seeds listed only.
    QCOMPARE(ids_of(_feed->notifications()), (QStringList{"fresh", "zero", "six_minutes_old", "notif_seed_1"}));
    // Four entries are listed and the seed is not counted, which leaves fresh, zero and
    // six_minutes_old.
    QCOMPARE(_feed->get_unread_count(), 3);
    QCOMPARE(updates.last().at(0).toInt(), 3);
    // Toasts queue in the order of the walk: the server's last entry first.
    QCOMPARE(offered(*_feed), (QStringList{"zero", "fresh"}));
    // The feed walks the reply from its last entry to its first, so the ids are saved in the
    // reverse of the listed order. Seeds and old entries are saved too, not only those that got a
    // toast.
    const JsonValue file = JsonFile::read(UserData::path(SeenNotificationIds::FILE_NAME));
    QCOMPARE(Json::dump_compact(file), QByteArray(R"(["notif_seed_1","six_minutes_old","zero","fresh"])"));
}

void TestNotificationFeed::first_fetch_runs_on_the_sign_in_screen_without_toasts()
{
    // Has to come before start_manager(), so that the first fetch already falls outside the lobby.
    _tree->change_scene_to_file(QStringLiteral("scenes/AuthScreen"));
    _tree->advance_frames(1);
    script_list(server_list(2));
    start_manager();
    QVERIFY(wait_for_requests(1));
    QCOMPARE(_feed->notifications().size(), 2);
    // Missing the toast does not make an entry read: both still count.
    QCOMPARE(_feed->get_unread_count(), 2);
    QVERIFY(offered(*_feed).isEmpty());

    // Later marks off the lobby pass without a fetch.
    _tree->advance_seconds(61.0);
    QCOMPARE(notification_requests(), 1);
}

void TestNotificationFeed::polls_keep_local_and_pushed_notifications()
{
    // 22 server entries and 3 local ones make 25, which is the cap. The push below is number 26
    // and drives out srv_22.
    script_list(server_list(22));
    start_manager();
    QVERIFY(wait_for_requests(1));
    QCOMPARE(_feed->notifications().size(), 22);
    for (int i = 0; i < 3; ++i) {
        _feed->show_local_notification("Ödül!", "+1", "reward");
    }
    connect_socket();
    _server->push_all(R"({"type":"notification","id":"pushed_1","category":"new_map"})");
    // The list already holds 25 before the push, so its size alone would end the wait at once; the
    // id in front shows that the push was handled.
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _feed->notifications().size() == 25
                                                      && Json::get_text(_feed->notifications().first(), "id") == "pushed_1"; },
                                    WAIT_MS, FRAME));
    const QStringList before = ids_of(_feed->notifications());
    QVERIFY(!before.contains("srv_22"));  // the cap dropped the oldest server entry

    // The next poll, a minute later in the lobby, brings the same 22: nothing comes back.
    _tree->advance_seconds(58.0);
    // The long step stops short of a full minute, and this wait pumps the frames that may still be
    // missing until the poll.
    QVERIFY(wait_for_requests(2));
    // The reply names srv_22 again, but it must not push out a local or pushed entry to get back
    // in.
    QCOMPARE(ids_of(_feed->notifications()), before);
}

void TestNotificationFeed::restart_lists_seen_entries_without_toast_or_unread()
{
    script_list(server_list(22));
    start_manager();
    QVERIFY(wait_for_requests(1));

    restart_manager();
    for (int i = 0; i < 3; ++i) {
        _feed->show_local_notification("Ödül!", "+1", "reward");
    }
    QVERIFY(wait_for_requests(2));
    // Exactly the cap, 22 from the server and 3 local, so nothing had to be dropped.
    QCOMPARE(_feed->notifications().size(), 25);
    // The server entries were seen in the first run, and local notifications do not count as
    // unread.
    QCOMPARE(_feed->get_unread_count(), 0);
    for (const QString& id : offered(*_feed)) {
        QVERIFY2(id.startsWith("local_reward_"), qPrintable(id));
    }
    // All three local notifications are still listed.
    int local = 0;
    for (const QString& id : ids_of(_feed->notifications())) {
        local += id.startsWith("local_reward_") ? 1 : 0;
    }
    QCOMPARE(local, 3);
}

void TestNotificationFeed::seen_file_keeps_the_last_300_ids()
{
    const QString path = UserData::path(SeenNotificationIds::FILE_NAME);
    SeenNotificationIds seen;
    // One more than the file keeps, so saving has to drop exactly the oldest, id_1.
    for (int i = 1; i <= 301; ++i) {
        seen.add(QStringLiteral("id_%1").arg(i));
    }
    QVERIFY(seen.save());
    QCOMPARE(seen.size(), 301);  // memory keeps them all
    SeenNotificationIds reloaded;
    reloaded.load();
    QCOMPARE(reloaded.size(), 300);
    QVERIFY(!reloaded.contains("id_1"));
    QVERIFY(reloaded.contains("id_2"));
    QVERIFY(reloaded.contains("id_301"));

    // Content that is no array of texts gives what it can: nothing, or the non-empty texts.
    QVERIFY(AtomicFile::write(path, R"({"a":1})"));
    // Loading replaces what was in memory instead of adding to it: the size falls from 300 to 0.
    reloaded.load();
    QCOMPARE(reloaded.size(), 0);
    QVERIFY(AtomicFile::write(path, R"(["x","",7,null])"));
    reloaded.load();
    // The number 7 is taken as the text "7", while the empty text and null are left out.
    QCOMPARE(reloaded.ids(), (QStringList{"x", "7"}));
}

void TestNotificationFeed::pushed_notifications_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QStringList>("listed");
    // Whether p1 is among the seen ids between the two pushes; a dropped message must not leave
    // its id there.
    QTest::addColumn<bool>("seen_after_first");

    QTest::newRow("plain push is listed once")
        << QByteArray(R"({"type":"notification","id":"p1"})") << QByteArray(R"({"type":"notification","id":"p1"})")
        << QStringList{"p1"} << true;
    // The first push is dropped for its code without being marked as seen, so the same id without
    // a code is still listed afterwards. Had it been marked, the second would pass for a repeat.
    QTest::newRow("invite code drops it unseen, so it comes later")
        << QByteArray(R"({"type":"notification","id":"p1","inviteCode":"AB23"})")
        << QByteArray(R"({"type":"notification","id":"p1"})") << QStringList{"p1"} << false;
    QTest::newRow("PascalCase private room name is dropped")
        << QByteArray(R"({"type":"notification","id":"p1","RoomName":"Özel Oda #AB23"})")
        << QByteArray(R"({"type":"notification","id":"p2","HasInviteCode":true})") << QStringList{} << false;
    QTest::newRow("private room by name")
        << QByteArray(R"({"type":"notification","id":"p1","roomName":"Private Room #AB23"})")
        << QByteArray(R"({"type":"notification","id":"p2","hasInviteCode":true})") << QStringList{} << false;
}

void TestNotificationFeed::pushed_notifications()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, listed);
    QFETCH(bool, seen_after_first);
    start_manager();
    connect_socket();
    _server->push_all(first);
    // A fixed stretch of frames instead of a wait for a condition, because some rows expect that
    // nothing appears.
    settle();
    QCOMPARE(_feed->seen_ids().contains("p1"), seen_after_first);
    _server->push_all(second);
    settle();
    QCOMPARE(ids_of(_feed->notifications()), listed);
    QCOMPARE(_feed->get_unread_count(), listed.size());
    QCOMPARE(offered(*_feed).size(), listed.size());
}

void TestNotificationFeed::do_not_disturb_hides_invite_toasts_only()
{
    _nm->set_dnd_mode(true);
    start_manager();
    connect_socket();
    _server->push_all(R"({"type":"notification","id":"inv","category":"quick_play_invite"})");
    _server->push_all(R"({"type":"notification","id":"room","category":"room_created"})");
    // Waits for both entries, so the invite is known to have been handled before the toasts are
    // looked at.
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _feed->notifications().size() == 2; }, WAIT_MS, FRAME));
    QCOMPARE(_feed->get_unread_count(), 2);
    // The invite is listed and unread like the other one; only its toast is held back.
    QCOMPARE(offered(*_feed), QStringList{"room"});
}

void TestNotificationFeed::new_rooms_after_the_first_list_are_announced_once()
{
    start_manager();
    connect_socket();
    // Settles after each list, so that the feed has taken in one list before the next is compared
    // with it.
    auto rooms = [&](const QByteArray& list) {
        _server->push_all(R"({"type":"rooms","list":)" + list + "}");
        settle();
    };
    rooms("[]");  // an empty list is not the first list
    // The first list with rooms in it is the starting point: r_old is remembered but not
    // announced.
    rooms(R"([{"roomId":"r_old","roomName":"Old"}])");
    QVERIFY(_feed->notifications().isEmpty());
    rooms(R"([{"roomId":"r_old"},{"roomId":"r_new","roomName":"Buz","mapName":"Glacier Canyon"},
              {"roomId":"room_glacier_3"},{"roomId":"r_coded","inviteCode":"AB23"},
              {"roomId":"r_pascal","HasInviteCode":true},{"roomId":"r_own","roomName":"Kar'ın Arenası"}])");
    // Only r_new is left of the six: r_old is known, two rooms are private by either spelling of
    // the key, r_own bears the player's nickname, and room_glacier_3 is passed over as well.
    QCOMPARE(_feed->notifications().size(), 1);
    const JsonValue& record = _feed->notifications().first();
    QCOMPARE(Json::get_text(record, "roomId"), QStringLiteral("r_new"));
    QCOMPARE(Json::get_text(record, "titleEn"), QStringLiteral("🔥 New Game Created: Buz"));
    QCOMPARE(Json::get_text(record, "messageEn"),
             QStringLiteral("A new match just started on Glacier Canyon! Rivals are waiting on the ice—join the battle now!"));
    QCOMPARE(_feed->get_unread_count(), 1);
    QCOMPARE(offered(*_feed).size(), 1);
    // Leaving and coming back is not new.
    rooms(R"([{"roomId":"r_other"}])");
    rooms(R"([{"roomId":"r_new","roomName":"Buz"}])");
    // The second entry is r_other. r_new was missing from one list and came back, which adds
    // nothing.
    QCOMPARE(_feed->notifications().size(), 2);
}

void TestNotificationFeed::own_notifications_are_never_listed()
{
    // Makes push "a" the player's own by its room id; "b" is own by the room's name and "c" by the
    // nickname in the Turkish title.
    _nm->set_current_room_id(QStringLiteral("room_mine"));
    start_manager();
    connect_socket();
    _server->push_all(R"({"type":"notification","id":"a","roomId":"room_mine"})");
    _server->push_all(R"({"type":"notification","id":"b","roomName":"Kar'ın Arenası"})");
    _server->push_all(R"({"type":"notification","id":"c","titleTr":"❄️ Kar bir oda kurdu"})");
    // Sent last over the same socket, so once "d" is listed the three before it have been handled.
    _server->push_all(R"({"type":"notification","id":"d"})");
    QVERIFY(FramePump::frames_until(*_tree, [&] { return !_feed->notifications().isEmpty(); }, WAIT_MS, FRAME));
    settle();
    QCOMPARE(ids_of(_feed->notifications()), QStringList{"d"});
    QCOMPARE(_feed->get_unread_count(), 1);
}

void TestNotificationFeed::generated_ids_are_unique()
{
    start_manager();
    // Made in quick succession, so the ids have to differ even when the time does not.
    for (int i = 0; i < 5; ++i) {
        _feed->show_local_notification("Ödül!", "+1");
    }
    connect_socket();
    // A push without an id is still listed under an id the feed makes up, unlike an entry without
    // one in the fetched list, which is dropped.
    _server->push_all(R"({"type":"notification","category":"new_map"})");
    _server->push_all(R"({"type":"notification","category":"new_map"})");
    QVERIFY(FramePump::frames_until(*_tree, [&] { return _feed->notifications().size() == 7; }, WAIT_MS, FRAME));
    // A later run never reuses an id that an earlier one saved.
    QVERIFY(_feed->seen_ids().save());
    // Copied out before the restart destroys the feed that holds the ids.
    const QStringList first_run = _feed->seen_ids().ids();
    restart_manager();
    _feed->show_local_notification("Ödül!", "+1");
    const QString id = Json::get_text(_feed->notifications().first(), "id");
    QVERIFY(!first_run.contains(id));
    QSet<QString> unique(first_run.begin(), first_run.end());
    // Five local and two pushed notifications; a repeated id would make the set smaller than 7.
    QCOMPARE(unique.size(), 7);
}

QTEST_MAIN(TestNotificationFeed)
#include "tst_notification_feed.moc"

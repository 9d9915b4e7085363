// The lobby's maps and lists against the peer server: the map list as the server sends it, the
// map preview reached from a notification's toast and from map selection, its buttons, and the lists
// scrolled by dragging, all by clicks and drags on the window.

#include "ClientApp.h"
#include "engine/SceneTree.h"
#include "engine/json/Json.h"
#include "engine/Screen.h"
#include "engine/layout/NodePath.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/OffscreenViewport.h"
#include "lobby/KineticScroller.h"
#include "lobby/MainMenu.h"
#include "lobby/MapPreview.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchmakingModal.h"
#include "lobby/RefreshLoadingOverlay.h"
#include "lobby/RoomCard.h"
#include "lobby/RoomList.h"
#include "lobby/store/StorePage.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationManager.h"
#include "notifications/NotificationToast.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "support/ScreenDriver.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace {

// Frame step in seconds handed to play_until. It also turns seconds into frame counts, so 0.3 s is
// 18 frames.
constexpr double FRAME = 1.0 / 60.0;
// Upper limit for a wait on the server or on an animation. A wait ends as soon as its condition
// holds, so a passing test seldom gets near it.
constexpr int WAIT_MS = 10000;
const QString LOBBY = QStringLiteral("scenes/MainMenu");
const QString ARENA = QStringLiteral("scenes/ArenaGame");
const QString ROOMS_SCROLL = QStringLiteral("BodyContainer/MainVBox/TabContainer/LobbyBrowser/RoomsScroll");

// Five entries that give four maps. The bare string has to be dropped, the last object has no
// mapId, and two objects leave out isInGame. The order differs from the one the lobby must show,
// so a list kept as sent would fail the sorting test.
const QByteArray SERVER_MAPS = R"([
  {"mapId":"frost_pyramid","name":"Frost Pyramid","isInGame":true},
  "not a map",
  {"mapId":"moon_base","name":"Moon Base","isInGame":false},
  {"mapId":"frostbite_arena","name":"Dazudoziz Arena"},
  {"name":"Glacier Canyon"}
])";

// Builds a JSON array of count rooms, or "[]" for zero. Each has 3 of 10 players, so its card is
// not full.
QByteArray rooms_json(int count)
{
    QByteArray list = "[";
    for (int i = 0; i < count; ++i) {
        // The first arg fills %1 with the separator, which is empty for room 0 and a comma
        // afterwards. The second fills both %2 markers, so i = 3 gives "room_frostbite_3" and
        // "Arena 3".
        list += QStringLiteral(R"(%1{"roomId":"room_frostbite_%2","roomName":"Arena %2","mapName":"Dazudoziz Arena","currentPlayers":3,"maxPlayers":10})")
                    .arg(i ? "," : "")
                    .arg(i)
                    .toUtf8();
    }
    return list + "]";
}

// Keeps the order of the records, so comparing the result with a list checks the sorting as well
// as the content.
QStringList names_of(const QList<MapRecord>& maps)
{
    QStringList names;
    for (const MapRecord& map : maps) {
        names << map.name;
    }
    return names;
}

}  // namespace

// Each test opens the lobby with open_lobby, acts through real mouse events on the window, and
// passes time by advancing the scene tree. The tree, peer server, locale and network manager come
// from the fixture and are set up afresh for each test and each data row, so no test relies on
// another. QObject has to stay the first base class, as moc requires.
class TestLobbyMaps : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void the_server_list_is_sorted_without_its_non_objects();
    void the_refresh_button_fetches_the_list_again_behind_the_overlay();
    void a_notification_previews_its_map_on_the_maps_page();
    void preview_texts_data();
    void preview_texts();
    void each_map_is_built_once_and_the_default_map_hides_both();
    void the_model_turns_and_the_boats_move_only_while_the_window_is_open();
    void a_hidden_preview_neither_renders_nor_builds();
    void map_selection_preview_plays_the_map_at_once();
    void a_drag_scrolls_the_rooms_and_a_card_press_right_after_is_ignored();
    void lists_behind_an_open_window_do_not_scroll();
    void dragging_across_the_store_preview_turns_its_character();

private:
    QWidget* window() const { return _tree->window(); }
    // Null while the current scene is something other than the lobby. The helpers that go through
    // it do not check, so open_lobby must come first.
    MainMenu* lobby() const { return qobject_cast<MainMenu*>(_tree->current_scene()); }
    // Plays frames until done returns true, and returns false if max_ms runs out first.
    bool play_until(const std::function<bool()>& done, int max_ms = WAIT_MS);
    void play_seconds(double seconds);
    bool click(QWidget* widget);
    void open_lobby();
    // The map's preview opened by its "3D Preview" button in map selection, which Quick Play opens
    // when it is not open yet; false when a click found nothing to press or the window stayed shut.
    bool preview_from_map_select(const QString& map);
    // The server's new-map notification for this map, and its toast's action button clicked once
    // the toast has slid in.
    bool preview_from_notification(const QString& id, const QString& map);
    // Goes through the lobby on every call, so a test can use it again after windows have closed
    // and reopened.
    MapPreview* preview() const { return lobby()->map_preview(); }
    QString text_of(const char* label) const { return preview()->label(QString::fromLatin1(label))->text(); }
    QScrollBar* rooms_bar() const;

    // Made in init and released in cleanup, so a toast left by one test cannot appear in the next.
    std::unique_ptr<NotificationManager> _notifications;
};

// Runs once before the first test. The makers are registered before init sets up a client for the
// first time.
void TestLobbyMaps::initTestCase()
{
    ClientApp::register_component_makers();
}

// Runs before each test and each data row. If a check fails here, Qt Test skips the test function
// itself.
void TestLobbyMaps::init()
{
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR")}));
    // Both routes are scripted before the lobby exists, so its first requests already find these
    // answers.
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/maps"), 200, SERVER_MAPS);
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/rooms"), 200, rooms_json(20));
    _locale->set_language(QStringLiteral("tr"));
    _notifications = std::make_unique<NotificationManager>();
    // Only the makers are stored here. The lobby is built when open_lobby changes to its path, and
    // the arena path gives a bare Screen, so joining a room needs no real game scene.
    _tree->register_scene(LOBBY, [] { return new MainMenu(); });
    _tree->register_scene(ARENA, [] { return new Screen(); });
    window()->show();
    // The drags are sent to the native window handle, so the window must really be on screen
    // before a test starts.
    QVERIFY(QTest::qWaitForWindowExposed(window()));
}

void TestLobbyMaps::cleanup()
{
    // The tree goes first, so the scenes it owns are destroyed while the notification manager and
    // the fixture's objects still exist.
    _tree.reset();
    _notifications.reset();
    tear_down_client();
}

bool TestLobbyMaps::play_until(const std::function<bool()>& done, int max_ms)
{
    return ScreenDriver::play_until(*_tree, nullptr, done, max_ms, FRAME);
}

void TestLobbyMaps::play_seconds(double seconds)
{
    // Adding 0.5 rounds to the nearest frame, since the division may fall just below a whole
    // number: 0.2 s gives 12 frames. The counter is held by reference, so the condition is false
    // 12 times and then true.
    int frames = int(seconds / FRAME + 0.5);
    play_until([&frames] { return frames-- <= 0; });
}

bool TestLobbyMaps::click(QWidget* widget)
{
    return ScreenDriver::click_on_screen(window(), widget);
}

void TestLobbyMaps::open_lobby()
{
    QVERIFY(_tree->change_scene_to_file(LOBBY));
    // The new scene is looked up only after one frame has been played.
    _tree->advance(FRAME);
    QVERIFY(lobby());
    // Four records can only be the server's list, because the built-in one has three. The rooms
    // are awaited in the same way, so later steps do not race the two replies.
    QVERIFY(play_until([this] { return lobby()->cached_maps().size() == 4; }));
    QVERIFY(play_until([this] { return lobby()->room_list()->last_rooms().size() == 20; }));
    play_seconds(0.2);
}

bool TestLobbyMaps::preview_from_map_select(const QString& map)
{
    MapSelectModal* select = lobby()->map_select_modal();
    // Map selection stays open under a preview, so a second call after closing the preview goes
    // straight to the map's button. Clicking Quick Play then would hit a covered button.
    if (!select || !select->isVisible()) {
        if (!click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton")))) {
            return false;
        }
        play_seconds(0.3);
        // Read again, because the first value may have been null or a hidden window.
        select = lobby()->map_select_modal();
    }
    // The checks run left to right and stop at the first failure. The preview must be visible
    // right after the click, with no frame played in between.
    return select && select->isVisible() && click(select->preview_button(map)) && preview()->window()->isVisible();
}

bool TestLobbyMaps::preview_from_notification(const QString& id, const QString& map)
{
    // The push goes to connected clients, so one sent before the connection is up would be lost
    // and no toast would come.
    if (!play_until([this] { return _nm->is_connected_to_server(); })) {
        return false;
    }
    // Both values are filled in one pass and put into the JSON unescaped, so id and map must not
    // contain quotes or backslashes.
    _server->push_all(QStringLiteral(R"({"type":"notification","id":"%1","category":"new_map","mapName":"%2"})")
                          .arg(id, map)
                          .toUtf8());
    // The toast must be counting down and resting at its final height, or the click could miss a
    // button that is still sliding. The id check keeps an earlier toast from being clicked when a
    // test sends a second notification.
    const auto shown = [this, id] {
        NotificationToast* toast = _notifications->toast();
        return toast && toast->state() == NotificationToast::State::Counting && toast->top() == NotificationToast::SHOWN_TOP
               && Json::get_text(toast->active_toast_data(), "id") == id;
    };
    // True means the action button was clicked. Whether the right preview opened is left to the
    // caller to check.
    return play_until(shown) && click(_notifications->toast()->action_button());
}

QScrollBar* TestLobbyMaps::rooms_bar() const
{
    return qobject_cast<QScrollArea*>(lobby()->node(ROOMS_SCROLL))->verticalScrollBar();
}

void TestLobbyMaps::the_server_list_is_sorted_without_its_non_objects()
{
    open_lobby();
    QCOMPARE(names_of(lobby()->cached_maps()),
             (QStringList{"Dazudoziz Arena", "Glacier Canyon", "Frost Pyramid", "Moon Base"}));
    // The entry sent without a mapId takes its name as the id.
    QCOMPARE(lobby()->cached_maps().at(1).mapId, QStringLiteral("Glacier Canyon"));
    // The last record is Moon Base, the one entry sent as not in the game, so the flag must
    // survive parsing and sorting.
    QVERIFY(!lobby()->cached_maps().at(3).isInGame);
}

void TestLobbyMaps::the_refresh_button_fetches_the_list_again_behind_the_overlay()
{
    open_lobby();
    // The maps page has no tab of its own: a new-map toast's action opens it under the map's
    // preview, which the player closes.
    QVERIFY(preview_from_notification(QStringLiteral("new_1"), QStringLiteral("Glacier Canyon")));
    QCOMPARE(lobby()->current_tab(), 1);
    QVERIFY(click(preview()->close_button()));
    play_seconds(0.3);
    QVERIFY(!preview()->window()->isVisible());
    // Valid JSON with three entries, none of them an object, so no map is left after filtering.
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/maps"), 200, "[1, 2, 3]");
    // Counts the map requests logged so far. Opening the lobby has already made at least one, so
    // the test compares with the count before the click instead of a fixed number.
    const auto requests = [this] {
        return std::count_if(_server->received_requests().begin(), _server->received_requests().end(),
                             [](const PeerHttpRequest& r) { return r.path == QLatin1String("/api/maps"); });
    };
    const auto before = requests();
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabContainer/MapsShowcase/VBox/HeaderRow/RefreshMapsBtn"))));
    QVERIFY(lobby()->loading_overlay()->isVisible());
    // The snowflake is followed by the variation selector U+FE0F, which counts in the comparison,
    // and the Turkish capitals need the dotted İ.
    QCOMPARE(lobby()->loading_overlay()->title_label()->text(), QStringLiteral("❄\uFE0F HARİTALAR YENİLENİYOR..."));
    QVERIFY(play_until([&] { return requests() == before + 1; }));
    // A list of no maps at all leaves the built-in ones, once the overlay has run.
    QCOMPARE(lobby()->cached_maps().size(), 4);
    // The count falling from 4 to 3 shows that the server's list was replaced, since Moon Base is
    // not among the built-in maps.
    QVERIFY(play_until([this] { return lobby()->cached_maps().size() == 3; }));
    QCOMPARE(names_of(lobby()->cached_maps()), (QStringList{"Dazudoziz Arena", "Glacier Canyon", "Frost Pyramid"}));
}

void TestLobbyMaps::a_notification_previews_its_map_on_the_maps_page()
{
    open_lobby();
    // Sent in lower case on purpose: the title below shows the list's spelling, so the name is
    // matched without regard to case.
    QVERIFY(preview_from_notification(QStringLiteral("new_1"), QStringLiteral("glacier canyon")));
    QCOMPARE(lobby()->current_tab(), 1);
    QVERIFY(preview()->window()->isVisible());
    QCOMPARE(text_of("ModalMapTitle"), QStringLiteral("Glacier Canyon"));
    QCOMPARE(preview()->camera()->position(), QVector3D(0, 29, 29));
    QCOMPARE(ButtonCaption::shown(preview()->host_button()), QStringLiteral("OYUNU BAŞLAT"));
    // Drawn above every other lobby window.
    QWidget* corner = window()->childAt(window()->rect().topLeft() + QPoint(4, 4));
    QVERIFY(corner == preview()->window() || preview()->window()->isAncestorOf(corner));

    // Opened from a notification, the button stores the map as the room's map and leads to map
    // selection. Opened from map selection, the same button starts matchmaking instead.
    QVERIFY(click(preview()->host_button()));
    QVERIFY(!preview()->window()->isVisible());
    QCOMPARE(_nm->current_room_map(), QStringLiteral("Glacier Canyon"));
    play_seconds(0.3);
    QVERIFY(lobby()->map_select_modal() && lobby()->map_select_modal()->isVisible());

    // A map the list does not hold previews the list's first.
    QVERIFY(click(lobby()->map_select_modal()->close_button()));
    play_seconds(0.3);
    // A closed window may be gone or merely hidden, and both are accepted.
    QVERIFY(!lobby()->map_select_modal() || !lobby()->map_select_modal()->isVisible());
    // A new id, so the helper waits for this toast and not for the first one.
    QVERIFY(preview_from_notification(QStringLiteral("new_2"), QStringLiteral("Atlantis")));
    QVERIFY(preview()->window()->isVisible());
    QCOMPARE(text_of("ModalMapTitle"), QStringLiteral("Dazudoziz Arena"));
}

void TestLobbyMaps::preview_texts_data()
{
    // The column names and types must match the QFETCH lines in preview_texts. Each row below runs
    // as a test of its own, with init and cleanup around it.
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("in_game");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("weapon");
    QTest::addColumn<QVector3D>("camera");
    QTest::newRow("Frost Pyramid in Turkish")
        << "tr" << "Frost Pyramid" << true << "Frost Pyramid" << "🟢 OYNANABİLİR" << "OYUNU BAŞLAT"
        << "Arena: 44m x 34m 7 Katmanlı Antik Buz Piramidi" << "Özel Güç: Zirvede 10x Mor Kar Topu (2 Kat Hasar!)"
        << QVector3D(0, 26, 26);
    QTest::newRow("Glacier Canyon in English")
        << "en" << "Glacier Canyon" << true << "Glacier Canyon" << "🟢 PLAYABLE" << "START GAME"
        << "Arena: 48m x 32m Deep Canyon & River" << "Weapon: DizuVodazez (Cross-River Firing)" << QVector3D(0, 29, 29);
    // Both words are in the name, so this row fixes which wins: the texts and the camera at 26 are
    // the pyramid's, not the canyon's at 29.
    QTest::newRow("a name with both canyon and pyramid shows the pyramid")
        << "en" << "Canyon Pyramid" << true << "Canyon Pyramid" << "🟢 PLAYABLE" << "START GAME"
        << "Arena: 44m x 34m 7-Tier Ancient Ice Pyramid" << "Special Power: 10x Purple Snowballs at Peak (2x Damage!)"
        << QVector3D(0, 26, 26);
    QTest::newRow("piramit in Turkish spelling") << "tr" << "Buz Piramit" << true << "Buz Piramit" << "🟢 OYNANABİLİR"
                                                << "OYUNU BAŞLAT" << "Arena: 44m x 34m 7 Katmanlı Antik Buz Piramidi"
                                                << "Özel Güç: Zirvede 10x Mor Kar Topu (2 Kat Hasar!)"
                                                << QVector3D(0, 26, 26);
    // An empty name takes the default arena's title, texts and camera at 24.
    QTest::newRow("no name shows Dazudoziz Arena")
        << "tr" << "" << true << "Dazudoziz Arena" << "🟢 OYNANABİLİR" << "OYUNU BAŞLAT"
        << "Arena Boyutu: 36m x 24m Geniş Buz Zemin" << "Ekipman: DizuVodazez (Kartopu Roketatarı)" << QVector3D(0, 24, 24);
    // The host text is empty because the button is hidden for such a map and its caption is not
    // compared. The name matches neither special map, so the default arena's texts and camera are
    // expected.
    QTest::newRow("coming soon") << "en" << "Moon Base" << false << "Moon Base" << "COMING SOON" << ""
                                 << "Arena Size: 36m x 24m Wide Ice Floor"
                                 << "Loadout: DizuVodazez (Snowball Rocket Launcher)" << QVector3D(0, 24, 24);
}

void TestLobbyMaps::preview_texts()
{
    QFETCH(QString, lang);
    QFETCH(QString, name);
    QFETCH(bool, in_game);
    QFETCH(QString, title);
    QFETCH(QString, badge);
    QFETCH(QString, host);
    QFETCH(QString, grid);
    QFETCH(QString, weapon);
    QFETCH(QVector3D, camera);
    // Set before the lobby is built, so the row's language replaces the Turkish chosen in init
    // from the start.
    _locale->set_language(lang);
    open_lobby();
    // The window is handed each record straight away: most of these names (other spellings, none
    // at all) are ones that neither map selection nor a listed map's notification brings to it.
    MapRecord map;
    map.name = name;
    map.isInGame = in_game;
    lobby()->_open_map_preview_modal(map);
    QCOMPARE(text_of("ModalMapTitle"), title);
    QCOMPARE(text_of("BadgeLabel"), badge);
    // The host button and the coming-soon notice exclude each other. isVisible also needs visible
    // parents, so these checks hold only while the preview is open.
    QCOMPARE(preview()->host_button()->isVisible(), in_game);
    if (in_game) {
        QCOMPARE(ButtonCaption::shown(preview()->host_button()), host);
    }
    QCOMPARE(preview()->label(QStringLiteral("ComingSoonNotice"))->isVisible(), !in_game);
    if (!in_game) {
        // The text can be fixed in English because the one row with in_game false runs in English.
        QCOMPARE(text_of("ComingSoonNotice"),
                 QStringLiteral("This map is currently in design/development. It will be available very soon!"));
    }
    QCOMPARE(text_of("GridStat"), grid);
    QCOMPARE(text_of("WeaponStat"), weapon);
    QCOMPARE(preview()->camera()->position(), camera);
    QVERIFY(!text_of("MapDesc").isEmpty());
    QCOMPARE(ButtonCaption::shown(preview()->close_bottom_button()), lang == "tr" ? QStringLiteral("Kapat") : QStringLiteral("Close"));
}

void TestLobbyMaps::each_map_is_built_once_and_the_default_map_hides_both()
{
    open_lobby();
    // Each preview is closed by a button of its own before the next map's is opened.
    QVERIFY(preview_from_map_select(QStringLiteral("Glacier Canyon")));
    QVERIFY(click(preview()->close_button()));
    QVERIFY(!preview()->window()->isVisible());
    // The second opening of the same map must reuse the model from the first, so the build count
    // stays at 1.
    QVERIFY(preview_from_map_select(QStringLiteral("Glacier Canyon")));
    QCOMPARE(preview()->canyon_builds(), 1);
    QVERIFY(preview()->canyon_root()->is_visible());
    QVERIFY(click(preview()->close_bottom_button()));
    QVERIFY(preview_from_map_select(QStringLiteral("Frost Pyramid")));
    QCOMPARE(preview()->pyramid_builds(), 1);
    QVERIFY(preview()->pyramid_root()->is_visible());
    // The canyon model is kept but hidden, or both maps would be drawn in the same scene.
    QVERIFY(!preview()->canyon_root()->is_visible());
    QVERIFY(click(preview()->close_button()));
    QVERIFY(preview_from_map_select(QStringLiteral("Dazudoziz Arena")));
    QVERIFY(!preview()->canyon_root()->is_visible());
    QVERIFY(!preview()->pyramid_root()->is_visible());
    // The pointer is kept for the check below that the default model hides again once the canyon
    // returns.
    Node3D* default_map = preview()->arena_root()->find_child(QStringLiteral("DefaultMapModel"));
    QVERIFY(default_map && default_map->is_visible());
    QVERIFY(click(preview()->close_button()));
    QVERIFY(preview_from_map_select(QStringLiteral("Glacier Canyon")));
    QVERIFY(!default_map->is_visible());
    // The canyon has now been opened three times and the pyramid once, yet each was built a single
    // time.
    QCOMPARE(preview()->canyon_builds(), 1);
    QCOMPARE(preview()->pyramid_builds(), 1);
}

void TestLobbyMaps::the_model_turns_and_the_boats_move_only_while_the_window_is_open()
{
    open_lobby();
    QVERIFY(preview_from_map_select(QStringLiteral("Glacier Canyon")));
    const float start = preview()->arena_root()->rotation_degrees().y();
    _tree->advance_seconds(2.0, 0.02);
    // 0.35 rad/s for 2 s: 0.7 rad, 40.107°.
    QVERIFY(qAbs(preview()->arena_root()->rotation_degrees().y() - start - 40.107f) < 0.05f);
    QVERIFY(qAbs(preview()->preview_time() - 2.0) < 0.03);
    QVERIFY(click(preview()->close_bottom_button()));
    const float stopped = preview()->arena_root()->rotation_degrees().y();
    const double clock = preview()->preview_time();
    // A further second passes with the window closed. Neither the angle nor the preview's clock
    // may move.
    _tree->advance_seconds(1.0, 0.02);
    QCOMPARE(preview()->arena_root()->rotation_degrees().y(), stopped);
    QCOMPARE(preview()->preview_time(), clock);
}

void TestLobbyMaps::a_hidden_preview_neither_renders_nor_builds()
{
    open_lobby();
    QVERIFY(preview_from_map_select(QStringLiteral("Glacier Canyon")));
    QCOMPARE(preview()->viewport()->update_mode(), OffscreenViewport::UpdateMode::Always);
    QVERIFY(click(preview()->close_bottom_button()));
    // Closing switches the viewport away from continuous rendering, so a hidden preview costs
    // nothing per frame.
    QCOMPARE(preview()->viewport()->update_mode(), OffscreenViewport::UpdateMode::Once);
    // A language change while hidden sets the texts alone.
    _locale->set_language(QStringLiteral("en"));
    QCOMPARE(text_of("GridStat"), QStringLiteral("Arena: 48m x 32m Deep Canyon & River"));
    QCOMPARE(preview()->viewport()->update_mode(), OffscreenViewport::UpdateMode::Once);
    // The canyon was built by the opening above and the pyramid was never shown, so the language
    // change must leave the counts at 1 and 0.
    QCOMPARE(preview()->canyon_builds(), 1);
    QCOMPARE(preview()->pyramid_builds(), 0);
}

void TestLobbyMaps::map_selection_preview_plays_the_map_at_once()
{
    _locale->set_language(QStringLiteral("en"));
    open_lobby();
    // The quick match request goes out over this connection, so the test waits for it before
    // pressing anything.
    QVERIFY(play_until([this] { return _nm->is_connected_to_server(); }));
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton"))));
    play_seconds(0.3);
    MapSelectModal* select = lobby()->map_select_modal();
    QVERIFY(select && select->isVisible());
    QVERIFY(click(select->preview_button(QStringLiteral("Frost Pyramid"))));
    QVERIFY(preview()->window()->isVisible());
    QCOMPARE(text_of("ModalMapTitle"), QStringLiteral("Frost Pyramid"));
    // The caption depends on where the preview was opened from: a notification gives the plain
    // start text.
    QCOMPARE(ButtonCaption::shown(preview()->host_button()), QStringLiteral("QUICK PLAY THIS MAP!"));
    QVERIFY(click(preview()->host_button()));
    QVERIFY(!preview()->window()->isVisible());
    // One click closes both the preview and the map selection beneath it before matchmaking shows.
    QVERIFY(!select->isVisible());
    QVERIFY(lobby()->is_matchmaking_active());
    QVERIFY(lobby()->matchmaking_modal()->isVisible());
    // The first quick_match frame decides. If it names another map the condition stays false, and
    // the wait ends in a failure.
    QVERIFY(play_until([this] {
        for (const PeerFrame& frame : _server->received_frames()) {
            if (frame.json.value("action", "") == "quick_match") {
                return frame.json.value("mapName", "") == "Frost Pyramid";
            }
        }
        return false;
    }));
}

void TestLobbyMaps::a_drag_scrolls_the_rooms_and_a_card_press_right_after_is_ignored()
{
    open_lobby();
    auto* scroll = qobject_cast<QScrollArea*>(lobby()->node(ROOMS_SCROLL));
    // The drag moves 100 px, so the list needs more range than that or the value would stop at its
    // end.
    QVERIFY(rooms_bar()->maximum() > 120);
    QWidget* viewport = scroll->viewport();
    // Starts 20 px above the lower edge, leaving room to drag upwards. The point is in window
    // coordinates because the events go to the window.
    QPoint at = viewport->mapTo(window(), QPoint(viewport->width() / 2, viewport->height() - 20));
    QTest::mousePress(window()->windowHandle(), Qt::LeftButton, {}, at);
    // Ten moves of 10 px, each after its own 0.02 s step, so the scroller sees a steady drag of
    // 100 px in 0.2 s.
    for (int i = 0; i < 10; ++i) {
        _tree->advance(0.02);
        at.ry() -= 10;
        QTest::mouseMove(window()->windowHandle(), at);
    }
    // Held still before letting go: no glide.
    _tree->advance_seconds(0.15, 0.02);
    QTest::mouseRelease(window()->windowHandle(), Qt::LeftButton, {}, at);
    // The list follows the pointer pixel for pixel, and the still hold leaves no speed to carry it
    // past 100.
    QCOMPARE(rooms_bar()->value(), 100);
    QVERIFY(lobby()->is_press_guarded());

    // The first card still in sight.
    RoomCard* card = nullptr;
    // The drag may have moved the first cards out of view, so the search takes the first enabled
    // button whose centre lies inside the viewport. A click elsewhere would not reach it.
    for (RoomCard* c : lobby()->room_list()->cards()) {
        const QPoint centre = c->penguin_button()->mapTo(viewport, c->penguin_button()->rect().center());
        if (c->penguin_button()->isEnabled() && viewport->rect().contains(centre)) {
            card = c;
            break;
        }
    }
    QVERIFY(card);
    // The click does land on the button, but the lobby is still guarding against presses that end
    // a drag, so no join may begin.
    QVERIFY(click(card->penguin_button()));
    QVERIFY(!lobby()->is_transitioning());
    QVERIFY(!card->is_joining());
    // After another 0.2 s the guard has lapsed, and the same button now joins its room.
    _tree->advance_seconds(0.2, 0.02);
    QVERIFY(!lobby()->is_press_guarded());
    QVERIFY(click(card->penguin_button()));
    QVERIFY(lobby()->is_transitioning());
    QCOMPARE(_nm->current_room_id(), card->room_id());
}

void TestLobbyMaps::lists_behind_an_open_window_do_not_scroll()
{
    open_lobby();
    auto* scroll = qobject_cast<QScrollArea*>(lobby()->node(ROOMS_SCROLL));
    QWidget* viewport = scroll->viewport();
    const QPoint from = viewport->mapTo(window(), QPoint(viewport->width() / 2, viewport->height() - 20));
    // Unlike the drag in the previous test, this one lets go while moving and then plays 0.5 s, so
    // a glide starting after the release would show up too.
    const auto drag = [this, from] {
        QPoint at = from;
        QTest::mousePress(window()->windowHandle(), Qt::LeftButton, {}, at);
        for (int i = 0; i < 10; ++i) {
            _tree->advance(0.02);
            at.ry() -= 10;
            QTest::mouseMove(window()->windowHandle(), at);
        }
        QTest::mouseRelease(window()->windowHandle(), Qt::LeftButton, {}, at);
        _tree->advance_seconds(0.5, 0.02);
    };
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton"))));
    play_seconds(0.3);
    QVERIFY(lobby()->map_select_modal()->isVisible());
    drag();
    // Still at the top, with map selection alone covering the list. The second drag repeats this
    // with the preview above it.
    QCOMPARE(rooms_bar()->value(), 0);
    QVERIFY(click(lobby()->map_select_modal()->preview_button(QStringLiteral("Glacier Canyon"))));
    QVERIFY(preview()->window()->isVisible());
    drag();
    QCOMPARE(rooms_bar()->value(), 0);
    // With both windows closed the same drag scrolls.
    QVERIFY(click(preview()->close_button()));
    QVERIFY(click(lobby()->map_select_modal()->close_button()));
    drag();
    // At least 100 and not exactly 100, because this drag is released without a pause and may
    // glide on.
    QVERIFY(rooms_bar()->value() >= 100);
}

void TestLobbyMaps::dragging_across_the_store_preview_turns_its_character()
{
    open_lobby();
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/TabStoreBtn"))));
    play_seconds(0.3);
    StorePage* store = lobby()->store_page();
    QVERIFY(store && store->preview_area() && store->preview_area()->isVisible());
    QVERIFY(store->char_root());
    // This local name hides the preview() helper for the rest of the test.
    QWidget* preview = store->preview_area();
    // Starts 50 px left of the centre and moves 4 times 25 px, ending 50 px right of it, so the
    // whole drag stays around the middle of the area.
    QPoint at = preview->mapTo(window(), preview->rect().center() - QPoint(50, 0));
    QTest::mousePress(window()->windowHandle(), Qt::LeftButton, {}, at);
    for (int i = 0; i < 4; ++i) {
        _tree->advance(0.02);
        at.rx() += 25;
        QTest::mouseMove(window()->windowHandle(), at);
    }
    QTest::mouseRelease(window()->windowHandle(), Qt::LeftButton, {}, at);
    // 100 px to the right: 1.2 rad, 68.755 degrees; no list took the drag.
    QVERIFY2(qAbs(store->char_root()->rotation_degrees().y() - 68.755f) < 0.01f,
             qPrintable(QString::number(store->char_root()->rotation_degrees().y())));
    QVERIFY(!lobby()->is_press_guarded());
}

// Defines main with the application object that the widgets need. The moc include after it is
// required because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestLobbyMaps)
#include "tst_lobby_maps.moc"

// The lobby's frame and its windows without a server: start-up from a layout of only the required
// nodes, the margins, the refresh overlay joined with its reply, team selection, map selection,
// the matchmaking window and the single way into the arena.

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/TransformEffect.h"
#include "engine/os/OsServices.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "lobby/MainMenu.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchmakingModal.h"
#include "lobby/RefreshLoadingOverlay.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "support/TempUserData.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// One step of the manually driven clock, in seconds, at 60 frames per second.
constexpr double FRAME = 1.0 / 60.0;
const QString LOBBY = QStringLiteral("scenes/MainMenu");
const QString ARENA = QStringLiteral("scenes/ArenaGame");

QString data_file(const char* name)
{
    return qEnvironmentVariable("KELVORA_SOURCE_DIR") + QStringLiteral("/tests/unit/data/") + QLatin1String(name);
}

}  // namespace

// Each test or data row gets its own scene tree, network manager and locale manager from init, and
// cleanup takes them down again. The tree runs on a manual clock, so the tests step through delays
// and animations with advance and advance_seconds instead of waiting. Requests go to a local port
// where they fail, which leaves the tests to play the server's part by calling the lobby's
// handlers themselves.
class TestLobbyFrame : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void responsive_margins_data();
    void responsive_margins();
    void starts_from_a_layout_of_only_the_required_nodes_data();
    void starts_from_a_layout_of_only_the_required_nodes();
    void refresh_applies_once_both_overlay_and_reply_are_done_data();
    void refresh_applies_once_both_overlay_and_reply_are_done();
    void a_new_refresh_stops_the_running_one();
    void the_seal_stays_chosen_across_a_language_change();
    void map_selection_hands_on_map_and_code_data();
    void map_selection_hands_on_map_and_code();
    void private_toggle_draws_keeps_and_drops_codes();
    void copy_confirmation_hides_1_8_s_after_the_first_press();
    void matchmaking_status_data();
    void matchmaking_status();
    void the_arena_is_entered_once_and_never_without_a_room();
    void a_dropped_scene_change_leaves_the_lobby_free();

private:
    // Returns null if the current scene is not a MainMenu after the change.
    MainMenu* open_lobby(const QString& layout = {});
    QWidget* window() const { return _tree->window(); }

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<NetworkManager> _nm;
    std::unique_ptr<LocaleManager> _locale;
    // The layout for the next lobby, read by the scene factory when it builds the scene. Empty
    // selects MainMenu's default constructor.
    QString _layout;
};

void TestLobbyFrame::init()
{
    // The credential store, user data and device locale are replaced before the managers are
    // created, so whatever those read while starting up comes from the test's own state and not
    // from the machine's.
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _nm = std::make_unique<NetworkManager>();
    // Nothing listens there: every request fails at once.
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_ws_port(1);
    _nm->set_server_http_port(1);
    LocaleManager::Settings settings;
    settings.country_lookup_base_url.clear();
    _locale = std::make_unique<LocaleManager>(settings);
    // The expected captions are Turkish until a test switches the language.
    _locale->set_language(QStringLiteral("tr"));
    // The lambda reads _layout when the scene is built, not when it is registered. That is why
    // open_lobby can choose the layout later and why clearing it below does no harm.
    _tree->register_scene(LOBBY, [this] { return _layout.isEmpty() ? new MainMenu() : new MainMenu(_layout); });
    // A bare Screen takes the arena's place, so entering it tests only the scene change and needs
    // no running match.
    _tree->register_scene(ARENA, [] { return new Screen(); });
    _layout.clear();
    // A child widget reports isVisible only while its window is shown, and the overlay and modal
    // checks depend on that.
    window()->show();
}

void TestLobbyFrame::cleanup()
{
    // The tree goes first, so the lobby is destroyed while the managers it works with still exist.
    // The process-wide overrides are lifted last, after the objects created under them are gone.
    _tree.reset();
    _locale.reset();
    _nm.reset();
    _user_data.reset();
    OsServices::set_device_locale_for_tests(std::nullopt);
    CredentialStore::set_instance_for_tests(nullptr);
}

// The layout must be stored before the change is requested, because the factory reads it. One
// frame is then advanced before the current scene is read.
MainMenu* TestLobbyFrame::open_lobby(const QString& layout)
{
    _layout = layout;
    _tree->change_scene_to_file(LOBBY);
    _tree->advance(FRAME);
    return qobject_cast<MainMenu*>(_tree->current_scene());
}

// The margins depend on width divided by height. Above 1.85 they are 36 and 10, below 1.6 they are
// 16 and 14, and from 1.6 to 1.85, both ends included, 24 and 12. For example, 1280 / 720 is about
// 1.78 and falls in the middle, while 1024 / 768 is about 1.33 and counts as narrow.
void TestLobbyFrame::responsive_margins_data()
{
    QTest::addColumn<QSize>("visible");
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");
    QTest::newRow("16:9 gives 24 and 12") << QSize(1280, 720) << 24 << 12;
    QTest::newRow("20:9 gives 36 and 10") << QSize(2000, 900) << 36 << 10;
    QTest::newRow("4:3 gives 16 and 14") << QSize(1024, 768) << 16 << 14;
    QTest::newRow("exactly 1.85 gives 24 and 12") << QSize(1850, 1000) << 24 << 12;
    QTest::newRow("exactly 1.6 gives 24 and 12") << QSize(1600, 1000) << 24 << 12;
    // With the height taken as 1 the ratio is 800, so the wide margins apply.
    QTest::newRow("a height of 0 divides by 1") << QSize(800, 0) << 36 << 10;
}

void TestLobbyFrame::responsive_margins()
{
    QFETCH(QSize, visible);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);
    QCOMPARE(MainMenu::responsive_margins(visible), QMargins(horizontal, vertical, horizontal, vertical));
}

// Teams 0 and 3 are both expected to become team 1 at start-up. The full layout also brings the
// room list, which the small one lacks.
void TestLobbyFrame::starts_from_a_layout_of_only_the_required_nodes_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("team_at_start");
    QTest::newRow("required nodes only, team 0") << data_file("MainMenuRequiredOnly.ui") << 0;
    QTest::newRow("the full layout, team 3") << QString() << 3;
}

void TestLobbyFrame::starts_from_a_layout_of_only_the_required_nodes()
{
    QFETCH(QString, layout);
    QFETCH(int, team_at_start);
    // Set before the lobby opens, since the test checks what the lobby makes of values it finds at
    // start-up.
    _nm->set_current_team(team_at_start);
    _nm->set_nickname_locally(QStringLiteral("Frosty"));
    MainMenu* lobby = open_lobby(layout);
    QVERIFY(lobby);
    QVERIFY(lobby->has_required_nodes());
    QCOMPARE(lobby->layout_root()->objectName(), QStringLiteral("MainMenu"));
    QCOMPARE(lobby->selected_team(), 1);
    // The corrected team must also reach the network manager, not just the lobby's own selection.
    QCOMPARE(_nm->current_team(), 1);
    QCOMPARE(lobby->current_tab(), 0);
    // isHidden looks at the widget's own state. A negated isVisible would also pass when only a
    // parent is hidden.
    QVERIFY(lobby->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/TabMapBtn"))->isHidden());
    QVERIFY(lobby->node(QStringLiteral("EditNickModal"))->isHidden());
    QVERIFY(lobby->node(QStringLiteral("MapPreviewModal"))->isHidden());
    QCOMPARE(qobject_cast<QLabel*>(lobby->node(QStringLiteral(
                 "Header/ProfileRow/UserProfileCard/Margin/HBox/NickBox/NicknameLabel")))->text(),
             QStringLiteral("Frosty"));
    const QMargins body = lobby->node(QStringLiteral("BodyContainer"))->layout()->contentsMargins();
    QCOMPARE(body, MainMenu::responsive_margins(lobby->size()));
    // The failed room refresh shows the three placeholder rooms, once the list exists.
    if (layout.isEmpty()) {
        // The failing request is reported through the event loop and takes real time, so this wait
        // uses a wall clock and processes events while also stepping the tree. After 5 s the loop
        // gives up, and the comparison below reports the size reached.
        QElapsedTimer wall;
        wall.start();
        while (lobby->room_list()->last_rooms().size() != 3 && wall.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            _tree->advance(FRAME);
        }
        QCOMPARE(lobby->room_list()->last_rooms().size(), 3);
        QCOMPARE(lobby->room_list()->last_rooms().first().roomId, QStringLiteral("perm_frostbite_1"));
    }
}

// The overlay finishes at about 0.52 s, and the data is applied at the later of that moment and
// the reply. A reply at 0.2 s therefore waits for the overlay, while one at 2 s is applied on
// arrival.
void TestLobbyFrame::refresh_applies_once_both_overlay_and_reply_are_done_data()
{
    QTest::addColumn<double>("reply_at");
    QTest::addColumn<double>("applied_at");
    QTest::newRow("reply after 0.2 s: applied at 0.52 s") << 0.2 << 0.52;
    QTest::newRow("reply after 2 s: applied at 2 s") << 2.0 << 2.0;
}

void TestLobbyFrame::refresh_applies_once_both_overlay_and_reply_are_done()
{
    QFETCH(double, reply_at);
    QFETCH(double, applied_at);
    RefreshLoadingOverlay overlay(window());
    int applied = 0;
    double applied_time = -1.0;
    const double start = _tree->time_since_start();
    // The counter shows whether the join fires more than once. The overlay's callback holds its
    // own copy of join, so both sides report to the same object.
    auto join = RefreshJoin<int>::create([&](bool ok, const int& data) {
        ++applied;
        applied_time = _tree->time_since_start() - start;
        QVERIFY(ok);
        QCOMPARE(data, 42);
    });
    overlay.show_for(QStringLiteral("T"), QStringLiteral("S"), [join] { join->overlay_finished(); });
    QVERIFY(overlay.isVisible());
    QCOMPARE(overlay.progress_bar()->value(), 8);
    bool replied = false;
    // Runs on past the later reply, so that a second application would still be counted.
    while (_tree->time_since_start() - start < 2.5) {
        _tree->advance(FRAME);
        // Adding 1/60 twelve times may end just below 0.2. The small tolerance keeps the reply
        // from slipping by a frame.
        if (!replied && _tree->time_since_start() - start >= reply_at - 1e-9) {
            replied = true;
            join->reply_arrived(true, 42);
        }
        // This holds in the 2 s row as well: the overlay disappears on its own schedule and does
        // not stay up for a late reply.
        if (_tree->time_since_start() - start >= 0.75 && _tree->time_since_start() - start < 0.8) {
            QVERIFY2(!overlay.isVisible(), "the overlay is gone at about 0.68 s");
        }
    }
    QCOMPARE(applied, 1);
    // The tolerance of 2.5 frames is about 0.042 s, so the first row accepts roughly 0.478 to
    // 0.562 s.
    QVERIFY2(qAbs(applied_time - applied_at) < 2.5 * FRAME, qPrintable(QString::number(applied_time)));
}

void TestLobbyFrame::a_new_refresh_stops_the_running_one()
{
    RefreshLoadingOverlay overlay(window());
    int first = 0;
    int second = 0;
    overlay.show_for(QStringLiteral("A"), QStringLiteral("a"), [&first] { ++first; });
    // The first run is stopped before its end at about 0.52 s. Left running, it would call its
    // callback some 0.22 s into the second run, well within the second that is advanced below.
    _tree->advance_seconds(0.3);
    overlay.show_for(QStringLiteral("B"), QStringLiteral("b"), [&second] { ++second; });
    // Back at the starting value, so the bar begins anew instead of continuing from where the
    // first run stood.
    QCOMPARE(overlay.progress_bar()->value(), 8);
    _tree->advance_seconds(1.0);
    QCOMPARE(first, 0);
    QCOMPARE(second, 1);
    QCOMPARE(overlay.title_label()->text(), QStringLiteral("B"));
}

// A language change rewrites the captions. The mark for the chosen hero has to be put back from
// the selected team, or the seal would lose it.
void TestLobbyFrame::the_seal_stays_chosen_across_a_language_change()
{
    MainMenu* lobby = open_lobby();
    const QString base = QStringLiteral(
        "BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/BodyHBox/PreviewCard/Margin/VBox/CharSelectHBox/");
    auto* seal = qobject_cast<QAbstractButton*>(lobby->node(base + QStringLiteral("SealBtn")));
    auto* penguin = qobject_cast<QAbstractButton*>(lobby->node(base + QStringLiteral("PenguinBtn")));
    auto* badge = qobject_cast<QLabel*>(lobby->node(QStringLiteral(
        "BodyContainer/MainVBox/TabContainer/LobbyBrowser/CharacterSelector/Margin/HBox/ActiveTeamBadge")));
    seal->click();
    QCOMPARE(_nm->current_team(), 2);
    QCOMPARE(ButtonCaption::shown(seal), QStringLiteral("KUTUP FOKU (SEÇİLİ)"));
    QCOMPARE(badge->text(), QStringLiteral("Aktif Kahraman: Kutup Foku (Güçlü Buzul Muhafızı)"));
    _locale->set_language(QStringLiteral("en"));
    QCOMPARE(ButtonCaption::shown(seal), QStringLiteral("POLAR SEAL (SELECTED)"));
    // The other button gets its plain caption, so the mark does not appear on both.
    QCOMPARE(ButtonCaption::shown(penguin), QStringLiteral("PENGUIN"));
    QCOMPARE(badge->text(), QStringLiteral("Active Hero: Arctic Seal (Mighty Glacier Guardian)"));
    QCOMPARE(lobby->selected_team(), 2);
}

// The column "how" names the control that is pressed: the map's select button, the card itself or
// the start button.
void TestLobbyFrame::map_selection_hands_on_map_and_code_data()
{
    QTest::addColumn<bool>("private_room");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("map");
    QTest::newRow("Glacier Canyon card, public") << false << "select" << "Glacier Canyon";
    QTest::newRow("Frost Pyramid select button, private") << true << "select" << "Frost Pyramid";
    QTest::newRow("a press on the card's picture, private") << true << "picture" << "Frost Pyramid";
    // No card is touched in this row, so the expected map is the one the window starts with.
    QTest::newRow("START in a fresh window, private") << true << "start" << "Dazudoziz Arena";
}

void TestLobbyFrame::map_selection_hands_on_map_and_code()
{
    QFETCH(bool, private_room);
    QFETCH(QString, how);
    QFETCH(QString, map);
    QString code;
    // The modal keeps writing to the caller's string: a press on the toggle fills code. The string
    // must therefore outlive the window, which is why it is declared first.
    MapSelectModal select(code, window());
    select.setGeometry(window()->rect());
    select.show();
    // The simulated presses below go to positions inside widgets, so the window has to be on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QSignalSpy chosen(&select, &MapSelectModal::map_chosen);
    if (private_room) {
        // By default mouseClick presses the centre of the widget, which on a wide toggle may lie
        // outside the part that reacts. This press stays 8 pixels from the left edge, at half
        // height.
        QTest::mouseClick(select.private_toggle(), Qt::LeftButton, {}, QPoint(8, select.private_toggle()->height() / 2));
        QVERIFY(select.is_private());
        QCOMPARE(code.size(), 4);
        QCOMPARE(ButtonCaption::shown(select.start_button()), QStringLiteral("ÖZEL ODAYI BAŞLAT!"));
    } else {
        QCOMPARE(ButtonCaption::shown(select.start_button()), QStringLiteral("OYUNU BAŞLAT!"));
    }
    if (how == QLatin1String("select")) {
        QTest::mouseClick(select.select_button(map), Qt::LeftButton);
    } else if (how == QLatin1String("picture")) {
        // The position is relative to the card. Pressing the card itself must choose the map just
        // as its button does.
        QTest::mouseClick(select.map_card(map), Qt::LeftButton, {}, QPoint(40, 120));
    } else {
        QTest::mouseClick(select.start_button(), Qt::LeftButton);
    }
    // One press gives one signal. A press that both selects and starts must not announce the map
    // twice.
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).toString(), map);
    // A public game hands on an empty code, which is how the receiver can tell it from a private
    // one.
    QCOMPARE(chosen.first().at(1).toString(), private_room ? code : QString());
    QVERIFY(!select.isVisible());
}

void TestLobbyFrame::private_toggle_draws_keeps_and_drops_codes()
{
    QString code;
    {
        // The inner scope destroys this window while code lives on, which sets up the second
        // window further down.
        MapSelectModal select(code, window());
        select.show();
        select.private_toggle()->click();
        const QString first = code;
        QCOMPARE(select.code_label()->text(), QStringLiteral("KOD: ") + first);
        // The 32 permitted characters leave out I, O, 0 and 1, which are easily mistaken for one
        // another when a code is read out.
        for (const QChar c : first) {
            QVERIFY(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").contains(c));
        }
        select.private_toggle()->click();
        // Switching off drops the code for good, so switching on again has to draw a new one.
        QVERIFY(code.isEmpty());
        QVERIFY(select.code_box()->isHidden());
        select.private_toggle()->click();
        QVERIFY(!code.isEmpty());
    }
    // A window closed with the switch on leaves the code: the next starts public and shows it again.
    const QString kept = code;
    _locale->set_language(QStringLiteral("en"));
    MapSelectModal next(code, window());
    QVERIFY(!next.is_private());
    QCOMPARE(ButtonCaption::shown(next.start_button()), QStringLiteral("START GAME!"));
    // The old code is still held, but it is not shown until the switch is on. The KOD prefix stays
    // the same in English.
    QCOMPARE(next.code_label()->text(), QStringLiteral("KOD: ----"));
    next.private_toggle()->click();
    // Because code is not empty, the toggle shows the kept one instead of drawing another.
    QCOMPARE(next.code_label()->text(), QStringLiteral("KOD: ") + kept);
}

void TestLobbyFrame::copy_confirmation_hides_1_8_s_after_the_first_press()
{
    QString code;
    MapSelectModal select(code, window());
    select.show();
    // In a public window there is no code to copy, so the press must not show a confirmation.
    select.copy_button()->click();
    QVERIFY(select.copy_confirmation()->isHidden());
    select.private_toggle()->click();
    select.copy_button()->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    QVERIFY(select.copy_confirmation()->isVisible());
    _tree->advance_seconds(1.0);
    // The second press comes 1.0 s after the first and must not restart the 1.8 s. The
    // confirmation is still there at 1.75 s and gone at 1.85 s; a restart would have kept it until
    // 2.8 s.
    select.copy_button()->click();
    _tree->advance_seconds(0.75);
    QVERIFY(select.copy_confirmation()->isVisible());
    _tree->advance_seconds(0.1);
    QVERIFY(select.copy_confirmation()->isHidden());
}

void TestLobbyFrame::matchmaking_status_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("map");
    const QColor red = QColor::fromRgbF(1.0f, 0.35f, 0.35f);
    const QColor yellow = QColor::fromRgbF(1.0f, 0.85f, 0.25f);
    // This row and the next mark the colour limit: a countdown of 5 is red, 6 is still yellow.
    QTest::newRow("5 is red") << "tr" << QByteArray(R"({"countdown":5,"playerCount":3,"maxPlayers":10})") << "5" << red
                              << "👥 Oyuncular: 3 / 10" << "Harita: Frost Pyramid";
    QTest::newRow("6 is yellow") << "tr" << QByteArray(R"({"countdown":6,"playerCount":3,"maxPlayers":10})") << "6"
                                 << yellow << "👥 Oyuncular: 3 / 10" << "Harita: Frost Pyramid";
    // Missing fields fall back to a countdown of 20, 1 player and a maximum of 10. Without a
    // mapName the map label is left alone.
    QTest::newRow("empty status gives 20, 1 / 10, map unchanged") << "tr" << QByteArray("{}") << "20" << yellow
                                                                  << "👥 Oyuncular: 1 / 10" << "Harita: Frost Pyramid";
    // The fraction is cut off, not rounded, as rounding would show 8.
    QTest::newRow("7.9 shows 7") << "en" << QByteArray(R"({"countdown":7.9,"mapName":"Glacier Canyon"})") << "7"
                                 << yellow << "👥 Players: 1 / 10" << "Map: Glacier Canyon";
    // 1e40 does not fit an integer, so the value has to be limited before it is converted; it
    // becomes 9999, and -3 players become 0. The map line stays Turkish because the status carries
    // no mapName and the label is not rewritten.
    QTest::newRow("huge numbers are clamped") << "en" << QByteArray(R"({"countdown":1e40,"playerCount":-3})") << "9999"
                                              << yellow << "👥 Players: 0 / 10" << "Harita: Frost Pyramid";
}

void TestLobbyFrame::matchmaking_status()
{
    QFETCH(QString, lang);
    QFETCH(QByteArray, status);
    QFETCH(QString, countdown);
    QFETCH(QColor, colour);
    QFETCH(QString, count);
    QFETCH(QString, map);
    MatchmakingModal window_under_test(window());
    // The window is filled while the language is still Turkish, and only then does the row's
    // language apply. This order is what leaves "Harita" in the row with the huge numbers.
    window_under_test.show_quick_match_start(QStringLiteral("Frost Pyramid"));
    _locale->set_language(lang);
    window_under_test.apply_status(Json::parse(status));
    QCOMPARE(window_under_test.countdown_label()->text(), countdown);
    QCOMPARE(window_under_test.countdown_color(), colour);
    QCOMPARE(window_under_test.count_label()->text(), count);
    QCOMPARE(window_under_test.map_label()->text(), map);
}

void TestLobbyFrame::the_arena_is_entered_once_and_never_without_a_room()
{
    MainMenu* lobby = open_lobby();
    _tree->advance_seconds(0.5);
    // Without a room id the join is refused and the lobby does not start to leave.
    QVERIFY(!lobby->_join_room(QString(), 1));
    QVERIFY(!lobby->is_transitioning());
    QSignalSpy changes(_tree.get(), &SceneTree::scene_changed);

    // A start while nobody waits is not followed.
    _nm->set_current_room_id(QStringLiteral("room_quick_1"));
    // A room id is set here, so the start is ignored only because matchmaking is not active.
    lobby->_on_match_start_received({});
    QVERIFY(!lobby->is_transitioning());

    lobby->_start_quick_matchmaking(QStringLiteral("Frost Pyramid"));
    QVERIFY(lobby->matchmaking_modal()->isVisible());
    QCOMPARE(lobby->matchmaking_modal()->countdown_label()->text(), QStringLiteral("20"));
    // Both messages can lead into the arena. The first begins the transition and ends matchmaking,
    // and the second must then find nothing left to do.
    lobby->_on_match_start_received({});
    lobby->_on_room_joined(QStringLiteral("room_quick_1"), QStringLiteral("p"));
    QVERIFY(lobby->is_transitioning());
    QVERIFY(!lobby->is_matchmaking_active());
    _tree->advance(FRAME);
    // Two scene changes here would mean that both messages were followed.
    QCOMPARE(changes.size(), 1);
    QCOMPARE(_tree->current_scene_path(), ARENA);
}

void TestLobbyFrame::a_dropped_scene_change_leaves_the_lobby_free()
{
    MainMenu* lobby = open_lobby();
    _tree->advance_seconds(0.5);
    // Another change holds the guard: the lobby's is refused and it does not count as leaving.
    QVERIFY(_nm->change_scene_safely(LOBBY));
    // The lobby must undo its attempt fully: the call returns false, no transition is marked and
    // no room id remains. Otherwise it would count as leaving although the scene never changes,
    // and a later join would be blocked.
    QVERIFY(!lobby->_join_room(QStringLiteral("room_frostbite_1"), 2));
    QVERIFY(!lobby->is_transitioning());
    QVERIFY(_nm->current_room_id().isEmpty());
}

QTEST_MAIN(TestLobbyFrame)
#include "tst_lobby_frame.moc"

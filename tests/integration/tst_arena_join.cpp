// The arena screen joining its room as the game server sees it: a real NetworkManager on a
// hand-stepped frame clock against the peer server on 127.0.0.1, and what the player sees.

#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaWorld.h"
#include "arena/MapEnvironment.h"
#include "arena/components/ArenaCharacter.h"
#include "audio/AudioManager.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/render3d/Node3D.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "support/ScreenDriver.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Opens the arena screen against a local peer server and checks both what the HUD shows and what
// the server received, from the first join through errors, confirmations and reconnects to
// leaving. The tests call open_arena() to make the arena the current scene, then let frames pass
// until a condition holds. They share _arena, which open_arena() fills and which turns null once
// the screen is destroyed. The server keeps one list of received frames, and frames_on() and
// actions_on() cut it down to a single connection. Tests that press HUD buttons call show_window()
// first, because the presses go through the window.
constexpr double FRAME = 1.0 / 60.0;

const QString ARENA = QString::fromLatin1(ArenaGame::SCENE_PATH);
// Where the arena is expected to end up after a refused join or a press of the leave button.
const QString LOBBY = QStringLiteral("scenes/MainMenu");

// Answers as a mobile platform on whatever machine the tests run. It still casts to ArenaGame, so
// open_arena() treats both kinds of screen alike.
class PhoneArena : public ArenaGame {
    Q_OBJECT

public:
    bool _is_mobile() const override { return true; }
};

// "#rrggbb" of the label's text as drawn.
QString shown_color(QLabel* label)
{
    // Style sheet colours reach the palette when the widget is polished, which otherwise waits
    // until it is first shown. Without this, a label in a window not yet shown could report its
    // default colour.
    label->ensurePolished();
    return label->palette().color(label->foregroundRole()).name();
}

// ordered_json keeps the keys in the order they are written, so the text sent matches the literal
// in the test.
QByteArray server_message(const nlohmann::ordered_json& message)
{
    return QByteArray::fromStdString(message.dump());
}

}  // namespace

// QObject stands first among the bases because moc requires it. Qt Test runs init() and cleanup()
// around each data row, not once per function, so rows do not share a client.
class TestArenaJoin : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opening_joins_the_default_room_and_every_reconnect_rejoins();
    void server_error_shows_the_message_and_returns_to_the_lobby_data();
    void server_error_shows_the_message_and_returns_to_the_lobby();
    void join_confirmation_takes_a_given_player_id_and_the_map_data();
    void join_confirmation_takes_a_given_player_id_and_the_map();
    void each_team_starts_facing_the_other_side_data();
    void each_team_starts_facing_the_other_side();
    void touch_controls_follow_the_platform_data();
    void touch_controls_follow_the_platform();
    void language_and_sound_toggles_update_the_hud();
    void leave_button_leaves_once();

private:
    void open_arena(bool phone = false);
    // The actions the server received on one connection, in order.
    QStringList actions_on(int connection) const;
    QList<PeerFrame> frames_on(int connection) const;
    bool has_action(int connection, const char* action) const { return actions_on(connection).contains(action); }
    QLabel* status_label() const { return _arena->hud().nodes().network_status; }
    // Gives -1 while no client is connected, so has_action() can be polled before the socket
    // opens. The list is read anew on each call, which is why the reconnect test stores the first
    // id before dropping it.
    int first_connection() const { return _server->client_ids().value(0, -1); }
    // A HUD button pressed through the window as the player reaches it: a tap on a phone, a click
    // with the mouse freed by Escape on a desktop.
    bool press(QWidget* button, bool phone = false);

    QPointer<ArenaGame> _arena;
};

void TestArenaJoin::init()
{
    // The Turkish device locale is why the tests expect Turkish captions unless they switch the
    // language themselves.
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR")}));
    register_arena();
    register_lobby_stand_in();
}

void TestArenaJoin::cleanup()
{
    tear_down_client();
}

void TestArenaJoin::open_arena(bool phone)
{
    if (phone) {
        // Registered under the same path that is opened below, so it has to happen before the
        // scene change.
        _tree->register_scene(ARENA, [] { return new PhoneArena(); });
    }
    QVERIFY(_tree->change_scene_to_file(ARENA));
    // The scene change is completed by the next frame, so the current scene is read after it.
    _tree->advance(FRAME);
    _arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(_arena);
    QCOMPARE(ArenaGame::instance(), _arena.data());
    // The cast converts to the base pointer type so that both sides of the comparison have the
    // same type.
    QCOMPARE(ArenaHost::instance(), static_cast<ArenaHost*>(_arena.data()));
}

bool TestArenaJoin::press(QWidget* button, bool phone)
{
    QWidget* window = _tree->window();
    if (!phone) {
        return ScreenDriver::click_with_free_mouse(window, button);
    }
    return ScreenDriver::tap_on_screen(window, button, [this] {
        // The predicate is false on its first check (1 <= 0) and true on its second (0 <= 0), so
        // the wait cannot end at once.
        int left = 1;
        frames_until([&left] { return left-- <= 0; });
    });
}

// Returns copies in the order of arrival, so at(0) is the first thing the connection sent. An
// unknown id gives an empty list.
QList<PeerFrame> TestArenaJoin::frames_on(int connection) const
{
    QList<PeerFrame> frames;
    for (const PeerFrame& frame : _server->received_frames()) {
        if (frame.connection_id == connection) {
            frames << frame;
        }
    }
    return frames;
}

// Holds one entry per frame, in the same order as frames_on(), so counting an action counts the
// frames that carried it.
QStringList TestArenaJoin::actions_on(int connection) const
{
    QStringList actions;
    for (const PeerFrame& frame : frames_on(connection)) {
        actions << Json::get_text(frame.json, "action");
    }
    return actions;
}

void TestArenaJoin::opening_joins_the_default_room_and_every_reconnect_rejoins()
{
    // No room is set beforehand, so the room id in the join frames below must come from opening
    // the arena.
    QVERIFY(_nm->current_room_id().isEmpty());
    open_arena();
    QCOMPARE(status_label()->text(), QStringLiteral("🟡 Bağlanıyor..."));
    QCOMPARE(shown_color(status_label()), ArenaGame::CONNECTING_COLOR.name());

    QVERIFY(frames_until([this] { return has_action(first_connection(), "join"); }));
    const QList<PeerFrame> first = frames_on(first_connection());
    // The arena's own join goes out as soon as the socket opens, ahead of the auth.
    QCOMPARE(Json::get_text(first.at(0).json, "action"), QStringLiteral("join"));
    // A connection may have sent more than one join by now, so all of them must name the same room
    // and team.
    for (const PeerFrame& frame : first) {
        if (Json::get_text(frame.json, "action") == QLatin1String("join")) {
            QCOMPARE(Json::get_text(frame.json, "roomId"), QStringLiteral("room_frostbite_1"));
            QCOMPARE(Json::get_int(frame.json, "team"), 1);
        }
    }
    QCOMPARE(status_label()->text(), QStringLiteral("🟢 Bağlı"));
    QCOMPARE(shown_color(status_label()), ArenaGame::CONNECTED_COLOR.name());

    const int first_id = first_connection();
    QVERIFY(_server->disconnect_client(first_id));
    QVERIFY(frames_until([this] { return status_label()->text() == QStringLiteral("🔴 Bağlantı Koptu"); }));
    QCOMPARE(shown_color(status_label()), ArenaGame::DISCONNECTED_COLOR.name());

    // NetworkManager reconnects by itself; the arena enters the room again before anything else.
    const auto reconnected = [&] {
        const QList<int> ids = _server->client_ids();
        // The list can be empty between connections or still end with the dropped one, and a new
        // connection may not have spoken yet. The last condition also makes at(0) below valid.
        return !ids.isEmpty() && ids.last() != first_id && !frames_on(ids.last()).isEmpty();
    };
    QVERIFY(frames_until(reconnected));
    const PeerFrame rejoin = frames_on(_server->client_ids().last()).at(0);
    QCOMPARE(Json::get_text(rejoin.json, "action"), QStringLiteral("join"));
    QCOMPARE(Json::get_text(rejoin.json, "roomId"), QStringLiteral("room_frostbite_1"));
    QCOMPARE(status_label()->text(), QStringLiteral("🟢 Bağlı"));
}

void TestArenaJoin::server_error_shows_the_message_and_returns_to_the_lobby_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("message");
    QTest::newRow("turkish") << "tr" << "Oda dolu";
    QTest::newRow("english keeps the Turkish prefix") << "en" << "Room is full";
    QTest::newRow("markup is shown as text") << "tr" << "<b>Oda</b> &amp; <i>dolu</i>";
}

void TestArenaJoin::server_error_shows_the_message_and_returns_to_the_lobby()
{
    QFETCH(QString, lang);
    QFETCH(QString, message);
    // Set before the screen opens, so the arena starts in the row's language.
    _locale->set_language(lang);
    open_arena();
    QVERIFY(frames_until([this] { return has_action(first_connection(), "join"); }));
    // Confirms the mouse starts captured, so that finding it visible later shows a real change.
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Captured);

    QVERIFY(_server->push(first_connection(), server_message({{"type", "error"}, {"error", "room_full"},
                                                                {"message", message.toStdString()}})));
    const QString expected = QStringLiteral("Giriş Başarısız: ") + message;
    QVERIFY(frames_until([&] { return status_label()->text() == expected; }));
    // text() returns the same string in either format, so the format has to be checked too. As
    // rich text the tags would disappear and &amp; would be drawn as a plain ampersand.
    QCOMPARE(status_label()->textFormat(), Qt::PlainText);
    QCOMPARE(shown_color(status_label()), ArenaGame::JOIN_FAILED_COLOR.name());

    // What the screen had done when the lobby took over.
    QString room_at_change = QStringLiteral("(no change)");
    // Like the room text above, this starts at a value the checks below reject, so they fail if
    // the scene change is never signalled.
    Input::MouseMode mouse_at_change = Input::MouseMode::Captured;
    connect(_tree.get(), &SceneTree::scene_changed, this, [&] {
        room_at_change = _nm->current_room_id();
        mouse_at_change = Input::mouse_mode();
    });

    // The message must stay up at 1.7 s and the lobby must be there at 1.7 + 0.15 = 1.85 s, which
    // brackets the delay from both sides.
    _tree->advance_seconds(1.7);
    QCOMPARE(_tree->current_scene_path(), ARENA);
    QCOMPARE(status_label()->text(), expected);
    _tree->advance_seconds(0.15);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    QVERIFY(_arena.isNull());
    QCOMPARE(ArenaGame::instance(), nullptr);
    QCOMPARE(ArenaHost::instance(), nullptr);
    // The room was left and the mouse freed before the change.
    QCOMPARE(room_at_change, QString());
    QCOMPARE(mouse_at_change, Input::MouseMode::Visible);
    QVERIFY(frames_until([this] { return has_action(first_connection(), "leave"); }));

    // The freed screen hears nothing any more: a later error changes nothing.
    QVERIFY(_server->push(first_connection(), server_message({{"type", "error"}, {"message", "again"}})));
    // Longer than the 1.85 s in which the first error led to the lobby, so a delayed reaction
    // would have time to show.
    _tree->advance_seconds(2.0);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
}

void TestArenaJoin::join_confirmation_takes_a_given_player_id_and_the_map_data()
{
    QTest::addColumn<QString>("player_id");
    QTest::addColumn<QString>("map_name");
    QTest::addColumn<QString>("expected_id");
    QTest::addColumn<bool>("canyon");
    QTest::newRow("empty id keeps the own one") << "" << "" << "p_test" << false;
    QTest::newRow("given id replaces it") << "p_server_7" << "" << "p_server_7" << false;
    QTest::newRow("new map sets the flags again") << "" << "Glacier Canyon" << "p_test" << true;
}

void TestArenaJoin::join_confirmation_takes_a_given_player_id_and_the_map()
{
    QFETCH(QString, player_id);
    QFETCH(QString, map_name);
    QFETCH(QString, expected_id);
    QFETCH(bool, canyon);
    open_arena();
    // The starting id and map flag are checked first, so the values after the reply can be put
    // down to the reply.
    QCOMPARE(_arena->match_state().local_player_id(), QStringLiteral("p_test"));
    QVERIFY(!_arena->map_environment().flags().is_canyon);
    QVERIFY(frames_until([this] { return has_action(first_connection(), "join"); }));

    // Created before the reply is pushed, so the signal cannot be missed.
    QSignalSpy joined(_nm.get(), &NetworkManager::room_joined);
    nlohmann::ordered_json reply = {{"type", "joined"}, {"roomId", "room_frostbite_1"},
                                    {"playerId", player_id.toStdString()}, {"team", 1}};
    // Rows without a map leave the key out altogether instead of sending an empty name.
    if (!map_name.isEmpty()) {
        reply["mapName"] = map_name.toStdString();
    }
    QVERIFY(_server->push(first_connection(), server_message(reply)));
    QVERIFY(frames_until([&] { return joined.count() == 1; }));
    QCOMPARE(_arena->match_state().local_player_id(), expected_id);
    QCOMPARE(_arena->map_environment().flags().is_canyon, canyon);
    // The drop distance follows the map as well: 24 in the canyon and 15 elsewhere. This shows
    // that the new map reaches the snowball rules and not just the environment flags.
    QCOMPARE(_arena->get_snowball_drop_start_distance(), canyon ? 24.0f : 15.0f);
}

void TestArenaJoin::each_team_starts_facing_the_other_side_data()
{
    QTest::addColumn<int>("team");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<QString>("figure");
    QTest::addColumn<float>("spawn_z");
    // Team 1 spawns at negative z and looks along +z at yaw 0, while team 2 spawns at positive z
    // and is turned by 180, so both look toward the middle.
    QTest::newRow("penguins look along +z") << 1 << 0.0f << "PenguinCharacter" << -ArenaGame::SPAWN_DISTANCE;
    QTest::newRow("seals turn 180 degrees") << 2 << 180.0f << "SealCharacter" << ArenaGame::SPAWN_DISTANCE;
}

void TestArenaJoin::each_team_starts_facing_the_other_side()
{
    QFETCH(int, team);
    QFETCH(float, yaw);
    QFETCH(QString, figure);
    QFETCH(float, spawn_z);
    // The team must be set before the screen opens, because the yaw, figure and spawn point are
    // checked right after opening.
    _nm->set_current_team(team);
    open_arena();
    // The yaw is held by the controls, the simulation and the camera rig, and all three must agree
    // from the start.
    QCOMPARE(_arena->controls().camera_yaw, yaw);
    QCOMPARE(_arena->local_player().sim.local_yaw, yaw);
    QCOMPARE(_arena->world().camera_rig()->rotation_degrees().y(), yaw);

    ArenaCharacter* character = _arena->local_character();
    QVERIFY(character);
    // inherits() compares class names through the meta-object, so the row can name the figure as
    // text.
    QVERIFY(character->inherits(qPrintable(figure)));
    QCOMPARE(team_number(character->team), team);
    QCOMPARE(character->parent_node(), _arena->world().entities());
    QCOMPARE(character->position().z(), spawn_z);

    QVERIFY(frames_until([this] { return has_action(first_connection(), "join"); }));
    for (const PeerFrame& frame : frames_on(first_connection())) {
        if (Json::get_text(frame.json, "action") == QLatin1String("join")) {
            QCOMPARE(Json::get_int(frame.json, "team"), team);
        }
    }
}

void TestArenaJoin::touch_controls_follow_the_platform_data()
{
    QTest::addColumn<bool>("phone");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("captured");
    QTest::newRow("desktop hides them and captures the mouse") << false << "Mobil Tuşlar: KAPALI" << true;
    QTest::newRow("phone shows them and leaves the mouse free") << true << "Mobil Tuşlar: AÇIK" << false;
}

void TestArenaJoin::touch_controls_follow_the_platform()
{
    QFETCH(bool, phone);
    QFETCH(QString, caption);
    QFETCH(bool, captured);
    open_arena(phone);
    const ArenaHud::Nodes& hud = _arena->hud().nodes();
    QCOMPARE(_arena->match_state().mobile_controls_visible(), phone);
    // isHidden() reads the widget's own hidden flag. isVisible() would be false here in both rows,
    // because the window is not shown until later.
    QCOMPARE(hud.controls->isHidden(), !phone);
    QCOMPARE(hud.touch_toggle->text(), caption);
    QCOMPARE(Input::mouse_mode() == Input::MouseMode::Captured, captured);

    // The toggle flips the controls and its caption follows.
    QVERIFY(show_window());
    QVERIFY(press(hud.touch_toggle, phone));
    // The expectation is the reverse of the one before the press: on a desktop the controls go
    // from hidden to shown, on a phone from shown to hidden.
    QCOMPARE(hud.controls->isHidden(), phone);
    QCOMPARE(hud.touch_toggle->text(), phone ? QStringLiteral("Mobil Tuşlar: KAPALI") : QStringLiteral("Mobil Tuşlar: AÇIK"));
    if (captured) {
        // The click freed the mouse; Escape takes it back for the way out below.
        QTest::keyClick(_tree->window()->windowHandle(), Qt::Key_Escape);
        QCOMPARE(Input::mouse_mode(), Input::MouseMode::Captured);
    }

    // Whatever way the screen goes, the next one gets a free mouse.
    QVERIFY(_tree->change_scene_to_file(LOBBY));
    _tree->advance(FRAME);
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Visible);
}

void TestArenaJoin::language_and_sound_toggles_update_the_hud()
{
    AudioManager::Settings settings;
    settings.music_server_url = QString();
    // The HUD is not handed this object, yet its toggle is expected to mute it, so it is built
    // before the screen opens.
    AudioManager audio(settings);
    open_arena();
    // The status text is compared after the language switch, so the connection has to be up by
    // then.
    QVERIFY(frames_until([this] { return _nm->is_connected_to_server(); }));
    const ArenaHud::Nodes& hud = _arena->hud().nodes();
    QCOMPARE(hud.leave_button->text(), QStringLiteral("Lobi"));
    QCOMPARE(hud.lang_toggle->text(), QStringLiteral("TR | EN"));
    QCOMPARE(hud.audio_toggle->text(), QStringLiteral("🔊"));

    QVERIFY(show_window());
    QVERIFY(press(hud.lang_toggle));
    QCOMPARE(_locale->current_lang(), QStringLiteral("en"));
    QCOMPARE(hud.leave_button->text(), QStringLiteral("Lobby"));
    QCOMPARE(hud.lang_toggle->text(), QStringLiteral("EN | TR"));
    // Captions that carry a state are translated with that state kept: the touch controls are
    // still off and the status is still connected.
    QCOMPARE(hud.touch_toggle->text(), QStringLiteral("Touch Controls: OFF"));
    QCOMPARE(status_label()->text(), QStringLiteral("🟢 Connected"));

    QVERIFY(press(hud.audio_toggle));
    QVERIFY(audio.is_muted());
    QCOMPARE(hud.audio_toggle->text(), QStringLiteral("🔇"));
    // A change made elsewhere reaches the caption too.
    audio.set_muted(false);
    QCOMPARE(hud.audio_toggle->text(), QStringLiteral("🔊"));
}

void TestArenaJoin::leave_button_leaves_once()
{
    open_arena();
    QVERIFY(frames_until([this] { return has_action(first_connection(), "join"); }));
    QAbstractButton* leave = _arena->hud().nodes().leave_button;
    // Counts the clicks that reached the button. Without it, a single leave could simply mean that
    // the second press missed.
    QSignalSpy pressed(leave, &QAbstractButton::clicked);
    QVERIFY(show_window());
    // Both presses come before the next frame, while the screen still stands.
    QVERIFY(press(leave));
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Visible);
    QVERIFY(press(leave));
    QCOMPARE(pressed.count(), 2);
    QVERIFY(frames_until([this] { return _tree->current_scene_path() == LOBBY; }));
    QVERIFY(frames_until([this] { return has_action(first_connection(), "leave"); }));
    // The predicate is never true, so the wait runs to its limit and a second leave would have
    // time to arrive. Its result is false by design and is not checked.
    frames_until([] { return false; }, 100);
    QCOMPARE(actions_on(first_connection()).count(QStringLiteral("leave")), 1);
}

// The .moc include that follows is needed because the Q_OBJECT classes are declared in a source
// file and not in a header.
QTEST_MAIN(TestArenaJoin)
#include "tst_arena_join.moc"

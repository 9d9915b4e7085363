// The road from sign-in through the lobby into a match and back, as a player takes it: clicks on
// the window, a real NetworkManager on a hand-stepped clock, and the peer server on 127.0.0.1
// playing the server's side (rooms, private rooms, quick matchmaking with its countdown).

#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "engine/SceneTree.h"
#include "lobby/MainMenu.h"
#include "lobby/MapSelectModal.h"
#include "lobby/MatchPrepModal.h"
#include "lobby/MatchmakingModal.h"
#include "lobby/RoomCard.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerRoom.h"
#include "peer/PeerServer.h"
#include "support/LobbyFixture.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

// Every test signs in as a guest, clicks its way through the modals and then compares two views:
// what the window and the client's NetworkManager show, and what the peer server holds in its
// rooms. The shared server, clock and window come from LobbyFixture. play_seconds() steps a fixed
// time, while play_until() steps until its condition holds and returns whether it did, which is
// why it sits inside QVERIFY.
class TestLobbyRoad : public QObject, protected LobbyFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quick_play_through_matchmaking_into_the_arena_and_back();
    void private_room_is_created_joined_and_its_code_copied();
    void a_room_card_joins_its_room_as_the_chosen_team();
    void a_cancel_sticks_when_the_server_answers_late();
    void a_failed_private_room_shows_a_message_and_copies_nothing();

private:
    void launch_quick_play_on(const QString& map, int team);
    int people_in(const QString& room_id) const;
    QString room_of_player() const;
};

void TestLobbyRoad::initTestCase()
{
    set_up_once();
}

// Leaves the player signed out, so that a test can script the server's replies before it signs in.
// The window has to be shown because the tests work by clicking on it.
void TestLobbyRoad::init()
{
    QVERIFY(set_up_signed_out());
    QVERIFY(show_window());
}

void TestLobbyRoad::cleanup()
{
    tear_down_lobby();
}

// Goes from the lobby through the map choice to the launch click. Team 1 is the penguins, any
// other value the seals. It returns right after the click without stepping the clock, so the
// caller can still act before the server has answered.
void TestLobbyRoad::launch_quick_play_on(const QString& map, int team)
{
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton"))));
    // The next modal needs stepped frames before it can be found and clicked.
    play_seconds(0.3);
    MapSelectModal* select = lobby()->map_select_modal();
    QVERIFY(select && select->isVisible());
    QVERIFY(click(select->select_button(map)));
    play_seconds(0.3);
    MatchPrepModal* prep = lobby()->match_prep_modal();
    QVERIFY(prep && prep->isVisible());
    QCOMPARE(prep->map(), map);
    QVERIFY(click(team == 1 ? prep->penguin_button() : prep->seal_button()));
    // The choice must have reached the NetworkManager before the launch.
    QCOMPARE(_nm->current_team(), team);
    QVERIFY(click(prep->launch_button()));
}

int TestLobbyRoad::people_in(const QString& room_id) const
{
    const PeerRoom* room = _server->game()->room(room_id);
    return room ? room->match().people() : -1;
}

// Asks the server, not the client: goes through its rooms for a match that holds the player's id
// and returns the first one. An empty string means the player is in no room, which the cancel test
// relies on.
QString TestLobbyRoad::room_of_player() const
{
    for (const QString& id : _server->game()->room_ids()) {
        if (_server->game()->room(id)->match().find(_nm->player_id())) {
            return id;
        }
    }
    return {};
}

void TestLobbyRoad::quick_play_through_matchmaking_into_the_arena_and_back()
{
    sign_in_as_guest();
    launch_quick_play_on(QStringLiteral("Glacier Canyon"), 2);
    // The launch closes the preparation modal within the click itself; no time has been stepped
    // since.
    QVERIFY(!lobby()->match_prep_modal());
    MatchmakingModal* waiting = lobby()->matchmaking_modal();
    QVERIFY(waiting && waiting->isVisible());
    QVERIFY(lobby()->is_matchmaking_active());
    QCOMPARE(waiting->map_label()->text(), QStringLiteral("Harita: Glacier Canyon"));

    // The server's countdown reaches the window, red in its last five seconds.
    QVERIFY(play_until([waiting] { return waiting->countdown_label()->text() == QLatin1String("2"); }));
    QCOMPARE(waiting->countdown_color(), QColor::fromRgbF(1.0f, 0.35f, 0.35f));
    QCOMPARE(waiting->count_label()->text(), QStringLiteral("👥 Oyuncular: 1 / 10"));

    QVERIFY(play_until([this] { return _tree->current_scene_path() == ARENA; }));
    const QString room = room_of_player();
    QVERIFY(room.startsWith(QLatin1String("room_quick_")));
    // The 2 chosen in the modal has to arrive in the server's match, and the map has to agree on
    // both sides.
    QCOMPARE(_server->game()->room(room)->match().find(_nm->player_id())->team, 2);
    QCOMPARE(_server->game()->room(room)->map_name(), QStringLiteral("Glacier Canyon"));
    QCOMPARE(_nm->current_room_map(), QStringLiteral("Glacier Canyon"));

    auto* arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(arena);
    play_seconds(0.6);
    QVERIFY(click(arena->hud().nodes().leave_button));
    // The scene path alone is not enough: the next line uses lobby(), so the wait also covers the
    // lobby being there.
    QVERIFY(play_until([this] { return _tree->current_scene_path() == LOBBY && lobby(); }));
    // The lobby the player returns to must not be stuck in a change of scene.
    QVERIFY(!lobby()->is_transitioning());
}

void TestLobbyRoad::private_room_is_created_joined_and_its_code_copied()
{
    sign_in_as_guest();
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton"))));
    play_seconds(0.3);
    MapSelectModal* select = lobby()->map_select_modal();
    QVERIFY(click(select->private_toggle()));
    const QString code = lobby()->current_create_invite_code();
    QCOMPARE(code.size(), 4);
    QCOMPARE(select->code_label()->text(), QStringLiteral("KOD: ") + code);
    // The clipboard belongs to the whole desktop and may hold anything; emptied here, it can show
    // later that the launch click copied nothing yet.
    QGuiApplication::clipboard()->clear();
    QVERIFY(click(select->select_button(QStringLiteral("Frost Pyramid"))));
    play_seconds(0.3);
    MatchPrepModal* prep = lobby()->match_prep_modal();
    QVERIFY(prep);
    QCOMPARE(prep->code_tag()->text(), QStringLiteral("•  🔒 Özel Oda Kodu: ") + code);
    QCOMPARE(ButtonCaption::shown(prep->launch_button()), QStringLiteral("🔒 ÖZEL ODAYI BAŞLAT!"));
    QVERIFY(click(prep->launch_button()));
    // Nothing is copied before the room exists.
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());

    QVERIFY(play_until([this] { return _tree->current_scene_path() == ARENA; }));
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    const PeerHttpRequest* create = nullptr;
    // There is no break, so the last matching request is the one examined.
    for (const PeerHttpRequest& request : _server->received_requests()) {
        if (request.path == QLatin1String("/api/rooms/create")) {
            create = &request;
        }
    }
    QVERIFY(create);
    const nlohmann::ordered_json body = create->json();
    // Each fallback given to value() differs from the expected value, so a key missing from the
    // request fails. For botCount the expected value is 0, hence the -1.
    QCOMPARE(QString::fromStdString(body.value("roomName", "")), QStringLiteral("Özel Oda #") + code);
    QCOMPARE(body.value("maxPlayers", 0), 10);
    QCOMPARE(body.value("botCount", -1), 0);
    QCOMPARE(body.value("requireInviteCode", false), true);
    QCOMPARE(QString::fromStdString(body.value("inviteCode", "")), code);
    // The arena may open before the server has put the player into the match, so this waits for
    // the room and does not just compare it.
    QVERIFY(play_until([this] { return room_of_player().startsWith(QLatin1String("room_private_")); }));
    QCOMPARE(_server->game()->room(room_of_player())->invite_code(), code);
}

void TestLobbyRoad::a_room_card_joins_its_room_as_the_chosen_team()
{
    sign_in_as_guest();
    RoomCard* card = nullptr;
    for (RoomCard* c : lobby()->room_list()->cards()) {
        // Picked by room id, not by position, so the order of the cards in the list does not
        // matter.
        if (c->room_id() == QLatin1String(PeerGame::SECOND_ROOM_ID)) {
            card = c;
        }
    }
    QVERIFY(card);
    QVERIFY(click(card->seal_button()));
    // Checked before any step: the click alone must mark the card as joining, ahead of the
    // server's answer.
    QVERIFY(card->is_joining());
    QVERIFY(play_until([this] { return _tree->current_scene_path() == ARENA; }));
    // Two waits, since the client's scene and the server's match need not change in the same step.
    QVERIFY(play_until([this] { return room_of_player() == QLatin1String(PeerGame::SECOND_ROOM_ID); }));
    QCOMPARE(_server->game()->room(room_of_player())->match().find(_nm->player_id())->team, 2);
}

void TestLobbyRoad::a_cancel_sticks_when_the_server_answers_late()
{
    sign_in_as_guest();
    launch_quick_play_on(QStringLiteral("Dazudoziz Arena"), 1);
    // Cancelled before the server's answer came in: its matchmaking room is left once it comes.
    QVERIFY(click(lobby()->matchmaking_modal()->cancel_button()));
    // The cancel has to show at once, without waiting for the server.
    QVERIFY(!lobby()->is_matchmaking_active());
    QVERIFY(!lobby()->matchmaking_modal()->isVisible());
    // Gives the late answer time to arrive and be dealt with. Afterwards the client must still be
    // in the lobby and the server must have the player in no room.
    play_seconds(5.0);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    QVERIFY(room_of_player().isEmpty());
    QVERIFY(!lobby()->is_transitioning());

    // A start that nobody waits for does not move the lobby.
    _server->push_all(R"({"type":"match_start","roomId":"room_quick_9","mapName":"Dazudoziz Arena"})");
    // The pushed message needs stepped frames to reach the lobby; without them the scene check
    // would pass before anything had arrived.
    play_seconds(0.5);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
}

void TestLobbyRoad::a_failed_private_room_shows_a_message_and_copies_nothing()
{
    // Scripted before signing in, so the error is in place when the launch asks for the room.
    _server->script_http(QStringLiteral("POST"), QStringLiteral("/api/rooms/create"), 500, R"({"success":false})");
    sign_in_as_guest();
    QVERIFY(click(lobby()->node(QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/QuickPlayButton"))));
    play_seconds(0.3);
    QVERIFY(click(lobby()->map_select_modal()->private_toggle()));
    QVERIFY(click(lobby()->map_select_modal()->start_button()));
    play_seconds(0.3);
    // Emptied after the code has been made and just before the launch, so any text found later was
    // copied by the launch.
    QGuiApplication::clipboard()->clear();
    QVERIFY(click(lobby()->match_prep_modal()->launch_button()));
    QVERIFY(play_until([this] { return lobby()->message_label()->isVisible(); }));
    QCOMPARE(lobby()->message_label()->text(), QStringLiteral("Özel oda oluşturulamadı. Lütfen tekrar deneyin."));
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
    // Steps on after the message, because a change of scene could still follow it. The lobby must
    // also be out of its transition, or the player could not do what the message asks and try
    // again.
    play_seconds(0.5);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    QVERIFY(!lobby()->is_transitioning());
}

QTEST_MAIN(TestLobbyRoad)
#include "tst_lobby_road.moc"

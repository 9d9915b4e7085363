// Joining a room by its invite code and changing the nickname, as a player does it: clicks and
// keys on the lobby's window, a real NetworkManager on a hand-stepped clock, and the peer server
// on 127.0.0.1 holding the private rooms and answering their codes.

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/layout/NodePath.h"
#include "lobby/JoinByCodeWindow.h"
#include "lobby/MainMenu.h"
#include "lobby/NicknameWindow.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerServer.h"
#include "support/LobbyFixture.h"
#include "ui/ButtonCaption.h"
#include "ui/LocaleManager.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// The paths below are handed to lobby()->node(), so a node that is renamed or moved in the lobby's
// layout has to be changed here as well.
const QString ENTER_CODE = QStringLiteral("BodyContainer/MainVBox/TabNavBar/ActionButtons/EnterCodeBtn");
const QString EDIT_NICK = QStringLiteral("BodyContainer/MainVBox/TabContainer/LobbyBrowser/TopBar/EditNickBtn");
const QString TABS = QStringLiteral("BodyContainer/MainVBox/TabNavBar/");
// Ends in a slash on purpose: select_team() appends the name of the team's button to it.
const QString TEAM_BUTTONS = QStringLiteral(
    "BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/BodyHBox/PreviewCard/Margin/VBox/CharSelectHBox/");
const QString NICKNAME_LABEL = QStringLiteral("Header/ProfileRow/UserProfileCard/Margin/HBox/NickBox/NicknameLabel");
// The three status texts are compared letter for letter with the window's label. They are Turkish
// because init() sets the language to "tr".
const QString SHORT_CODE = QStringLiteral("Lütfen 4 haneli oda kodunu eksiksiz girin!");
const QString LOOKING = QStringLiteral("Oda aranıyor...");
const QString NOT_FOUND =
    QStringLiteral("Oda bulunamadı! Arkadaşınızın oyunu başlattığından ve maçın sürdüğünden emin olun.");
// Colours are compared through QColor::name(), which keeps eight bits a channel. RED gives #ff6666
// and CYAN gives #66d9ff, so tiny differences between the floats do not matter.
const QColor RED = QColor::fromRgbF(1.0f, 0.4f, 0.4f);
const QColor CYAN = QColor::fromRgbF(0.4f, 0.85f, 1.0f);

// The arena stands in as an empty screen: these tests end where the lobby hands over.
class ArenaStandIn : public Screen {};

}  // namespace

// QObject has to stay the first base class, since moc demands it. Each test, and each row of a
// data table, runs between its own init() and cleanup(), so rooms, scripted answers and counted
// requests do not carry over from one to the next.
class TestLobbyCodesAndNickname : public QObject, protected LobbyFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void enter_code_opens_the_window_empty_with_the_input_focused();
    void a_short_code_is_refused_without_asking_the_server();
    void a_code_that_no_room_holds_is_not_found_and_the_window_stays();
    // Qt Test pairs a table with its test by name alone: the test's name plus "_data". Renaming
    // one without the other leaves the test without its rows.
    void a_found_room_is_joined_on_its_map_with_the_team_and_the_code_data();
    void a_found_room_is_joined_on_its_map_with_the_team_and_the_code();
    void a_room_found_without_an_id_counts_as_not_found();
    void a_lookup_in_flight_is_not_sent_twice();
    void five_typed_characters_are_all_sent();
    void cancel_hides_the_window_and_a_late_answer_joins_nothing();

    void the_nickname_window_opens_with_the_name_and_the_caret_after_it();
    void a_saved_nickname_is_sent_clean_and_shown_data();
    void a_saved_nickname_is_sent_clean_and_shown();
    void a_blank_nickname_is_refused_and_nothing_is_sent();
    void random_fills_the_input_and_sends_nothing();

private:
    // These two pointers are checked once in init(), which is why the tests use them without a
    // null check.
    JoinByCodeWindow* code_window() const { return lobby()->join_by_code_window(); }
    NicknameWindow* nick_window() const { return lobby()->nickname_window(); }
    // A failed QVERIFY inside a helper returns from the helper only. The test that called it is
    // marked as failed but goes on with its next line.
    void open_code_window();
    // The player's way to a team: the store's page, its team button, and back to the rooms.
    void select_team(int team);
    // Returns the new room's id, or an empty string when the peer game does not answer with status
    // 200.
    QString make_private_room(const QString& map, const QString& code);
    // Returns copies of the JSON of matching frames, so the list does not change when more frames
    // come in. Call it again after more play to see new ones.
    QList<nlohmann::ordered_json> frames_with_action(const char* action) const;
};

void TestLobbyCodesAndNickname::init()
{
    // The nickname given here is the one the nickname tests expect to find in the input, and to
    // find unchanged after a cancel, a refusal or a random name.
    QVERIFY(set_up_lobby({.client = {.device_locale = QStringLiteral("tr_TR"), .player_id = QStringLiteral("p_4242"),
                                     .nickname = QStringLiteral("Kutup_Avcı518")},
                          .settle_after_clicks = true}));
    _server->enable_game();
    _server->enable_auth();
    _nm->set_user_id(QStringLiteral("user_4242"));
    _locale->set_language(QStringLiteral("tr"));
    // The arena needs a factory before a test joins a room. The tests look only at the path of the
    // current scene, so an empty screen is enough.
    _tree->register_scene(ARENA, [] { return new ArenaStandIn(); });
    QVERIFY(show_window());
    QVERIFY(enter_lobby());
    // The connection is made while the clock is being stepped, so the test has to play until it
    // stands. Join and nickname frames need it later.
    QVERIFY(play_until([this] { return _nm->is_connected_to_server(); }));
    // The guard of the screen change into the lobby has run out.
    play_seconds(0.5);
    QVERIFY(code_window());
    QVERIFY(nick_window());
}

// Qt Test also runs this after a test that failed halfway, so it must not count on the test having
// closed its window or received its answers.
void TestLobbyCodesAndNickname::cleanup()
{
    tear_down_lobby();
}

void TestLobbyCodesAndNickname::open_code_window()
{
    QVERIFY(click(lobby()->node(ENTER_CODE)));
    QVERIFY(code_window()->window()->isVisible());
    // type() and press() are not told which widget they are for. This check ties the keys that
    // follow to the code input.
    QVERIFY(code_window()->code_input()->hasFocus());
}

// Team 1 presses the penguin's button and any other number the seal's; the tests pass 1 or 2. Call
// it before open_code_window(), because an open window keeps clicks from the tabs behind it.
void TestLobbyCodesAndNickname::select_team(int team)
{
    QVERIFY(click(lobby()->node(TABS + QStringLiteral("TabStoreBtn"))));
    auto* button = qobject_cast<QAbstractButton*>(
        lobby()->node(TEAM_BUTTONS + (team == 1 ? QStringLiteral("PenguinBtn") : QStringLiteral("SealBtn"))));
    QVERIFY(click(button));
    // The caption gains its "(SEÇİLİ)" suffix when the choice has been taken, so this checks the
    // selection itself and not just that the click landed.
    QCOMPARE(ButtonCaption::shown(button), team == 1 ? QStringLiteral("PENGUEN (SEÇİLİ)") : QStringLiteral("KUTUP FOKU (SEÇİLİ)"));
    QVERIFY(click(lobby()->node(TABS + QStringLiteral("TabLobbyBtn"))));
}

// The request is built by hand and given straight to the peer game's handler. The player's own
// NetworkManager takes no part, so the room looks like one that a friend has opened.
QString TestLobbyCodesAndNickname::make_private_room(const QString& map, const QString& code)
{
    PeerHttpRequest create;
    create.method = QStringLiteral("POST");
    create.path = QStringLiteral("/api/rooms/create");
    create.body = QByteArray::fromStdString(
        nlohmann::ordered_json{{"roomName", "Özel Oda #" + code.toStdString()}, {"mapName", map.toStdString()},
                               {"inviteCode", code.toStdString()}}
            .dump());
    const std::optional<PeerHttpReply> reply = _server->game()->http_post_reply(create);
    // An empty optional means that the game has no answer for this path. It is handled like a
    // refusal, and the caller sees an empty id.
    if (!reply || reply->status != 200) {
        return {};
    }
    // If the reply holds no roomId, get<std::string>() throws. A success without an id therefore
    // cannot be mistaken for the empty string that stands for a refusal.
    return QString::fromStdString(nlohmann::ordered_json::parse(reply->body.toStdString())["roomId"].get<std::string>());
}

QList<nlohmann::ordered_json> TestLobbyCodesAndNickname::frames_with_action(const char* action) const
{
    QList<nlohmann::ordered_json> found;
    for (const PeerFrame& frame : _server->received_frames()) {
        // value() throws on JSON that is not an object, so is_object() has to be asked first. A
        // frame without an "action" yields the empty default and matches none of the names asked
        // for.
        if (frame.json.is_object() && frame.json.value("action", std::string()) == action) {
            found.append(frame.json);
        }
    }
    return found;
}

// --- Join by code ------------------------------------------------------------------------------

void TestLobbyCodesAndNickname::enter_code_opens_the_window_empty_with_the_input_focused()
{
    open_code_window();
    // Leaves text behind in the input, so that the second opening has something to clear.
    type(QStringLiteral("ab"));
    QVERIFY(click(code_window()->cancel_button()));
    QVERIFY(!code_window()->window()->isVisible());
    // The status line is set by hand for the same reason: without an old text, the empty label
    // checked below would prove nothing.
    code_window()->status_label()->setText(QStringLiteral("old line"));

    open_code_window();
    QCOMPARE(code_window()->code_input()->text(), QString());
    QCOMPARE(code_window()->status_label()->text(), QString());
    // Nothing behind the open window takes a click.
    QVERIFY(!click(lobby()->node(ENTER_CODE)));
}

void TestLobbyCodesAndNickname::a_short_code_is_refused_without_asking_the_server()
{
    open_code_window();
    type(QStringLiteral("ab7"));
    // The input turns letters into capitals as they are typed, before anything is submitted.
    QCOMPARE(code_window()->code_input()->text(), QStringLiteral("AB7"));
    press(Qt::Key_Return);
    QCOMPARE(code_window()->status_label()->text(), SHORT_CODE);
    QCOMPARE(colour_of(code_window()->status_label()), RED.name());
    // Gives a request sent by mistake time to reach the server; counting straight after the key
    // press could miss it.
    play_seconds(0.3);
    QCOMPARE(requests_to(QStringLiteral("/api/rooms/by-code/AB7")), 0);
    QVERIFY(code_window()->join_button()->isEnabled());
}

void TestLobbyCodesAndNickname::a_code_that_no_room_holds_is_not_found_and_the_window_stays()
{
    // A room with another code exists, so the answer depends on the code and not on the server
    // being empty.
    make_private_room(QStringLiteral("Frost Pyramid"), QStringLiteral("HJK7"));
    open_code_window();
    type(QStringLiteral("zzzz"));
    QVERIFY(click(code_window()->join_button()));
    // The waiting state has to be read before play_until(), which runs until the answer has
    // replaced this text, its colour and the disabled button.
    QCOMPARE(code_window()->status_label()->text(), LOOKING);
    QCOMPARE(colour_of(code_window()->status_label()), CYAN.name());
    QVERIFY(!code_window()->join_button()->isEnabled());

    QVERIFY(play_until([this] { return code_window()->status_label()->text() == NOT_FOUND; }));
    QCOMPARE(colour_of(code_window()->status_label()), RED.name());
    QVERIFY(code_window()->join_button()->isEnabled());
    QVERIFY(code_window()->window()->isVisible());
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    // The path holds the code in capitals although it was typed as "zzzz", and one press makes
    // exactly one request.
    QCOMPARE(requests_to(QStringLiteral("/api/rooms/by-code/ZZZZ")), 1);
}

void TestLobbyCodesAndNickname::a_found_room_is_joined_on_its_map_with_the_team_and_the_code_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("team");
    QTest::newRow("typed in lower case, joined as a seal") << "Glacier Canyon" << "AB7K" << false << "ab7k" << 2;
    // Spaces and dashes are dropped and letters raised: " x-y-4-2 " becomes "XY42". The two rows
    // also differ in team and in the way of submitting, so Enter and the button are both covered.
    QTest::newRow("pasted with dashes, joined as a penguin") << "Frost Pyramid" << "XY42" << true << " x-y-4-2 " << 1;
}

void TestLobbyCodesAndNickname::a_found_room_is_joined_on_its_map_with_the_team_and_the_code()
{
    QFETCH(QString, map);
    QFETCH(QString, code);
    QFETCH(bool, pasted);
    QFETCH(QString, entered);
    QFETCH(int, team);
    const QString room_id = make_private_room(map, code);
    QVERIFY(!room_id.isEmpty());
    select_team(team);
    open_code_window();
    if (pasted) {
        QGuiApplication::clipboard()->setText(entered);
        QVERIFY(click(code_window()->paste_button()));
        QCOMPARE(code_window()->code_input()->text(), code);
        // After a paste the caret stands behind the fourth character, the end of the cleaned code
        // and not of the longer clipboard text.
        QCOMPARE(code_window()->code_input()->cursorPosition(), 4);
        QVERIFY(click(code_window()->join_button()));
    } else {
        type(entered);
        QCOMPARE(code_window()->code_input()->text(), code);
        press(Qt::Key_Return);
    }
    // The change of scene and the join frame are awaited one after the other, because the frame
    // may reach the server later than the arena appears.
    QVERIFY(play_until([this] { return _tree->current_scene_path() == ARENA; }));
    QCOMPARE(_nm->current_room_id(), room_id);
    QCOMPARE(_nm->current_room_map(), map);
    QVERIFY(play_until([this] { return !frames_with_action("join").isEmpty(); }));
    // The frame is what the server acts on. Checking it shows that the team picked in the store
    // and the code from the window both travel with the room's id.
    const nlohmann::ordered_json join = frames_with_action("join").last();
    QCOMPARE(QString::fromStdString(join["roomId"].get<std::string>()), room_id);
    QCOMPARE(join["team"].get<int>(), team);
    QCOMPARE(QString::fromStdString(join["inviteCode"].get<std::string>()), code);
}

void TestLobbyCodesAndNickname::a_room_found_without_an_id_counts_as_not_found()
{
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/api/rooms/by-code/QWER"), 200,
                         R"({"success":true,"room":{"roomName":"Özel Oda #QWER","mapName":"Frost Pyramid"}})");
    // A map that differs from the one in the scripted reply. If the incomplete room were taken
    // over, "Frost Pyramid" would replace it and the comparison at the end would fail.
    _nm->set_current_room_map(QStringLiteral("Dazudoziz Arena"));
    open_code_window();
    type(QStringLiteral("QWER"));
    press(Qt::Key_Return);
    QVERIFY(play_until([this] { return code_window()->status_label()->text() == NOT_FOUND; }));
    QVERIFY(code_window()->window()->isVisible());
    // The error text alone does not rule out a join that follows it, so half a second more is
    // played before the scene, the map and the frames are checked.
    play_seconds(0.5);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    QCOMPARE(_nm->current_room_map(), QStringLiteral("Dazudoziz Arena"));
    QVERIFY(frames_with_action("join").isEmpty());
}

void TestLobbyCodesAndNickname::a_lookup_in_flight_is_not_sent_twice()
{
    // The answer is held back so that the lookup is still open during all the clicks and keys
    // below. A quick answer would enable the button again and let a second request through
    // rightly.
    _server->script_http_delayed(QStringLiteral("GET"), QStringLiteral("/api/rooms/by-code/WXYZ"), 404,
                                 R"({"success":false,"message":"Oda bulunamadı"})", {}, 700);
    open_code_window();
    type(QStringLiteral("wxyz"));
    QVERIFY(click(code_window()->join_button()));
    QVERIFY(!code_window()->join_button()->isEnabled());
    // The disabled button ignores a click; Enter in the input is held back as well.
    QVERIFY(click(code_window()->join_button()));
    // The click on the button may have moved the focus, and the two keys below test nothing unless
    // they reach the input.
    QVERIFY(click(code_window()->code_input()));
    QVERIFY(code_window()->code_input()->hasFocus());
    press(Qt::Key_Return);
    // Qt tells Return on the main keys from Enter on the number pad, so both are tried.
    press(Qt::Key_Enter);
    QVERIFY(play_until([this] { return code_window()->status_label()->text() == NOT_FOUND; }));
    play_seconds(0.3);
    QCOMPARE(requests_to(QStringLiteral("/api/rooms/by-code/WXYZ")), 1);

    // Once answered, the next try goes out.
    press(Qt::Key_Return);
    // The second request only has to arrive. The test ends without waiting for its answer, so
    // cleanup() runs with a lookup still open.
    QVERIFY(play_until([this] { return requests_to(QStringLiteral("/api/rooms/by-code/WXYZ")) == 2; }));
}

// Four is the least number of characters, not the most: "AB7" is refused without a request, while
// "ABCDE" goes out whole and is not cut to "ABCD".
void TestLobbyCodesAndNickname::five_typed_characters_are_all_sent()
{
    open_code_window();
    type(QStringLiteral("abcde"));
    press(Qt::Key_Return);
    QVERIFY(play_until([this] { return code_window()->status_label()->text() == NOT_FOUND; }));
    QCOMPARE(requests_to(QStringLiteral("/api/rooms/by-code/ABCDE")), 1);
}

void TestLobbyCodesAndNickname::cancel_hides_the_window_and_a_late_answer_joins_nothing()
{
    // The room is made for real and its id put into the delayed reply, so a join after the cancel
    // would have a proper room to go to.
    const QString room_id = make_private_room(QStringLiteral("Glacier Canyon"), QStringLiteral("LATE"));
    _server->script_http_delayed(
        QStringLiteral("GET"), QStringLiteral("/api/rooms/by-code/LATE"), 200,
        QByteArray(R"({"success":true,"room":{"roomId":")") + room_id.toUtf8() + R"(","mapName":"Glacier Canyon"}})", {},
        500);
    open_code_window();
    type(QStringLiteral("late"));
    press(Qt::Key_Return);
    QVERIFY(click(code_window()->cancel_button()));
    QVERIFY(!code_window()->window()->isVisible());
    // The button is enabled again once the lookup has ended, even though its window is hidden.
    // That marks the moment after which a mistaken join could follow.
    QVERIFY(play_until([this] { return code_window()->join_button()->isEnabled(); }));
    play_seconds(0.5);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    QVERIFY(frames_with_action("join").isEmpty());
}

// --- Nickname ----------------------------------------------------------------------------------

void TestLobbyCodesAndNickname::the_nickname_window_opens_with_the_name_and_the_caret_after_it()
{
    QVERIFY(click(lobby()->node(EDIT_NICK)));
    QLineEdit* input = nick_window()->input();
    QVERIFY(nick_window()->window()->isVisible());
    QCOMPARE(input->text(), QStringLiteral("Kutup_Avcı518"));
    // A short stretch of play comes before focus and caret are read, so that they are checked as
    // the player finds them and not in the middle of the opening.
    play_seconds(0.1);
    QVERIFY(input->hasFocus());
    // With the name selected, the first key would replace it. With the caret behind it, typing
    // adds to the name.
    QVERIFY(!input->hasSelectedText());
    // size() is wider than int in Qt 6 and QCOMPARE wants the same type on both sides, hence the
    // cast.
    QCOMPARE(input->cursorPosition(), int(input->text().size()));
    QCOMPARE(nick_window()->status_label()->text(), QString());
    // The texts of the table in the current language.
    QCOMPARE(ButtonCaption::shown(nick_window()->save_button()), QStringLiteral("Kaydet"));
    QCOMPARE(ButtonCaption::shown(nick_window()->cancel_button()), QStringLiteral("İptal"));
    QCOMPARE(input->placeholderText(), QStringLiteral("Yeni Nickname..."));

    QVERIFY(click(nick_window()->clear_button()));
    QCOMPARE(input->text(), QString());
    QVERIFY(click(nick_window()->cancel_button()));
    QVERIFY(!nick_window()->window()->isVisible());
    // Clearing the input touched only the window. The manager keeps the old name because nothing
    // was saved.
    QCOMPARE(_nm->nickname(), QStringLiteral("Kutup_Avcı518"));
}

void TestLobbyCodesAndNickname::a_saved_nickname_is_sent_clean_and_shown_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<bool>("by_enter");
    QTest::addColumn<QString>("sent");
    // The header shows a name of more than 16 characters as its first 15 and "...".
    QTest::addColumn<QString>("shown");
    QTest::newRow("typed with spaces around it, saved by Enter")
        << "  Buz Kurdu  " << false << true << "Buz Kurdu" << "Buz Kurdu";
    // Sent and shown differ here: all twenty characters go to the server, while the header shows
    // fifteen and three dots.
    QTest::newRow("twenty characters typed, saved by the button")
        << "Abcdefghijklmnopqrst" << false << false << "Abcdefghijklmnopqrst" << "Abcdefghijklmno...";
    // The tab becomes a space and the control character is dropped, so ten characters are left and
    // nothing is shortened.
    QTest::newRow("pasted with a tab and a control character")
        << QStringLiteral("Kar\tTanesi\x01") << true << false << "Kar Tanesi" << "Kar Tanesi";
    // Two limits apply in turn: sixty characters are cut to 24 for the name itself, and the header
    // then shows 15 of those and the dots.
    QTest::newRow("pasted far too long")
        << QString(60, u'x') << true << true << QString(24, u'x') << QString(QString(15, u'x') + QStringLiteral("..."));
}

void TestLobbyCodesAndNickname::a_saved_nickname_is_sent_clean_and_shown()
{
    QFETCH(QString, entered);
    QFETCH(bool, pasted);
    QFETCH(bool, by_enter);
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    QVERIFY(click(lobby()->node(EDIT_NICK)));
    // The window opens with the current name in it. Without this click the entered text would be
    // added to "Kutup_Avcı518".
    QVERIFY(click(nick_window()->clear_button()));
    if (pasted) {
        QGuiApplication::clipboard()->setText(entered);
        press(Qt::Key_V, Qt::ControlModifier);
    } else {
        type(entered);
    }
    if (by_enter) {
        press(Qt::Key_Return);
    } else {
        QVERIFY(click(nick_window()->save_button()));
    }
    QVERIFY(!nick_window()->window()->isVisible());
    // The manager and the header have the new name before any waiting, so saving does not depend
    // on the server's answer.
    QCOMPARE(_nm->nickname(), sent);
    QCOMPARE(lobby()->node(NICKNAME_LABEL)->property("text").toString(), shown);
    // The name leaves in two ways, as a frame with the action "set_nickname" and as an HTTP
    // request. Each is awaited and compared separately.
    QVERIFY(play_until([this] { return !frames_with_action("set_nickname").isEmpty(); }));
    QCOMPARE(QString::fromStdString(frames_with_action("set_nickname").last()["nickname"].get<std::string>()), sent);
    QVERIFY(play_until([this] { return requests_to(QStringLiteral("/api/auth/set-nickname")) == 1; }));
    // The wait above makes sure that one request with this path is in the list; otherwise the loop
    // could end without having compared anything.
    for (const PeerHttpRequest& request : _server->received_requests()) {
        if (request.path == QLatin1String("/api/auth/set-nickname")) {
            QCOMPARE(QString::fromStdString(request.json()["nickname"].get<std::string>()), sent);
        }
    }
}

void TestLobbyCodesAndNickname::a_blank_nickname_is_refused_and_nothing_is_sent()
{
    QVERIFY(click(lobby()->node(EDIT_NICK)));
    QVERIFY(click(nick_window()->clear_button()));
    // Three spaces rather than an empty input: the text is not empty as typed, and only trimming
    // shows that it is blank.
    type(QStringLiteral("   "));
    QVERIFY(click(nick_window()->save_button()));
    QCOMPARE(nick_window()->status_label()->text(), QStringLiteral("Kullanıcı adı boş olamaz!"));
    QVERIFY(nick_window()->window()->isVisible());
    play_seconds(0.3);
    QCOMPARE(_nm->nickname(), QStringLiteral("Kutup_Avcı518"));
    QVERIFY(frames_with_action("set_nickname").isEmpty());
    QCOMPARE(requests_to(QStringLiteral("/api/auth/set-nickname")), 0);
}

void TestLobbyCodesAndNickname::random_fills_the_input_and_sends_nothing()
{
    QVERIFY(click(lobby()->node(EDIT_NICK)));
    QVERIFY(click(nick_window()->random_button()));
    QLineEdit* input = nick_window()->input();
    // Some characters, an underscore, some more and three digits at the end, none of them a space;
    // "Kutup_Avcı518" has this form. Only the form is checked because the name is random.
    QVERIFY(QRegularExpression(QStringLiteral("^\\S+_\\S+\\d{3}$")).match(input->text()).hasMatch());
    QVERIFY(!input->hasSelectedText());
    QCOMPARE(input->cursorPosition(), int(input->text().size()));
    play_seconds(0.3);
    QVERIFY(frames_with_action("set_nickname").isEmpty());
    QCOMPARE(_nm->nickname(), QStringLiteral("Kutup_Avcı518"));
}

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLobbyCodesAndNickname)
#include "tst_lobby_codes_and_nickname.moc"

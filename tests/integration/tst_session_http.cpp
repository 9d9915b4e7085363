// The session's trips to the server, against the peer server on 127.0.0.1: the name re-sent on
// resume, the profile after a match, push-token registration, a late reply after logout, and
// what the socket carries after a name change or a logout.

#include "engine/storage/ConfigFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"
#include "network/PlayerSession.h"
#include "peer/PeerServer.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

// QCOMPARE of two JsonValues weighs QTest's qfloat16 overload, which needs the whole type.
#include <QFloat16>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using nlohmann::ordered_json;

namespace {

// Upper bound in milliseconds for one wait. A wait ends as soon as its condition holds, so the
// full three seconds pass only when something fails to arrive.
constexpr int WAIT_MS = 3000;
constexpr double FRAME = 1.0 / 60.0;
const QString USER = QStringLiteral("user");

QString settings_path()
{
    return UserData::path(QStringLiteral("settings.cfg"));
}

// Fills a new, empty ConfigFile instead of loading the present one first, so the keys passed in
// are the only ones it holds when it is saved.
void write_user_keys(const QVariantMap& keys)
{
    ConfigFile config;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        config.set_value(USER, it.key(), it.value());
    }
    QVERIFY(config.save(settings_path()));
}

// A frame that is not a JSON object gives an empty text. The test for an object has to come first,
// because nlohmann's value() throws on other kinds of JSON.
QString action_of(const PeerFrame& frame)
{
    return frame.json.is_object() ? QString::fromStdString(frame.json.value("action", "")) : QString();
}

// Reads the settings file afresh, so the answer is what was saved and not what a NetworkManager
// holds in memory. Without the key the session counts as ended.
bool session_is_active()
{
    ConfigFile config;
    config.load(settings_path());
    return config.get_bool(USER, QStringLiteral("has_active_session"), false);
}

}  // namespace

// Each test runs against its own peer server and user data, both made by init(). The
// NetworkManager comes later, from start(), so a test can first write saved settings or script
// replies. Where a test claims that nothing was sent, it goes through one of the two barriers,
// since an absence cannot be waited for.
class TestSessionHttp : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void guest_resume_resends_the_name_data();
    void guest_resume_resends_the_name();
    void match_result_is_shown_before_the_profile_request();
    void late_profile_reply_after_logout_keeps_the_session_ended();
    void push_token_is_registered_and_never_printed();
    void name_change_reaches_the_socket_only_while_connected_data();
    void name_change_reaches_the_socket_only_while_connected();
    void logout_leaves_no_room_or_queue_for_the_next_connect();

private:
    NetworkManager& start();
    QList<PeerHttpRequest> requests_to(const QString& path) const;
    // Starts one more request and waits for its answer, so that anything sent before it has arrived.
    void http_barrier();
    void connect_socket();
    // The actions of the last connection, after a get_rooms sent as a barrier has arrived.
    QStringList actions_after_barrier();

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _peer;
    std::unique_ptr<NetworkManager> _nm;
    LogCapture _log;
};

void TestSessionHttp::init()
{
    _log.clear();
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    // Installed before start() makes the NetworkManager, so the in-memory store is already in
    // place when the client is built.
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _peer = std::make_unique<PeerServer>();
    QVERIFY(_peer->listen());
    // http_barrier() fetches the rooms, so this answer is needed even by tests that have no
    // interest in rooms.
    _peer->script_http("GET", "/api/rooms", 200, "[]");
    _peer->script_http("POST", "/api/auth/set-nickname", 200, R"({"success":true})");
    _peer->script_http("POST", "/api/notifications/register-token", 200, R"({"success":true})");
}

void TestSessionHttp::cleanup()
{
    // The client goes first, while the server and the user data it works with still exist.
    _nm.reset();
    _peer.reset();
    CredentialStore::set_instance_for_tests(nullptr);
    _user_data.reset();
}

// The peer server takes HTTP and WebSocket traffic on one port, so both settings get the same
// number. init() must have run, as the port is known only once the server listens.
NetworkManager& TestSessionHttp::start()
{
    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_http_port(_peer->port());
    _nm->set_server_ws_port(_peer->port());
    return *_nm;
}

// Compares the path alone; the query is a separate field of the request. The list is a copy in
// order of arrival, so a caller that waits for a request has to ask again on each try.
QList<PeerHttpRequest> TestSessionHttp::requests_to(const QString& path) const
{
    QList<PeerHttpRequest> found;
    for (const PeerHttpRequest& request : _peer->received_requests()) {
        if (request.path == path) {
            found.append(request);
        }
    }
    return found;
}

void TestSessionHttp::http_barrier()
{
    bool answered = false;
    _nm->fetch_rooms_http([&answered](bool, const JsonValue&) { answered = true; });
    QTRY_VERIFY_WITH_TIMEOUT(answered, WAIT_MS);
}

void TestSessionHttp::connect_socket()
{
    _nm->connect_websocket();
    // This test has no frame loop, so each try polls the manager by one frame before asking. The
    // inner parentheses keep the comma expression together as one macro argument.
    QTRY_VERIFY_WITH_TIMEOUT((_nm->poll(FRAME), _nm->is_connected_to_server()), WAIT_MS);
}

QStringList TestSessionHttp::actions_after_barrier()
{
    _nm->fetch_rooms_ws();
    const auto barrier_arrived = [this] {
        const auto& frames = _peer->received_frames();
        // Only the newest frame matters: get_rooms was sent last, so once it is at the back, the
        // earlier frames of that connection are in the list too.
        return !frames.empty() && action_of(frames.back()) == "get_rooms";
    };
    if (!QTest::qWaitFor(barrier_arrived, WAIT_MS)) {
        // Returned as an ordinary list, so the caller's QCOMPARE fails and prints this text, and
        // back() below is not reached with an empty list.
        return {QStringLiteral("<no get_rooms arrived>")};
    }
    // The barrier frame itself tells which connection is the current one; frames from earlier
    // connections are left out by its id.
    const int connection = _peer->received_frames().back().connection_id;
    QStringList actions;
    for (const PeerFrame& frame : _peer->received_frames()) {
        if (frame.connection_id == connection) {
            actions.append(action_of(frame));
        }
    }
    return actions;
}

void TestSessionHttp::guest_resume_resends_the_name_data()
{
    QTest::addColumn<QString>("saved_user_id");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("no_identifier_known");
    QTest::addColumn<QString>("expected_request_user_id");  // "" = no request

    QTest::newRow("a guest's name goes to the server again") << "dev-1" << "guest" << false << "dev-1";
    QTest::newRow("an empty saved id resumes as the device") << "" << "guest" << false << "dev-1";
    QTest::newRow("with no identifier at all the name stays local") << "" << "guest" << true << "";
    QTest::newRow("a Google session sends no name") << "acct-42" << "google" << false << "";
}

void TestSessionHttp::guest_resume_resends_the_name()
{
    QFETCH(QString, saved_user_id);
    QFETCH(QString, provider);
    QFETCH(bool, no_identifier_known);
    QFETCH(QString, expected_request_user_id);
    const QVariantMap saved{{"device_id", "dev-1"},
                            {"user_id", saved_user_id},
                            {"nickname", "Kartopu"},
                            {"auth_provider", provider},
                            {"has_active_session", true}};
    // Written before start(), so the saved session is on disk by the time the NetworkManager is
    // made.
    write_user_keys(saved);
    NetworkManager& nm = start();
    if (no_identifier_known) {
        // Start-up gave the player the device identifier; here neither memory nor file holds one.
        write_user_keys(saved);
        nm.set_user_id({});
    }

    QVERIFY(nm.load_session());
    QCOMPARE(nm.nickname(), QStringLiteral("Kartopu"));

    if (!expected_request_user_id.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(requests_to("/api/auth/set-nickname").size(), 1, WAIT_MS);
        const PeerHttpRequest request = requests_to("/api/auth/set-nickname").first();
        QCOMPARE(request.query.queryItemValue("userId"), expected_request_user_id);
        QCOMPARE(request.json(), ordered_json({{"nickname", "Kartopu"}}));
    } else {
        // A request sent by mistake could still be on its way, so a count taken at once would
        // prove nothing. The barrier's answer comes first.
        http_barrier();
        QCOMPARE(requests_to("/api/auth/set-nickname").size(), 0);
    }
}

void TestSessionHttp::match_result_is_shown_before_the_profile_request()
{
    // The server's totals, 9 of 20, differ from the local 5 of 10, so the two signals below can be
    // told apart.
    _peer->script_http("GET", "/api/auth/profile", 200, R"({"success":true,"matchesWon":9,"matchesPlayed":20})");
    NetworkManager& nm = start();
    nm.set_user_id(QStringLiteral("acct-42"));
    nm.set_matches_played(9);
    nm.set_matches_won(4);
    QSignalSpy stats(&nm, &NetworkManager::player_stats_updated);

    nm.record_local_match_result(true);

    // Checked without letting events run: the local result has to be announced inside the call,
    // before any reply could arrive.
    QCOMPARE(stats.count(), 1);
    // One win added to the local counts: 4 + 1 = 5 won and 9 + 1 = 10 played. The second signal
    // then carries the server's 9 and 20 in their place.
    QCOMPARE(stats.at(0), (QVariantList{2, 5, 10}));
    QTRY_COMPARE_WITH_TIMEOUT(stats.count(), 2, WAIT_MS);
    QCOMPARE(requests_to("/api/auth/profile").size(), 1);
    QCOMPARE(requests_to("/api/auth/profile").first().query.queryItemValue("userId"), QStringLiteral("acct-42"));
    QCOMPARE(stats.at(1), (QVariantList{2, 9, 20}));
}

void TestSessionHttp::late_profile_reply_after_logout_keeps_the_session_ended()
{
    // The reply is held back for 200 ms, which leaves time to log out between the request's
    // arrival and its answer.
    _peer->script_http_delayed("GET", "/api/auth/profile", 200, R"({"success":true,"matchesWon":30,"coins":999})",
                               {}, 200);
    NetworkManager& nm = start();
    nm.set_user_id(QStringLiteral("acct-42"));
    nm.set_matches_won(4);
    nm.save_session();
    QSignalSpy stats(&nm, &NetworkManager::player_stats_updated);
    // Empty until the callback runs, which keeps "not answered yet" apart from "answered with
    // false".
    std::optional<bool> answer;
    nm.fetch_user_profile([&answer](bool ok, const JsonValue&) { answer = ok; });
    // Logging out before the request has reached the server would test a different case, so its
    // arrival is awaited first.
    QTRY_COMPARE_WITH_TIMEOUT(requests_to("/api/auth/profile").size(), 1, WAIT_MS);

    nm.logout();
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), WAIT_MS);

    // The callback still runs after the logout but reports failure, although the server answered
    // 200 with success. The reply's 30 wins are dropped as well: the count stays at 4 and no stats
    // signal is sent.
    QCOMPARE(*answer, false);
    QVERIFY(!session_is_active());
    QCOMPARE(nm.user_id(), QString());
    QCOMPARE(nm.matches_won(), 4);
    QCOMPARE(stats.count(), 0);
}

void TestSessionHttp::push_token_is_registered_and_never_printed()
{
    NetworkManager& nm = start();
    const QString user_id = nm.user_id();

    // An empty token must not be registered. The barrier makes the zero count below meaningful.
    nm._on_fcm_token_received(QString());
    http_barrier();
    QCOMPARE(requests_to("/api/notifications/register-token").size(), 0);

    nm._on_fcm_token_received(QStringLiteral("fcm-7d1e-secret"));
    QTRY_COMPARE_WITH_TIMEOUT(requests_to("/api/notifications/register-token").size(), 1, WAIT_MS);
    QCOMPARE(requests_to("/api/notifications/register-token").first().json(),
             ordered_json({{"userId", user_id.toStdString()}, {"token", "fcm-7d1e-secret"}}));

    // Every save registers the known token again, for whichever account is now signed in.
    nm.set_user_id(QStringLiteral("acct-42"));
    nm.save_session();
    QTRY_COMPARE_WITH_TIMEOUT(requests_to("/api/notifications/register-token").size(), 2, WAIT_MS);
    QCOMPARE(requests_to("/api/notifications/register-token").last().json().value("userId", ""),
             std::string("acct-42"));

    // The peer records a request before the client has its reply, so the log line may come later
    // than the count of 2 and needs a wait of its own.
    QTRY_VERIFY_WITH_TIMEOUT(_log.lines().contains("[NetworkManager] FCM token registered on server, HTTP 200"), WAIT_MS);
    for (const QString& line : _log.lines()) {
        QVERIFY2(!line.contains("fcm-7d1e-secret"), qPrintable(line));
    }
}

void TestSessionHttp::name_change_reaches_the_socket_only_while_connected_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("expected_actions");

    QTest::newRow("connected: the socket carries the new name")
        << true << QStringList{"auth", "set_nickname", "get_rooms"};
    QTest::newRow("not connected: nothing waits for the socket") << false << QStringList{"auth", "get_rooms"};
}

void TestSessionHttp::name_change_reaches_the_socket_only_while_connected()
{
    QFETCH(bool, connected);
    QFETCH(QStringList, expected_actions);
    NetworkManager& nm = start();
    nm.set_user_id(QStringLiteral("acct-42"));
    if (connected) {
        connect_socket();
    }
    std::optional<bool> answer;

    nm.set_nickname(QStringLiteral("Kartopu"), [&answer](bool ok) { answer = ok; });

    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), WAIT_MS);
    QCOMPARE(*answer, true);
    QCOMPARE(requests_to("/api/auth/set-nickname").size(), 1);
    QCOMPARE(requests_to("/api/auth/set-nickname").first().query.queryItemValue("userId"), QStringLiteral("acct-42"));
    if (!connected) {
        // Connecting only after the HTTP answer shows whether the name change left anything behind
        // for the socket; auth and the barrier should be all there is.
        connect_socket();
    }
    QCOMPARE(actions_after_barrier(), expected_actions);
    if (connected) {
        // Index 1 is the frame after auth; the comparison above has already shown that there are
        // three frames.
        QCOMPARE(_peer->received_frames().at(1).json,
                 ordered_json({{"action", "set_nickname"}, {"nickname", "Kartopu"}}));
    }
}

void TestSessionHttp::logout_leaves_no_room_or_queue_for_the_next_connect()
{
    NetworkManager& nm = start();
    nm.set_current_room_id(QStringLiteral("room_frostbite_1"));
    nm.set_current_invite_code(QStringLiteral("K7Q2"));
    nm.send_hit_notification({QStringLiteral("p_2"), 1, 28, false});  // queued while closed

    nm.logout();
    connect_socket();

    // A kept room would show up here as a join and a kept queue as a hit. Neither may follow the
    // logout.
    QCOMPARE(actions_after_barrier(), (QStringList{"auth", "get_rooms"}));
}

QTEST_MAIN(TestSessionHttp)
#include "tst_session_http.moc"

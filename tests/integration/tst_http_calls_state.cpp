// What the game server's HTTP replies change in the player state, against the peer server on
// 127.0.0.1: the session, statistics, coins, equipped cosmetics, push token and console lines.

#include "engine/os/Log.h"
#include "engine/plugins/PluginRegistry.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/JsonFile.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/GoogleAuthPlugin.h"
#include "network/HttpApi.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/FakePlugin.h"
#include "support/HttpCallHarness.h"
#include "support/TempUserData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace HttpCallHarness;

namespace {

QString file_text(const QString& name)
{
    const JsonValue document = JsonFile::read(UserData::path(name));
    return document.is_discarded() ? QString() : QString::fromUtf8(Json::dump_compact(document));
}

}  // namespace

class TestHttpCallsState : public QObject, protected Fixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sign_in_replies_start_the_session_data();
    void sign_in_replies_start_the_session();
    void google_sign_in_registers_the_push_token_again_data();
    void google_sign_in_registers_the_push_token_again();
    void profile_reply_updates_the_statistics_data();
    void profile_reply_updates_the_statistics();
    void store_replies_update_coins_and_cosmetics_data();
    void store_replies_update_coins_and_cosmetics();
    void console_lines_data();
    void console_lines();
    void failures_leave_the_player_state_intact_data();
    void failures_leave_the_player_state_intact();
    void late_reply_after_logout_changes_nothing_data();
    void late_reply_after_logout_changes_nothing();
};

void TestHttpCallsState::init()
{
    QVERIFY(set_up_http());
    NetworkManager* nm = _nm.get();
    connect(nm, &NetworkManager::coins_updated, nm,
            [this](int coins) { _outcome.events.append(QStringLiteral("coins %1").arg(coins)); });
    connect(nm, &NetworkManager::player_stats_updated, nm, [this](int level, int won, int played) {
        _outcome.events.append(QStringLiteral("stats %1 %2 %3").arg(level).arg(won).arg(played));
    });
    connect(nm, &NetworkManager::online_count_updated, nm,
            [this](int count) { _outcome.events.append(QStringLiteral("online %1").arg(count)); });
}

void TestHttpCallsState::cleanup()
{
    tear_down_http();
    PluginRegistry::clear();
}

void TestHttpCallsState::sign_in_replies_start_the_session_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("state");

    const Call verify(call::verify_otp);
    const QString verify_path = QStringLiteral("/api/auth/verify-otp");
    QTest::newRow("verify otp takes token, name, ids and statistics")
        << verify << verify_path
        << QByteArray(R"({"success":true,"token":"jwt-secret-1","nickname":"Buz","userId":"u9",)"
                      R"("matchesPlayed":3,"matchesWon":7})")
        << "token=jwt-secret-1 nick=Buz user=u9 player=u9 provider=guest played=3 won=7 level=2 needed=3";
    QTest::newRow("verify otp takes the server's level")
        << verify << verify_path
        << QByteArray(R"({"success":true,"token":"jwt-secret-1","userId":"u9","matchesWon":7,"level":5})")
        << "level=5 needed=3";
    QTest::newRow("verify otp without account id or name keeps them")
        << verify << verify_path << QByteArray(R"({"success":true,"token":"jwt-secret-1","nickname":""})")
        << "user=" + USER_ID + " player=p_7 nick=Penguin_Ace played=0 won=0 level=1 needed=5";

    const QString google_path = QStringLiteral("/api/auth/firebase-login");
    QTest::newRow("google sign-in takes a numeric id as text")
        << Call(call::google_login) << google_path
        << QByteArray(R"({"success":true,"token":"jwt-secret-2","userId":42,"email":"kar@example.com",)"
                      R"("nickname":"Kar","matchesWon":10})")
        << "token=jwt-secret-2 user=42 player=42 provider=google email=kar@example.com nick=Kar level=3 needed=5";
    QTest::newRow("google sign-in takes Nickname")
        << Call(call::google_login) << google_path
        << QByteArray(R"({"success":true,"token":"jwt-secret-2","userId":"g1","Nickname":"Tipi"})") << "nick=Tipi";
    QTest::newRow("google sign-in falls back to the preferred name")
        << Call(call::google_login) << google_path
        << QByteArray(R"({"success":true,"token":"jwt-secret-2","userId":"g1","nickname":""})") << "nick=Tercih";
    QTest::newRow("google sign-in without any name keeps the name")
        << Call(call::google_login_no_name) << google_path
        << QByteArray(R"({"success":true,"token":"jwt-secret-2","userId":"g1"})") << "nick=Penguin_Ace";
}

void TestHttpCallsState::sign_in_replies_start_the_session()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, state);

    QVERIFY(!session_is_active());
    _server->script_http("POST", path, 200, reply);
    call(*_nm, _outcome);
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));
    QVERIFY(_outcome.ok);
    QCOMPARE(_outcome.value, QString::fromUtf8(reply));

    compare_state(*_nm, state);
    QVERIFY(session_is_active());
    QCOMPARE(CredentialStore::instance().read("jwt_token").value_or(QString()), _nm->jwt_token());
}

void TestHttpCallsState::google_sign_in_registers_the_push_token_again_data()
{
    QTest::addColumn<bool>("known_token");
    QTest::addColumn<bool>("with_plugin");
    QTest::addColumn<int>("registrations");
    QTest::addColumn<QStringList>("plugin_calls");

    // The session's save registers a known token once; the sign-in does it once more.
    QTest::newRow("a known token is registered after the save and once more") << true << true << 2 << QStringList();
    QTest::newRow("without a token the plug-in is asked for one")
        << false << true << 0 << QStringList{GoogleAuthPlugin::REQUEST_FCM_TOKEN};
    QTest::newRow("without a token or a plug-in nothing is sent") << false << false << 0 << QStringList();
}

void TestHttpCallsState::google_sign_in_registers_the_push_token_again()
{
    QFETCH(bool, known_token);
    QFETCH(bool, with_plugin);
    QFETCH(int, registrations);
    QFETCH(QStringList, plugin_calls);

    const QString register_path = QStringLiteral("/api/notifications/register-token");
    FakePlugin plugin(GoogleAuthPlugin::NAME);
    if (with_plugin) {
        plugin.add_method(GoogleAuthPlugin::REQUEST_FCM_TOKEN);
        QVERIFY(PluginRegistry::register_singleton(GoogleAuthPlugin::NAME, &plugin));
    }
    if (known_token) {
        _nm->_on_fcm_token_received("secret-push-1");
        QVERIFY(wait_for_request(register_path));
    }
    _server->script_http("POST", "/api/auth/firebase-login", 200,
                         R"({"success":true,"token":"jwt-secret-3","userId":"g1"})");
    call::google_login(*_nm, _outcome);
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));
    QVERIFY(_outcome.ok);

    const PeerHttpRequest* login = wait_for_request("/api/auth/firebase-login");
    QVERIFY(login);
    const int after_login = login->sequence;
    QVERIFY(wait_until([&] { return count_requests(register_path, after_login) == registrations; }));
    Outcome probe;
    _nm->fetch_rooms_http(json_into(probe));
    QVERIFY(wait_until([&] { return probe.calls == 1; }));
    QCOMPARE(count_requests(register_path, after_login), registrations);
    QCOMPARE(plugin.call_names(), plugin_calls);
    for (const PeerHttpRequest& request : _server->received_requests()) {
        if (request.path == register_path && request.sequence > after_login) {
            QCOMPARE(request.json().dump(), std::string(R"({"userId":"g1","token":"secret-push-1"})"));
        }
    }
}

void TestHttpCallsState::profile_reply_updates_the_statistics_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("coins_file");

    QTest::newRow("wins only: level by the rule, coins untouched")
        << QByteArray(R"({"matchesWon":7})") << "played=10 won=7 level=2 needed=3 coins=100"
        << QStringList{"stats 2 7 10", "callback true"} << "";
    QTest::newRow("server statistics and coins")
        << QByteArray(R"({"success":true,"matchesPlayed":20,"matchesWon":12,"level":9,)"
                      R"("nextLevelWinsNeeded":1,"coins":340})")
        << "played=20 won=12 level=9 needed=1 coins=340"
        << QStringList{"coins 340", "stats 9 12 20", "callback true"} << R"({"coins":340})";
}

void TestHttpCallsState::profile_reply_updates_the_statistics()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, state);
    QFETCH(QStringList, events);
    QFETCH(QString, coins_file);

    _nm->set_matches_played(10);
    _server->script_http("GET", "/api/auth/profile", 200, reply);
    call::profile(*_nm, _outcome);
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));

    compare_state(*_nm, state);
    QCOMPARE(_outcome.events, events);
    QCOMPARE(file_text("player_coins.json"), coins_file);
    QVERIFY(session_is_active());
}

void TestHttpCallsState::store_replies_update_coins_and_cosmetics_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("coins_file");

    const QStringList quiet{"callback true"};
    QTest::newRow("balance without coins is still saved and announced")
        << Call(call::balance) << "GET" << "/api/cosmetics/balance" << QByteArray(R"({"success":true})")
        << "coins=100" << QStringList{"coins 100", "callback true"} << R"({"coins":100})";
    QTest::newRow("balance with coins") << Call(call::balance) << "GET" << "/api/cosmetics/balance"
                                        << QByteArray(R"({"success":true,"coins":75})") << "coins=75"
                                        << QStringList{"coins 75", "callback true"} << R"({"coins":75})";
    QTest::newRow("watch ad with a balance") << Call(call::watch_ad) << "POST" << "/api/cosmetics/watch-ad"
                                             << QByteArray(R"({"success":true,"userCoins":120,"item":{"id":"hat"}})")
                                             << "coins=120" << QStringList{"coins 120", "callback true"}
                                             << R"({"coins":120})";
    QTest::newRow("buy without a balance keeps it") << Call(call::buy) << "POST" << "/api/cosmetics/buy-with-coins"
                                                    << QByteArray(R"({"success":true,"item":{"id":"hat"}})")
                                                    << "coins=100" << quiet << "";
    QTest::newRow("claim with a balance") << Call(call::claim_coins) << "POST" << "/api/cosmetics/claim-ad-coins"
                                          << QByteArray(R"({"success":true,"userCoins":101})") << "coins=101"
                                          << QStringList{"coins 101", "callback true"} << R"({"coins":101})";
    QTest::newRow("two equipped head items: the later is held, other slots stay")
        << Call(call::cosmetics) << "GET" << "/api/cosmetics"
        << QByteArray(R"([{"id":"h1","slot":"head","isEquipped":true},{"id":"g9","slot":"glasses","isEquipped":false},)"
                      R"({"id":"h2","isEquipped":true},"junk"])")
        << R"(cosmetics={"glasses":{"id":"g0"},"head":{"id":"h2","isEquipped":true}})" << quiet << "";
    QTest::newRow("an equipped item goes under its own slot")
        << Call(call::cosmetics) << "GET" << "/api/cosmetics"
        << QByteArray(R"([{"id":"g1","slot":"glasses","isEquipped":true}])")
        << R"(cosmetics={"glasses":{"id":"g1","slot":"glasses","isEquipped":true}})" << quiet << "";
}

void TestHttpCallsState::store_replies_update_coins_and_cosmetics()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, state);
    QFETCH(QStringList, events);
    QFETCH(QString, coins_file);

    _nm->set_equipped_cosmetics(JsonValue{{"glasses", {{"id", "g0"}}}});
    _server->script_http(method, path, 200, reply);
    call(*_nm, _outcome);
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));

    compare_state(*_nm, state);
    QCOMPARE(_outcome.events, events);
    QCOMPARE(file_text("player_coins.json"), coins_file);
    // The store screens decide when the equipped items are written.
    QVERIFY(!QFile::exists(UserData::path("equipped_cosmetics.json")));
}

void TestHttpCallsState::console_lines_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("delay_ms");
    QTest::addColumn<QString>("line");

    const QString buy = QStringLiteral("/api/cosmetics/buy-with-coins");
    const QString equip = QStringLiteral("/api/cosmetics/equip");
    const QString push = QStringLiteral("/api/notifications/register-token");
    QTest::newRow("buy refused prints the server's message")
        << Call(call::buy) << buy << 200 << QByteArray(R"({"success":false,"message":"Yetersiz bakiye"})") << 0
        << "[Cosmetics] Buy failed: Yetersiz bakiye";
    QTest::newRow("buy refused without a message") << Call(call::buy) << buy << 402
                                                   << QByteArray(R"({"success":false})") << 0
                                                   << "[Cosmetics] Buy failed: Satın alma başarısız";
    QTest::newRow("buy reply not an object") << Call(call::buy) << buy << 500 << QByteArray("Internal error") << 0
                                             << "[Cosmetics] Buy failed: Hata";
    QTest::newRow("equip refused prints status and body")
        << Call(call::equip) << equip << 409 << QByteArray(R"({"success":false})") << 0
        << R"([Cosmetics] Equip failed HTTP 409 body: {"success":false})";
    QTest::newRow("equip without a server") << Call(call::equip) << equip << 0 << QByteArray() << 0
                                            << "[Cosmetics] Equip failed HTTP 0 body: ";
    QTest::newRow("push token accepted") << Call(call::register_token) << push << 200
                                         << QByteArray(R"({"success":true})") << 0
                                         << "[NetworkManager] FCM token registered on server, HTTP 200";
    QTest::newRow("push token refused") << Call(call::register_token) << push << 500 << QByteArray("{}") << 0
                                        << "[NetworkManager] FCM token registered on server, HTTP 500";
    QTest::newRow("push token on a silent server") << Call(call::register_token) << push << 200
                                                   << QByteArray(R"({"success":true})") << SILENT_MS
                                                   << "[NetworkManager] FCM token registered on server, HTTP 0";
}

void TestHttpCallsState::console_lines()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, delay_ms);
    QFETCH(QString, line);

    if (delay_ms > 0) {
        _nm->http().shorten_time_outs_for_tests(SHORT_TIME_OUT_MS);
    }
    if (status == 0) {
        _nm->set_server_http_port(closed_port());
    } else {
        _server->script_http_delayed("POST", path, status, body, {}, delay_ms);
    }
    call(*_nm, _outcome);
    QVERIFY(wait_until([&] { return _console->lines().contains(line); }));
}

void TestHttpCallsState::failures_leave_the_player_state_intact_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("verify otp refused with a full record")
        << Call(call::verify_otp) << "POST" << "/api/auth/verify-otp" << 200
        << QByteArray(R"({"success":false,"token":"jwt-secret-x","userId":"evil","nickname":"Evil","matchesWon":50})");
    QTest::newRow("google sign-in 500 with a full record")
        << Call(call::google_login) << "POST" << "/api/auth/firebase-login" << 500
        << QByteArray(R"({"success":true,"token":"jwt-secret-x","userId":"evil","nickname":"Evil"})");
    QTest::newRow("profile success false with statistics and coins")
        << Call(call::profile) << "GET" << "/api/auth/profile" << 200
        << QByteArray(R"({"success":false,"matchesWon":50,"coins":9})");
    QTest::newRow("profile without a server") << Call(call::profile) << "GET" << "" << 0 << QByteArray();
    QTest::newRow("set nickname refused") << Call(call::set_nickname) << "POST" << "/api/auth/set-nickname" << 500
                                          << QByteArray(R"({"success":true})");
    QTest::newRow("online count without a count") << Call(call::online_count) << "GET" << "/api/rooms/online" << 200
                                                  << QByteArray(R"({"success":true})");
    QTest::newRow("cosmetics that are not a list") << Call(call::cosmetics) << "GET" << "/api/cosmetics" << 200
                                                   << QByteArray(R"({"success":true,"items":[{"isEquipped":true}]})");
    QTest::newRow("watch ad refused with a balance") << Call(call::watch_ad) << "POST" << "/api/cosmetics/watch-ad"
                                                     << 200 << QByteArray(R"({"success":false,"userCoins":999})");
    QTest::newRow("buy 500 with a balance") << Call(call::buy) << "POST" << "/api/cosmetics/buy-with-coins" << 500
                                            << QByteArray(R"({"success":true,"userCoins":1})");
    QTest::newRow("claim refused with a balance") << Call(call::claim_coins) << "POST"
                                                  << "/api/cosmetics/claim-ad-coins" << 200
                                                  << QByteArray(R"({"success":false,"userCoins":999})");
    QTest::newRow("balance 503 with coins") << Call(call::balance) << "GET" << "/api/cosmetics/balance" << 503
                                            << QByteArray(R"({"success":true,"coins":5})");
}

void TestHttpCallsState::failures_leave_the_player_state_intact()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    _nm->set_online_players_count(4);
    _nm->set_equipped_cosmetics(JsonValue{{"glasses", {{"id", "g0"}}}});
    const QMap<QString, QString> before = state_of(*_nm);
    answer(method, path, status, body);
    call(*_nm, _outcome);
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));

    QCOMPARE(state_of(*_nm), before);
    QCOMPARE(_outcome.events, QStringList{"callback false"});
    QVERIFY(!session_is_active());
    QCOMPARE(file_text("player_coins.json"), QString());
}

void TestHttpCallsState::late_reply_after_logout_changes_nothing_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("then");  // what happens while the reply is on its way

    const QByteArray coins = R"({"success":true,"userCoins":999,"coins":999,"item":{"id":"hat_1"}})";
    QTest::newRow("profile") << Call(call::profile) << "GET" << "/api/auth/profile"
                             << QByteArray(R"({"success":true,"matchesWon":40,"coins":999})") << "logout";
    QTest::newRow("set nickname") << Call(call::set_nickname) << "POST" << "/api/auth/set-nickname"
                                  << QByteArray(R"({"success":true})") << "logout";
    QTest::newRow("balance after logout") << Call(call::balance) << "GET" << "/api/cosmetics/balance" << coins
                                          << "logout";
    QTest::newRow("balance after another sign-in") << Call(call::balance) << "GET" << "/api/cosmetics/balance"
                                                   << coins << "sign-in";
    QTest::newRow("store purchase after logout") << Call(call::buy) << "POST" << "/api/cosmetics/buy-with-coins"
                                                 << coins << "logout";
    QTest::newRow("rewarded item after another sign-in") << Call(call::watch_ad) << "POST"
                                                         << "/api/cosmetics/watch-ad" << coins << "sign-in";
    QTest::newRow("claimed coins after logout") << Call(call::claim_coins) << "POST"
                                                << "/api/cosmetics/claim-ad-coins" << coins << "logout";
    QTest::newRow("equipped cosmetics after logout")
        << Call(call::cosmetics) << "GET" << "/api/cosmetics"
        << QByteArray(R"([{"id":"hat_9","slot":"head","isEquipped":true}])") << "logout";
    QTest::newRow("equipped cosmetics after another sign-in")
        << Call(call::cosmetics) << "GET" << "/api/cosmetics"
        << QByteArray(R"([{"id":"hat_9","slot":"head","isEquipped":true}])") << "sign-in";
}

void TestHttpCallsState::late_reply_after_logout_changes_nothing()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, then);

    _nm->save_session();
    QVERIFY(session_is_active());
    _server->script_http(method, path, 200, reply);
    call(*_nm, _outcome);
    QString user = QString();
    if (then == "logout") {
        _nm->logout();
    } else {
        // What a sign-in reply does to the account while the previous player's call is out.
        user = QStringLiteral("acct-next");
        _nm->set_user_id(user);
    }
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));

    QVERIFY(!_outcome.ok);
    QCOMPARE(_outcome.events, QStringList{"callback false"});
    QCOMPARE(session_is_active(), then != "logout");
    compare_state(*_nm, "user=" + user + " won=0 coins=100 nick=Penguin_Ace cosmetics={}");
    QCOMPARE(file_text("player_coins.json"), QString());
}

QTEST_MAIN(TestHttpCallsState)
#include "tst_http_calls_state.moc"

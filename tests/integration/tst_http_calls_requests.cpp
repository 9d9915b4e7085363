// The game server's HTTP calls as the client sends them, against the peer server on 127.0.0.1:
// how each request is built, what each callback receives, time-outs and liveness guards.

#include "engine/os/Log.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/HttpApi.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/HttpCallHarness.h"
#include "support/TempUserData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace HttpCallHarness;

namespace {

// Expected callback value for a sign-in that gets no answer: nothing listening, a malformed host
// and an expired time-out share this text. The raw string needs its own delimiter x because the
// message itself contains a closing parenthesis followed by a quote, which would end a plain raw
// literal early.
const QString TIMED_OUT_MESSAGE = QStringLiteral(R"x({"message":"Sunucuya bağlanılamadı (Zaman aşımı)"})x");

}  // namespace

// Table-driven tests of the HTTP calls that _nm makes to _server, with what the callbacks receive
// gathered in _outcome. A row names a call from the harness, so one test body serves many calls:
// it prepares the server, runs the call, lets the event loop turn until a condition holds, then
// compares. The three members come from Fixture and are set up anew by init() for a row, so rows
// don't depend on one another. Conditions are waited for, not assumed, because requests and
// replies move only while events are processed.
class TestHttpCallsRequests : public QObject, protected Fixture {
    Q_OBJECT

private slots:
    // Qt Test finds the tests through these private slots. init() and cleanup() run around each
    // data row, not once per test function, and a slot ending in _data fills the table for the
    // slot of the same name without that ending, so the two must be renamed together.
    void init();
    void cleanup();

    void requests_follow_the_call_table_data();
    void requests_follow_the_call_table();
    void user_identifier_rules_data();
    void user_identifier_rules();
    void callbacks_follow_the_success_rules_data();
    void callbacks_follow_the_success_rules();
    void calls_answered_without_a_request_data();
    void calls_answered_without_a_request();
    void silent_server_runs_into_the_time_out_data();
    void silent_server_runs_into_the_time_out();
    void callback_is_dropped_with_its_context_data();
    void callback_is_dropped_with_its_context();
    void service_destroyed_with_calls_in_flight_calls_nobody();
};

void TestHttpCallsRequests::init()
{
    // QVERIFY returns from init() on failure, so the connection below is not attempted on a
    // service that was not set up.
    QVERIFY(set_up_http());
    NetworkManager* nm = _nm.get();
    // Records balance changes as text such as "coins 55", apart from the callback's own result, so
    // a test can see that the service took in a reply even when no callback ran. The service is
    // also the context object, so the connection ends when a test destroys it.
    connect(nm, &NetworkManager::coins_updated, nm,
            [this](int coins) { _outcome.events.append(QStringLiteral("coins %1").arg(coins)); });
}

void TestHttpCallsRequests::cleanup()
{
    tear_down_http();
}

void TestHttpCallsRequests::requests_follow_the_call_table_data()
{
    // The values of a row are matched to these columns by position, and QFETCH later looks them up
    // by name and type. A new column therefore needs a value in the same place in each row below.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");              // as the server decodes it
    QTest::addColumn<QString>("query_user_id");     // null: no query string
    QTest::addColumn<bool>("sends_user_header");    // "X-User-Id: " + USER_ID
    QTest::addColumn<bool>("sends_json_type");      // "Content-Type: application/json"
    // Rows must wrap these values in QByteArray, since Qt Test stores a bare string literal as a
    // QString, which would not fit the column. The QString columns rely on that same conversion.
    QTest::addColumn<QByteArray>("body");           // exact: key order and value types

    // Left default-constructed so that it is null and not just empty. The test tells the two
    // apart: an empty string here would make it expect a userId item with an empty value.
    const QString no_query;
    QTest::newRow("request otp") << Call(call::request_otp) << "POST" << "/api/auth/request-otp" << no_query
                                 << false << true << QByteArray(R"({"phoneNumber":"+905551112233"})");
    // The leading zeros are the point of this code: sent as a number, 0042 would arrive as 42. The
    // key order matters too, as phoneNumber comes before code and a writer that sorts its keys
    // would fail the comparison.
    QTest::newRow("verify otp sends the code as text")
        << Call(call::verify_otp) << "POST" << "/api/auth/verify-otp" << no_query << false << true
        << QByteArray(R"({"phoneNumber":"+905551112233","code":"0042"})");
    QTest::newRow("google sign-in") << Call(call::google_login) << "POST" << "/api/auth/firebase-login" << no_query
                                    << false << true
                                    << QByteArray(R"({"idToken":"id.secret","preferredNickname":"Tercih"})");
    // A GET without a body is still expected to carry the JSON content type here, and the user id
    // goes out twice, in the query and in X-User-Id.
    QTest::newRow("friends list") << Call(call::get_friends) << "GET" << "/api/friends" << USER_ID << true << true
                                  << QByteArray();
    // Inside JSON the user id must stay exactly as it is. Percent-encoding belongs to the URL
    // alone, so a body holding %26 in place of & would fail.
    QTest::newRow("friend request") << Call(call::send_friend_request) << "POST" << "/api/friends/request"
                                    << no_query << true << true
                                    << QByteArray(R"({"userId":"u1&x=2+%?#","target":"Buz Kral"})");
    // Accepting and declining share one path and differ only in the accept flag, which must be a
    // bare true or false. Quoted text would not match the exact body.
    QTest::newRow("accept friend sends a boolean")
        << Call(call::accept_friend) << "POST" << "/api/friends/respond" << no_query << true << true
        << QByteArray(R"({"userId":"u1&x=2+%?#","friendUserId":"f9","accept":true})");
    QTest::newRow("decline friend") << Call(call::decline_friend) << "POST" << "/api/friends/respond" << no_query
                                    << true << true
                                    << QByteArray(R"({"userId":"u1&x=2+%?#","friendUserId":"f9","accept":false})");
    // The friend id is "f/2?#%41 é", chosen so that each way of skipping the encoding shows. A raw
    // ? or # would cut the path short, and a raw %41 would be decoded to A. Since the path column
    // is the decoded form, the id has to come back unchanged. The DELETE has no body, so the user
    // id travels in the query.
    QTest::newRow("remove friend encodes the friend in the path")
        << Call(call::remove_friend) << "DELETE" << "/api/friends/f/2?#%41 é" << USER_ID << true << true
        << QByteArray();
    QTest::newRow("invite friends")
        << Call(call::invite_friends) << "POST" << "/api/friends/invite-all" << no_query << true << true
        << QByteArray(R"({"userId":"u1&x=2+%?#","roomId":"room_1","mapName":"Buz Kalesi"})");
    // Unencoded, this user id would break its own query: the & would start a second item named x,
    // and the # would end the query. The test expects exactly one item, so either would be caught.
    QTest::newRow("profile encodes the user id") << Call(call::profile) << "GET" << "/api/auth/profile" << USER_ID
                                                 << false << false << QByteArray();
    // The two values travel apart: the user id in the query, the nickname alone in the body. The
    // non-ASCII letter checks that the body goes out as UTF-8 and not as an escape.
    QTest::newRow("set nickname encodes the user id")
        << Call(call::set_nickname) << "POST" << "/api/auth/set-nickname" << USER_ID << false << true
        << QByteArray(R"({"nickname":"Kar Tanesi ğ"})");
    // The user id appears only in the body here, and the test also checks that X-User-Id is
    // absent.
    QTest::newRow("push token") << Call(call::register_token) << "POST" << "/api/notifications/register-token"
                                << no_query << false << true
                                << QByteArray(R"({"userId":"u1&x=2+%?#","token":"secret-push-token"})");
    QTest::newRow("rooms") << Call(call::rooms) << "GET" << "/api/rooms" << no_query << false << false << QByteArray();
    QTest::newRow("maps") << Call(call::maps) << "GET" << "/api/maps" << no_query << false << false << QByteArray();
    QTest::newRow("notifications") << Call(call::notifications) << "GET" << "/api/notifications" << no_query
                                   << false << false << QByteArray();
    // The two adjacent raw literals join into one body with nothing between them. maxPlayers and
    // botCount must be unquoted numbers and requireInviteCode an unquoted boolean, while the
    // invite code stays text.
    QTest::newRow("create room sends numbers and a boolean")
        << Call(call::create_room) << "POST" << "/api/rooms/create" << no_query << false << true
        << QByteArray(R"({"roomName":"Oda 1","mapName":"Buz Kalesi","maxPlayers":8,"botCount":2,)"
                      R"("requireInviteCode":true,"inviteCode":"AB12"})");
    // The decoded path must end in AB#1 with no spaces around it. The # has to be sent encoded, as
    // it would otherwise start a fragment, which is not part of what a client sends to the server.
    QTest::newRow("room by code trims, then encodes")
        << Call(call::room_by_code) << "GET" << "/api/rooms/by-code/AB#1" << no_query << false << false
        << QByteArray();
    QTest::newRow("online count") << Call(call::online_count) << "GET" << "/api/rooms/online" << no_query << false
                                  << false << QByteArray();
    // The store calls from here to the end of the table name the user in X-User-Id only, with no
    // userId in the query or the body.
    QTest::newRow("cosmetics") << Call(call::cosmetics) << "GET" << "/api/cosmetics" << no_query << true << true
                               << QByteArray();
    QTest::newRow("watch ad") << Call(call::watch_ad) << "POST" << "/api/cosmetics/watch-ad" << no_query << true
                              << true << QByteArray(R"({"itemId":"hat_1"})");
    QTest::newRow("buy with coins") << Call(call::buy) << "POST" << "/api/cosmetics/buy-with-coins" << no_query
                                    << true << true << QByteArray(R"({"itemId":"hat_2"})");
    QTest::newRow("claim coins sends a number") << Call(call::claim_coins) << "POST"
                                                << "/api/cosmetics/claim-ad-coins" << no_query << true << true
                                                << QByteArray(R"({"amount":3})");
    QTest::newRow("balance") << Call(call::balance) << "GET" << "/api/cosmetics/balance" << no_query << true << true
                             << QByteArray();
    QTest::newRow("equip") << Call(call::equip) << "POST" << "/api/cosmetics/equip" << no_query << true << true
                           << QByteArray(R"({"itemId":"hat_3"})");
}

// Checks what was sent, not what came back: it waits for the request to reach the server and
// leaves the reply and the callback to the tests further down.
void TestHttpCallsRequests::requests_follow_the_call_table()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query_user_id);
    QFETCH(bool, sends_user_header);
    QFETCH(bool, sends_json_type);
    QFETCH(QByteArray, body);

    // Every call names the session by its token, when there is one.
    _nm->set_jwt_token(QStringLiteral("jwt-secret-5d1"));
    call(*_nm, _outcome);
    // The call only queues the request, so the event loop must run before the server can have it.
    // Waiting for a count of exactly one also makes front() below valid.
    QVERIFY(wait_until([&] { return _server->received_requests().size() == size_t(1); }));
    const PeerHttpRequest& request = _server->received_requests().front();
    // Compared for each row, so the sign-in calls are expected to send the token as well when one
    // is set.
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer jwt-secret-5d1"));

    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    if (query_user_id.isNull()) {
        QVERIFY(request.query.isEmpty());
    } else {
        // The whole item list is compared instead of looking up userId, so an extra or repeated
        // item fails the row. Full decoding is needed to get back characters such as & and % from
        // their encoded form.
        const QList<QPair<QString, QString>> items{{"userId", query_user_id}};
        QCOMPARE(request.query.queryItems(QUrl::FullyDecoded), items);
    }
    // For a row without the header the expected value is an empty byte array, so one comparison
    // covers both presence and absence.
    QCOMPARE(request.header("X-User-Id"), sends_user_header ? USER_ID.toUtf8() : QByteArray());
    // The match is exact, so a suffix such as a charset would fail it.
    QCOMPARE(request.header("Content-Type"), sends_json_type ? QByteArray("application/json") : QByteArray());
    QCOMPARE(request.body, body);
}

// These rows set the account id themselves, mostly to nothing, to show which identifier replaces
// it and that the header and the query or body can differ.
void TestHttpCallsRequests::user_identifier_rules_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("user_id");
    QTest::addColumn<QString>("expected_header");  // "device": the identifier made for this device
    QTest::addColumn<QString>("expected_id");      // in the query or the body

    QTest::newRow("friends list without an account uses the player id")
        << Call(call::get_friends) << "/api/friends" << "" << PLAYER_ID << PLAYER_ID;
    QTest::newRow("friend request without an account uses the player id")
        << Call(call::send_friend_request) << "/api/friends/request" << "" << PLAYER_ID << PLAYER_ID;
    // Header and body part ways here: no X-User-Id is expected, yet the body must still name the
    // player id.
    QTest::newRow("push token without an account goes out under the player id")
        << Call(call::register_token) << "/api/notifications/register-token" << "" << "" << PLAYER_ID;
    // The balance request has neither query nor body, so expected_id is left empty and is not
    // compared. The header alone shows the new identifier.
    QTest::newRow("store call without an account makes a device id first")
        << Call(call::balance) << "/api/cosmetics/balance" << "" << "device" << "";
    // The id contains a line break that would end the header and start another called X-Evil. The
    // header is expected with just the CR and LF removed, giving "u1X-Evil: 1", while the query
    // keeps the full id, since encoding makes the line break harmless there.
    QTest::newRow("control characters never reach a header")
        << Call(call::get_friends) << "/api/friends" << "u1\r\nX-Evil: 1" << "u1X-Evil: 1" << "u1\r\nX-Evil: 1";
}

// Runs without a session token, unlike the call table test, which lets it check that the
// Authorization header is left out.
void TestHttpCallsRequests::user_identifier_rules()
{
    QFETCH(Call, call);
    QFETCH(QString, path);
    QFETCH(QString, user_id);
    QFETCH(QString, expected_header);
    QFETCH(QString, expected_id);

    _nm->set_user_id(user_id);
    call(*_nm, _outcome);
    const PeerHttpRequest* request = wait_for_request(path);
    // The pointer is null when no request for that path arrived in time, so this check must come
    // before it is used.
    QVERIFY(request);

    // The device identifier is made during the call and can't be written in the table. Its length
    // is checked first, then the value the service now holds becomes the expected header, which
    // proves that the id sent is also the id kept.
    if (expected_header == "device") {
        QCOMPARE(_nm->user_id().size(), 36);
        expected_header = _nm->user_id();
    }
    QCOMPARE(QString::fromUtf8(request->header("X-User-Id")), expected_header);
    QVERIFY(request->header("X-Evil").isEmpty());
    // No session token, no Authorization header.
    QVERIFY(request->header("Authorization").isEmpty());
    // The id is compared where the request carries one. A row whose call sends no query skips this
    // check, and one without a userId in a JSON body skips the next.
    if (!request->query.isEmpty()) {
        QCOMPARE(request->query.queryItemValue("userId", QUrl::FullyDecoded), expected_id);
    }
    if (request->json().is_object() && request->json().contains("userId")) {
        QCOMPARE(Json::get_text(request->json(), "userId"), expected_id);
    }
}

void TestHttpCallsRequests::callbacks_follow_the_success_rules_data()
{
    // Rows pair a scripted reply with the result the callback must get. The value column is text
    // for each kind of result: JSON results are compared in serialized form, counts as digits,
    // messages as they are.
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // With 0 or -1 there is no reply to script, so those rows leave path and body empty.
    QTest::addColumn<int>("status");  // 0: nothing listens; -1: a host name that is not one
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");

    const Call otp(call::request_otp);
    QTest::newRow("request otp 200") << otp << "POST" << "/api/auth/request-otp" << 200
                                     << QByteArray(R"({"message":"sent"})") << true << R"({"message":"sent"})";
    // The failure still hands over the server's JSON, so the caller can show its message.
    QTest::newRow("request otp refused passes the reply on") << otp << "POST" << "/api/auth/request-otp" << 429
                                                             << QByteArray(R"({"message":"Çok fazla"})") << false
                                                             << R"({"message":"Çok fazla"})";
    // For this call the status alone decides success. An unreadable body doesn't turn a 200 into a
    // failure; it only leaves the result an empty object.
    QTest::newRow("request otp body not JSON") << otp << "POST" << "/api/auth/request-otp" << 200
                                               << QByteArray("OK") << true << "{}";
    QTest::newRow("request otp without a server") << otp << "POST" << "" << 0 << QByteArray() << false << "{}";

    const Call verify(call::verify_otp);
    // Unlike the request for a code, the check of the code reads the success key, so a 200 with
    // success false is a failure, with the reply passed on whole.
    QTest::newRow("verify otp success false") << verify << "POST" << "/api/auth/verify-otp" << 200
                                              << QByteArray(R"({"success":false,"message":"Kod yanlış"})") << false
                                              << R"({"success":false,"message":"Kod yanlış"})";
    QTest::newRow("verify otp 500 not JSON") << verify << "POST" << "/api/auth/verify-otp" << 500
                                             << QByteArray("boom") << false << "{}";

    const Call google(call::google_login);
    // On refusal only the message is kept: the success key in the reply is missing from the
    // expected value.
    QTest::newRow("google sign-in refused with a message")
        << google << "POST" << "/api/auth/firebase-login" << 401
        << QByteArray(R"({"success":false,"message":"Token geçersiz"})") << false
        << R"({"message":"Token geçersiz"})";
    // An answer without a message gets a different fallback text from no answer at all, which
    // gives TIMED_OUT_MESSAGE in the next two rows.
    QTest::newRow("google sign-in refused without a message") << google << "POST" << "/api/auth/firebase-login"
                                                              << 500 << QByteArray("{}") << false
                                                              << R"({"message":"Giriş başarısız oldu"})";
    QTest::newRow("google sign-in without a server") << google << "POST" << "" << 0 << QByteArray() << false
                                                     << TIMED_OUT_MESSAGE;
    QTest::newRow("google sign-in with a malformed host") << google << "POST" << "" << -1 << QByteArray() << false
                                                          << TIMED_OUT_MESSAGE;

    const Call friends(call::get_friends);
    QTest::newRow("friends list passes the whole reply")
        << friends << "GET" << "/api/friends" << 200 << QByteArray(R"({"success":true,"friends":[],"requests":[]})")
        << true << R"({"success":true,"friends":[],"requests":[]})";
    // The server's own message "x" is not passed on. The list call replaces it with its fixed
    // text, the same one it gives when no server answers.
    QTest::newRow("friends list success false") << friends << "GET" << "/api/friends" << 200
                                                << QByteArray(R"({"success":false,"message":"x"})") << false
                                                << R"({"message":"Arkadaş listesi alınamadı."})";
    QTest::newRow("friends list without a server") << friends << "GET" << "" << 0 << QByteArray() << false
                                                   << R"({"message":"Arkadaş listesi alınamadı."})";

    const Call request(call::send_friend_request);
    QTest::newRow("friend request success with a message")
        << request << "POST" << "/api/friends/request" << 200
        << QByteArray(R"({"success":true,"message":"İstek gönderildi"})") << true << "İstek gönderildi";
    // Success is not given a fallback text; only failures are.
    QTest::newRow("friend request success without a message gives no text")
        << request << "POST" << "/api/friends/request" << 200 << QByteArray(R"({"success":true})") << true << "";
    QTest::newRow("friend request refused with a message")
        << request << "POST" << "/api/friends/request" << 404
        << QByteArray(R"({"success":false,"message":"Oyuncu yok"})") << false << "Oyuncu yok";
    // Two fallbacks exist for this call. A JSON object that refuses without a message gives this
    // text, while a reply that is not an object, or no reply, gives the general error text of the
    // next two rows.
    QTest::newRow("friend request refused without a message") << request << "POST" << "/api/friends/request" << 200
                                                              << QByteArray(R"({"success":false})") << false
                                                              << "İstek gönderilemedi.";
    QTest::newRow("friend request reply not an object") << request << "POST" << "/api/friends/request" << 200
                                                        << QByteArray("[]") << false << "Hata oluştu.";
    QTest::newRow("friend request without a server") << request << "POST" << "" << 0 << QByteArray() << false
                                                     << "Hata oluştu.";
    QTest::newRow("respond refused without a message") << Call(call::accept_friend) << "POST"
                                                       << "/api/friends/respond" << 200
                                                       << QByteArray(R"({"success":false})") << false
                                                       << "İşlem tamamlanamadı.";
    QTest::newRow("remove refused without a message") << Call(call::remove_friend) << "DELETE"
                                                      << "/api/friends/f/2?#%41 é" << 200
                                                      << QByteArray(R"({"success":false})") << false << "Silinemedi.";
    QTest::newRow("remove success") << Call(call::remove_friend) << "DELETE" << "/api/friends/f/2?#%41 é" << 200
                                    << QByteArray(R"({"success":true,"message":"Silindi"})") << true << "Silindi";
    QTest::newRow("invite refused with a message") << Call(call::invite_friends) << "POST"
                                                   << "/api/friends/invite-all" << 200
                                                   << QByteArray(R"({"success":false,"message":"Kimse yok"})")
                                                   << false << "Kimse yok";
    // Inviting has no general error text, so an unusable reply gives an empty string.
    QTest::newRow("invite reply not an object") << Call(call::invite_friends) << "POST" << "/api/friends/invite-all"
                                                << 502 << QByteArray("gateway") << false << "";

    const Call profile(call::profile);
    // A missing success key counts as success for the profile, whereas for a friend request or the
    // balance success must be stated. Only an explicit false, as in the next row, fails a 200
    // reply that is an object.
    QTest::newRow("profile without a success key is a success") << profile << "GET" << "/api/auth/profile" << 200
                                                                << QByteArray(R"({"matchesWon":1})") << true
                                                                << R"({"matchesWon":1})";
    QTest::newRow("profile with success false is a failure") << profile << "GET" << "/api/auth/profile" << 200
                                                             << QByteArray(R"({"success":false})") << false << "{}";
    // The body is the same as in the successful row, so the status alone causes the failure, and
    // the data is withheld from the callback.
    QTest::newRow("profile 500") << profile << "GET" << "/api/auth/profile" << 500
                                 << QByteArray(R"({"matchesWon":1})") << false << "{}";
    QTest::newRow("profile reply not an object") << profile << "GET" << "/api/auth/profile" << 200
                                                 << QByteArray("[1]") << false << "{}";

    const Call nickname(call::set_nickname);
    // Only the status counts for this call: an empty body with 200 succeeds, and in the next row
    // success true with 400 fails.
    QTest::newRow("set nickname 200") << nickname << "POST" << "/api/auth/set-nickname" << 200 << QByteArray()
                                      << true << "";
    QTest::newRow("set nickname 400") << nickname << "POST" << "/api/auth/set-nickname" << 400
                                      << QByteArray(R"({"success":true})") << false << "";
    QTest::newRow("set nickname without a server") << nickname << "POST" << "" << 0 << QByteArray() << false << "";

    QTest::newRow("rooms list") << Call(call::rooms) << "GET" << "/api/rooms" << 200
                                << QByteArray(R"([{"id":"r1"}])") << true << R"([{"id":"r1"}])";
    // The list calls need a JSON array at the top level. Anything else is a failure, and the
    // callback then gets an empty list, so it can loop over the result without checking its type.
    QTest::newRow("rooms reply that is not a list") << Call(call::rooms) << "GET" << "/api/rooms" << 200
                                                    << QByteArray(R"({"rooms":[]})") << false << "[]";
    QTest::newRow("rooms with a malformed host") << Call(call::rooms) << "GET" << "" << -1 << QByteArray() << false
                                                 << "[]";
    QTest::newRow("maps 500") << Call(call::maps) << "GET" << "/api/maps" << 500 << QByteArray("[]") << false << "[]";
    QTest::newRow("notifications list") << Call(call::notifications) << "GET" << "/api/notifications" << 200
                                        << QByteArray(R"([{"title":"Selam"}])") << true << R"([{"title":"Selam"}])";
    QTest::newRow("notifications without a server") << Call(call::notifications) << "GET" << "" << 0
                                                    << QByteArray() << false << "[]";

    const Call create(call::create_room);
    QTest::newRow("create room passes the reply") << create << "POST" << "/api/rooms/create" << 200
                                                  << QByteArray(R"({"roomId":"r9","inviteCode":"X1"})") << true
                                                  << R"({"roomId":"r9","inviteCode":"X1"})";
    // As with the code request, a 200 whose body is not JSON stays a success with an empty object,
    // so a successful result may lack a roomId.
    QTest::newRow("create room 200 not JSON") << create << "POST" << "/api/rooms/create" << 200
                                              << QByteArray("created") << true << "{}";
    QTest::newRow("create room refused") << create << "POST" << "/api/rooms/create" << 403
                                         << QByteArray(R"({"message":"dolu"})") << false << R"({"message":"dolu"})";

    const Call by_code(call::room_by_code);
    // Only the inner room object is passed on, without the success wrapper around it.
    QTest::newRow("room by code gives the room") << by_code << "GET" << "/api/rooms/by-code/AB#1" << 200
                                                 << QByteArray(R"({"success":true,"room":{"id":"r1"}})") << true
                                                 << R"({"id":"r1"})";
    // Success doesn't promise a room: a caller must be ready for a null result together with ok.
    QTest::newRow("room by code without a room gives null") << by_code << "GET" << "/api/rooms/by-code/AB#1" << 200
                                                            << QByteArray(R"({"success":true})") << true << "null";
    // On failure the same callback argument holds a JSON string in place of a room, hence the
    // inner quotes in the expected value.
    QTest::newRow("room by code refused with a message")
        << by_code << "GET" << "/api/rooms/by-code/AB#1" << 404
        << QByteArray(R"({"success":false,"message":"Kod geçersiz"})") << false << R"("Kod geçersiz")";
    QTest::newRow("room by code refused without a message") << by_code << "GET" << "/api/rooms/by-code/AB#1" << 200
                                                            << QByteArray(R"({"success":false})") << false
                                                            << R"("Oda bulunamadı")";
    QTest::newRow("room by code reply not an object") << by_code << "GET" << "/api/rooms/by-code/AB#1" << 200
                                                      << QByteArray("[1]") << false << R"("Oda bulunamadı")";

    const Call online(call::online_count);
    QTest::newRow("online count") << online << "GET" << "/api/rooms/online" << 200 << QByteArray(R"({"count":12})")
                                  << true << "12";
    // A count of 0 is raised to 1 and still reported as a success.
    QTest::newRow("online count never below one") << online << "GET" << "/api/rooms/online" << 200
                                                  << QByteArray(R"({"count":0})") << true << "1";
    // The 4 is the count the test gives the service before the call. A reply without a usable
    // number is a failure that reports this earlier count.
    QTest::newRow("online count missing keeps the count") << online << "GET" << "/api/rooms/online" << 200
                                                          << QByteArray(R"({"success":true})") << false << "4";
    // Text is not converted: "12" is treated like a missing count, so the result is 4 and not 12.
    QTest::newRow("online count as text keeps the count") << online << "GET" << "/api/rooms/online" << 200
                                                          << QByteArray(R"({"count":"12"})") << false << "4";

    QTest::newRow("cosmetics list") << Call(call::cosmetics) << "GET" << "/api/cosmetics" << 200
                                    << QByteArray(R"([{"id":"hat"}])") << true << R"([{"id":"hat"}])";
    QTest::newRow("cosmetics reply that is not a list") << Call(call::cosmetics) << "GET" << "/api/cosmetics" << 200
                                                        << QByteArray(R"({"success":true})") << false << "[]";
    QTest::newRow("watch ad gives the item") << Call(call::watch_ad) << "POST" << "/api/cosmetics/watch-ad" << 200
                                             << QByteArray(R"({"success":true,"item":{"id":"hat"}})") << true
                                             << R"({"id":"hat"})";
    // The reply holds an item on purpose, to show that it is ignored once success is false.
    QTest::newRow("watch ad refused gives null") << Call(call::watch_ad) << "POST" << "/api/cosmetics/watch-ad"
                                                 << 200 << QByteArray(R"({"success":false,"item":{"id":"hat"}})")
                                                 << false << "null";
    QTest::newRow("buy refused gives null") << Call(call::buy) << "POST" << "/api/cosmetics/buy-with-coins" << 200
                                            << QByteArray(R"({"success":false,"message":"Yetersiz"})") << false
                                            << "null";
    QTest::newRow("buy without a server gives null") << Call(call::buy) << "POST" << "" << 0 << QByteArray()
                                                     << false << "null";
    QTest::newRow("claim coins") << Call(call::claim_coins) << "POST" << "/api/cosmetics/claim-ad-coins" << 200
                                 << QByteArray(R"({"success":true,"userCoins":103})") << true << "103";
    // The refused reply offers 999, a value the service must not take over. The callback gets the
    // balance held before the call, 100.
    QTest::newRow("claim refused keeps the balance") << Call(call::claim_coins) << "POST"
                                                     << "/api/cosmetics/claim-ad-coins" << 200
                                                     << QByteArray(R"({"success":false,"userCoins":999})") << false
                                                     << "100";
    QTest::newRow("balance") << Call(call::balance) << "GET" << "/api/cosmetics/balance" << 200
                             << QByteArray(R"({"success":true,"coins":250})") << true << "250";
    QTest::newRow("balance without a server keeps the balance") << Call(call::balance) << "GET" << "" << 0
                                                                << QByteArray() << false << "100";
    QTest::newRow("equip") << Call(call::equip) << "POST" << "/api/cosmetics/equip" << 200
                           << QByteArray(R"({"success":true})") << true << "";
    // Success must be the JSON boolean true; the text "true" doesn't count.
    QTest::newRow("equip success as text is no success") << Call(call::equip) << "POST" << "/api/cosmetics/equip"
                                                         << 200 << QByteArray(R"({"success":"true"})") << false << "";
}

// Sends the call of the row against its scripted reply and checks how often the callback ran, its
// ok flag and its value.
void TestHttpCallsRequests::callbacks_follow_the_success_rules()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QString, value);

    // Must come before the call. The rows for a missing or textual count expect this 4 back, so
    // changing it here means changing them too.
    _nm->set_online_players_count(4);
    answer(method, path, status, body);
    call(*_nm, _outcome);
    // Even a request that cannot be started answers from the event loop, like a refused one.
    QCOMPARE(_outcome.calls, 0);

    // The callback must run from the event loop and not inside the call, so a caller can finish
    // its own set-up first. The count was 0 straight after the call and becomes 1 only through
    // this wait.
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));
    QCOMPARE(_outcome.ok, ok);
    QCOMPARE(_outcome.value, value);
}

// Calls that the service settles by itself because the account id or the push token is empty. Here
// the callback, if there is one, runs before the call returns.
void TestHttpCallsRequests::calls_answered_without_a_request_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("callbacks");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("nickname");

    QTest::newRow("profile without an account fails at once") << Call(call::profile) << 1 << false << "{}"
                                                              << "Penguin_Ace";
    // Without an account the new name is kept locally and reported as a success, though no server
    // has seen it.
    QTest::newRow("set nickname without an account only renames") << Call(call::set_nickname) << 1 << true << ""
                                                                  << "Kar Tanesi ğ";
    // No callback is expected at all, so ok and value are those of an outcome that nothing wrote
    // to.
    QTest::newRow("empty push token sends nothing") << Call(call::register_no_token) << 0 << false << ""
                                                    << "Penguin_Ace";
}

void TestHttpCallsRequests::calls_answered_without_a_request()
{
    QFETCH(Call, call);
    QFETCH(int, callbacks);
    QFETCH(bool, ok);
    QFETCH(QString, value);
    QFETCH(QString, nickname);

    _nm->set_user_id({});
    call(*_nm, _outcome);
    // Compared with no wait in between, which is what proves that the callback ran inside the
    // call.
    QCOMPARE(_outcome.calls, callbacks);
    QCOMPARE(_outcome.ok, ok);
    QCOMPARE(_outcome.value, value);
    QCOMPARE(_nm->nickname(), nickname);

    // A later request reaches the server; nothing came before it.
    Outcome probe;
    // Absence can't be waited for, so a second call serves as a marker. Once its reply is in, a
    // request from the first call would have been counted too; a total of one, with the path of
    // the rooms call, shows there was none.
    _nm->fetch_rooms_http(json_into(probe));
    QVERIFY(wait_until([&] { return probe.calls == 1; }));
    QCOMPARE(_server->received_requests().size(), size_t(1));
    QCOMPARE(_server->received_requests().front().path, QStringLiteral("/api/rooms"));
}

// The value column holds the failure result of the call, which is the same as without a server.
// For the balance that is the 100 already held.
void TestHttpCallsRequests::silent_server_runs_into_the_time_out_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("trickles");  // never silent: the answer comes one byte at a time

    QTest::newRow("google sign-in") << Call(call::google_login) << "POST" << "/api/auth/firebase-login"
                                    << TIMED_OUT_MESSAGE << false;
    // A limit on idle time alone would not catch this server, as bytes keep coming. The row passes
    // only if the time-out covers the whole exchange.
    QTest::newRow("google sign-in, server trickles") << Call(call::google_login) << "POST"
                                                     << "/api/auth/firebase-login" << TIMED_OUT_MESSAGE << true;
    // Calls whose row gives no time-out get a generous one of their own.
    QTest::newRow("rooms list, server trickles") << Call(call::rooms) << "GET" << "/api/rooms" << "[]" << true;
    QTest::newRow("balance, server silent") << Call(call::balance) << "GET" << "/api/cosmetics/balance" << "100"
                                            << false;
    QTest::newRow("code request") << Call(call::request_otp) << "POST" << "/api/auth/request-otp" << "{}" << false;
    QTest::newRow("code check") << Call(call::verify_otp) << "POST" << "/api/auth/verify-otp" << "{}" << false;
    QTest::newRow("friends list") << Call(call::get_friends) << "GET" << "/api/friends"
                                  << R"({"message":"Arkadaş listesi alınamadı."})" << false;
    QTest::newRow("friend request") << Call(call::send_friend_request) << "POST" << "/api/friends/request"
                                    << "Hata oluştu." << false;
    QTest::newRow("respond to a request") << Call(call::accept_friend) << "POST" << "/api/friends/respond"
                                          << "Hata oluştu." << false;
    QTest::newRow("remove friend") << Call(call::remove_friend) << "DELETE" << "/api/friends/f/2?#%41 é"
                                   << "Hata oluştu." << false;
    QTest::newRow("invite friends") << Call(call::invite_friends) << "POST" << "/api/friends/invite-all" << ""
                                    << false;
}

// The scripted reply is a success carrying a new token and user id, so if it were ever taken in,
// the comparison of states and the session check at the end would show it.
void TestHttpCallsRequests::silent_server_runs_into_the_time_out()
{
    QFETCH(Call, call);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, value);
    QFETCH(bool, trickles);

    // Set before the call so that it applies to it, and it lets the test finish quickly.
    _nm->http().shorten_time_outs_for_tests(SHORT_TIME_OUT_MS);
    // Had the call no time-out, this success would arrive long after the test gave up.
    QByteArray late = R"({"success":true,"token":"jwt-secret-late","userId":"late","message":"late"})";
    // The padding is spaces, which JSON allows between and after values, so the reply would be
    // valid if it ever completed. The rooms call needs a list, so it gets 2002 bytes of "[", 2000
    // spaces and "]"; at 10 ms a byte that is about 20 s. The other call keeps its object and gets
    // the spaces after it.
    if (trickles) {
        // A byte every 10 ms: never silent for the 150 ms of the time-out, done only after 20 s.
        late = method == "GET" && path == "/api/rooms" ? QByteArray("[") + QByteArray(2000, ' ') + "]"
                                                       : late + QByteArray(2000, ' ');
        _server->script_http_trickled(method, path, 200, late, 10);
    } else {
        _server->script_http_delayed(method, path, 200, late, {}, SILENT_MS);
    }
    // Taken after the set-up and before the call, so that a difference later can only come from
    // the call that timed out.
    const QMap<QString, QString> before = state_of(*_nm);
    call(*_nm, _outcome);
    QVERIFY(wait_until([&] { return _outcome.calls == 1; }));

    QVERIFY(!_outcome.ok);
    QCOMPARE(_outcome.value, value);
    QCOMPARE(state_of(*_nm), before);
    QVERIFY(!session_is_active());
}

// Crosses two questions: whether the context object is still alive, and whether the call fails
// before a request can be made. The rows with a live context show that the callback does arrive
// otherwise, without which a count of 0 would prove little.
void TestHttpCallsRequests::callback_is_dropped_with_its_context_data()
{
    QTest::addColumn<bool>("destroy_context");
    QTest::addColumn<bool>("unstartable");

    QTest::newRow("live context gets the reply") << false << false;
    QTest::newRow("destroyed context misses the reply") << true << false;
    QTest::newRow("live context gets an unstartable call's failure") << false << true;
    QTest::newRow("destroyed context misses an unstartable call's failure") << true << true;
}

void TestHttpCallsRequests::callback_is_dropped_with_its_context()
{
    QFETCH(bool, destroy_context);
    QFETCH(bool, unstartable);

    if (unstartable) {
        // The spaces make this an invalid host name, so no request can be started and the failure
        // comes from the service itself.
        _nm->set_server_host(QStringLiteral("no such host"));
    } else {
        _server->script_http("GET", "/api/cosmetics/balance", 200, R"({"success":true,"coins":55})");
    }
    // Owned through a pointer so that the test can destroy it at a chosen moment, while the call
    // is still pending.
    auto context = std::make_unique<QObject>();
    _nm->fetch_user_balance_http(count_into(_outcome), context.get());
    // No events are processed between the call and this point, so the callback can't have been
    // delivered yet. The context is gone before the reply or the failure is handled.
    if (destroy_context) {
        context.reset();
    }

    // A dropped callback leaves no trace in _outcome, so each branch waits for another sign that
    // the result has been dealt with. An unstartable call never changes the balance, so it needs a
    // second failing call as its marker.
    if (unstartable) {
        // Failures of unstartable calls come in call order: the probe's comes after the first one's.
        Outcome probe;
        _nm->fetch_rooms_http(json_into(probe));
        QVERIFY(wait_until([&] { return probe.calls == 1; }));
    } else {
        // The service's own state follows the reply whether or not its caller is still there.
        QVERIFY(wait_until([&] { return _outcome.events.contains("coins 55"); }));
    }
    // Meaningful only after the waits above: a count of 0 taken earlier could just mean that
    // nothing had happened yet.
    QCOMPARE(_outcome.calls, destroy_context ? 0 : 1);
}

// Destroys the service with two kinds of pending work: four requests the server is holding back,
// and one failure still queued in the event loop. None of the five callbacks may run afterwards.
void TestHttpCallsRequests::service_destroyed_with_calls_in_flight_calls_nobody()
{
    const QByteArray success = R"({"success":true,"coins":1})";
    _server->script_http_delayed("GET", "/api/auth/profile", 200, success, {}, SILENT_MS);
    _server->script_http_delayed("GET", "/api/cosmetics/balance", 200, success, {}, SILENT_MS);
    _server->script_http_delayed("GET", "/api/rooms", 200, "[]", {}, SILENT_MS);
    _server->script_http_delayed("POST", "/api/auth/firebase-login", 200, success, {}, SILENT_MS);
    call::profile(*_nm, _outcome);
    call::balance(*_nm, _outcome);
    call::rooms(*_nm, _outcome);
    call::google_login(*_nm, _outcome);
    // Makes sure the four requests have really reached the server, so that the destruction hits
    // calls in flight and not ones still waiting to be sent.
    QVERIFY(wait_until([&] { return _server->received_requests().size() == size_t(4); }));
    // Changed only now because the four calls before it need the working host. The maps call then
    // can't start, and as no events run before the reset, its failure is still undelivered.
    _nm->set_server_host(QStringLiteral("no such host"));
    call::maps(*_nm, _outcome);

    _nm.reset();
    // Gives anything left in the queue the chance to run. Without this turn of the event loop the
    // count would be 0 even if a stale callback were waiting. cleanup() runs afterwards with _nm
    // already empty.
    QCoreApplication::processEvents();
    QCOMPARE(_outcome.calls, 0);
}

// Generates main() with the application object that the event loop needs, and runs the slots
// above. The moc file has to be included after it because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TestHttpCallsRequests)
#include "tst_http_calls_requests.moc"

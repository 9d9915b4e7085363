// The peer server as the game client sees it: real sockets on 127.0.0.1, a QWebSocket and a
// QNetworkAccessManager on the other end.

#include "peer/PeerServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <csignal>
#include <memory>

using nlohmann::ordered_json;

namespace {

constexpr int WAIT_MS = 2000;

QStringList keys_of(const ordered_json& object)
{
    QStringList keys;
    for (const auto& item : object.items()) {
        keys.append(QString::fromStdString(item.key()));
    }
    return keys;
}

bool finish(QNetworkReply* reply)
{
    if (reply->isFinished()) {
        return true;
    }
    QSignalSpy done(reply, &QNetworkReply::finished);
    return done.wait(WAIT_MS + 500);
}

int status_of(QNetworkReply* reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

class TestPeerServer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listens_on_loopback();
    void frames_are_recorded_in_order_with_their_keys();
    void push_reaches_the_client();
    void action_hook_answers();
    void two_clients_are_told_apart();
    void scripted_http_answers_and_is_recorded_data();
    void scripted_http_answers_and_is_recorded();
    void computed_http_reply_reads_the_request();
    void unscripted_request_answers_404_data();
    void unscripted_request_answers_404();
    void head_answers_headers_without_body_data();
    void head_answers_headers_without_body();
    void delayed_answer_outlasts_a_short_client_timeout();
    void server_closing_with_an_answer_pending_fails_the_request();
    void program_answers_auth_and_stops_on_sigterm();

private:
    // Opens the client and returns the id the server gave it (0 when it did not connect).
    int connect_client(QWebSocket& client);
    QNetworkReply* send(const QString& method, const QString& path_and_query, const QByteArray& body = {},
                        int timeout_ms = WAIT_MS);

    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<QNetworkAccessManager> _nam;
};

void TestPeerServer::init()
{
    _server = std::make_unique<PeerServer>();
    QVERIFY(_server->listen());
    _nam = std::make_unique<QNetworkAccessManager>();
    _nam->setProxy(QNetworkProxy::NoProxy);
}

void TestPeerServer::cleanup()
{
    _nam.reset();
    _server.reset();
}

int TestPeerServer::connect_client(QWebSocket& client)
{
    QSignalSpy accepted(_server.get(), &PeerServer::client_connected);
    QSignalSpy opened(&client, &QWebSocket::connected);
    client.setProxy(QNetworkProxy::NoProxy);
    client.open(QUrl(_server->ws_url()));
    if (!accepted.wait(WAIT_MS)) {
        return 0;
    }
    if (client.state() != QAbstractSocket::ConnectedState && !opened.wait(WAIT_MS)) {
        return 0;
    }
    return accepted.first().first().toInt();
}

QNetworkReply* TestPeerServer::send(const QString& method, const QString& path_and_query, const QByteArray& body,
                                    int timeout_ms)
{
    QNetworkRequest request(QUrl(_server->base_http_url() + path_and_query));
    request.setRawHeader("X-Client", "kelvora-test");
    request.setTransferTimeout(timeout_ms);
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    }
    if (method == "GET") {
        return _nam->get(request);
    }
    if (method == "HEAD") {
        return _nam->head(request);
    }
    if (method == "DELETE") {
        return _nam->deleteResource(request);
    }
    if (method == "POST") {
        return _nam->post(request, body);
    }
    return _nam->sendCustomRequest(request, method.toLatin1(), body);
}

void TestPeerServer::listens_on_loopback()
{
    const QString port = QString::number(_server->port());
    QVERIFY(_server->port() != 0);
    QCOMPARE(_server->base_http_url(), "http://127.0.0.1:" + port);
    QCOMPARE(_server->ws_url(), "ws://127.0.0.1:" + port + "/ws");

    PeerServer second;
    QVERIFY(!second.listen(_server->port()));
    QVERIFY(!second.is_listening());
}

void TestPeerServer::frames_are_recorded_in_order_with_their_keys()
{
    QWebSocket client;
    const int id = connect_client(client);
    QVERIFY(id > 0);
    QSignalSpy frames(_server.get(), &PeerServer::frame_received);

    client.sendTextMessage(R"({"action":"move","z":1,"a":[2],"m":{"y":1,"b":2}})");
    client.sendTextMessage("not json {");
    client.sendTextMessage(R"({"action":"ping","seq":2})");
    QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 3, WAIT_MS);

    const std::vector<PeerFrame> recorded = _server->received_frames();
    QCOMPARE(recorded.size(), size_t(3));
    for (size_t i = 0; i < recorded.size(); ++i) {
        QCOMPARE(recorded[i].connection_id, id);
        QCOMPARE(frames.at(int(i)).at(0).toInt(), id);
        QCOMPARE(frames.at(int(i)).at(1).toString(), recorded[i].text);
    }
    QVERIFY(recorded[0].sequence < recorded[1].sequence && recorded[1].sequence < recorded[2].sequence);
    QCOMPARE(keys_of(recorded[0].json), QStringList({"action", "z", "a", "m"}));
    QCOMPARE(keys_of(recorded[0].json["m"]), QStringList({"y", "b"}));
    QVERIFY(!recorded[1].is_valid_json());
    QCOMPARE(recorded[1].text, QString("not json {"));
    QCOMPARE(recorded[2].json["seq"].get<int>(), 2);
}

void TestPeerServer::push_reaches_the_client()
{
    QWebSocket client;
    const int id = connect_client(client);
    QVERIFY(id > 0);
    QSignalSpy received(&client, &QWebSocket::textMessageReceived);

    const QByteArray update = R"({"type":"room_update","name":"Gökçe'nin odası"})";
    QVERIFY(_server->push(id, update));
    QVERIFY(!_server->push(id + 100, "{}"));
    QCOMPARE(_server->push_all(R"({"type":"tick"})"), 1);

    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 2, WAIT_MS);
    QCOMPARE(received.at(0).at(0).toString(), QString::fromUtf8(update));
    QCOMPARE(received.at(1).at(0).toString(), QString(R"({"type":"tick"})"));
}

void TestPeerServer::action_hook_answers()
{
    int hook_calls = 0;
    std::string token;
    _server->on_action("auth", [&](int id, const ordered_json& msg) {
        ++hook_calls;
        token = msg.value("token", "");
        _server->push(id, R"({"type":"auth_ok"})");
    });
    QWebSocket client;
    QVERIFY(connect_client(client) > 0);
    QSignalSpy received(&client, &QWebSocket::textMessageReceived);

    // Only a JSON object whose "action" is the string "auth" runs the hook.
    client.sendTextMessage(R"({"action":"ping"})");
    client.sendTextMessage(R"({"action":"auth")");
    client.sendTextMessage(R"(["auth"])");
    client.sendTextMessage(R"({"type":"auth"})");
    client.sendTextMessage(R"({"action":"auth","token":"abc"})");

    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, WAIT_MS);
    QCOMPARE(received.first().first().toString(), QString(R"({"type":"auth_ok"})"));
    QCOMPARE(hook_calls, 1);
    QCOMPARE(token, std::string("abc"));
    QCOMPARE(_server->received_frames().size(), size_t(5));
}

void TestPeerServer::two_clients_are_told_apart()
{
    QWebSocket a;
    QWebSocket b;
    const int id_a = connect_client(a);
    const int id_b = connect_client(b);
    QVERIFY(id_a > 0 && id_b > 0);
    QVERIFY(id_a != id_b);
    QList<int> ids = _server->client_ids();
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, QList<int>({std::min(id_a, id_b), std::max(id_a, id_b)}));

    QSignalSpy frames(_server.get(), &PeerServer::frame_received);
    b.sendTextMessage(R"({"action":"hello","from":"b"})");
    a.sendTextMessage(R"({"action":"hello","from":"a"})");
    QTRY_COMPARE_WITH_TIMEOUT(frames.count(), 2, WAIT_MS);
    for (const PeerFrame& frame : _server->received_frames()) {
        QCOMPARE(frame.connection_id, frame.json["from"] == "a" ? id_a : id_b);
    }

    // Had "only_b" reached a as well, it would arrive there before "for_a".
    QSignalSpy received_a(&a, &QWebSocket::textMessageReceived);
    QSignalSpy received_b(&b, &QWebSocket::textMessageReceived);
    QVERIFY(_server->push(id_b, R"({"type":"only_b"})"));
    QVERIFY(_server->push(id_a, R"({"type":"for_a"})"));
    QTRY_COMPARE_WITH_TIMEOUT(received_a.count(), 1, WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(received_b.count(), 1, WAIT_MS);
    QCOMPARE(received_a.first().first().toString(), QString(R"({"type":"for_a"})"));
    QCOMPARE(received_b.first().first().toString(), QString(R"({"type":"only_b"})"));

    QSignalSpy gone(_server.get(), &PeerServer::client_disconnected);
    QSignalSpy a_closed(&a, &QWebSocket::disconnected);
    QVERIFY(_server->disconnect_client(id_a));
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, WAIT_MS);
    QCOMPARE(gone.first().first().toInt(), id_a);
    QTRY_COMPARE_WITH_TIMEOUT(a_closed.count(), 1, WAIT_MS);
    QCOMPARE(_server->client_ids(), QList<int>({id_b}));
    QVERIFY(!_server->push(id_a, "{}"));

    b.close();
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 2, WAIT_MS);
    QCOMPARE(gone.last().first().toInt(), id_b);
    QVERIFY(_server->client_ids().isEmpty());
}

void TestPeerServer::scripted_http_answers_and_is_recorded_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("request_body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("reply_body");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("header_value");

    QTest::newRow("GET with an ETag") << "GET" << "/api/shop/items" << "page=2&sort=new" << QByteArray()
                                      << 200 << QByteArray(R"({"items":[1,2]})") << QByteArray("ETag")
                                      << QByteArray("\"v1\"");
    QTest::newRow("POST that creates") << "POST" << "/api/rooms" << "" << QByteArray(R"({"name":"Kar"})") << 201
                                       << QByteArray(R"({"success":true,"room_id":"r1"})")
                                       << QByteArray("Location") << QByteArray("/api/rooms/r1");
    QTest::newRow("DELETE without content") << "DELETE" << "/api/friends/7" << "" << QByteArray() << 204
                                            << QByteArray() << QByteArray("X-Removed") << QByteArray("7");
    QTest::newRow("error keeps its body") << "GET" << "/api/profile" << "" << QByteArray() << 503
                                          << QByteArray(R"({"success":false,"message":"busy"})")
                                          << QByteArray("Retry-After") << QByteArray("5");
}

void TestPeerServer::scripted_http_answers_and_is_recorded()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, query);
    QFETCH(QByteArray, request_body);
    QFETCH(int, status);
    QFETCH(QByteArray, reply_body);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, header_value);

    _server->script_http(method, path, status, reply_body, {{header, header_value}});
    std::unique_ptr<QNetworkReply> reply(send(method, query.isEmpty() ? path : path + "?" + query, request_body));
    QVERIFY(finish(reply.get()));

    QCOMPARE(status_of(reply.get()), status);
    QCOMPARE(reply->rawHeader(header), header_value);
    QCOMPARE(reply->readAll(), reply_body);
    if (!reply_body.isEmpty()) {
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("application/json"));
    }

    QCOMPARE(_server->received_requests().size(), size_t(1));
    const PeerHttpRequest recorded = _server->received_requests().front();
    QCOMPARE(recorded.method, method);
    QCOMPARE(recorded.path, path);
    QCOMPARE(recorded.query.query(), query);
    QCOMPARE(recorded.header("x-client"), QByteArray("kelvora-test"));
    QCOMPARE(recorded.body, request_body);
    if (!request_body.isEmpty()) {
        QCOMPARE(recorded.header("Content-Type"), QByteArray("application/json"));
    }
}

void TestPeerServer::computed_http_reply_reads_the_request()
{
    _server->on_http("POST", "/api/echo", [](const PeerHttpRequest& request) {
        const ordered_json body = request.json();
        const std::string name = body.is_object() ? body.value("name", "") : "";
        return PeerHttpReply::json(200, {{"success", true},
                                         {"name", name},
                                         {"v", request.query.queryItemValue("v").toStdString()}});
    });
    std::unique_ptr<QNetworkReply> reply(send("POST", "/api/echo?v=3", R"({"name":"Kar"})"));
    QVERIFY(finish(reply.get()));
    QCOMPARE(status_of(reply.get()), 200);
    QCOMPARE(reply->readAll(), QByteArray(R"({"success":true,"name":"Kar","v":"3"})"));

    std::unique_ptr<QNetworkReply> broken(send("POST", "/api/echo", "not json"));
    QVERIFY(finish(broken.get()));
    QCOMPARE(broken->readAll(), QByteArray(R"({"success":true,"name":"","v":""})"));
}

void TestPeerServer::unscripted_request_answers_404_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");

    QTest::newRow("unknown api path") << "GET" << "/api/nothing";
    QTest::newRow("nested path") << "GET" << "/api/a/b/c/d";
    QTest::newRow("file outside the api") << "GET" << "/audio/missing.mp3";
    QTest::newRow("method that is not scripted") << "POST" << "/api/only_get";
    QTest::newRow("PUT nobody scripted") << "PUT" << "/api/only_get";
    QTest::newRow("plain GET on the WebSocket path") << "GET" << "/ws";
}

void TestPeerServer::unscripted_request_answers_404()
{
    QFETCH(QString, method);
    QFETCH(QString, path);

    _server->script_http("GET", "/api/only_get", 200, "{}");
    std::unique_ptr<QNetworkReply> reply(send(method, path));
    QVERIFY(finish(reply.get()));

    QCOMPARE(status_of(reply.get()), 404);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(), QString("application/json"));
    const ordered_json body = ordered_json::parse(reply->readAll().toStdString(), nullptr, false);
    QVERIFY(body.is_object());
    QCOMPARE(body.value("success", true), false);
    QCOMPARE(body.value("message", ""), std::string("not found"));
    QCOMPARE(_server->received_requests().size(), size_t(1));
    QCOMPARE(_server->received_requests().front().method, method);
    QCOMPARE(_server->received_requests().front().path, path);
}

void TestPeerServer::head_answers_headers_without_body_data()
{
    QTest::addColumn<bool>("scripted_head");
    QTest::newRow("answered as the GET would") << false;
    QTest::newRow("scripted HEAD keeps the file's length") << true;
}

void TestPeerServer::head_answers_headers_without_body()
{
    QFETCH(bool, scripted_head);

    const QByteArray file(65536, 'm');
    const PeerServer::HttpHeaders headers = {{"ETag", "\"lobby-1\""}, {"Content-Type", "audio/mpeg"}};
    if (scripted_head) {
        _server->script_http("HEAD", "/audio/lobby_theme.mp3", 200, {},
                             headers + PeerServer::HttpHeaders({{"Content-Length", "65536"}}));
    } else {
        _server->script_http("GET", "/audio/lobby_theme.mp3", 200, file, headers);
    }
    _server->script_http("GET", "/api/ping", 200, R"({"pong":true})");

    std::unique_ptr<QNetworkReply> head(send("HEAD", "/audio/lobby_theme.mp3"));
    QVERIFY(finish(head.get()));
    QCOMPARE(status_of(head.get()), 200);
    QCOMPARE(head->rawHeader("ETag"), QByteArray("\"lobby-1\""));
    QCOMPARE(head->rawHeader("Content-Length"), QByteArray("65536"));
    QCOMPARE(head->readAll(), QByteArray());
    QCOMPARE(_server->received_requests().front().method, QString("HEAD"));

    // On the wire: after the HEAD's header block the next answer on the same connection must
    // follow at once. A body sent after HEAD would sit there instead and be read as that answer.
    QTcpSocket wire;
    wire.setProxy(QNetworkProxy::NoProxy);
    wire.connectToHost(QHostAddress::LocalHost, _server->port());
    QVERIFY(wire.waitForConnected(WAIT_MS));
    wire.write("HEAD /audio/lobby_theme.mp3 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray bytes;
    QTRY_VERIFY_WITH_TIMEOUT((bytes += wire.readAll()).contains("\r\n\r\n"), WAIT_MS);
    wire.write("GET /api/ping HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT((bytes += wire.readAll()).endsWith(R"({"pong":true})"), WAIT_MS);
    const QByteArray after_head = bytes.mid(bytes.indexOf("\r\n\r\n") + 4);
    QVERIFY2(after_head.startsWith("HTTP/1.1 200 OK\r\n"), after_head.left(40).constData());
}

void TestPeerServer::delayed_answer_outlasts_a_short_client_timeout()
{
    constexpr int DELAY_MS = 300;
    _server->script_http_delayed("GET", "/api/slow", 200, R"({"success":true})", {}, DELAY_MS);

    std::unique_ptr<QNetworkReply> impatient(send("GET", "/api/slow", {}, 80));
    QVERIFY(finish(impatient.get()));
    QCOMPARE(impatient->error(), QNetworkReply::OperationCanceledError);

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> patient(send("GET", "/api/slow"));
    QVERIFY(finish(patient.get()));
    QCOMPARE(patient->error(), QNetworkReply::NoError);
    QCOMPARE(patient->readAll(), QByteArray(R"({"success":true})"));
    QVERIFY2(clock.elapsed() >= DELAY_MS - 30, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(_server->received_requests().size(), size_t(2));
}

void TestPeerServer::server_closing_with_an_answer_pending_fails_the_request()
{
    _server->script_http_delayed("GET", "/api/slow", 200, "{}", {}, 1000);
    std::unique_ptr<QNetworkReply> reply(send("GET", "/api/slow"));
    QTRY_COMPARE_WITH_TIMEOUT(_server->received_requests().size(), size_t(1), WAIT_MS);

    _server.reset();
    QVERIFY(finish(reply.get()));
    QVERIFY(reply->error() != QNetworkReply::NoError);
}

void TestPeerServer::program_answers_auth_and_stops_on_sigterm()
{
    const QString program = QCoreApplication::applicationDirPath() + "/../peer/kelvora_peer";
    if (!QFileInfo(program).isExecutable()) {
        QSKIP("kelvora_peer is not built next to this test");
    }
    QProcess peer;
    peer.start(program, {"--port", "0"});
    QVERIFY(peer.waitForStarted(WAIT_MS));
    QTRY_VERIFY_WITH_TIMEOUT(peer.canReadLine(), WAIT_MS);
    const QString line = QString::fromUtf8(peer.readLine()).trimmed();
    const QString prefix = "[PeerServer] listening on http://127.0.0.1:";
    QVERIFY2(line.startsWith(prefix), qPrintable(line));
    const QString port = line.mid(prefix.size());

    QWebSocket client;
    client.setProxy(QNetworkProxy::NoProxy);
    QSignalSpy received(&client, &QWebSocket::textMessageReceived);
    QSignalSpy opened(&client, &QWebSocket::connected);
    client.open(QUrl("ws://127.0.0.1:" + port + "/ws"));
    QVERIFY(opened.wait(WAIT_MS));
    client.sendTextMessage(R"({"action":"auth","token":"secret"})");
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, WAIT_MS);
    QCOMPARE(received.first().first().toString(), QString(R"({"type":"auth_ok"})"));

    ::kill(pid_t(peer.processId()), SIGTERM);
    QVERIFY(peer.waitForFinished(WAIT_MS));
    QCOMPARE(peer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(peer.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestPeerServer)
#include "tst_peer_server.moc"

/*
 * Serves HTTP and WebSocket clients from one QHttpServer and records what they send. An HTTP
 * request is recorded, answered by reply_for and then written at once, after a delay, or byte by
 * byte. A WebSocket client gets an id under which its frames are recorded and passed to a scripted
 * hook or else to the game, which sends back through push. Frames and requests draw their sequence
 * numbers from one counter, so their order against each other can be told. Answers still on a
 * timer live in _delayed until they finish or their connection closes.
 */
#include "peer/PeerServer.h"

#include "peer/PeerRoomLookup.h"

#include "engine/os/Log.h"
#include "peer/PeerProfiles.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <optional>

namespace {

const QByteArray NOT_FOUND_BODY = R"({"success":false,"message":"not found"})";
constexpr int LOWEST_FINAL_STATUS = 200;
constexpr int HIGHEST_STATUS = 599;

QString method_name(QHttpServerRequest::Method method)
{
    using Method = QHttpServerRequest::Method;
    switch (method) {
    case Method::Get: return QStringLiteral("GET");
    case Method::Put: return QStringLiteral("PUT");
    case Method::Delete: return QStringLiteral("DELETE");
    case Method::Post: return QStringLiteral("POST");
    case Method::Head: return QStringLiteral("HEAD");
    case Method::Options: return QStringLiteral("OPTIONS");
    case Method::Patch: return QStringLiteral("PATCH");
    case Method::Connect: return QStringLiteral("CONNECT");
    case Method::Trace: return QStringLiteral("TRACE");
    default: return QStringLiteral("UNKNOWN");
    }
}

bool is_websocket_upgrade(const QHttpServerRequest& request)
{
    return request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

bool is_safe_header(const QByteArray& name, const QByteArray& value)
{
    // A line break inside a header would let a script (or an echoed request value) forge the rest
    // of the answer.
    const auto breaks_line = [](const QByteArray& text) {
        return text.contains('\r') || text.contains('\n');
    };
    // A colon in the name would end it early and push the rest into the value.
    return !name.isEmpty() && !name.contains(':') && !breaks_line(name) && !breaks_line(value);
}

// Writes the whole answer. Content-Length always matches what is sent, so the client can keep
// the connection for its next request.
void write_reply(QHttpServerResponder& responder, const PeerHttpReply& reply, bool is_head)
{
    int status = reply.status;
    if (status < LOWEST_FINAL_STATUS || status > HIGHEST_STATUS) {
        Log::warning(QStringLiteral("[PeerServer] scripted HTTP status %1 is not a final status; answering 500")
                         .arg(status));
        status = 500;
    }
    // 204 and 304 carry no body by definition, so neither Content-Length nor a default
    // Content-Type is added for them.
    const bool may_have_body = status != 204 && status != 304;
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));

    QByteArray scripted_length;
    bool has_content_type = false;
    for (const auto& [name, value] : reply.headers) {
        if (!is_safe_header(name, value)) {
            Log::warning(QStringLiteral("[PeerServer] dropped a malformed reply header"));
            continue;
        }
        // Held back rather than written, so the answer carries one Content-Length, decided below
        // from the method and the body.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            scripted_length = value;
            continue;
        }
        if (name.compare("Content-Type", Qt::CaseInsensitive) == 0) {
            has_content_type = true;
        }
        responder.writeHeader(name, value);
    }
    if (may_have_body) {
        // HEAD describes the body a GET would send (a music file's real size) without sending it.
        const bool keep_scripted = is_head && !scripted_length.isEmpty();
        // A scripted length of 5000 with an empty body is sent as 5000 to HEAD, but as 0 to GET,
        // which would otherwise wait for bytes that never come.
        responder.writeHeader("Content-Length",
                              keep_scripted ? scripted_length : QByteArray::number(reply.body.size()));
        if (!has_content_type && !reply.body.isEmpty()) {
            responder.writeHeader("Content-Type", "application/json");
        }
    }
    // The call is made even with nothing to send, because it is what ends the header block.
    responder.writeBody(may_have_body && !is_head ? reply.body : QByteArray());
}

}  // namespace

// An answer held back on a timer. It is dropped when its connection closes first, so nothing is
// ever written to a socket that is gone.
struct PeerServer::DelayedAnswer {
    // The responder can only be moved, so this struct is its one holder until the answer is
    // written or dropped.
    QHttpServerResponder responder;
    PeerHttpReply reply;
    bool is_head = false;
    QPointer<QTcpSocket> socket;
    QTimer* timer = nullptr;
};

PeerServer::PeerServer(QObject* parent) : QObject(parent)
{
    // QHttpServer upgrades a WebSocket only on a routed path whose handler writes nothing.
    _http.route("/ws", [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // Returning without writing leaves the upgrade to QHttpServer; a plain request to this
        // path is answered like those to other paths.
        if (!is_websocket_upgrade(request)) {
            answer_http(request, std::move(responder));
        }
    });
    // Every other path and method, at any depth, arrives here.
    _http.setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        answer_http(request, std::move(responder));
    });
    connect(&_http, &QHttpServer::newWebSocketConnection, this, &PeerServer::accept_websockets);
}

PeerServer::~PeerServer()
{
    // The game sends through this server, so it goes before anything it could reach.
    _game.reset();
    // Timers go first: their connections to the HTTP sockets must not fire while _http tears the
    // sockets down after the rest of this object is gone.
    for (auto& [key, answer] : _delayed) {
        // Deleting a timer also cuts the disconnected connections, which use it as their context
        // object.
        delete answer->timer;
    }
    _delayed.clear();
    for (auto& [id, socket] : _clients) {
        // Without this, abort would emit disconnected into drop_client, which erases from the map
        // this loop walks.
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    _clients.clear();
}

bool PeerServer::listen(quint16 port, const QHostAddress& address)
{
    if (is_listening()) {
        Log::warning(QStringLiteral("[PeerServer] already listening on port %1").arg(_port));
        return false;
    }
    // Port 0 lets the system pick a free one; the port really bound is returned and kept for the
    // URLs.
    const quint16 bound = _http.listen(address, port);
    if (bound == 0) {
        Log::warning(QStringLiteral("[PeerServer] cannot listen on %1:%2").arg(address.toString()).arg(port));
        return false;
    }
    _port = bound;
    _address = address;
    return true;
}

QString PeerServer::host_for_urls() const
{
    if (_address == QHostAddress::LocalHostIPv6 || _address == QHostAddress::AnyIPv6) {
        return QStringLiteral("[::1]");
    }
    // The wildcard addresses are for listening, not for connecting, so the URLs name the loopback
    // instead; an address not yet set is treated the same.
    if (_address.isLoopback() || _address == QHostAddress::Any || _address == QHostAddress::AnyIPv4
        || _address.isNull()) {
        return QStringLiteral("127.0.0.1");
    }
    if (_address.protocol() == QAbstractSocket::IPv6Protocol) {
        // Brackets keep the colons of the address apart from the one before the port.
        return QLatin1Char('[') + _address.toString() + QLatin1Char(']');
    }
    return _address.toString();
}

QString PeerServer::base_http_url() const
{
    return QStringLiteral("http://%1:%2").arg(host_for_urls()).arg(_port);
}

QString PeerServer::ws_url() const
{
    return QStringLiteral("ws://%1:%2/ws").arg(host_for_urls()).arg(_port);
}

// WebSocket -----------------------------------------------------------------------------------

void PeerServer::accept_websockets()
{
    while (_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> taken = _http.nextPendingWebSocketConnection();
        if (!taken) {
            break;
        }
        QWebSocket* socket = taken.release();
        socket->setParent(this);
        // A socket that closed while queued has already emitted disconnected, so drop_client would
        // never run for it.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->deleteLater();
            continue;
        }
        // Ids count up and are not reused, so a late use of an old id finds nothing instead of
        // another client.
        const int id = _next_client_id++;
        _clients[id] = socket;
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString& text) { receive_frame(id, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this, [id](const QByteArray&) {
            Log::warning(QStringLiteral("[PeerServer] client %1 sent a binary frame; ignored").arg(id));
        });
        connect(socket, &QWebSocket::disconnected, this, [this, id]() { drop_client(id); });
        emit client_connected(id);
    }
}

void PeerServer::receive_frame(int id, const QString& text)
{
    PeerFrame frame;
    frame.connection_id = id;
    // The false turns exceptions off: bad text yields a discarded value, which is recorded as well
    // and stops at the is_object test.
    frame.json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    frame.text = text;
    frame.sequence = _next_sequence++;
    if (!frame.is_valid_json()) {
        Log::warning(QStringLiteral("[PeerServer] client %1 sent a frame that is not JSON").arg(id));
    }
    _frames.push_back(frame);
    // Listeners hear of the frame before it is acted on, so they run ahead of replies from a hook
    // or the game.
    emit frame_received(id, text);

    if (!frame.json.is_object()) {
        return;
    }
    const auto action = frame.json.find("action");
    if (action == frame.json.end() || !action->is_string()) {
        return;
    }
    // A hook takes the action away from the game: while one is set for an action, the game does
    // not see such frames.
    const auto hook = _action_handlers.find(QString::fromStdString(action->get<std::string>()));
    if (hook != _action_handlers.end()) {
        // A copy, so a hook may replace itself or others while it runs.
        const ActionHandler handler = hook->second;
        handler(id, frame.json);
        return;
    }
    if (_game) {
        _game->handle_action(id, frame.json);
    }
}

void PeerServer::drop_client(int id)
{
    const auto it = _clients.find(id);
    if (it == _clients.end()) {
        return;
    }
    // This runs inside the socket's own disconnected signal, so the socket may not be deleted
    // directly.
    it->second->deleteLater();
    _clients.erase(it);
    // The client is out of the map by now, so whatever the game still sends to it makes push
    // return false.
    if (_game) {
        _game->connection_closed(id);
    }
    emit client_disconnected(id);
}

QList<int> PeerServer::client_ids() const
{
    QList<int> ids;
    for (const auto& [id, socket] : _clients) {
        ids.append(id);
    }
    return ids;
}

bool PeerServer::push(int id, const QByteArray& text)
{
    const auto it = _clients.find(id);
    if (it == _clients.end() || it->second->state() != QAbstractSocket::ConnectedState) {
        return false;
    }
    it->second->sendTextMessage(QString::fromUtf8(text));
    return true;
}

int PeerServer::push_all(const QByteArray& text)
{
    int sent = 0;
    // Walks a copy of the ids, so a client dropped while sending does not upset the loop.
    for (const int id : client_ids()) {
        sent += push(id, text) ? 1 : 0;
    }
    return sent;
}

bool PeerServer::disconnect_client(int id)
{
    const auto it = _clients.find(id);
    if (it == _clients.end()) {
        return false;
    }
    // Only starts the closing handshake; the entry stays until disconnected brings drop_client.
    it->second->close(QWebSocketProtocol::CloseCodeNormal);
    return true;
}

PeerGame& PeerServer::enable_game(const PeerGameOptions& options)
{
    // Ends the old game before the new one is built, as the assignment below would keep both alive
    // for a moment.
    _game.reset();
    _game = std::make_unique<PeerGame>(options, [this](int id, const QByteArray& text) { push(id, text); });
    return *_game;
}

PeerAuth& PeerServer::enable_auth()
{
    _auth = std::make_unique<PeerAuth>();
    // Installing again starts from empty profiles, so coins set before this call are lost.
    PeerProfiles::install(*this);
    return *_auth;
}

PeerStore& PeerServer::enable_store()
{
    // Coins have one owner: the profiles, once the sign-in calls are on.
    _store = std::make_unique<PeerStore>([this](const QString& user_id) -> int* {
        // Looked up on each call, so sign-in may be enabled after the store; until then the
        // pointer is null. Otherwise it points into the profile table and is for immediate use, as
        // a later insertion may move the entry.
        PeerProfiles* profiles = PeerProfiles::of(*this);
        return profiles ? &profiles->profile(user_id).coins : nullptr;
    });
    return *_store;
}

PeerFriends& PeerServer::enable_friends()
{
    _friends = std::make_unique<PeerFriends>();
    return *_friends;
}

void PeerServer::on_action(const QString& action, ActionHandler handler)
{
    _action_handlers[action] = std::move(handler);
}

// HTTP ----------------------------------------------------------------------------------------

void PeerServer::script_http(const QString& method, const QString& path, int status,
                             const QByteArray& body, const HttpHeaders& headers)
{
    script_http_delayed(method, path, status, body, headers, 0);
}

void PeerServer::script_http_delayed(const QString& method, const QString& path, int status,
                                     const QByteArray& body, const HttpHeaders& headers, int delay_ms)
{
    PeerHttpReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers = headers;
    reply.delay_ms = std::max(0, delay_ms);
    on_http(method, path, [reply](const PeerHttpRequest&) { return reply; });
}

void PeerServer::script_http_trickled(const QString& method, const QString& path, int status,
                                      const QByteArray& body, int interval_ms)
{
    PeerHttpReply reply = PeerHttpReply::json(status, nlohmann::ordered_json::object());
    reply.body = body;
    // At least 1, since answer_http takes 0 to mean an ordinary reply.
    reply.trickle_ms = std::max(1, interval_ms);
    on_http(method, path, [reply](const PeerHttpRequest&) { return reply; });
}

void PeerServer::on_http(const QString& method, const QString& path, HttpHandler handler)
{
    // The path is matched exactly and without its query; a later handler for the same pair
    // replaces the earlier one.
    _http_handlers[{method.toUpper(), path}] = std::move(handler);
}

PeerHttpRequest PeerServer::record_request(const QHttpServerRequest& request)
{
    PeerHttpRequest recorded;
    recorded.method = method_name(request.method());
    recorded.path = request.url().path();
    recorded.query = QUrlQuery(request.url());
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.sequence = _next_sequence++;
    _requests.push_back(recorded);
    return recorded;
}

PeerHttpReply PeerServer::reply_for(const PeerHttpRequest& request) const
{
    // Scripted handlers win, so a test can override one call of an enabled service. After them the
    // game, store, auth and friends are asked in turn, and the first reply given is used.
    auto it = _http_handlers.find({request.method, request.path});
    if (it == _http_handlers.end() && request.method == QLatin1String("HEAD")) {
        // A HEAD falls back on the GET handler, which still sees HEAD as the method; write_reply
        // then leaves the body out.
        it = _http_handlers.find({QStringLiteral("GET"), request.path});
    }
    if (it == _http_handlers.end() && _game) {
        if (std::optional<PeerHttpReply> reply = _game->http_reply(request)) {
            return *reply;
        }
        if (std::optional<PeerHttpReply> reply = _game->http_post_reply(request)) {
            return *reply;
        }
        if (std::optional<PeerHttpReply> reply = PeerRoomLookup::http_reply(*_game, request)) {
            return *reply;
        }
    }
    if (it == _http_handlers.end() && _store) {
        if (std::optional<PeerHttpReply> reply = _store->http_reply(request)) {
            return *reply;
        }
    }
    if (it == _http_handlers.end() && _auth) {
        if (std::optional<PeerHttpReply> reply = _auth->http_reply(request)) {
            return *reply;
        }
    }
    if (it == _http_handlers.end() && _friends) {
        if (std::optional<PeerHttpReply> reply = _friends->http_reply(request)) {
            return *reply;
        }
    }
    if (it == _http_handlers.end()) {
        PeerHttpReply reply;
        reply.status = 404;
        reply.body = NOT_FOUND_BODY;
        reply.headers = {{"Content-Type", "application/json"}};
        return reply;
    }
    // A copy, so a handler may script other answers while it runs.
    const HttpHandler handler = it->second;
    return handler(request);
}

void PeerServer::answer_http(const QHttpServerRequest& request, QHttpServerResponder&& responder)
{
    const PeerHttpRequest recorded = record_request(request);
    // The handler runs now even for a delayed reply: a coin claim held back for a second has
    // already added its coins, and they stay if the client hangs up.
    const PeerHttpReply reply = reply_for(recorded);
    const bool is_head = recorded.method == QLatin1String("HEAD");
    // One byte goes with the headers, so a body of 0 or 1 bytes has nothing to trickle. Trickling
    // takes precedence over a delay.
    if (reply.trickle_ms > 0 && !is_head && reply.body.size() > 1) {
        answer_trickled(std::move(responder), reply);
        return;
    }
    if (reply.delay_ms > 0) {
        answer_later(std::move(responder), reply, is_head);
        return;
    }
    write_reply(responder, reply, is_head);
}

void PeerServer::answer_trickled(QHttpServerResponder&& responder, const PeerHttpReply& reply)
{
    // The headers announce the whole body; its first byte goes with them, the rest one at a time.
    const int key = _next_delayed_id++;
    // Read before the responder is moved away below.
    QTcpSocket* socket = responder.socket();
    auto* timer = new QTimer(this);
    _delayed[key] = std::unique_ptr<DelayedAnswer>(new DelayedAnswer{std::move(responder), reply, false, socket, timer});
    DelayedAnswer& answer = *_delayed[key];
    answer.responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers) {
        if (is_safe_header(name, value) && name.compare("Content-Length", Qt::CaseInsensitive) != 0) {
            answer.responder.writeHeader(name, value);
        }
    }
    answer.responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    answer.responder.writeBody(reply.body.left(1));

    // Destroys the stored answer, so callers must not touch it afterwards. It can run inside the
    // timer's own timeout, hence deleteLater.
    const auto forget = [this, key, timer]() {
        _delayed.erase(key);
        timer->stop();
        timer->deleteLater();
    };
    // Counts the bytes already written. With 5 bytes at 100 ms the first leaves at once and the
    // others at about 100, 200, 300 and 400 ms; the count reaching 5 ends it.
    auto sent = std::make_shared<qsizetype>(1);
    connect(timer, &QTimer::timeout, this, [this, key, sent, forget]() {
        const auto it = _delayed.find(key);
        if (it == _delayed.end() || !it->second->socket) {
            forget();
            return;
        }
        it->second->socket->write(it->second->reply.body.mid(*sent, 1));
        if (++*sent >= it->second->reply.body.size()) {
            forget();
        }
    });
    // The timer as context ends this connection with it, so a socket kept open for later requests
    // does not call forget for a finished answer.
    connect(socket, &QTcpSocket::disconnected, timer, forget);
    timer->start(reply.trickle_ms);
}

void PeerServer::answer_later(QHttpServerResponder&& responder, const PeerHttpReply& reply, bool is_head)
{
    const int key = _next_delayed_id++;
    QTcpSocket* socket = responder.socket();
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    // Nothing is written yet, so the client sees no status line before the delay is over.
    _delayed[key] = std::unique_ptr<DelayedAnswer>(
        new DelayedAnswer{std::move(responder), reply, is_head, socket, timer});

    const auto forget = [this, key, timer]() {
        _delayed.erase(key);
        timer->stop();
        timer->deleteLater();
    };
    connect(timer, &QTimer::timeout, this, [this, key, forget]() {
        const auto it = _delayed.find(key);
        if (it != _delayed.end() && it->second->socket) {
            write_reply(it->second->responder, it->second->reply, it->second->is_head);
        }
        forget();
    });
    // The client gave up (a time-out, say): drop the answer while the socket still exists.
    connect(socket, &QTcpSocket::disconnected, timer, forget);
    timer->start(reply.delay_ms);
}

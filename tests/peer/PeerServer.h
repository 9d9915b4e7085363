#pragma once
// The project's own game server for tests and local play: HTTP and WebSocket on one port, answering
// from scripts and, once enabled, playing its own match.

#include "peer/PeerAuth.h"
#include "peer/PeerFrame.h"
#include "peer/PeerFriends.h"
#include "peer/PeerGame.h"
#include "peer/PeerHttpReply.h"
#include "peer/PeerHttpRequest.h"
#include "peer/PeerStore.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QHttpServerRequest;
class QHttpServerResponder;
class QWebSocket;

class PeerServer : public QObject {
    Q_OBJECT

public:
    using ActionHandler = std::function<void(int id, const nlohmann::ordered_json& msg)>;
    using HttpHandler = std::function<PeerHttpReply(const PeerHttpRequest& request)>;
    using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

    explicit PeerServer(QObject* parent = nullptr);
    ~PeerServer() override;

    // Port 0 takes a free port. Loopback unless the caller names another address.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost);
    bool is_listening() const { return _port != 0; }
    quint16 port() const { return _port; }
    QString base_http_url() const;  // "http://127.0.0.1:PORT"
    QString ws_url() const;         // "ws://127.0.0.1:PORT/ws"

    // WebSocket clients, each known by an id given when it connects (1, 2, ...).
    const std::vector<PeerFrame>& received_frames() const { return _frames; }
    QList<int> client_ids() const;
    bool push(int id, const QByteArray& text);
    int push_all(const QByteArray& text);  // how many clients it was sent to
    bool disconnect_client(int id);
    // Runs for every JSON object frame whose "action" is this name, after it is recorded.
    void on_action(const QString& action, ActionHandler handler);

    // HTTP: every request on every path is recorded; a later script for the same method and path
    // replaces the earlier one. A HEAD without its own script answers as the GET would, without
    // the body. Anything unscripted answers 404 {"success": false, "message": "not found"}.
    const std::vector<PeerHttpRequest>& received_requests() const { return _requests; }
    void script_http(const QString& method, const QString& path, int status, const QByteArray& body,
                     const HttpHeaders& headers = {});
    void script_http_delayed(const QString& method, const QString& path, int status,
                             const QByteArray& body, const HttpHeaders& headers, int delay_ms);
    // Answers with the status and headers at once, then one byte of the body per interval.
    void script_http_trickled(const QString& method, const QString& path, int status, const QByteArray& body,
                              int interval_ms);
    void on_http(const QString& method, const QString& path, HttpHandler handler);

    // The built-in match (rooms, matchmaking, ticks, bots; see PeerGame) answers every action and
    // HTTP path that no script answers: a script for the same action or method and path wins.
    // Off until enabled, so a test that scripts everything sees only its scripts. Enabling again
    // starts over with fresh rooms.
    PeerGame& enable_game(const PeerGameOptions& options = {});
    // Null while the game is off.
    PeerGame* game() const { return _game.get(); }

    // The sign-in calls (codes, the Google check, nickname changes; see PeerAuth) answer every
    // sign-in path that no script answers, and the players' profiles and coins answer the profile,
    // balance and ad-coin calls (PeerProfiles). Off until enabled; enabling again forgets every
    // code, account and profile.
    PeerAuth& enable_auth();
    // Null while the sign-in calls are off.
    PeerAuth* auth() const { return _auth.get(); }

    // The cosmetics store (catalogue, icons, coins, buying, ad unlocks, wearing; see PeerStore)
    // answers every store path that no script answers. Off until enabled; enabling again starts
    // every user over.
    PeerStore& enable_store();
    // Null while the store is off.
    PeerStore* store() const { return _store.get(); }

    // The friends calls (see PeerFriends) answer every friends path that no script answers. Off
    // until enabled; enabling again forgets every player, friendship and request.
    PeerFriends& enable_friends();
    PeerFriends* friends() const { return _friends.get(); }

signals:
    void client_connected(int id);
    void client_disconnected(int id);
    void frame_received(int id, const QString& text);

private:
    struct DelayedAnswer;

    void accept_websockets();
    void receive_frame(int id, const QString& text);
    void drop_client(int id);
    void answer_http(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    PeerHttpRequest record_request(const QHttpServerRequest& request);
    PeerHttpReply reply_for(const PeerHttpRequest& request) const;
    void answer_later(QHttpServerResponder&& responder, const PeerHttpReply& reply, bool is_head);
    void answer_trickled(QHttpServerResponder&& responder, const PeerHttpReply& reply);
    QString host_for_urls() const;

    QHttpServer _http;
    quint16 _port = 0;
    QHostAddress _address;
    int _next_client_id = 1;
    int _next_sequence = 1;
    std::map<int, QWebSocket*> _clients;
    std::vector<PeerFrame> _frames;
    std::map<QString, ActionHandler> _action_handlers;
    std::vector<PeerHttpRequest> _requests;
    std::map<std::pair<QString, QString>, HttpHandler> _http_handlers;
    int _next_delayed_id = 1;
    std::map<int, std::unique_ptr<DelayedAnswer>> _delayed;
    std::unique_ptr<PeerGame> _game;
    std::unique_ptr<PeerAuth> _auth;
    std::unique_ptr<PeerStore> _store;
    std::unique_ptr<PeerFriends> _friends;
};

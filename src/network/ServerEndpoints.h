#pragma once
// Where the client reaches the game server: host, HTTP and WebSocket ports, and the scheme.

#include <QString>

struct ServerEndpoints {
    QString host = QStringLiteral("127.0.0.1");
    int http_port = 5000;
    int ws_port = 5000;
    bool secure = false;  // wss/https instead of ws/http
    // Where music and cosmetic files come from: 0 is the host's default HTTP port. A local peer
    // server serves them on its own port.
    int files_port = 0;

    // "ws://host:port/ws" and "http://host:port".
    QString websocket_url() const;
    QString http_base_url() const;
    // Music and cosmetic files: "http://host" on the default port, or "http://host:files_port".
    QString http_default_port_url() const;
};

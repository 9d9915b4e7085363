#pragma once
// Where the client reaches the game server: host, HTTP and WebSocket ports, and the scheme.

#include <QString>

struct ServerEndpoints {
    QString host = QStringLiteral("127.0.0.1");
    int http_port = 5000;
    int ws_port = 5000;
    bool secure = false;  // wss/https instead of ws/http

    // "ws://host:port/ws" and "http://host:port".
    QString websocket_url() const;
    QString http_base_url() const;
    // The host's default HTTP port (music and cosmetic files): "http://host".
    QString http_default_port_url() const;
};

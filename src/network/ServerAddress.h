#pragma once
// Where the game server is: its host, the one port that serves both HTTP and WebSocket, and the scheme.

#include <QString>
#include <QStringList>

class NetworkManager;

class ServerAddress {
public:
    static constexpr int DEFAULT_PORT = 5000;
    static inline const QString DEFAULT_HOST = QStringLiteral("127.0.0.1");

    QString host = DEFAULT_HOST;
    int port = DEFAULT_PORT;
    bool secure = false;  // wss/https instead of ws/http

    // The address from the first source that gives a usable one: the command line
    // ("--server HOST[:PORT]", "--secure"), the environment ("KELVORA_SERVER=HOST[:PORT]",
    // "KELVORA_SECURE=1"), settings.cfg section "network" ("server_host", "server_port", "secure"),
    // else 127.0.0.1:5000 plain. The host and its port come from one source; the scheme is looked
    // up in the same order on its own. A value that does not parse is refused with a warning and
    // the next source is asked. A host without a port takes DEFAULT_PORT. Without a scheme setting
    // the transport is secure for every host that is not a loopback address; plain ws/http to
    // another host is used only when a setting asks for it, and then with one warning.
    static ServerAddress resolve(const QStringList& arguments);

    // Sets server_host, server_http_port, server_ws_port and use_secure_transport from resolve().
    static void apply(NetworkManager& network, const QStringList& arguments);

    // A host name, a dotted IPv4 address or a bracketed IPv6 address ("[::1]"), nothing else:
    // the host goes into URLs as it stands.
    static bool is_valid_host(const QString& host);

    // "localhost", 127.0.0.0/8 or [::1]: a server on this machine.
    static bool is_loopback_host(const QString& host);
};

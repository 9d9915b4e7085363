#include "network/ServerEndpoints.h"

// Concatenated, not formatted: the host is a setting, and a "%1" in it must stay as it is.
QString ServerEndpoints::websocket_url() const
{
    return (secure ? QStringLiteral("wss://") : QStringLiteral("ws://")) + host + u':' + QString::number(ws_port)
           + QStringLiteral("/ws");
}

QString ServerEndpoints::http_base_url() const
{
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + host + u':' + QString::number(http_port);
}

QString ServerEndpoints::http_default_port_url() const
{
    const QString base = (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
    return files_port > 0 ? base + u':' + QString::number(files_port) : base;
}

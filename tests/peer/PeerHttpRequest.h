#pragma once
// One HTTP request the peer server received, copied out of the connection that carried it.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

struct PeerHttpRequest {
    QString method;  // upper case: "GET", "POST", "DELETE", "HEAD", ...
    QString path;    // without the query: "/api/rooms"
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order they were sent
    QByteArray body;
    // Shared with the WebSocket frames, so a test can tell which of the two came first.
    int sequence = 0;

    // The first header of that name, compared without case; empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body as JSON; discarded (is_discarded()) when it is not JSON.
    nlohmann::ordered_json json() const;
};

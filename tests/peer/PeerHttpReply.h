#pragma once
// The answer the peer server gives to one HTTP request: status, headers, body and an optional delay.

#include <QByteArray>
#include <QList>
#include <QPair>

#include <nlohmann/json.hpp>

struct PeerHttpReply {
    int status = 200;
    QByteArray body;
    // Content-Length is written by the server from the body; a scripted one is only kept for
    // HEAD, which describes a body it does not send.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Held back this long (on a timer) before it is written, for testing client time-outs.
    int delay_ms = 0;
    // When above 0, the status and headers go out at once and the body follows one byte per this
    // many milliseconds: a server that trickles, never silent long enough for an idle time-out.
    int trickle_ms = 0;

    static PeerHttpReply json(int status, const nlohmann::ordered_json& body)
    {
        PeerHttpReply reply;
        reply.status = status;
        reply.body = QByteArray::fromStdString(body.dump());
        reply.headers = {{"Content-Type", "application/json"}};
        return reply;
    }
};

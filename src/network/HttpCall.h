#pragma once
// One request to the game server's HTTP interface: built, sent, limited in time and completed once.

#include "engine/json/Json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QNetworkAccessManager;

class HttpCall {
public:
    enum class Method { Get, Post, Delete };

    // The limit of a call that names none: generous, but nothing waits for ever.
    static constexpr int DEFAULT_TIME_OUT_MS = 30000;

    // What came back. Status 0 means no reply: refused, unreachable, timed out or cut off.
    struct Result {
        int status = 0;
        QByteArray body;
        Json::JsonValue json = Json::JsonValue(Json::JsonValue::value_t::discarded);  // the body parsed

        bool is_object() const { return json.is_object(); }
        bool is_array() const { return json.is_array(); }
    };
    using Completion = std::function<void(const Result& result)>;

    // path_and_query is appended to the base address as it stands, so every piece taken from the
    // player or the server must already be percent-encoded (see encode()).
    HttpCall(Method method, const QString& path_and_query);

    // Percent-encodes one path segment or query value as a URI component.
    static QString encode(const QString& component);

    // Control characters are stripped from the value: a line break would forge further headers.
    HttpCall& header(const QByteArray& name, const QString& value);
    HttpCall& json_content_type();
    // The compact JSON text of the object; Content-Type is a separate choice of the caller.
    HttpCall& body(const Json::JsonValue& object);
    // The whole request, from its start to its last byte, must finish within this time; a
    // server that trickles bytes runs into it as surely as a silent one. 0 or less keeps
    // DEFAULT_TIME_OUT_MS.
    HttpCall& time_out_ms(int milliseconds);
    int time_out_ms() const { return _time_out_ms; }

    // Sends the request from the base address ("http://host:port"). The completion runs exactly
    // once, after the request object is scheduled for deletion, unless the access manager is
    // destroyed first. A request that cannot be started completes with status 0 from the event
    // loop, so the caller sees the same order of events as for a refused connection.
    void start(QNetworkAccessManager& manager, const QString& base_url, Completion done) const;

private:
    Method _method;
    QString _path_and_query;
    QList<QPair<QByteArray, QByteArray>> _headers;
    QByteArray _body;
    int _time_out_ms = DEFAULT_TIME_OUT_MS;
};

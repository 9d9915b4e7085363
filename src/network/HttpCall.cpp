#include "network/HttpCall.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

// No reply of the game server comes near this; a larger one is cut off rather than held in memory.
constexpr qint64 MAX_BODY_BYTES = 8 * 1024 * 1024;

// Errors of the connection itself, as opposed to the ones Qt derives from an HTTP status (404,
// 500, ...). After one of these the status line and body that arrived, if any, are incomplete.
bool is_transport_failure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

HttpCall::Result read_result(QNetworkReply& reply)
{
    HttpCall::Result result;
    if (is_transport_failure(reply.error())) {
        return result;
    }
    result.status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (result.status == 0) {
        return result;
    }
    result.body = reply.readAll();
    result.json = Json::parse(result.body);
    return result;
}

}  // namespace

HttpCall::HttpCall(Method method, const QString& path_and_query)
    : _method(method), _path_and_query(path_and_query)
{
}

QString HttpCall::encode(const QString& component)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(component));
}

HttpCall& HttpCall::header(const QByteArray& name, const QString& value)
{
    QString clean;
    clean.reserve(value.size());
    for (const QChar c : value) {
        if (c.category() != QChar::Other_Control) {
            clean.append(c);
        }
    }
    _headers.append(qMakePair(name, clean.toUtf8()));
    return *this;
}

HttpCall& HttpCall::json_content_type()
{
    _headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return *this;
}

HttpCall& HttpCall::body(const Json::JsonValue& object)
{
    _body = Json::dump_compact(object);
    return *this;
}

HttpCall& HttpCall::time_out_ms(int milliseconds)
{
    _time_out_ms = milliseconds > 0 ? milliseconds : DEFAULT_TIME_OUT_MS;
    return *this;
}

void HttpCall::start(QNetworkAccessManager& manager, const QString& base_url, Completion done) const
{
    const QUrl url(base_url + _path_and_query, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        // The manager is the context: a call still waiting when the service goes away is dropped.
        QTimer::singleShot(0, &manager, [done = std::move(done)]() { done(Result{}); });
        return;
    }

    QNetworkRequest request(url);
    for (const auto& [name, value] : _headers) {
        request.setRawHeader(name, value);
    }
    request.setTransferTimeout(_time_out_ms);

    QNetworkReply* reply = nullptr;
    switch (_method) {
    case Method::Get: reply = manager.get(request); break;
    case Method::Post: reply = manager.post(request, _body); break;
    case Method::Delete: reply = manager.deleteResource(request); break;
    }

    // Qt's transfer time-out only counts silence; this one bounds the whole request. The reply is
    // its context, so it goes with the reply.
    QTimer::singleShot(_time_out_ms, reply, [reply] {
        if (reply->isRunning()) {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MAX_BODY_BYTES) {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)]() {
        const Result result = read_result(*reply);
        // Freed from the event loop, after the completion has run.
        reply->deleteLater();
        done(result);
    });
}

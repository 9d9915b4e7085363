/*
 * Fetches one model over HTTP, checks it and stores it in the cache file. start sends the request
 * and sets the size and time limits; an abort by either of them also arrives at finish, through
 * the finished signal. finish checks status, size and content before it writes, then reports the
 * result once and deletes the object. When start returns nullptr the callback is not called.
 */
#include "cosmetics/CosmeticDownload.h"

#include "cosmetics/CosmeticModelCache.h"
#include "engine/os/Log.h"
#include "engine/storage/AtomicFile.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

QNetworkAccessManager* CosmeticDownload::network()
{
    static QPointer<QNetworkAccessManager> manager;
    // The application owns the manager; the QPointer turns null if it is deleted, and the next
    // call makes a new one.
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return manager;
}

CosmeticDownload::CosmeticDownload(const QString& address, const QString& cache_file, Done done, QObject* owner)
    : QObject(owner), _address(address), _cache_file(cache_file), _done(std::move(done))
{
}

CosmeticDownload* CosmeticDownload::start(const QString& address, const QString& cache_file, QObject* owner, Done done)
{
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        cache_file.isEmpty()) {
        Log::print(QStringLiteral("Failed to start cosmetic download: %1").arg(int(QNetworkReply::ProtocolUnknownError)));
        return nullptr;
    }
    auto* download = new CosmeticDownload(address, cache_file, std::move(done), owner);
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", "Kelvora-Client");
    request.setTransferTimeout(TIMEOUT_MS);
    QNetworkReply* reply = network()->get(request);
    // The reply belongs to the download, so a freed character aborts it and nothing is written.
    reply->setParent(download);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the bytes received are tested as well.
        if (received > CosmeticModelCache::MAX_MODEL_BYTES || total > CosmeticModelCache::MAX_MODEL_BYTES) {
            reply->abort();
        }
    });
    // The transfer time-out only counts silence; a server trickling bytes is cut off here.
    QTimer::singleShot(TIMEOUT_MS, reply, [reply] {
        if (reply->isRunning()) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, download, [download, reply] { download->finish(reply); });
    return download;
}

void CosmeticDownload::finish(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool transferred = reply->error() == QNetworkReply::NoError && status >= 200 && status <= 299;
    // One byte past the limit is read so that a body that is too large shows up as such in the
    // next line.
    const QByteArray body = transferred ? reply->read(CosmeticModelCache::MAX_MODEL_BYTES + 1) : QByteArray();
    bool ok = transferred && body.size() <= CosmeticModelCache::MAX_MODEL_BYTES;
    if (ok) {
        QString error;
        if (!CosmeticModelCache::parse(body, &error)) {
            Log::print(QStringLiteral("Failed to parse GLTF from: %1 err: %2").arg(_address, error));
            ok = false;
        }
    }
    ok = ok && AtomicFile::write(_cache_file, body);
    if (!ok) {
        Log::print(QStringLiteral("Cosmetic download failed: %1 code: %2").arg(_address).arg(status));
    }
    reply->deleteLater();
    // The callback is moved to a local, so it stays valid even if it frees the character and this
    // object with it.
    Done done = std::move(_done);
    deleteLater();
    if (done) {
        done(ok);
    }
}

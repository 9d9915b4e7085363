/*
 * Finds item pictures among the packaged resources or in the per-user folder, and downloads icons
 * over HTTP into that folder. Paths and the address are built from the item id and come back empty
 * for an id that is_safe_id refuses, so callers test for an empty string before going on. Cached
 * and downloaded bytes both pass through decode, which bounds them in bytes and in pixels. fetch
 * then encodes the picture as PNG again before it is stored, and reports through its callback.
 */
#include "lobby/store/CosmeticIconCache.h"

#include "cosmetics/CosmeticFileName.h"
#include "engine/os/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace {

const QString CACHE_FOLDER = QStringLiteral("cosmetics_cache");

// The caller names the format and detection by content is off, so only that one decoder runs,
// whatever the bytes look like.
QImage decode_as(const QByteArray& body, const char* format)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // The size comes from the image header, so a picture declaring 20000 by 20000 pixels is
    // refused before memory for it is allocated. One without a readable size is refused as well.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > CosmeticIconCache::MAX_ICON_SIDE ||
        size.height() > CosmeticIconCache::MAX_ICON_SIDE) {
        return {};
    }
    return reader.read();
}

QByteArray png_bytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG") ? bytes : QByteArray();
}

// Header names carry no fixed case, hence the comparison. A value over MAX_ETAG_CHARS counts as no
// ETag and is not stored.
QString etag_of(const QNetworkReply* reply)
{
    for (const QNetworkReply::RawHeaderPair& header : reply->rawHeaderPairs()) {
        if (header.first.compare("etag", Qt::CaseInsensitive) == 0) {
            const QString value = QString::fromLatin1(header.second).trimmed();
            return value.size() <= CosmeticIconCache::MAX_ETAG_CHARS ? value : QString();
        }
    }
    return {};
}

// A body past the bound, or a server that trickles past the time limit, ends the transfer.
void connect_abort_on_size(QNetworkReply* reply)
{
    // The total is -1 while the length is unknown, so the received bytes are checked too; a
    // declared length over the bound ends the transfer at the first progress report.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > CosmeticIconCache::MAX_ICON_BYTES || total > CosmeticIconCache::MAX_ICON_BYTES) {
            reply->abort();
        }
    });
    // The request's own transfer timeout starts again whenever bytes arrive, so this single timer
    // is what limits the whole transfer. With the reply as its context it dies together with the
    // reply.
    QTimer::singleShot(CosmeticIconCache::TIMEOUT_MS, reply, [reply] {
        if (reply->isRunning()) {
            reply->abort();
        }
    });
}

}  // namespace

QString CosmeticIconCache::packaged_path(const QString& item_id)
{
    return CosmeticFileName::is_safe_id(item_id) ? QStringLiteral(":/assets/cosmetic_icons/") + item_id +
                                                       QStringLiteral(".png")
                                                 : QString();
}

QString CosmeticIconCache::cache_path(const QString& item_id)
{
    if (!CosmeticFileName::is_safe_id(item_id)) {
        return {};
    }
    return CosmeticFileName::path_inside(UserData::ensure_subdir(CACHE_FOLDER),
                                         QStringLiteral("icon_") + item_id + QStringLiteral(".png"));
}

QString CosmeticIconCache::etag_path(const QString& item_id)
{
    const QString icon = cache_path(item_id);
    return icon.isEmpty() ? QString() : icon + QStringLiteral(".etag");
}

QString CosmeticIconCache::address(const QString& item_id)
{
    const NetworkManager* network = NetworkManager::get();
    if (!network || !CosmeticFileName::is_safe_id(item_id)) {
        return {};
    }
    return network->http_default_port_url() + QStringLiteral("/cosmetics/icons/") +
           CosmeticFileName::encode_path(item_id) + QStringLiteral(".png");
}

QImage CosmeticIconCache::packaged_icon(const QString& item_id)
{
    const QString path = packaged_path(item_id);
    return path.isEmpty() || !QFile::exists(path) ? QImage() : QImage(path);
}

QImage CosmeticIconCache::cached_icon(const QString& item_id)
{
    const QString path = cache_path(item_id);
    if (path.isEmpty() || !QFile::exists(path)) {
        return {};
    }
    // The size is checked before reading, so an oversized file is never loaded; it ends as a null
    // image and is removed like a broken one.
    const std::optional<QByteArray> bytes = QFile(path).size() <= MAX_ICON_BYTES ? AtomicFile::read(path) : std::nullopt;
    QImage image = bytes ? decode(*bytes) : QImage();
    if (image.isNull()) {
        QFile::remove(path);
    }
    return image;
}

QImage CosmeticIconCache::decode(const QByteArray& body)
{
    if (body.isEmpty() || body.size() > MAX_ICON_BYTES) {
        return {};
    }
    QImage image = decode_as(body, "PNG");
    return image.isNull() ? decode_as(body, "JPEG") : image;
}

// Created on first use and owned by the application object. The QPointer turns null when that
// object deletes it, so no dangling pointer is kept.
QNetworkAccessManager* CosmeticIconCache::network()
{
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return manager;
}

// For an id without an address or a path, done is called before fetch returns; otherwise it runs
// later, from the reply's finished signal.
void CosmeticIconCache::fetch(const QString& item_id, bool revalidate, QObject* context, Done done)
{
    const QString url = address(item_id);
    const QString icon_file = cache_path(item_id);
    if (url.isEmpty() || icon_file.isEmpty()) {
        if (done) {
            done({});
        }
        return;
    }
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("User-Agent", "Kelvora-Client");
    request.setTransferTimeout(TIMEOUT_MS);
    const QString etag_file = etag_path(item_id);
    if (revalidate) {
        const std::optional<QByteArray> etag = AtomicFile::read(etag_file);
        const QByteArray held = etag ? etag->trimmed() : QByteArray();
        // A line break would end the header early, so a held value with one is not sent; the
        // request then goes out without a condition.
        if (!held.isEmpty() && held.size() <= MAX_ETAG_CHARS && !held.contains('\n') && !held.contains('\r')) {
            request.setRawHeader("If-None-Match", held);
        }
    }
    QNetworkReply* reply = network()->get(request);
    connect_abort_on_size(reply);
    QPointer<QObject> guard(context);
    // A null guard can mean that no context was given or that it is gone. This flag tells the two
    // apart: without a context, done is still called.
    const bool guarded = context != nullptr;
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, revalidate, icon_file, etag_file, guard, guarded, done = std::move(done)] {
                         reply->deleteLater();
                         const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                         QImage image;
                         // A 304 reply is no error but brings no picture, so it ends below as a
                         // null image and the stored files stay as they are.
                         if (reply->error() == QNetworkReply::NoError && status == 200) {
                             // One byte past the bound is read so that decode sees an oversized
                             // body as too large; reading just the bound would pass on a cut one.
                             image = decode(reply->read(MAX_ICON_BYTES + 1));
                         }
                         const QByteArray png = image.isNull() ? QByteArray() : png_bytes(image);
                         if (png.isEmpty() || !AtomicFile::write(icon_file, png)) {
                             image = QImage();
                         } else if (revalidate) {
                             // The ETag is stored only after its icon has been written, so a
                             // failed write leaves no new validator for a picture that was not
                             // saved.
                             const QString etag = etag_of(reply);
                             if (!etag.isEmpty()) {
                                 AtomicFile::write(etag_file, etag.toLatin1());
                             }
                         }
                         if (done && (!guarded || guard)) {
                             done(image);
                         }
                     });
}

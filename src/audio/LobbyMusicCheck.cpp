/*
 * Asks the server for the headers of the music first and fetches the body only when they do not
 * show the cached copy to be current. Control runs through reply callbacks: start() sends the
 * HEAD, on_head_finished() either ends the check or calls send_get(), and on_get_finished() hands
 * a good body to keep_download(). These paths end in finish(), which clears the flag that keeps a
 * second check out. The time limits and the size limit abort the reply, and an abort comes back
 * through the same handlers as other failures.
 */
#include "audio/LobbyMusicCheck.h"

#include "engine/audio/SoundStream.h"
#include "engine/os/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/UserData.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

const QString CACHE_DIR = QStringLiteral("audio_cache");
const QString CACHE_FILE = QStringLiteral("audio_cache/lobby_theme.mp3");
const QString META_FILE = QStringLiteral("audio_cache/lobby_theme_meta.json");

// A request that got no HTTP answer carries no such attribute; the empty variant then converts to
// 0, which callers treat like any status other than 200.
int status_of(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// Header name (trimmed, lower case) -> value (trimmed, one leading and one trailing double quote
// removed). A later header of the same name wins.
QHash<QString, QString> header_table(const QNetworkReply& reply)
{
    QHash<QString, QString> table;
    for (const QNetworkReply::RawHeaderPair& pair : reply.rawHeaderPairs()) {
        const QString name = QString::fromLatin1(pair.first).trimmed().toLower();
        QString value = QString::fromLatin1(pair.second).trimmed();
        if (value.startsWith(u'"')) {
            value.remove(0, 1);
        }
        // Each end is checked on its own, so a weak tag W/"abc" loses just its last quote and
        // becomes W/"abc. Stored tags went through the same steps, so the two still compare equal.
        if (value.endsWith(u'"')) {
            value.chop(1);
        }
        table.insert(name, value);
    }
    return table;
}

MusicCacheMeta validators_of(const QHash<QString, QString>& headers)
{
    MusicCacheMeta meta;
    meta.etag = headers.value(QStringLiteral("etag"));
    meta.last_modified = headers.value(QStringLiteral("last-modified"));
    meta.content_length = headers.value(QStringLiteral("content-length"));
    return meta;
}

bool cache_file_exists()
{
    const QString path = LobbyMusicCheck::cache_path();
    return !path.isEmpty() && QFile::exists(path);
}

}  // namespace

QString LobbyMusicCheck::cache_path()
{
    return UserData::path(CACHE_FILE);
}

QString LobbyMusicCheck::meta_path()
{
    return UserData::path(META_FILE);
}

LobbyMusicCheck::LobbyMusicCheck(QObject* parent)
    : QObject(parent), _network(new QNetworkAccessManager(this))
{
}

bool LobbyMusicCheck::start(const QString& base_url, bool cache_in_use)
{
    if (_running) {
        return false;
    }
    QString base = base_url.trimmed();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    _url = QUrl(base + SERVER_PATH, QUrl::StrictMode);
    // An address without a scheme, such as "host", parses as a relative path and can count as
    // valid, so the host is tested as well.
    if (!_url.isValid() || _url.host().isEmpty()) {
        Log::print(QStringLiteral("[AudioManager] Failed to initiate BGM HEAD request: err=invalid address \"%1\"")
                       .arg(base));
        return false;
    }
    _cache_in_use = cache_in_use;
    _running = true;

    QNetworkReply* reply = _network->head(make_request(HEAD_TIMEOUT_MS));
    limit_whole_request(reply, HEAD_TIMEOUT_MS);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { on_head_finished(reply); });
    return true;
}

void LobbyMusicCheck::limit_whole_request(QNetworkReply* reply, int timeout_ms)
{
    // The request's transfer time-out only counts silence: a server that trickles the file would
    // hold the check for ever.
    QTimer::singleShot(timeout_ms, reply, [reply] {
        // The reply is the timer's context, so a reply deleted earlier cancels this call. Aborting
        // emits finished(), which leads on through the normal handler.
        if (reply->isRunning()) {
            reply->abort();
        }
    });
}

QNetworkRequest LobbyMusicCheck::make_request(int timeout_ms) const
{
    QNetworkRequest request(_url);
    request.setRawHeader("User-Agent", "Kelvora-Client");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setTransferTimeout(timeout_ms);
    return request;
}

void LobbyMusicCheck::on_head_finished(QNetworkReply* reply)
{
    // Deletion waits for the event loop, because the reply is still emitting the signal that led
    // here and is read further down.
    reply->deleteLater();
    const int status = status_of(*reply);
    // Only a cache that the music plays from can be current: a file too short to be used, or one
    // that did not decode, must not keep the newer music away for good.
    const bool has_cache = _cache_in_use && cache_file_exists();

    if (status != 200) {
        Log::print(QStringLiteral("[AudioManager] BGM HEAD check returned HTTP %1 (result: %2)")
                       .arg(status)
                       .arg(int(reply->error())));
        // With a usable cache a failed HEAD changes nothing. Without one the GET is tried anyway,
        // and the empty validators tell on_get_finished() to take them from its own reply.
        if (has_cache) {
            finish();
        } else {
            send_get(MusicCacheMeta{});
        }
        return;
    }

    const MusicCacheMeta server = validators_of(header_table(*reply));
    const MusicCacheMeta stored = MusicCacheMeta::read(meta_path());
    // An empty server ETag never counts as current, or two missing tags would pass for a match.
    // Last-Modified is stored but not compared.
    const bool current = has_cache && !server.etag.isEmpty() && stored.etag == server.etag
        && stored.content_length == server.content_length;
    if (current) {
        Log::print(QStringLiteral("[AudioManager] BGM cache is up to date with server (ETag: %1, Size: %2 bytes).")
                       .arg(Log::outside_text(server.etag), Log::outside_text(server.content_length)));
        finish();
        return;
    }
    Log::print(QStringLiteral("[AudioManager] Updated or missing BGM on server (Local ETag: '%1' vs Server: '%2'). "
                              "Downloading...")
                   .arg(Log::outside_text(stored.etag), Log::outside_text(server.etag)));
    send_get(server);
}

void LobbyMusicCheck::send_get(const MusicCacheMeta& validators)
{
    QNetworkReply* reply = _network->get(make_request(GET_TIMEOUT_MS));
    limit_whole_request(reply, GET_TIMEOUT_MS);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // The abort sets an error on the reply, so on_get_finished() drops the part received even
        // though the status may be 200.
        if (received > MAX_MUSIC_BYTES) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, validators] { on_get_finished(reply, validators); });
}

void LobbyMusicCheck::on_get_finished(QNetworkReply* reply, const MusicCacheMeta& validators)
{
    reply->deleteLater();
    const int status = status_of(*reply);
    // An error with status 200 is a body cut short (time-out, lost connection, too large).
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    if (status != 200 || reply->error() != QNetworkReply::NoError || body.size() <= MIN_MUSIC_BYTES) {
        Log::print(QStringLiteral("[AudioManager] Failed to download BGM from server, HTTP: %1 bytes: %2 res: %3")
                       .arg(status)
                       .arg(body.size())
                       .arg(int(reply->error())));
        finish();
        return;
    }

    MusicCacheMeta kept = validators;
    // When the HEAD left either value unknown, all three are taken afresh from the GET so that
    // they describe one answer. The body size fills in for an absent header: 2500000 bytes with
    // neither header give "2500000" as both ETag and length.
    if (kept.etag.isEmpty() || kept.content_length.isEmpty()) {
        const QString size = QString::number(body.size());
        const QHash<QString, QString> headers = header_table(*reply);
        kept = MusicCacheMeta{};
        kept.etag = headers.value(QStringLiteral("etag"), size);
        kept.last_modified = headers.value(QStringLiteral("last-modified"));
        kept.content_length = headers.value(QStringLiteral("content-length"), size);
    }
    keep_download(body, kept);
    // The download is announced before this call, so the check still counts as running inside
    // directly connected music_downloaded slots, and start() refuses there.
    finish();
}

void LobbyMusicCheck::keep_download(const QByteArray& body, const MusicCacheMeta& validators)
{
    // Only the start is decoded here: the music is decoded as it plays, so a long track neither
    // holds the frame up nor fills memory with its samples.
    const std::optional<DecodedSound::Container> container =
        SoundStream::probe(body, QStringLiteral("the downloaded BGM"));
    if (container != DecodedSound::Container::Mp3) {
        Log::print(QStringLiteral("[AudioManager] Downloaded BGM is not a playable MP3 (%1 bytes); "
                                  "the cache and the music stay as they are.")
                       .arg(body.size()));
        return;
    }

    const QString music_file = cache_path();
    // The folder must exist before the write; if it cannot be made, the && skips the write and the
    // music is still passed on below.
    const bool saved = !UserData::ensure_subdir(CACHE_DIR).isEmpty() && AtomicFile::write(music_file, body);
    if (saved) {
        MusicCacheMeta meta = validators;
        meta.downloaded_at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
        if (!meta.write(meta_path())) {
            Log::warning(QStringLiteral("[AudioManager] The BGM meta file could not be written; "
                                        "the music is checked again next time."));
        }
        Log::print(QStringLiteral("[AudioManager] Successfully downloaded & cached server BGM (%1 KB).")
                       .arg(body.size() / 1024));
    } else {
        Log::warning(QStringLiteral("[AudioManager] The downloaded BGM could not be saved; it plays for this run only."));
    }
    // Emitted after a failed save too; with no cache path the URL serves as the name.
    emit music_downloaded(body, music_file.isEmpty() ? _url.toString() : music_file);
}

void LobbyMusicCheck::finish()
{
    // Cleared before the signal, so a directly connected slot can call start() again.
    _running = false;
    emit finished();
}

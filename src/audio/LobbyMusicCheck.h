#pragma once
// Compares the game server's copy of the lobby music with the cached one and downloads it when they differ.

#include "audio/MusicCacheMeta.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// One HEAD, then a GET when the server's ETag and Content-Length are not those of the cache.
// A download is kept only when its start decodes as MP3: the music file is written whole first and
// its meta file only after that, so the meta never describes a file that is not there.
class LobbyMusicCheck : public QObject {
    Q_OBJECT

public:
    // A cached file needs at least this many bytes to be used; a download needs more.
    static constexpr qint64 MIN_MUSIC_BYTES = 10000;
    // A larger download is cut off and counts as failed.
    static constexpr qint64 MAX_MUSIC_BYTES = 16 * 1024 * 1024;
    static constexpr int HEAD_TIMEOUT_MS = 10000;
    static constexpr int GET_TIMEOUT_MS = 60000;
    static inline const QString SERVER_PATH = QStringLiteral("/audio/lobby_theme.mp3");

    // In the per-user folder; empty when that folder cannot be used.
    static QString cache_path();
    static QString meta_path();

    explicit LobbyMusicCheck(QObject* parent = nullptr);

    // Starts the check against base_url ("http://host"). cache_in_use: the cached file is the
    // music that plays, so it can be current. Ignored (false) while a check runs.
    bool start(const QString& base_url, bool cache_in_use);
    bool is_running() const { return _running; }

signals:
    // A download whose start decodes as MP3 (its bytes), named after the cache file it was saved
    // to (or meant for).
    void music_downloaded(const QByteArray& music, const QString& name);
    // The check is over, whatever the outcome.
    void finished();

private:
    void on_head_finished(QNetworkReply* reply);
    void send_get(const MusicCacheMeta& validators);
    void on_get_finished(QNetworkReply* reply, const MusicCacheMeta& validators);
    void keep_download(const QByteArray& body, const MusicCacheMeta& validators);
    QNetworkRequest make_request(int timeout_ms) const;
    static void limit_whole_request(QNetworkReply* reply, int timeout_ms);
    void finish();

    QNetworkAccessManager* _network = nullptr;
    QUrl _url;
    bool _cache_in_use = false;
    bool _running = false;
};

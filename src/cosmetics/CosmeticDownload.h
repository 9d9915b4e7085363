#pragma once
// One model download into the per-user cache: kept only when it arrived whole and parses.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Owned by the character it is for (or the application), so a freed character ends its download:
// the body is held in memory until the reply is complete and only then written, atomically, to the
// cache file, so no partial or broken file is ever left there. Bodies above MAX_MODEL_BYTES are cut
// off and count as failed.
class CosmeticDownload : public QObject {
    Q_OBJECT

public:
    // Seconds a whole download may take before it is given up.
    static constexpr int TIMEOUT_MS = 20000;

    // Called with true once the file is in place; with false on any failure.
    using Done = std::function<void(bool ok)>;

    // Starts at once; nullptr (with the console told why) when the request cannot be started.
    static CosmeticDownload* start(const QString& address, const QString& cache_file, QObject* owner, Done done);

private:
    CosmeticDownload(const QString& address, const QString& cache_file, Done done, QObject* owner);
    void finish(QNetworkReply* reply);
    static QNetworkAccessManager* network();

    QString _address;
    QString _cache_file;
    Done _done;
};

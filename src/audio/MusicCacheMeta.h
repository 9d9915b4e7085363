#pragma once
// What is known about the cached music file: the server's validators for it and when it was downloaded.

#include <QString>

struct MusicCacheMeta {
    // As the server sent them, a surrounding pair of double quotes removed.
    QString etag;
    QString last_modified;
    QString content_length;
    QString downloaded_at;  // local time, "yyyy-MM-ddTHH:mm:ss"

    // Empty texts when the file is missing, not JSON or not an object, or a value is no text.
    static MusicCacheMeta read(const QString& path);
    // A JSON object with the four keys in this order, written whole.
    bool write(const QString& path) const;
};

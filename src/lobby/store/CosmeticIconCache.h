#pragma once
// The pictures of store items: packaged icons first, then a per-user cache of downloaded icons
// revalidated by their ETag.

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QNetworkAccessManager;

// Files live in "cosmetics_cache" of the per-user folder as "icon_" + itemId + ".png" (always
// PNG, whatever the server sent) with the ETag beside it in the same name + ".etag". Only an
// itemId that passes CosmeticFileName's whitelist names a file or a URL; any other item has no
// icon. A body is written only once it has arrived whole and decodes, and it is written
// atomically, so the cache never holds a cut or broken icon.
class CosmeticIconCache {
public:
    CosmeticIconCache() = delete;

    static constexpr qint64 MAX_ICON_BYTES = 2 * 1024 * 1024;
    static constexpr int MAX_ICON_SIDE = 1024;
    static constexpr int MAX_ETAG_CHARS = 256;
    static constexpr int TIMEOUT_MS = 15000;

    // Empty for an unsafe itemId.
    static QString packaged_path(const QString& item_id);
    static QString cache_path(const QString& item_id);
    static QString etag_path(const QString& item_id);
    // "http://host/cosmetics/icons/" + itemId + ".png" on the game server's default HTTP port.
    static QString address(const QString& item_id);

    // The packaged icon, or a null image.
    static QImage packaged_icon(const QString& item_id);
    // The cached icon; a cached file that no longer decodes is removed (so it is fetched again).
    static QImage cached_icon(const QString& item_id);

    // A PNG or JPEG body within the bounds, decoded; a null image otherwise.
    static QImage decode(const QByteArray& body);

    // Called with the new image once it is in the cache, or a null image when nothing changed.
    using Done = std::function<void(const QImage& image)>;
    // Downloads the icon into the cache. With revalidate the request carries "If-None-Match" when
    // a validator is held, and a 200 also writes the reply's ETag. The file is written even when
    // the context is gone by then; only `done` is dropped.
    static void fetch(const QString& item_id, bool revalidate, QObject* context, Done done);

private:
    static QNetworkAccessManager* network();
};

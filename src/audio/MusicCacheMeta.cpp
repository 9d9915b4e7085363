/*
 * Carries the validators from one check to the next as a small JSON object, with read() and
 * write() using the same four keys.
 */
#include "audio/MusicCacheMeta.h"

#include "engine/json/Json.h"
#include "engine/storage/JsonFile.h"

MusicCacheMeta MusicCacheMeta::read(const QString& path)
{
    const Json::JsonValue doc = JsonFile::read(path);
    MusicCacheMeta meta;
    // An empty result makes the lobby music check download again, since its empty ETag equals no
    // tag the check accepts.
    if (!doc.is_object()) {
        return meta;
    }
    meta.etag = Json::get_text(doc, "etag");
    meta.last_modified = Json::get_text(doc, "last_modified");
    meta.content_length = Json::get_text(doc, "content_length");
    meta.downloaded_at = Json::get_text(doc, "downloaded_at");
    return meta;
}

bool MusicCacheMeta::write(const QString& path) const
{
    Json::JsonValue doc = Json::JsonValue::object();
    doc["etag"] = Json::from_qstring(etag);
    doc["last_modified"] = Json::from_qstring(last_modified);
    doc["content_length"] = Json::from_qstring(content_length);
    doc["downloaded_at"] = Json::from_qstring(downloaded_at);
    return JsonFile::write(path, doc);
}

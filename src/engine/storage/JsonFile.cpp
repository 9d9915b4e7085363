/*
 * Reads and writes whole JSON documents through AtomicFile; a read signals failure with a
 * discarded value, so a missing file gets no message here while one that does not parse is logged.
 */
#include "engine/storage/JsonFile.h"

#include "engine/os/Log.h"
#include "engine/storage/AtomicFile.h"

Json::JsonValue JsonFile::read(const QString& path)
{
    const std::optional<QByteArray> bytes = AtomicFile::read(path);
    if (!bytes) {
        return Json::JsonValue(Json::JsonValue::value_t::discarded);
    }
    Json::JsonValue value = Json::parse(*bytes);
    if (value.is_discarded()) {
        Log::warning("JsonFile: " + path + " is not valid JSON.");
    }
    return value;
}

bool JsonFile::write(const QString& path, const Json::JsonValue& value)
{
    if (value.is_discarded()) {
        Log::warning("JsonFile: refused to write an invalid document to " + path);
        return false;
    }
    return AtomicFile::write(path, Json::dump_compact(value));
}

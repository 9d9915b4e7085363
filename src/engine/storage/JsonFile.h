#pragma once
// Whole-file JSON documents in the per-user folder (caches, the credential file).

#include "engine/json/Json.h"

#include <QString>

class JsonFile {
public:
    JsonFile() = delete;

    // The document, or a discarded value (is_discarded()) when the file is missing or not JSON.
    static Json::JsonValue read(const QString& path);

    // Writes compact JSON through AtomicFile; a discarded value is refused.
    static bool write(const QString& path, const Json::JsonValue& value);
};

#pragma once
// Which names from the server may become cache file names and URL path parts of worn items.

#include <QString>

// Item identifiers and model names come from the server. Before one becomes part of a file name
// it must pass this whitelist, so no name can climb out of the cache folder, hide a file, or
// reach a device or another folder; in a URL path it is percent-encoded.
class CosmeticFileName {
public:
    CosmeticFileName() = delete;

    static constexpr int MAX_NAME_CHARS = 64;

    // Letters and digits (ASCII), "_" and "-", at most MAX_NAME_CHARS; never empty.
    static bool is_safe_id(const QString& id);
    // A safe identifier, or one with a single "." before its extension ("hat.glb"): never "",
    // "." or "..", never starting or ending with ".".
    static bool is_safe_file_name(const QString& name);

    // The file's path inside the folder, or empty when the name is unsafe or the resolved path
    // would leave the folder.
    static QString path_inside(const QString& folder, const QString& name);

    // Every segment of a path percent-encoded, its "/" separators kept.
    static QString encode_path(const QString& path);
};

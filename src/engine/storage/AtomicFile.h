#pragma once
// The one way the program writes a file: whole and atomically, or not at all.

#include <QByteArray>
#include <QString>

#include <optional>

class AtomicFile {
public:
    AtomicFile() = delete;

    // Who may read the written file. OwnerOnly (0600) holds from the first byte written, so a
    // secret never sits in a file others can read, not even for a moment.
    enum class Access { Default, OwnerOnly };

    // Writes the whole file (creating its folder) or leaves the old file as it was, says why on
    // the console and returns false. The bytes go to a temporary file beside the target first;
    // only when every byte has reached the disk (written, flushed and synced, the size checked)
    // does it replace the target. A full disk therefore never empties or shortens a file.
    static bool write(const QString& path, const QByteArray& data, Access access = Access::Default);

    // The file's bytes; nullopt when it is missing or cannot be read.
    static std::optional<QByteArray> read(const QString& path);

    // Removes the temporary files that a write cut short by a crash or a kill left in the folder
    // and its sub-folders. Returns how many were removed.
    static int remove_leftovers(const QString& folder);
};

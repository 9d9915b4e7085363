#pragma once
// The one way the program writes a file: whole and atomically, or not at all.

#include <QByteArray>
#include <QString>

#include <optional>

class AtomicFile {
public:
    AtomicFile() = delete;

    // Who may read the written file. OwnerOnly (0600) is applied before any byte is written,
    // so a secret never sits in a file others can read, not even for a moment.
    enum class Access { Default, OwnerOnly };

    // Writes the whole file (creating its folder) or leaves the old file as it was and returns false.
    static bool write(const QString& path, const QByteArray& data, Access access = Access::Default);

    // The file's bytes; nullopt when it is missing or cannot be read.
    static std::optional<QByteArray> read(const QString& path);

    // Moves a file that cannot be used out of the way ("<name>.corrupt", or "<name>.corrupt.N" when
    // that exists) so its bytes are kept. Returns the new path, or empty when it could not be moved.
    static QString keep_aside(const QString& path);
};

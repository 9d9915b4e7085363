#include "engine/storage/AtomicFile.h"

#include "engine/os/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

constexpr int MAX_ASIDE_COPIES = 1000;

bool restrict_to_owner(QSaveFile& file)
{
#ifdef Q_OS_UNIX
    // The handle is the temporary file that becomes the target, so the mode travels with the rename.
    return ::fchmod(file.handle(), S_IRUSR | S_IWUSR) == 0;
#else
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

}  // namespace

bool AtomicFile::write(const QString& path, const QByteArray& data, Access access)
{
    if (path.isEmpty()) {
        Log::warning("AtomicFile: refused to write a file without a name.");
        return false;
    }
    const QFileInfo info(path);
    if (info.isDir()) {
        Log::warning("AtomicFile: cannot write " + path + ": it is a folder.");
        return false;
    }
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        Log::warning("AtomicFile: cannot create the folder " + folder);
        return false;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::warning("AtomicFile: cannot open " + path + " for writing: " + file.errorString());
        return false;
    }
    if (access == Access::OwnerOnly && !restrict_to_owner(file)) {
        Log::warning("AtomicFile: cannot make " + path + " private; nothing written.");
        file.cancelWriting();
        return false;
    }
    if (file.write(data) != data.size()) {
        Log::warning("AtomicFile: writing " + path + " failed: " + file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        Log::warning("AtomicFile: saving " + path + " failed: " + file.errorString());
        return false;
    }
    return true;
}

std::optional<QByteArray> AtomicFile::read(const QString& path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        return std::nullopt;
    }
    if (info.isDir()) {
        Log::warning("AtomicFile: cannot read " + path + ": it is a folder.");
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warning("AtomicFile: cannot open " + path + ": " + file.errorString());
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Log::warning("AtomicFile: reading " + path + " failed: " + file.errorString());
        return std::nullopt;
    }
    return bytes;
}

QString AtomicFile::keep_aside(const QString& path)
{
    QString target = path + ".corrupt";
    for (int n = 1; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
        if (n > MAX_ASIDE_COPIES) {
            Log::warning("AtomicFile: too many kept copies of " + path);
            return {};
        }
        target = path + ".corrupt." + QString::number(n);
    }
    if (!QFile::rename(path, target)) {
        Log::warning("AtomicFile: cannot move " + path + " aside to " + target);
        return {};
    }
    Log::warning("AtomicFile: kept the unreadable " + path + " as " + target);
    return target;
}

/*
 * Resolves the per-user data folder and paths inside it. dir() works the folder out afresh on each
 * call, from the test override if one is set and otherwise from the platform, then creates it and
 * tightens its permissions. path() checks a relative name before joining it to that folder, and
 * ensure_subdir() builds on path(). An empty string is the failure result throughout, and the
 * mutex guards the override string.
 */
#include "engine/storage/UserData.h"

#include "engine/os/Log.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

QMutex g_mutex;
QString g_root_override;

// A path that is relative, non-empty and never leaves the folder, in '/' form; empty otherwise.
QString checked_relative(const QString& relative)
{
    // A backslash is refused outright because Windows takes it as a separator, which the split on
    // '/' below would not see.
    if (relative.isEmpty() || relative.contains(QChar(u'\\')) || relative.contains(QChar(u'\0'))
        || QDir::isAbsolutePath(relative) || relative.startsWith(u'/')) {
        return {};
    }
    // Drive letters ("C:x") would be absolute-ish on other platforms.
    if (relative.size() >= 2 && relative.at(1) == u':') {
        return {};
    }
    // The segments are checked before cleanPath(), which would fold "a/../b" into "b" and hide the
    // step upwards.
    const QStringList segments = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (segment == QLatin1String("..")) {
            return {};
        }
    }
    // Tidies "a//b/./c" into "a/b/c"; a bare "." is refused, so path() does not return the folder
    // itself.
    const QString cleaned = QDir::cleanPath(relative);
    if (cleaned.isEmpty() || cleaned == QLatin1String(".") || cleaned.startsWith(QLatin1String(".."))
        || QDir::isAbsolutePath(cleaned)) {
        return {};
    }
    return cleaned;
}

// The folder holds the identifiers by which the server knows the player: owner only (0700).
void keep_private(const QString& root)
{
    constexpr QFileDevice::Permissions OWNER = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ExeOwner | QFileDevice::ReadUser
                                               | QFileDevice::WriteUser | QFileDevice::ExeUser;
    // Only bits beyond the owner's lead to a change.
    if ((QFile::permissions(root) & ~OWNER) == 0) {
        return;
    }
    if (!QFile::setPermissions(root, OWNER)) {
        Log::warning("UserData: cannot make the data folder " + root + " private to its owner.");
    }
}

}  // namespace

QString UserData::dir()
{
    QString root;
    {
        // The override is copied under the lock, which is released before the file-system work.
        QMutexLocker lock(&g_mutex);
        root = g_root_override;
    }
    if (root.isEmpty()) {
        root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    if (root.isEmpty()) {
        Log::warning("UserData: no per-user data folder on this platform.");
        return {};
    }
    root = QDir::cleanPath(QDir(root).absolutePath());
    if (!QDir().mkpath(root)) {
        Log::warning("UserData: cannot create the data folder " + root);
        return {};
    }
    // A failure to tighten the folder is logged, and the folder is still returned.
    keep_private(root);
    return root;
}

QString UserData::path(const QString& relative)
{
    const QString cleaned = checked_relative(relative);
    if (cleaned.isEmpty()) {
        Log::warning("UserData: refused a path outside the data folder: \"" + relative + "\"");
        return {};
    }
    const QString root = dir();
    if (root.isEmpty()) {
        return {};
    }
    return root + u'/' + cleaned;
}

QString UserData::ensure_subdir(const QString& name)
{
    const QString full = path(name);
    if (full.isEmpty()) {
        return {};
    }
    if (!QDir().mkpath(full)) {
        Log::warning("UserData: cannot create the folder " + full);
        return {};
    }
    return full;
}

void UserData::set_root_for_tests(const QString& root)
{
    QMutexLocker lock(&g_mutex);
    g_root_override = root;
}

void UserData::reset_root_for_tests()
{
    QMutexLocker lock(&g_mutex);
    g_root_override.clear();
}

QString UserData::root_for_tests()
{
    QMutexLocker lock(&g_mutex);
    return g_root_override;
}

/*
 * Saves a file so that a reader finds either the old content or the complete new one, and reads
 * such files back. write() checks the path and makes the folder, then hands over to
 * write_replacing(), which fills a temporary file and renames it over the target; there is one
 * version for Unix calls and one built on QSaveFile. Failures are logged here and reach the caller
 * as false or nullopt. remove_leftovers() clears temporary files that an interrupted Unix write
 * left behind, found by the name pattern both share.
 */
#include "engine/storage/AtomicFile.h"

#include "engine/os/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The temporary file of a write: hidden, beside its target, "<.name>.tmp-" + six random characters.
const QString TEMP_INFIX = QStringLiteral(".tmp-");
// mkstemp needs its template to end in six X characters, so this count cannot shrink.
constexpr int TEMP_RANDOM_CHARS = 6;

// Each ? stands for one character: ".save.json.tmp-a1B2c3" matches, while ".save.json.tmp-a1" does
// not.
QString temp_name_filter()
{
    return QStringLiteral(".*") + TEMP_INFIX + QString(TEMP_RANDOM_CHARS, u'?');
}

#ifdef Q_OS_UNIX

QString error_text(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Everything is written or the write failed: a short write is retried, EINTR is not an error.
bool write_all(int fd, const QByteArray& data)
{
    // If 4096 of 10000 bytes are taken, next moves on by 4096 and 5904 remain. Empty data skips
    // the loop and counts as written.
    const char* next = data.constData();
    qsizetype remaining = data.size();
    while (remaining > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(remaining));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                // A return of zero sets no errno, so one is supplied for the caller's message.
                errno = ENOSPC;
            }
            return false;
        }
        next += written;
        remaining -= written;
    }
    return true;
}

// The rename itself reaches the disk only when the folder is synced; a failure here cannot undo
// the rename, so it is only reported.
void sync_folder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // EINVAL means the file system cannot sync a folder, which is not worth a warning.
    if (::fsync(fd) != 0 && errno != EINVAL) {
        Log::warning("AtomicFile: cannot sync the folder " + folder + ": " + error_text(errno));
    }
    ::close(fd);
}

// The order matters: access is set before any data goes in, and the data is synced and checked
// before the rename makes it visible. Up to the rename, a failure costs only the temporary file.
bool write_replacing(const QString& path, const QString& folder, const QByteArray& data, AtomicFile::Access access)
{
    // For /data/save.json this is /data/.save.json.tmp-XXXXXX, and mkstemp replaces the X
    // characters in place. Being in the target's folder keeps the rename within one file system,
    // where it is atomic.
    QByteArray temp = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(path).fileName() + TEMP_INFIX)
                      + QByteArray(TEMP_RANDOM_CHARS, 'X');
    // mkstemp makes the file owner-only (0600) before anything is in it.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Log::warning("AtomicFile: cannot create a file beside " + path + ": " + error_text(errno));
        return false;
    }
    // The error comes in as a value because close() and unlink() may change errno before the
    // message is built. close_fd is false once close() has been called, as the descriptor must not
    // be closed twice.
    const auto fail = [&](const QString& step, int error, bool close_fd) {
        if (close_fd) {
            ::close(fd);
        }
        ::unlink(temp.constData());
        Log::warning("AtomicFile: " + step + " " + path + " failed (" + error_text(error)
                     + "); the old file is left as it was.");
        return false;
    };

    // 0600 or 0644. fchmod is not narrowed by the umask, so the file gets exactly these bits.
    const mode_t mode = access == AtomicFile::Access::OwnerOnly ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (::fchmod(fd, mode) != 0) {
        return fail(QStringLiteral("setting the access of"), errno, true);
    }
    if (!write_all(fd, data)) {
        return fail(QStringLiteral("writing"), errno, true);
    }
    // Without this sync a power loss after the rename could leave the new name on a file whose
    // data never reached the disk.
    if (::fsync(fd) != 0) {
        return fail(QStringLiteral("flushing"), errno, true);
    }
    struct stat written {};
    if (::fstat(fd, &written) != 0) {
        return fail(QStringLiteral("checking"), errno, true);
    }
    if (written.st_size != static_cast<off_t>(data.size())) {
        // A size mismatch sets no errno, so EIO is reported.
        return fail(QStringLiteral("checking the size of"), EIO, true);
    }
    if (::close(fd) != 0) {
        return fail(QStringLiteral("closing"), errno, false);
    }
    // The rename replaces whatever name is at the path: a symbolic link there is itself replaced,
    // and its target stays untouched.
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        return fail(QStringLiteral("replacing"), errno, false);
    }
    sync_folder(folder);
    return true;
}

#else

// QSaveFile keeps the data in a temporary file of its own until commit() renames it, so the folder
// is not needed here.
bool write_replacing(const QString& path, const QString&, const QByteArray& data, AtomicFile::Access access)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        Log::warning("AtomicFile: cannot open " + path + " for writing: " + file.errorString());
        return false;
    }
    // Set before the first byte is written, so private data is never in a file with wider access.
    // Any other access value keeps the permissions QSaveFile chose.
    if (access == AtomicFile::Access::OwnerOnly
        && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        Log::warning("AtomicFile: cannot make " + path + " private; nothing written.");
        file.cancelWriting();
        return false;
    }
    // QSaveFile buffers: commit() would rename even when the buffered bytes never reached the
    // disk, so the flush is checked on its own first.
    if (file.write(data) != data.size() || !file.flush()) {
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

#endif

}  // namespace

bool AtomicFile::write(const QString& path, const QByteArray& data, Access access)
{
    if (path.isEmpty()) {
        Log::warning("AtomicFile: refused to write a file without a name.");
        return false;
    }
    // The folder and the target both come from this one object as absolute paths, so the temporary
    // file and the rename agree on the place.
    const QFileInfo info(path);
    if (info.isDir()) {
        Log::warning("AtomicFile: cannot write " + path + ": it is a folder.");
        return false;
    }
    const QString folder = info.absolutePath();
    // mkpath creates missing parents too, and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        Log::warning("AtomicFile: cannot create the folder " + folder);
        return false;
    }
    return write_replacing(info.absoluteFilePath(), folder, data, access);
}

// A missing file gives nullopt without a warning, as it may simply not have been saved yet; an
// empty file gives an empty array, so callers can tell the two apart.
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
    // readAll() returns what it got even when it stopped early, so the error state is what shows a
    // partial read, and those bytes are dropped.
    if (file.error() != QFileDevice::NoError) {
        Log::warning("AtomicFile: reading " + path + " failed: " + file.errorString());
        return std::nullopt;
    }
    return bytes;
}

// Must not run while a write into the same tree is under way: its temporary file matches the
// pattern and would be deleted before the rename.
int AtomicFile::remove_leftovers(const QString& folder)
{
    if (folder.isEmpty()) {
        return 0;
    }
    int removed = 0;
    // Hidden is needed because the names start with a dot. Subfolders are searched, but linked
    // folders are not entered.
    QDirIterator it(folder, {temp_name_filter()}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString leftover = it.next();
        // A file that cannot be removed is logged and left out of the count, and the search goes
        // on.
        if (QFile::remove(leftover)) {
            ++removed;
        } else {
            Log::warning("AtomicFile: cannot remove the unfinished file " + leftover);
        }
    }
    return removed;
}

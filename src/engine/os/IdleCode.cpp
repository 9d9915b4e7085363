#include "engine/os/IdleCode.h"

#include <QFile>
#include <QList>

#include <algorithm>

#if defined(__linux__)
#include <dlfcn.h>
#include <sys/mman.h>
#endif

namespace {

constexpr qint64 MAPS_PIECE_BYTES = 64 * 1024;

struct Mapping {
    quintptr start = 0;
    quintptr end = 0;
    QByteArray perms;
    QByteArray path;
};

// The lines of /proc/self/maps: "start-end perms offset dev inode path".
QList<Mapping> read_mappings()
{
    QList<Mapping> mappings;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return mappings;
    }
    // The file has no size of its own: read it whole, up to the bound, a piece at a time (one
    // read of the bound would set aside that many bytes for a text of some hundred kilobytes).
    QByteArray text;
    while (text.size() < IdleCode::MAX_MAPS_BYTES) {
        const QByteArray piece = maps.read(std::min<qint64>(MAPS_PIECE_BYTES, IdleCode::MAX_MAPS_BYTES - text.size()));
        if (piece.isEmpty()) {
            break;
        }
        text.append(piece);
    }
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6) {
            continue;
        }
        const QList<QByteArray> range = fields[0].split('-');
        bool start_ok = false;
        bool end_ok = false;
        Mapping mapping;
        mapping.start = quintptr(range.value(0).toULongLong(&start_ok, 16));
        mapping.end = quintptr(range.value(1).toULongLong(&end_ok, 16));
        if (!start_ok || !end_ok || mapping.end <= mapping.start) {
            continue;
        }
        mapping.perms = fields[1];
        // A path may hold spaces: it is everything from the sixth field on.
        mapping.path = fields.mid(5).join(' ');
        mappings.append(mapping);
    }
    return mappings;
}

bool is_code(const Mapping& mapping)
{
    // "r-xp": read and run, never written, so no page of it differs from the file.
    return mapping.perms.size() == 4 && mapping.perms[0] == 'r' && mapping.perms[1] == '-' && mapping.perms[2] == 'x';
}

}  // namespace

qint64 IdleCode::release(const QByteArray& name_part)
{
#if defined(__linux__)
    QByteArray path;
    for (const Mapping& mapping : read_mappings()) {
        if (mapping.path.startsWith('/') && mapping.path.contains(name_part)) {
            path = mapping.path;
            break;
        }
    }
    if (path.isEmpty()) {
        return 0;
    }
    // Held loaded while its pages go, so its mappings cannot be replaced by others meanwhile;
    // RTLD_NOLOAD never loads it when it is gone already.
    void* pinned = dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (!pinned) {
        return 0;
    }
    qint64 released = 0;
    for (const Mapping& mapping : read_mappings()) {
        if (mapping.path == path && is_code(mapping)
            && madvise(reinterpret_cast<void*>(mapping.start), mapping.end - mapping.start, MADV_DONTNEED) == 0) {
            released += qint64(mapping.end - mapping.start);
        }
    }
    dlclose(pinned);
    return released;
#else
    Q_UNUSED(name_part);
    return 0;
#endif
}

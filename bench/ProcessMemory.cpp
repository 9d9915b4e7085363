/*
 * Reads the process's memory from /proc/self/status and from glibc's mallinfo2(), and converts
 * both to MB.
 */
#include "ProcessMemory.h"

#include <QFile>
#include <QList>

#include <malloc.h>

namespace {

constexpr double KB_PER_MB = 1024.0;

// A "Name:   1234 kB" line of /proc/self/status, in MB.
double status_field_mb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0.0;
    }
    // The colon keeps a name from matching a longer one that starts the same way.
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix)) {
            // "VmRSS:   204800 kB" becomes "204800 kB", whose first part gives 200 MB.
            const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
            return parts.value(0).toDouble() / KB_PER_MB;
        }
    }
    return 0.0;
}

}  // namespace

double ProcessMemory::resident_mb()
{
    return status_field_mb("VmRSS");
}

double ProcessMemory::peak_resident_mb()
{
    return status_field_mb("VmHWM");
}

double ProcessMemory::resident_file_mb()
{
    return status_field_mb("RssFile");
}

double ProcessMemory::resident_anonymous_mb()
{
    return status_field_mb("RssAnon");
}

double ProcessMemory::heap_in_use_mb()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that malloc maps on their own are counted in hblkhd, not in uordblks.
    return double(info.uordblks + info.hblkhd) / (KB_PER_MB * KB_PER_MB);
}

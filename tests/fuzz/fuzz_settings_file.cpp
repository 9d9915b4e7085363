// libFuzzer: settings.cfg as the disk may hold it. A file that parses is written and parsed
// again and must give the same sections, keys and values; writing that again gives the same
// bytes.

#include "engine/storage/ConfigFile.h"
#include "FuzzApp.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

QString g_first;
QString g_second;
QString g_third;

bool write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool same_value(const QVariant& a, const QVariant& b)
{
    if (a.typeId() != b.typeId()) {
        return false;
    }
    if (a.typeId() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

bool same_content(const ConfigFile& a, const ConfigFile& b)
{
    if (a.sections() != b.sections()) {
        return false;
    }
    for (const QString& section : a.sections()) {
        if (a.section_keys(section) != b.section_keys(section)) {
            return false;
        }
        for (const QString& key : a.section_keys(section)) {
            if (!same_value(a.get_value(section, key), b.get_value(section, key))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    const QDir folder(FuzzApp::user_folder());
    g_first = folder.filePath(QStringLiteral("settings.cfg"));
    g_second = folder.filePath(QStringLiteral("settings_again.cfg"));
    g_third = folder.filePath(QStringLiteral("settings_third.cfg"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (!write_file(g_first, bytes)) {
        std::abort();
    }
    ConfigFile first;
    if (first.load(g_first) != ConfigFile::LoadResult::Ok) {
        return 0;
    }
    // Reading back what was written: the same content, and the same bytes when written again.
    if (!first.save(g_second)) {
        std::abort();
    }
    ConfigFile second;
    if (second.load(g_second) != ConfigFile::LoadResult::Ok || !same_content(first, second)) {
        std::abort();
    }
    if (!second.save(g_third) || read_file(g_second) != read_file(g_third)) {
        std::abort();
    }
    return 0;
}

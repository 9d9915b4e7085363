#include "engine/os/Log.h"

#include <cstdio>

namespace {
Log::Sink g_sink = nullptr;
}

namespace Log {

void print(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (g_sink) {
        g_sink(line, false);
    }
}

void warning(const QString& line)
{
    const QByteArray bytes = ("WARNING: " + line).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    if (g_sink) {
        g_sink(line, true);
    }
}

void set_sink(Sink sink)
{
    g_sink = sink;
}

}  // namespace Log

/*
 * Hands a console line to the sink first, if one is set, and then, unless quiet, writes it as
 * UTF-8 to stdout, or to stderr with a prefix for a warning. The sink and the quiet flag are plain
 * globals without a lock.
 */
#include "engine/os/Log.h"

#include <cstdio>

namespace {
Log::Sink g_sink = nullptr;
bool g_quiet = false;
}

namespace Log {

void print(const QString& line)
{
    if (g_sink) {
        g_sink(line, false);
    }
    if (g_quiet) {
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // A piped stdout is buffered in blocks, so without the flush a line could appear late or be
    // lost in a crash.
    std::fflush(stdout);
}

void warning(const QString& line)
{
    if (g_sink) {
        g_sink(line, true);
    }
    if (g_quiet) {
        return;
    }
    const QByteArray bytes = ("WARNING: " + line).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
}

QString outside_text(const QString& text)
{
    const bool too_long = text.size() > MAX_OUTSIDE_TEXT_LENGTH;
    QString line = too_long ? text.left(MAX_OUTSIDE_TEXT_LENGTH) : text;
    // A cut must not leave half of a surrogate pair at the end.
    if (too_long && !line.isEmpty() && line.back().isHighSurrogate()) {
        line.chop(1);
    }
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            c = QLatin1Char(' ');
        }
    }
    if (too_long) {
        // The dots come on top of the limit: 201 characters in give up to 203 out.
        line += QLatin1String("...");
    }
    return line;
}

void set_sink(Sink sink)
{
    g_sink = sink;
}

void set_quiet(bool quiet)
{
    g_quiet = quiet;
}

}  // namespace Log

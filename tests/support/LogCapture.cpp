#include "support/LogCapture.h"

#include "engine/os/Log.h"

namespace {
// The innermost live capture; each one keeps the one it was opened inside.
LogCapture* g_innermost = nullptr;
}  // namespace

LogCapture::LogCapture(Channels channels) : _outer(g_innermost), _with_qt(channels == WithQtMessages)
{
    g_innermost = this;
    Log::set_sink(&LogCapture::on_line);
    if (_with_qt) {
        _previous_qt_handler = qInstallMessageHandler(&LogCapture::on_qt_message);
    }
}

LogCapture::~LogCapture()
{
    if (_with_qt) {
        qInstallMessageHandler(_previous_qt_handler);
    }
    // Captures end in the reverse order of their start, as objects on the stack and members do.
    g_innermost = _outer;
    Log::set_sink(g_innermost ? &LogCapture::on_line : nullptr);
}

void LogCapture::on_line(const QString& line, bool is_warning)
{
    for (LogCapture* capture = g_innermost; capture; capture = capture->_outer) {
        capture->_lines.append({line, is_warning});
    }
}

void LogCapture::on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The outermost capture of Qt's messages was installed first: its previous handler is the one
    // from before any capture.
    QtMessageHandler forward = nullptr;
    for (LogCapture* capture = g_innermost; capture; capture = capture->_outer) {
        if (capture->_with_qt) {
            capture->_qt_messages.append(message);
            forward = capture->_previous_qt_handler;
        }
    }
    if (forward) {
        forward(type, context, message);
    }
}

namespace {
bool is_of(const LogCapture::Line& line, LogCapture::Kind kind)
{
    return kind == LogCapture::Kind::Any || line.is_warning == (kind == LogCapture::Kind::Warning);
}
}  // namespace

QStringList LogCapture::lines(Kind kind) const
{
    QStringList texts;
    for (const Line& line : _lines) {
        if (is_of(line, kind)) {
            texts.append(line.text);
        }
    }
    return texts;
}

QStringList LogCapture::lines_starting_with(const QString& prefix, Kind kind) const
{
    QStringList texts;
    for (const Line& line : _lines) {
        if (is_of(line, kind) && line.text.startsWith(prefix)) {
            texts.append(line.text);
        }
    }
    return texts;
}

void LogCapture::clear(Kind kind)
{
    _lines.removeIf([kind](const Line& line) { return is_of(line, kind); });
    if (kind == Kind::Any) {
        _qt_messages.clear();
    }
}

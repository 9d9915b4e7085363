#pragma once
// Test fixture: the program's console lines (and, when asked, Qt's own messages) while it lives.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtMessageHandler>

// Every line printed through Log::print and Log::warning from construction to destruction. Captures
// nest: an inner one and the outer ones all see each line, and the outer goes on after the inner
// ends. Qt's messages (qWarning, a QPainter complaint) are recorded too with WithQtMessages; they
// still reach the handler before, so QTest::ignoreMessage and the test log keep working.
class LogCapture {
public:
    enum Channels { ConsoleOnly, WithQtMessages };

    explicit LogCapture(Channels channels = ConsoleOnly);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Line {
        QString text;
        bool is_warning = false;
    };
    enum class Kind { Any, Plain, Warning };

    // The console lines of the kind, in order.
    QStringList lines(Kind kind = Kind::Any) const;
    QStringList warnings() const { return lines(Kind::Warning); }
    const QList<Line>& all() const { return _lines; }
    // The lines of the kind that start with the prefix.
    QStringList lines_starting_with(const QString& prefix, Kind kind = Kind::Any) const;
    int count_starting_with(const QString& prefix, Kind kind = Kind::Any) const
    {
        return int(lines_starting_with(prefix, kind).size());
    }
    bool contains(const QString& line) const { return lines().contains(line); }
    // Qt's messages, with WithQtMessages.
    const QStringList& qt_messages() const { return _qt_messages; }
    // Forgets the lines of the kind; Kind::Any forgets Qt's messages too.
    void clear(Kind kind = Kind::Any);

private:
    static void on_line(const QString& line, bool is_warning);
    static void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QList<Line> _lines;
    QStringList _qt_messages;
    LogCapture* _outer = nullptr;
    QtMessageHandler _previous_qt_handler = nullptr;
    bool _with_qt = false;
};

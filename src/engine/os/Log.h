#pragma once
// The console lines of the program: plain text, one line each, and the warning channel.

#include <QString>

namespace Log {

// Prints one plain console line exactly as given ("[NetworkManager] WebSocket connection closed.").
void print(const QString& line);

// Prints a warning through the engine's warning channel.
void warning(const QString& line);

// The longest piece of outside text (a server message, a reply body) that a console line quotes.
inline constexpr int MAX_OUTSIDE_TEXT_LENGTH = 200;

// Outside text made fit for a console line: every line break, control and direction-changing
// character becomes a space, so it cannot forge a line of its own or hide what follows, and text
// past MAX_OUTSIDE_TEXT_LENGTH characters is cut off with "...". Concatenate the result into the
// line; never use it as a format string.
QString outside_text(const QString& text);

// Tests capture the console: every printed line also goes to the sink while one is set.
using Sink = void (*)(const QString& line, bool is_warning);
void set_sink(Sink sink);

// While quiet, lines reach the sink only, not stdout or stderr: the fuzz targets handle millions
// of server messages, and their logs keep only what the fuzzer reports.
void set_quiet(bool quiet);

}  // namespace Log

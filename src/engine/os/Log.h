#pragma once
// The console lines of the program: plain text, one line each, and the warning channel.

#include <QString>

namespace Log {

// Prints one plain console line exactly as given ("[NetworkManager] WebSocket connection closed.").
void print(const QString& line);

// Prints a warning through the engine's warning channel.
void warning(const QString& line);

// Tests capture the console: every printed line also goes to the sink while one is set.
using Sink = void (*)(const QString& line, bool is_warning);
void set_sink(Sink sink);

}  // namespace Log

#pragma once
// Shared pieces of the HTTP call tests: what a callback received, waiting on real sockets, a port
// where nothing listens, the console, and the player state as comparable text.

#include "network/NetworkManager.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

namespace HttpCallHarness {

// How long a test waits for the network before it gives up.
inline constexpr int WAIT_MS = 3000;

// What one call's callback received: the value as text (compact JSON, the text, or the number).
struct Outcome {
    int calls = 0;
    bool ok = false;
    QString value;
    // The service's signals and this callback, in the order they happened.
    QStringList events;

    void record(bool result, const QString& text);
};

using Call = std::function<void(NetworkManager& nm, Outcome& outcome)>;

NetworkManager::JsonCallback json_into(Outcome& outcome);
NetworkManager::TextCallback text_into(Outcome& outcome);
NetworkManager::CountCallback count_into(Outcome& outcome);
NetworkManager::DoneCallback done_into(Outcome& outcome);

// Runs the event loop until the condition holds; false after WAIT_MS. Each reply wakes the loop,
// so a test waits only as long as the network takes.
bool wait_until(const std::function<bool()>& condition);

// A port on which nothing listens: connections are refused at once.
quint16 closed_port();

// Every console line printed while a capture is open.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    static const QStringList& lines();
    static void clear();
};

QMap<QString, QString> state_of(const NetworkManager& nm);
// Checks the fields a row names ("user=u9 won=7"); values hold no spaces.
void compare_state(const NetworkManager& nm, const QString& expected);

bool session_is_active();

}  // namespace HttpCallHarness

Q_DECLARE_METATYPE(HttpCallHarness::Call)

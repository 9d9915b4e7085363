#pragma once
// The client as a player meets it on the way to the lobby: ClientFixture's stores, hand-stepped
// clock, peer server and NetworkManager, the sign-in, lobby and arena screens at their paths, an
// analytics manager as on the desktop, and the window shown and active. The screens are played as
// a person plays them: frames of the clock while the sockets deliver, and clicks and keys sent to
// the window.

#include "support/ClientFixture.h"

#include <QString>

#include <functional>
#include <memory>

class AnalyticsManager;
class MainMenu;
class QLabel;
class QWidget;

// A test class derives from it, calls set_up_lobby() in init() (then what it needs of its own,
// such as the peer server's parts, then show_window()) and tear_down_lobby() in cleanup().
class LobbyFixture : public ClientFixture {
public:
    struct Options {
        ClientFixture::Options client;
        // The peer server's game is stepped beside each frame of the client (its matchmaking
        // countdown, its rooms' matches); otherwise it moves only when it answers a message.
        bool run_peer_game = false;
        // After each click the events it queued (a window shown, the focus moved) run before the
        // test goes on, as after a key.
        bool settle_after_clicks = false;
    };

protected:
    static constexpr double FRAME = 1.0 / 60.0;
    static constexpr int WAIT_MS = 8000;
    static inline const QString AUTH = QStringLiteral("scenes/AuthScreen");
    static inline const QString LOBBY = QStringLiteral("scenes/MainMenu");
    static inline const QString ARENA = QStringLiteral("scenes/ArenaGame");

    LobbyFixture();
    ~LobbyFixture();

    // Once per test program: no proxy and the arena's builders for the lobby's characters.
    static void set_up_once();
    // The client, its analytics and the three screens registered; false when the folder or the
    // server could not be had. The window is not shown yet.
    [[nodiscard]] bool set_up_lobby(const Options& options);
    // set_up_lobby() for a signed-out player on a Turkish device, with the peer server's game
    // running beside the client (its quick matchmaking over in 3 s) and its sign-in, as
    // sign_in_as_guest() needs them.
    [[nodiscard]] bool set_up_signed_out();
    // Frees the screens first, then the analytics and the rest of the client.
    void tear_down_lobby();

    QWidget* window() const;
    MainMenu* lobby() const;

    // Delivers socket traffic and runs one frame of the client (and of the peer's game, when it
    // runs) at a time until the condition holds; false once max_ms of wall time have passed.
    bool play_until(const std::function<bool()>& done, int max_ms = WAIT_MS);
    void play_seconds(double seconds);
    // Clicks the widget's centre through the window: false, and no click, when it is hidden or
    // something else lies over it.
    bool click(QWidget* widget);
    // Keys go to the window, which hands them to the focused input; then the events they queued run.
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Opens the lobby straight away (as a saved session would) and waits for the server's rooms.
    [[nodiscard]] bool enter_lobby();
    // From the sign-in screen as a guest into the lobby, with the peer server's rooms shown and
    // the sign-in's scene change guard run out.
    void sign_in_as_guest();

    // How many HTTP requests the peer server has had on this path (with this method).
    int requests_to(const QString& path) const;
    int requests_to(const QString& method, const QString& path) const;
    // The text colour a label's style sheet sets, as #rrggbb in lower case; empty when none.
    static QString colour_of(const QLabel* label);

    std::unique_ptr<AnalyticsManager> _analytics;

private:
    bool _run_peer_game = false;
    bool _settle_after_clicks = false;
};

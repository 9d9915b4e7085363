#pragma once
// Test fixture: the client on a hand-stepped frame clock against the peer server on 127.0.0.1,
// with a per-user folder, a credential store and a device language of its own.

#include "engine/Screen.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class LocaleManager;
class NetworkManager;
class PeerServer;
class SceneTree;
class TempUserData;

// What the lobby's path opens in tests that do not show the lobby itself.
class LobbyStandIn : public Screen {
    Q_OBJECT
};

// A test class derives from it and calls set_up_client() in init() and tear_down_client() in
// cleanup(); the pieces are its members, so the tests read _tree, _server, _nm and _locale as they
// would their own. Everything is made anew for each test and freed in the reverse order.
class ClientFixture {
public:
    struct Options {
        // The device's locale for LocaleManager's first choice; none leaves the machine's.
        std::optional<QString> device_locale = QStringLiteral("en_US");
        // The player as the lobby leaves it; an empty id or name sets none, as before signing in.
        QString player_id = QStringLiteral("p_test");
        QString nickname = QStringLiteral("Frosty");
        // The peer server's port; 0 takes a free one.
        quint16 port = 0;
    };

    ClientFixture();
    ~ClientFixture();
    ClientFixture(const ClientFixture&) = delete;
    ClientFixture& operator=(const ClientFixture&) = delete;

    // The stores, the frame clock, the peer server, NetworkManager pointed at it and LocaleManager
    // without a country lookup; false when the folder or the server could not be had.
    [[nodiscard]] bool set_up_client(const Options& options);
    [[nodiscard]] bool set_up_client() { return set_up_client(Options{}); }
    // Frees the screens first, then the services, the server and the stores.
    void tear_down_client();

    // Shows the tree's window and asks for it to be the active one, so that clicks, touches and
    // keys sent to it reach the screen; false when it never became active (or, with until_active
    // false, never exposed: on an X display without a window manager, as the GL tests have, a
    // window may be drawn without ever being made active).
    [[nodiscard]] bool show_window(bool until_active = true);
    // Alternates delivering what the sockets received with one frame of 1/60 s until the condition
    // holds; false once max_ms of wall time have passed.
    bool frames_until(const std::function<bool()>& done, int max_ms = 4000);
    // The arena screen at its path, made by the factory (a plain ArenaGame when none is given),
    // and a stand-in for the lobby it goes back to.
    void register_arena(const std::function<Screen*()>& make = {});
    void register_lobby_stand_in();

protected:
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
    std::unique_ptr<LocaleManager> _locale;
};

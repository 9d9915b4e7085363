#pragma once
// The store and the wardrobe as a player reaches them: a signed-out client on a hand-stepped clock
// with the sign-in, lobby and arena screens, and the peer server on 127.0.0.1 selling, unlocking by
// ads and dressing. Tests derive from it, call set_up() in init() and tear_down() in cleanup().

#include <QString>

#include <functional>
#include <memory>

class AdManager;
class AnalyticsManager;
class LocaleManager;
class MainMenu;
class MatchPrepModal;
class NetworkManager;
class PeerServer;
class QAbstractButton;
class QWidget;
class SceneTree;
class StorePage;
class TempUserData;

class StoreFixture {
protected:
    static constexpr double FRAME = 1.0 / 60.0;
    static constexpr int WAIT_MS = 8000;

    StoreFixture();
    ~StoreFixture();

    // Once per test program: no proxy, a quiet console, the arena's builders for the lobby.
    static void set_up_once();
    // A failed step is reported through QVERIFY; callers check QTest::currentTestFailed().
    void set_up();
    void tear_down();

    QWidget* window() const;
    // Delivers socket traffic and runs one frame of the client and of the peer server at a time.
    bool play_until(const std::function<bool()>& done, int max_ms = WAIT_MS);
    void play_seconds(double seconds);
    bool click(QWidget* widget);
    void sign_in_as_guest();
    MainMenu* lobby() const;
    void open_store();
    MatchPrepModal* open_preparation();
    StorePage* store() const;
    QAbstractButton* card_button(const QString& item_id, const QString& name) const;
    QString card_text(const QString& item_id, const QString& name) const;
    int requests_to(const QString& path) const;

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
    std::unique_ptr<LocaleManager> _locale;
    std::unique_ptr<AnalyticsManager> _analytics;
    std::unique_ptr<AdManager> _ads;
};

#pragma once
// The running program: creates the frame clock, the global services in their order and the first screen.

#include <QStringList>

#include <memory>

class AdManager;
class AnalyticsManager;
class AudioManager;
class LocaleManager;
class NetworkManager;
class NotificationManager;
class SceneTree;

class ClientApp {
public:
    struct Options {
        QStringList arguments;  // the command line, for the server address settings
        bool manual_clock = false;  // tests step the frame clock themselves
    };

    explicit ClientApp(const Options& options);
    ~ClientApp();
    ClientApp(const ClientApp&) = delete;
    ClientApp& operator=(const ClientApp&) = delete;

    // Shows the main window on the first screen.
    void start();

    SceneTree& tree() { return *_tree; }

    static constexpr const char* FIRST_SCENE = "scenes/AuthScreen";

    // Hands the lobby the arena's characters and maps for its previews (the lobby cannot reach
    // the arena's layer). Tests that open the lobby without the whole program call it too.
    static void register_component_makers();

private:
    void register_scenes();

    QStringList _arguments;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<NetworkManager> _network;
    std::unique_ptr<LocaleManager> _locale;
    std::unique_ptr<AudioManager> _audio;
    std::unique_ptr<AnalyticsManager> _analytics;
    std::unique_ptr<AdManager> _ads;
    std::unique_ptr<NotificationManager> _notifications;
};

#pragma once
// The one global service that records named usage events: to the native analytics bridge, else as console lines.

#include "engine/json/Json.h"
#include "engine/plugins/PlatformPlugin.h"

#include <QObject>
#include <QPointer>
#include <QString>

// Created at start-up before the first screen and reached through AnalyticsManager::get().
// Callers use one operation per event; every one of them ends in log_event, the single path
// of all events. Nothing is reported back: an event cannot fail from the caller's side.
class AnalyticsManager : public QObject {
    Q_OBJECT

public:
    using JsonValue = Json::JsonValue;

    struct Settings {
        // Phones look for the native bridge; desktops print every event to the console.
        bool look_for_bridge = is_android();
        // The analytics plug-in's own singleton name, looked up before FALLBACK_BRIDGE_NAME.
        QString bridge_singleton_name = QStringLiteral("FirebaseAnalytics");
    };

    static inline const QString FALLBACK_BRIDGE_NAME = QStringLiteral("Firebase");
    // Bridge methods, preferred first. log_event / logEvent take the event name (QString) and
    // its fields in their order, as a QVariantList of [name (QString), value] pairs (each a
    // two-element QVariantList); set_user_id / setUserId take the identifier (QString).
    static inline const QString LOG_EVENT = QStringLiteral("log_event");
    static inline const QString LOG_EVENT_CAMEL = QStringLiteral("logEvent");
    static inline const QString SET_USER_ID = QStringLiteral("set_user_id");
    static inline const QString SET_USER_ID_CAMEL = QStringLiteral("setUserId");

    explicit AnalyticsManager(QObject* parent = nullptr);
    explicit AnalyticsManager(const Settings& settings, QObject* parent = nullptr);
    ~AnalyticsManager() override;
    AnalyticsManager(const AnalyticsManager&) = delete;
    AnalyticsManager& operator=(const AnalyticsManager&) = delete;

    // The live service, or nullptr before start-up and after shut-down.
    static AnalyticsManager* get();

    static bool is_android();

    // True while a bridge found at start-up is alive.
    bool is_plugin_available() const { return _is_plugin_available && _firebase_analytics_plugin; }

    void log_event(const QString& event_name, const JsonValue& params = JsonValue::object());

    void log_match_start(const QString& map_name, const QString& character, int bot_count, bool is_custom_room);
    void log_match_complete(const QString& map_name, int duration_sec, int score, bool is_winner, int kills);
    // character is "penguin" or "seal".
    void log_equip_cosmetic(const QString& item_id, const QString& character);
    void log_purchase_cosmetic(const QString& item_id, int price,
                               const QString& currency = QStringLiteral("snow_coins"));
    void log_ad_impression(const QString& ad_type, bool rewarded_success = true, const QString& item_id = {},
                           int current_step = 0, int total_steps = 0);
    void log_cosmetic_ad_unlocked(const QString& item_id, int ads_watched = 1);
    void log_auth_screen_opened();
    void log_guest_login_clicked(const QString& nickname);
    void log_lobby_entered(const QString& player_id);
    // Not the room_joined signal of NetworkManager: this is the usage event of the same name.
    void log_room_joined(const QString& room_id, const QString& map_name, int team, bool is_custom);
    void log_interstitial_ad_shown(int matches_played);
    void log_match_abandoned(const QString& map_name, int time_spent_sec, int score);

    void set_user_id(const QString& user_id);

signals:
    // Every event, before it is handed to the bridge or the console.
    void event_logged(const QString& event_name, const Json::JsonValue& params);

private:
    void find_bridge(const Settings& settings);

    QPointer<PlatformPlugin> _firebase_analytics_plugin;
    bool _is_plugin_available = false;
    bool _warned_about_silent_bridge = false;
};

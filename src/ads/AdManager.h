#pragma once
// The one global service for advertising: rewarded videos, interstitials after finished matches, the server's ad settings.

#include "ads/AdUnitIds.h"
#include "engine/json/Json.h"
#include "engine/plugins/PlatformPlugin.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;

enum class AdMobMode { DISABLED = 0, TEST_ADS = 1, PRODUCTION = 2 };

// Created at start-up after NetworkManager (whose address the settings request uses) and reached
// through AdManager::get(). The ads themselves are shown by the phone plug-in GoogleAuthPlugin;
// without it a rewarded ad is a simulated window on the frame clock. Every rewarded request ends in
// exactly one answer to its callback, unless the caller's context is gone by then or the program
// shuts down first.
class AdManager : public QObject {
    Q_OBJECT

public:
    using RewardCallback = std::function<void(bool granted)>;

    // production_defaults: the deployment's identifiers for those the server's settings omit.
    explicit AdManager(QObject* parent = nullptr);
    explicit AdManager(const AdUnitIds& production_defaults, QObject* parent = nullptr);
    ~AdManager() override;
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    // The live service, or nullptr before start-up and after shut-down.
    static AdManager* get();

    AdMobMode current_mode() const { return _current_mode; }
    QString app_id() const { return _ids.app_id; }
    QString rewarded_id() const { return _ids.rewarded_id; }
    QString interstitial_id() const { return _ids.interstitial_id; }
    QString banner_id() const { return _ids.banner_id; }
    int matches_played_counter() const { return _matches_played_counter; }
    int interstitial_interval() const { return _interstitial_interval; }
    bool is_admob_plugin_loaded() const { return _is_admob_plugin_loaded; }
    // True while the settings request waits for the server.
    bool is_fetching_settings() const { return _settings_requests_in_flight > 0; }

    // Shows one rewarded ad. callback(true) when the reward was earned, callback(false) when the
    // ad was cancelled, failed, or replaced by a newer request before the plug-in answered. With
    // ads disabled the reward is granted at once. When context is given and destroyed before the
    // answer, the callback is dropped.
    void show_rewarded_ad(RewardCallback callback, QObject* context = nullptr);

    // Counts a finished match and shows an interstitial every interstitial_interval matches.
    void on_match_finished();
    void show_interstitial_ad();

    // GET "/api/settings"; a reply that is a JSON object is applied, anything else keeps the
    // current mode and identifiers.
    void fetch_settings_from_server();
    // The settings reply's rules: adMode 1 test ads, 2 live ads, anything else no ads.
    void apply_settings(const Json::JsonValue& reply);

    // There is no banner: both do nothing.
    void show_banner() {}
    void hide_banner() {}

signals:
    void ads_initialized();
    // The server's settings switched ads on or off, or between test and live ads.
    void ad_mode_changed();
    void rewarded_video_completed();
    void rewarded_video_failed();

private:
    void _bind_plugin();
    void _initialize_ads();
    void _show_interstitial(int matches_played);
    void _on_rewarded_ad_completed();
    void _on_rewarded_ad_failed(const QString& reason);
    void _on_plugin_destroyed();
    void _answer_pending(bool granted);
    bool _plugin_offers(const QString& method) const;

    AdUnitIds _production_defaults;
    AdMobMode _current_mode = AdMobMode::TEST_ADS;
    AdUnitIds _ids = AdUnitIds::test_ids();
    int _matches_played_counter = 0;
    int _interstitial_interval = 2;
    bool _is_admob_plugin_loaded = false;
    QPointer<PlatformPlugin> _native_plugin;
    RewardCallback _pending_reward_callback;
    int _settings_requests_in_flight = 0;
    // Destroyed first (see the destructor): a reply still in flight dies with it.
    std::unique_ptr<QNetworkAccessManager> _network;
};

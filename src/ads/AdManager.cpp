#include "ads/AdManager.h"

#include "ads/ServerAdSettings.h"
#include "ads/SimulatedAdWindow.h"
#include "analytics/AnalyticsManager.h"
#include "engine/SceneTree.h"
#include "engine/os/Log.h"
#include "engine/plugins/PlatformPlugin.h"
#include "network/GoogleAuthPlugin.h"
#include "network/HttpCall.h"
#include "network/NetworkManager.h"

#include <QNetworkAccessManager>

#include <algorithm>
#include <utility>

namespace {

AdManager* g_instance = nullptr;

const QString SETTINGS_PATH = QStringLiteral("/api/settings");

// The callback, dropped once its context object is gone. Without a context there is no owner
// that could disappear, so the callback is always called.
AdManager::RewardCallback guarded(AdManager::RewardCallback callback, QObject* context)
{
    if (!callback || !context) {
        return callback;
    }
    return [callback = std::move(callback), alive = QPointer<QObject>(context)](bool granted) {
        if (alive) {
            callback(granted);
        }
    };
}

}  // namespace

AdManager::AdManager(QObject* parent) : AdManager(AdUnitIds::production_defaults(), parent) {}

AdManager::AdManager(const AdUnitIds& production_defaults, QObject* parent)
    : QObject(parent), _production_defaults(production_defaults),
      _network(std::make_unique<QNetworkAccessManager>())
{
    g_instance = this;
    _bind_plugin();
    _initialize_ads();
    fetch_settings_from_server();
}

AdManager::~AdManager()
{
    // A settings reply still in flight is dropped with its access manager, before anything it
    // would touch is gone.
    _network.reset();
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

AdManager* AdManager::get()
{
    return g_instance;
}

// --- The plug-in ------------------------------------------------------------------------------

void AdManager::_bind_plugin()
{
    // Repeated before every use, so a plug-in that registers later is picked up.
    PlatformPlugin* plugin = GoogleAuthPlugin::find();
    _native_plugin = plugin;
    _is_admob_plugin_loaded = plugin != nullptr;
    if (!plugin) {
        return;
    }
    // Each answer connects once per plug-in: a second bind changes nothing.
    plugin->connect_signal(GoogleAuthPlugin::REWARDED_AD_COMPLETED, this,
                           [this](const QVariantList&) { _on_rewarded_ad_completed(); });
    plugin->connect_signal(GoogleAuthPlugin::REWARDED_AD_FAILED, this, [this](const QVariantList& args) {
        _on_rewarded_ad_failed(args.value(0).toString());
    });
    connect(plugin, &QObject::destroyed, this, &AdManager::_on_plugin_destroyed, Qt::UniqueConnection);
}

bool AdManager::_plugin_offers(const QString& method) const
{
    return _native_plugin && _native_plugin->has_method(method);
}

void AdManager::_initialize_ads()
{
    if (_current_mode == AdMobMode::DISABLED) {
        return;
    }
    _bind_plugin();
    if (_plugin_offers(GoogleAuthPlugin::INIT_ADMOB)) {
        _native_plugin->call(GoogleAuthPlugin::INIT_ADMOB, {_ids.rewarded_id, _ids.interstitial_id});
    }
    emit ads_initialized();
}

void AdManager::_on_rewarded_ad_completed()
{
    emit rewarded_video_completed();
    _answer_pending(true);
}

void AdManager::_on_rewarded_ad_failed(const QString& reason)
{
    Log::print(QStringLiteral("[AdManager] Rewarded ad failed or dismissed: ") + Log::outside_text(reason));
    emit rewarded_video_failed();
    _answer_pending(false);
}

void AdManager::_on_plugin_destroyed()
{
    _is_admob_plugin_loaded = false;
    // The request can no longer be answered: refuse it rather than leave its button waiting.
    if (_pending_reward_callback) {
        Log::warning(QStringLiteral("[AdManager] The ad plug-in went away before it answered; no reward."));
        _answer_pending(false);
    }
}

void AdManager::_answer_pending(bool granted)
{
    // Cleared before the call, so a callback that asks for the next ad starts a fresh request.
    if (RewardCallback callback = std::exchange(_pending_reward_callback, {})) {
        callback(granted);
    }
}

// --- Rewarded ads -----------------------------------------------------------------------------

void AdManager::show_rewarded_ad(RewardCallback callback, QObject* context)
{
    RewardCallback done = guarded(std::move(callback), context);

    if (_current_mode == AdMobMode::DISABLED) {
        Log::print(QStringLiteral("[AdManager] Reklamlar kapalı, doğrudan ödül veriliyor."));
        if (done) {
            done(true);
        }
        return;
    }

    _bind_plugin();
    if (_plugin_offers(GoogleAuthPlugin::SHOW_REWARDED_AD)) {
        // The plug-in answers one request at a time. The one it was showing for will never hear
        // its answer, so it is refused instead of being left waiting.
        RewardCallback replaced = std::exchange(_pending_reward_callback, std::move(done));
        _native_plugin->call(GoogleAuthPlugin::SHOW_REWARDED_AD, {_ids.rewarded_id});
        if (replaced) {
            replaced(false);
        }
        return;
    }

    SceneTree* tree = SceneTree::get();
    if (!tree) {
        Log::warning(QStringLiteral("[AdManager] No window to show the ad in; no reward."));
        if (done) {
            done(false);
        }
        return;
    }
    // The window belongs to the tree's main window and frees itself once it has closed.
    new SimulatedAdWindow(*tree, std::move(done));
}

// --- Interstitials ----------------------------------------------------------------------------

void AdManager::on_match_finished()
{
    ++_matches_played_counter;
    if (_current_mode == AdMobMode::DISABLED) {
        return;
    }
    if (_matches_played_counter >= std::max(1, _interstitial_interval)) {
        // The event reports the matches this interstitial waited for, not the counter just reset.
        const int matches_played = std::exchange(_matches_played_counter, 0);
        _show_interstitial(matches_played);
    }
}

void AdManager::show_interstitial_ad()
{
    _show_interstitial(_matches_played_counter);
}

void AdManager::_show_interstitial(int matches_played)
{
    if (AnalyticsManager* analytics = AnalyticsManager::get()) {
        analytics->log_interstitial_ad_shown(matches_played);
    }
    if (_current_mode == AdMobMode::DISABLED) {
        return;
    }
    _bind_plugin();
    if (_plugin_offers(GoogleAuthPlugin::SHOW_INTERSTITIAL_AD)) {
        _native_plugin->call(GoogleAuthPlugin::SHOW_INTERSTITIAL_AD, {_ids.interstitial_id});
    } else {
        Log::print(QStringLiteral("[AdManager] Mock interstitial ad shown"));
    }
}

// --- Server settings --------------------------------------------------------------------------

void AdManager::fetch_settings_from_server()
{
    // Without the network service there is no address: the request fails like an unreachable
    // server and the current mode stays.
    const NetworkManager* network = NetworkManager::get();
    const QString base_url = network ? network->http_base_url() : QString();

    ++_settings_requests_in_flight;
    HttpCall(HttpCall::Method::Get, SETTINGS_PATH)
        .header("Accept", QStringLiteral("application/json"))
        .start(*_network, base_url, [this](const HttpCall::Result& result) {
            --_settings_requests_in_flight;
            if (result.status == 200) {
                if (result.is_object()) {
                    apply_settings(result.json);
                }
                return;
            }
            Log::print(QStringLiteral("[AdManager] Settings fetch fallback (Keeping active AdMob config)"));
        });
}

void AdManager::apply_settings(const Json::JsonValue& reply)
{
    if (!reply.is_object()) {
        return;
    }
    const ServerAdSettings settings = ServerAdSettings::from_json(reply, _production_defaults);
    _interstitial_interval = settings.interstitial_match_interval;
    const AdMobMode previous_mode = _current_mode;

    switch (settings.ad_mode) {
    case int(AdMobMode::TEST_ADS):
        _current_mode = AdMobMode::TEST_ADS;
        _ids = AdUnitIds::test_ids();
        Log::print(QStringLiteral("[AdManager] AdMob Mode: TEST_ADS"));
        _initialize_ads();
        break;
    case int(AdMobMode::PRODUCTION):
        _current_mode = AdMobMode::PRODUCTION;
        _ids = settings.ids;
        Log::print(QStringLiteral("[AdManager] AdMob Mode: PRODUCTION (Live Ads)"));
        _initialize_ads();
        break;
    default:
        // The identifiers keep their values: only the mode says that no ad is shown.
        _current_mode = AdMobMode::DISABLED;
        Log::print(QStringLiteral("[AdManager] AdMob Mode: DISABLED (Reklamlar tamamen kapalı)"));
        break;
    }
    if (_current_mode != previous_mode) {
        emit ad_mode_changed();
    }
}

#pragma once
// The contract of the native phone plug-in "GoogleAuthPlugin": the names of its methods and signals.
//
// The plug-in offers Google sign-in, the push-messaging token and ads. It exists only in phone
// builds; on desktop nothing is registered under NAME and every user takes its fallback path.
// It answers through PlatformPlugin::emit_plugin_signal, which delivers an answer given on the
// plug-in's own thread on the main thread, so listeners connected with
// PlatformPlugin::connect_signal always run there.

#include <QString>

class PlatformPlugin;

class GoogleAuthPlugin {
public:
    GoogleAuthPlugin() = delete;

    // The name the plug-in is registered under in PluginRegistry.
    static inline const QString NAME = QStringLiteral("GoogleAuthPlugin");

    // Methods. signIn takes the Google sign-in web client identifier; initAdMob takes the rewarded
    // and the interstitial ad unit identifiers; the two show methods take their ad unit identifier.
    static inline const QString SIGN_IN = QStringLiteral("signIn");
    static inline const QString SIGN_OUT = QStringLiteral("signOut");
    static inline const QString REQUEST_FCM_TOKEN = QStringLiteral("requestFcmToken");
    static inline const QString INIT_ADMOB = QStringLiteral("initAdMob");
    static inline const QString SHOW_REWARDED_AD = QStringLiteral("showRewardedAd");
    static inline const QString SHOW_INTERSTITIAL_AD = QStringLiteral("showInterstitialAd");

    // Signals. signIn ends in exactly one of LOGIN_SUCCESS (id_token, email, display_name) or
    // LOGIN_FAILED (error_msg); requestFcmToken in FCM_TOKEN_RECEIVED (token); showRewardedAd in
    // exactly one of REWARDED_AD_COMPLETED () or REWARDED_AD_FAILED (reason).
    static inline const QString LOGIN_SUCCESS = QStringLiteral("login_success");
    static inline const QString LOGIN_FAILED = QStringLiteral("login_failed");
    static inline const QString FCM_TOKEN_RECEIVED = QStringLiteral("fcm_token_received");
    static inline const QString REWARDED_AD_COMPLETED = QStringLiteral("rewarded_ad_completed");
    static inline const QString REWARDED_AD_FAILED = QStringLiteral("rewarded_ad_failed");

    // The registered plug-in, or nullptr when this device has none (always on desktop).
    static PlatformPlugin* find();
    // True when the plug-in is present and has the named method.
    static bool offers(const QString& method);
};

#include "ads/ServerAdSettings.h"

namespace {

// An identifier is text; a number is taken as its digits. An empty identifier would make every
// ad request fail, so it counts as missing like null, a boolean, an array or an object.
QString identifier(const Json::JsonValue& reply, const char* key, const QString& fallback)
{
    const auto found = reply.find(key);
    if (found == reply.end() || !(found->is_string() || found->is_number())) {
        return fallback;
    }
    const QString value = Json::to_text(*found).trimmed();
    return value.isEmpty() ? fallback : value;
}

}  // namespace

ServerAdSettings ServerAdSettings::from_json(const Json::JsonValue& reply, const AdUnitIds& production_defaults)
{
    ServerAdSettings settings;
    settings.ids = production_defaults;
    if (!reply.is_object()) {
        return settings;
    }
    settings.ad_mode = Json::get_int32(reply, "adMode", 2);
    settings.interstitial_match_interval = Json::get_int32(reply, "interstitialMatchInterval", 2);
    settings.ids = {
        identifier(reply, "appId", production_defaults.app_id),
        identifier(reply, "rewardedAdUnitId", production_defaults.rewarded_id),
        identifier(reply, "interstitialAdUnitId", production_defaults.interstitial_id),
        identifier(reply, "bannerAdUnitId", production_defaults.banner_id),
    };
    return settings;
}

#pragma once
// The ad settings of the game server's "/api/settings" reply, read with their defaults.

#include "ads/AdUnitIds.h"
#include "engine/json/Json.h"

struct ServerAdSettings {
    // Missing means PRODUCTION (2): a server that says nothing runs live ads.
    int ad_mode = 2;
    int interstitial_match_interval = 2;
    // appId, rewardedAdUnitId, interstitialAdUnitId, bannerAdUnitId; only meaningful in
    // PRODUCTION mode. Each one the reply leaves out (or gives empty, or as something that is not
    // a text or a number) is the production default.
    AdUnitIds ids;

    // reply must be a JSON object; numbers are read as whole numbers and clamped to int.
    static ServerAdSettings from_json(const Json::JsonValue& reply, const AdUnitIds& production_defaults);
};

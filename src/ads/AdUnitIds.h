#pragma once
// The four identifiers of one ad account: the application and its rewarded, interstitial and banner units.

#include <QString>

struct AdUnitIds {
    QString app_id;
    QString rewarded_id;
    QString interstitial_id;
    QString banner_id;  // kept with the others; no banner is ever shown

    // The ad network's published sample application and units: they show test ads only, so a
    // build that falls back to them can never earn or be charged for a real impression.
    static AdUnitIds test_ids();

    // The deployment's own account, used where the server's settings leave an identifier out.
    // Each identifier comes from the first source that gives a non-empty value: the environment
    // (KELVORA_ADMOB_APP_ID, KELVORA_ADMOB_REWARDED_ID, KELVORA_ADMOB_INTERSTITIAL_ID,
    // KELVORA_ADMOB_BANNER_ID), then settings.cfg section "ads" (production_app_id,
    // production_rewarded_id, production_interstitial_id, production_banner_id), else the test
    // identifiers. The settings file is only read.
    static AdUnitIds production_defaults();

    bool operator==(const AdUnitIds&) const = default;
};

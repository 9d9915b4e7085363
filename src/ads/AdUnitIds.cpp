/*
 * Supplies ad identifiers in two ways: a fixed test set, and a deployment set read afresh from the
 * environment and settings.cfg on each call. Each identifier is settled separately, so one result
 * can mix values from several sources.
 */
#include "ads/AdUnitIds.h"

#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"

#include <QtGlobal>

namespace {

const QString ADS_SECTION = QStringLiteral("ads");

// Both sources are trimmed before the emptiness test, so a variable holding only spaces counts as
// unset and the file is asked next.
QString configured(const ConfigFile& config, const char* env_name, const QString& key, const QString& fallback)
{
    const QString from_env = qEnvironmentVariable(env_name).trimmed();
    if (!from_env.isEmpty()) {
        return from_env;
    }
    const QString from_file = config.get_text(ADS_SECTION, key).trimmed();
    return from_file.isEmpty() ? fallback : from_file;
}

}  // namespace

AdUnitIds AdUnitIds::test_ids()
{
    return {
        QStringLiteral("ca-app-pub-3940256099942544~3347511713"),
        QStringLiteral("ca-app-pub-3940256099942544/5224354917"),
        QStringLiteral("ca-app-pub-3940256099942544/1033173712"),
        QStringLiteral("ca-app-pub-3940256099942544/6300978111"),
    };
}

AdUnitIds AdUnitIds::production_defaults()
{
    ConfigFile config;
    const QString path = UserData::path(QStringLiteral("settings.cfg"));
    if (!path.isEmpty()) {
        config.load(path);  // a missing or unreadable file leaves it empty: the other sources decide
    }
    const AdUnitIds built_in = test_ids();
    // The values fill AdUnitIds by position and share one type, so a swapped pair would still
    // compile; keep the struct's field order.
    return {
        configured(config, "KELVORA_ADMOB_APP_ID", QStringLiteral("production_app_id"), built_in.app_id),
        configured(config, "KELVORA_ADMOB_REWARDED_ID", QStringLiteral("production_rewarded_id"), built_in.rewarded_id),
        configured(config, "KELVORA_ADMOB_INTERSTITIAL_ID", QStringLiteral("production_interstitial_id"),
                   built_in.interstitial_id),
        configured(config, "KELVORA_ADMOB_BANNER_ID", QStringLiteral("production_banner_id"), built_in.banner_id),
    };
}

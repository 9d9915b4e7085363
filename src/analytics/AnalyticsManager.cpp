/*
 * Turns game events into named records and hands them to a native analytics plug-in, or prints
 * them to the console when there is none. The log_ helpers for single events each build a JSON
 * object and end in log_event, which emits event_logged first and then picks the destination. The
 * constructor looks for the plug-in, so it has to be registered before this object is created.
 * set_user_id uses the same plug-in without passing through log_event.
 */
#include "analytics/AnalyticsManager.h"

#include "engine/os/Log.h"
#include "engine/os/OsServices.h"
#include "engine/plugins/PlatformPlugin.h"
#include "engine/plugins/PluginRegistry.h"

#include <QVariantList>

namespace {

// Points to the most recently constructed manager and does not own it.
AnalyticsManager* g_instance = nullptr;

using JsonValue = Json::JsonValue;

// Converts Qt text for storage in a JSON value; to_variant makes the opposite conversion for the
// bridge.
std::string text(const QString& value)
{
    return Json::from_qstring(value);
}

// The bridge is native code: it gets the fields as plain Qt values.
QVariant to_variant(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::value_t::boolean: return value.get<bool>();
    case JsonValue::value_t::number_integer: return QVariant::fromValue(value.get<qint64>());
    // Unsigned numbers keep their own type because values from 2^63 upwards do not fit in a
    // qint64.
    case JsonValue::value_t::number_unsigned: return QVariant::fromValue(value.get<quint64>());
    case JsonValue::value_t::number_float: return value.get<double>();
    case JsonValue::value_t::string: return Json::to_qstring(value.get<std::string>());
    case JsonValue::value_t::array: {
        QVariantList list;
        for (const JsonValue& item : value) {
            // Nested arrays and objects are converted by the same function, so the result is as
            // deep as the input.
            list.append(to_variant(item));
        }
        return list;
    }
    case JsonValue::value_t::object: {
        // A map would sort the fields; the bridge gets them in the record's order, as pairs.
        QVariantList fields;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // The outer QVariant keeps each pair together: appending a bare QVariantList would
            // join its elements to fields. A record with score 50 and kills 3 becomes [["score",
            // 50], ["kills", 3]].
            fields.append(QVariant(QVariantList{Json::to_qstring(it.key()), to_variant(it.value())}));
        }
        return fields;
    }
    // A JSON null ends here and becomes an invalid QVariant; it still takes its place in the
    // surrounding list, so positions and keys are kept.
    default: return {};
    }
}

}  // namespace

AnalyticsManager::AnalyticsManager(QObject* parent) : AnalyticsManager(Settings(), parent) {}

AnalyticsManager::AnalyticsManager(const Settings& settings, QObject* parent) : QObject(parent)
{
    g_instance = this;
    find_bridge(settings);
}

// Clears the pointer only if it still refers to this object, so destroying an older manager leaves
// a newer one reachable.
AnalyticsManager::~AnalyticsManager()
{
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

AnalyticsManager* AnalyticsManager::get()
{
    return g_instance;
}

// find_bridge does not ask this; it goes by settings.look_for_bridge alone.
bool AnalyticsManager::is_android()
{
    return OsServices::platform_name() == QLatin1String("Android");
}

// Tries the configured name first and the fallback name second, and stops at the first registered
// plug-in. With the search switched off, or with no match, no bridge is stored and log_event
// prints to the console.
void AnalyticsManager::find_bridge(const Settings& settings)
{
    if (!settings.look_for_bridge) {
        Log::print(QStringLiteral(
            "[AnalyticsManager] Desktop/Editor mode: Analytics events will be logged to console."));
        return;
    }
    for (const QString& name : {settings.bridge_singleton_name, FALLBACK_BRIDGE_NAME}) {
        // An empty configured name means no preference, so the search moves straight on to the
        // fallback.
        if (name.isEmpty()) {
            continue;
        }
        if (PlatformPlugin* plugin = PluginRegistry::get_singleton(name)) {
            _firebase_analytics_plugin = plugin;
            _is_plugin_available = true;
            Log::print(QStringLiteral("[AnalyticsManager] %1 singleton connected.").arg(name));
            return;
        }
    }
    Log::print(QStringLiteral("[AnalyticsManager] Running on Android, Firebase native bridge pending."));
}

void AnalyticsManager::log_event(const QString& event_name, const JsonValue& params)
{
    // Emitted before the bridge is looked at, so listeners receive every event, including those
    // that a bridge does not accept.
    emit event_logged(event_name, params);

    // A bridge that has gone away leaves the console as the only place the event can go.
    PlatformPlugin* bridge = _is_plugin_available ? _firebase_analytics_plugin.data() : nullptr;
    if (!bridge) {
        Log::print(QStringLiteral("[Analytics:EVENT] %1 -> %2")
                       .arg(event_name, QString::fromUtf8(Json::dump_compact(params))));
        return;
    }
    // The bridge method gets two arguments, the name and the converted fields. A match_start with
    // bot_count 4 has ["bot_count", 4] as one of the pairs in the second argument.
    const QVariantList args{event_name, to_variant(params)};
    // The two names are alternatives for one method. Only the first one offered is called, so a
    // bridge that has both does not record the event twice.
    if (bridge->has_method(LOG_EVENT)) {
        bridge->call(LOG_EVENT, args);
    } else if (bridge->has_method(LOG_EVENT_CAMEL)) {
        bridge->call(LOG_EVENT_CAMEL, args);
    } else if (!_warned_about_silent_bridge) {
        // The bridge takes no events at all; say so once instead of losing them without a word.
        _warned_about_silent_bridge = true;
        Log::warning(QStringLiteral("[AnalyticsManager] The analytics bridge offers neither %1 nor %2; "
                                    "events are not recorded.")
                         .arg(LOG_EVENT, LOG_EVENT_CAMEL));
    }
}

void AnalyticsManager::log_match_start(const QString& map_name, const QString& character, int bot_count,
                                       bool is_custom_room)
{
    // The keys set in these helpers are the field names that the bridge and the event_logged
    // listeners see, so renaming one changes the recorded data.
    JsonValue params = JsonValue::object();
    params["map_name"] = text(map_name);
    params["character"] = text(character);
    params["bot_count"] = bot_count;
    params["is_custom_room"] = is_custom_room;
    log_event(QStringLiteral("match_start"), params);
}

void AnalyticsManager::log_match_complete(const QString& map_name, int duration_sec, int score, bool is_winner,
                                          int kills)
{
    JsonValue params = JsonValue::object();
    params["map_name"] = text(map_name);
    params["duration_sec"] = duration_sec;
    params["score"] = score;
    params["is_winner"] = is_winner;
    params["kills"] = kills;
    log_event(QStringLiteral("match_complete"), params);
}

void AnalyticsManager::log_equip_cosmetic(const QString& item_id, const QString& character)
{
    JsonValue params = JsonValue::object();
    params["item_id"] = text(item_id);
    params["character"] = text(character);
    log_event(QStringLiteral("equip_cosmetic"), params);
}

void AnalyticsManager::log_purchase_cosmetic(const QString& item_id, int price, const QString& currency)
{
    JsonValue params = JsonValue::object();
    params["item_id"] = text(item_id);
    params["price"] = price;
    params["currency"] = text(currency);
    log_event(QStringLiteral("purchase_cosmetic"), params);
}

// Both outcomes are recorded under the same event name, with rewarded_success telling them apart.
// The step numbers are passed on as given, without a check that current_step stays within
// total_steps.
void AnalyticsManager::log_ad_impression(const QString& ad_type, bool rewarded_success, const QString& item_id,
                                         int current_step, int total_steps)
{
    JsonValue params = JsonValue::object();
    params["ad_type"] = text(ad_type);
    params["rewarded_success"] = rewarded_success;
    params["item_id"] = text(item_id);
    params["current_step"] = current_step;
    params["total_steps"] = total_steps;
    log_event(QStringLiteral("ad_impression"), params);
}

void AnalyticsManager::log_cosmetic_ad_unlocked(const QString& item_id, int ads_watched)
{
    JsonValue params = JsonValue::object();
    params["item_id"] = text(item_id);
    params["ads_watched"] = ads_watched;
    log_event(QStringLiteral("cosmetic_ad_unlocked"), params);
}

void AnalyticsManager::log_auth_screen_opened()
{
    // An explicit empty object reaches the bridge as an empty list; a default JsonValue is null
    // and would arrive as an invalid QVariant.
    log_event(QStringLiteral("onboarding_auth_screen_opened"), JsonValue::object());
}

void AnalyticsManager::log_guest_login_clicked(const QString& nickname)
{
    JsonValue params = JsonValue::object();
    params["nickname"] = text(nickname);
    log_event(QStringLiteral("onboarding_guest_login"), params);
}

void AnalyticsManager::log_lobby_entered(const QString& player_id)
{
    JsonValue params = JsonValue::object();
    params["player_id"] = text(player_id);
    log_event(QStringLiteral("onboarding_lobby_entered"), params);
}

void AnalyticsManager::log_room_joined(const QString& room_id, const QString& map_name, int team, bool is_custom)
{
    JsonValue params = JsonValue::object();
    params["room_id"] = text(room_id);
    params["map_name"] = text(map_name);
    params["team"] = team;
    // The key here is is_custom, while match_start uses is_custom_room, so a query over both
    // events has to read two names.
    params["is_custom"] = is_custom;
    log_event(QStringLiteral("room_joined"), params);
}

void AnalyticsManager::log_interstitial_ad_shown(int matches_played)
{
    JsonValue params = JsonValue::object();
    params["matches_played"] = matches_played;
    log_event(QStringLiteral("interstitial_ad_shown"), params);
}

// The time goes under time_spent_sec, not under duration_sec as in match_complete, which keeps
// abandoned matches out of sums over finished ones.
void AnalyticsManager::log_match_abandoned(const QString& map_name, int time_spent_sec, int score)
{
    JsonValue params = JsonValue::object();
    params["map_name"] = text(map_name);
    params["time_spent_sec"] = time_spent_sec;
    params["score"] = score;
    log_event(QStringLiteral("match_abandoned"), params);
}

// Calls the bridge directly, so event_logged is not emitted for a user change. As in log_event,
// the second method name is tried only when the first is not offered.
void AnalyticsManager::set_user_id(const QString& user_id)
{
    if (PlatformPlugin* bridge = _is_plugin_available ? _firebase_analytics_plugin.data() : nullptr) {
        if (bridge->has_method(SET_USER_ID)) {
            bridge->call(SET_USER_ID, {user_id});
        } else if (bridge->has_method(SET_USER_ID_CAMEL)) {
            bridge->call(SET_USER_ID_CAMEL, {user_id});
        }
    }
    Log::print(QStringLiteral("[Analytics:USER_ID] %1").arg(user_id));
}

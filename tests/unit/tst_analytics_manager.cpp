// Usage events: the console line of every event, the signal before it, and the native bridge path.

#include "analytics/AnalyticsManager.h"
#include "engine/plugins/PluginRegistry.h"
#include "support/FakePlugin.h"
#include "support/LogCapture.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

using LogCall = std::function<void(AnalyticsManager& analytics)>;

// Two names under which a bridge can be registered. The lookup tests depend on the first being
// tried before the second.
const QString OWN_BRIDGE = QStringLiteral("FirebaseAnalytics");
const QString FIREBASE = QStringLiteral("Firebase");

AnalyticsManager::Settings phone()
{
    AnalyticsManager::Settings settings;
    // Turns on the bridge search whatever system the tests run on, so the phone path is covered on
    // a desktop too.
    settings.look_for_bridge = true;
    return settings;
}

AnalyticsManager::Settings desktop()
{
    AnalyticsManager::Settings settings;
    // With the search off, events go to the console even if a bridge happens to be registered.
    settings.look_for_bridge = false;
    return settings;
}

// The fields as the bridge receives them: [name, value] pairs in order.
QVariant fields(const QList<QPair<QString, QVariant>>& pairs)
{
    QVariantList list;
    for (const auto& [name, value] : pairs) {
        // The explicit QVariant is needed: appending a QVariantList directly would splice its
        // elements into the outer list, giving name, value, name, value instead of pairs.
        list.append(QVariant(QVariantList{name, value}));
    }
    // A list of pairs keeps the order in which the event names its fields; a QVariantMap would
    // sort them by key.
    return list;
}

}  // namespace

// Lets the table carry a function as a column value. The macro has to stand at global scope,
// outside the unnamed namespace that holds the alias.
Q_DECLARE_METATYPE(LogCall)

class TestAnalyticsManager : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void console_line_of_each_event_data();
    void console_line_of_each_event();
    void event_logged_comes_first_with_the_fields_in_order();

    void bridge_lookup_data();
    void bridge_lookup();
    void bridge_method_choice_data();
    void bridge_method_choice();
    void destroyed_bridge_leaves_the_console();
    void user_id_reaches_the_bridge_and_the_console_data();
    void user_id_reaches_the_bridge_and_the_console();

private:
    LogCapture _log;
};

void TestAnalyticsManager::init()
{
    // The capture lives as long as the test object, so lines from the previous row are dropped
    // before a new manager prints its start line.
    _log.clear();
}

void TestAnalyticsManager::cleanup()
{
    // The fake bridges are locals of the tests and are destroyed by now; clearing removes their
    // names from the process-wide registry.
    PluginRegistry::clear();
}

void TestAnalyticsManager::console_line_of_each_event_data()
{
    QTest::addColumn<LogCall>("log");
    QTest::addColumn<QString>("line");

    // Each row holds a call rather than an event name, so the table exercises the public methods
    // together with their default arguments. The expected line is read as UTF-8 because some
    // contain Turkish letters.
    const auto row = [](const char* name, LogCall log, const char* line) {
        QTest::newRow(name) << log << QString::fromUtf8(line);
    };
    row("guest sign-in as Penguin_Ace", [](AnalyticsManager& a) { a.log_guest_login_clicked("Penguin_Ace"); },
        R"([Analytics:EVENT] onboarding_guest_login -> {"nickname":"Penguin_Ace"})");
    // An event without fields still prints an empty object, so every line has the same shape.
    row("sign-in screen opened has no fields", [](AnalyticsManager& a) { a.log_auth_screen_opened(); },
        R"([Analytics:EVENT] onboarding_auth_screen_opened -> {})");
    row("match start", [](AnalyticsManager& a) { a.log_match_start("Buz Kalesi", "penguin", 3, false); },
        R"([Analytics:EVENT] match_start -> {"map_name":"Buz Kalesi","character":"penguin","bot_count":3,"is_custom_room":false})");
    row("match complete", [](AnalyticsManager& a) { a.log_match_complete("Dazudoziz Arena", 180, 1250, true, 7); },
        R"([Analytics:EVENT] match_complete -> {"map_name":"Dazudoziz Arena","duration_sec":180,"score":1250,"is_winner":true,"kills":7})");
    row("cosmetic equipped on the seal", [](AnalyticsManager& a) { a.log_equip_cosmetic("hat_red", "seal"); },
        R"([Analytics:EVENT] equip_cosmetic -> {"item_id":"hat_red","character":"seal"})");
    // The call names no currency; the expected line pins the default, which would otherwise change
    // unnoticed.
    row("purchase is in snow coins unless told", [](AnalyticsManager& a) { a.log_purchase_cosmetic("scarf_1", 250); },
        R"([Analytics:EVENT] purchase_cosmetic -> {"item_id":"scarf_1","price":250,"currency":"snow_coins"})");
    // Only the ad type is given. The other four fields are printed with their default values and
    // not left out.
    row("ad impression with its defaults", [](AnalyticsManager& a) { a.log_ad_impression("rewarded"); },
        R"([Analytics:EVENT] ad_impression -> {"ad_type":"rewarded","rewarded_success":true,"item_id":"","current_step":0,"total_steps":0})");
    row("rewarded ad counted toward an item",
        [](AnalyticsManager& a) { a.log_ad_impression("rewarded_cosmetic", true, "hat_gold", 2, 3); },
        R"([Analytics:EVENT] ad_impression -> {"ad_type":"rewarded_cosmetic","rewarded_success":true,"item_id":"hat_gold","current_step":2,"total_steps":3})");
    row("unlock after one ad unless told", [](AnalyticsManager& a) { a.log_cosmetic_ad_unlocked("hat_gold"); },
        R"([Analytics:EVENT] cosmetic_ad_unlocked -> {"item_id":"hat_gold","ads_watched":1})");
    row("lobby entered", [](AnalyticsManager& a) { a.log_lobby_entered("p_4821"); },
        R"([Analytics:EVENT] onboarding_lobby_entered -> {"player_id":"p_4821"})");
    row("room joined", [](AnalyticsManager& a) { a.log_room_joined("room_7", "Buz Kalesi", 2, true); },
        R"([Analytics:EVENT] room_joined -> {"room_id":"room_7","map_name":"Buz Kalesi","team":2,"is_custom":true})");
    row("interstitial shown", [](AnalyticsManager& a) { a.log_interstitial_ad_shown(4); },
        R"([Analytics:EVENT] interstitial_ad_shown -> {"matches_played":4})");
    row("match abandoned with a negative score", [](AnalyticsManager& a) { a.log_match_abandoned("Buz Kalesi", 42, -5); },
        R"([Analytics:EVENT] match_abandoned -> {"map_name":"Buz Kalesi","time_spent_sec":42,"score":-5})");
    // In the raw literal, \n is a backslash and an n, which is how JSON writes the break, so the
    // event stays on one console line. The %1 checks that a nickname is not taken for a
    // placeholder of the format.
    row("quotes and a line break stay inside one line",
        [](AnalyticsManager& a) { a.log_guest_login_clicked(QStringLiteral("Kar \"Tanesi\"\nİkinci %1")); },
        R"([Analytics:EVENT] onboarding_guest_login -> {"nickname":"Kar \"Tanesi\"\nİkinci %1"})");
}

void TestAnalyticsManager::console_line_of_each_event()
{
    QFETCH(LogCall, log);
    QFETCH(QString, line);

    AnalyticsManager analytics(desktop());
    // Drops the start line printed by the constructor, so the event's own line is the one that
    // remains.
    _log.clear(LogCapture::Kind::Plain);
    log(analytics);

    // Comparing the whole list also fails when an event prints a second line.
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), QStringList{line});
}

void TestAnalyticsManager::event_logged_comes_first_with_the_fields_in_order()
{
    AnalyticsManager analytics(desktop());
    _log.clear(LogCapture::Kind::Plain);
    QStringList seen;
    connect(&analytics, &AnalyticsManager::event_logged, this,
            [this, &seen](const QString& name, const Json::JsonValue& params) {
                // The handler notes how many lines have been printed at the moment it runs. Zero
                // means that the signal came before the console line; printing first would give
                // "after 1 lines".
                seen.append(name + " " + QString::fromUtf8(Json::dump_compact(params)) + " after "
                            + QString::number(_log.lines(LogCapture::Kind::Plain).size()) + " lines");
            });

    analytics.log_cosmetic_ad_unlocked("hat_gold", 3);

    QCOMPARE(seen, QStringList{R"(cosmetic_ad_unlocked {"item_id":"hat_gold","ads_watched":3} after 0 lines)"});
    // Confirms that the line does follow, so the zero seen in the handler is a matter of order and
    // not of a silent console.
    QCOMPARE(_log.lines(LogCapture::Kind::Plain).size(), 1);
}

void TestAnalyticsManager::bridge_lookup_data()
{
    QTest::addColumn<bool>("on_phone");
    QTest::addColumn<QStringList>("registered");
    QTest::addColumn<QString>("start_line");
    QTest::addColumn<QString>("receiver");  // empty: the console

    QTest::newRow("desktop prints even with a bridge registered")
        << false << QStringList{OWN_BRIDGE}
        << "[AnalyticsManager] Desktop/Editor mode: Analytics events will be logged to console." << QString();
    // The second choice is registered first here, so the row fails if the order of registration
    // decides instead of the order of lookup.
    QTest::newRow("own bridge name is looked up first")
        << true << QStringList{FIREBASE, OWN_BRIDGE} << "[AnalyticsManager] FirebaseAnalytics singleton connected."
        << OWN_BRIDGE;
    QTest::newRow("Firebase singleton is the second choice")
        << true << QStringList{FIREBASE} << "[AnalyticsManager] Firebase singleton connected." << FIREBASE;
    // Without a bridge the phone falls back to the console, so the events remain visible.
    QTest::newRow("phone without a bridge prints")
        << true << QStringList{} << "[AnalyticsManager] Running on Android, Firebase native bridge pending."
        << QString();
}

void TestAnalyticsManager::bridge_lookup()
{
    QFETCH(bool, on_phone);
    QFETCH(QStringList, registered);
    QFETCH(QString, start_line);
    QFETCH(QString, receiver);

    // The registry keeps plain pointers. Holding the bridges through unique_ptr leaves their
    // addresses unchanged when the vector grows, and declaring it before the manager makes them
    // outlive it.
    std::vector<std::unique_ptr<FakePlugin>> bridges;
    for (const QString& name : registered) {
        auto& bridge = bridges.emplace_back(std::make_unique<FakePlugin>(name));
        bridge->add_method(AnalyticsManager::LOG_EVENT);
        QVERIFY(PluginRegistry::register_singleton(name, bridge.get()));
    }

    AnalyticsManager analytics(on_phone ? phone() : desktop());
    // Nothing was cleared since init, so this also proves that the constructor prints exactly one
    // line.
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), QStringList{start_line});
    QCOMPARE(analytics.is_plugin_available(), !receiver.isEmpty());

    _log.clear(LogCapture::Kind::Plain);
    analytics.log_guest_login_clicked("Penguin_Ace");

    for (const auto& bridge : bridges) {
        // A bridge that is not the receiver must have no calls at all; with an empty receiver that
        // applies to each of them.
        const QList<FakePlugin::Call> expected = bridge->objectName() == receiver
            ? QList<FakePlugin::Call>{{AnalyticsManager::LOG_EVENT,
                                       {"onboarding_guest_login", fields({{"nickname", "Penguin_Ace"}})}}}
            : QList<FakePlugin::Call>{};
        QCOMPARE(bridge->calls(), expected);
    }
    // An event goes to one place, either the bridge or the console, so the expected console output
    // is empty whenever there is a receiver.
    const QStringList console = receiver.isEmpty()
        ? QStringList{R"([Analytics:EVENT] onboarding_guest_login -> {"nickname":"Penguin_Ace"})"}
        : QStringList{};
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), console);
}

void TestAnalyticsManager::bridge_method_choice_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("used");  // empty: the event goes nowhere

    // The camel-case name is added first, so the preference cannot come from the order in which
    // the bridge offers its methods.
    QTest::newRow("log_event is preferred")
        << QStringList{AnalyticsManager::LOG_EVENT_CAMEL, AnalyticsManager::LOG_EVENT} << AnalyticsManager::LOG_EVENT;
    QTest::newRow("a bridge with only logEvent gets every event")
        << QStringList{AnalyticsManager::LOG_EVENT_CAMEL} << AnalyticsManager::LOG_EVENT_CAMEL;
    QTest::newRow("a bridge with neither gets nothing") << QStringList{} << QString();
}

void TestAnalyticsManager::bridge_method_choice()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, used);

    FakePlugin bridge(OWN_BRIDGE);
    for (const QString& method : offered) {
        bridge.add_method(method);
    }
    // Registered before the manager is built, since the manager looks for its bridge during
    // construction.
    QVERIFY(PluginRegistry::register_singleton(OWN_BRIDGE, &bridge));
    AnalyticsManager analytics(phone());
    _log.clear(LogCapture::Kind::Plain);

    analytics.log_match_start("Buz Kalesi", "seal", 3, true);
    analytics.log_auth_screen_opened();

    // In the event's own order, not sorted by name.
    const QVariant match_fields = fields(
        {{"map_name", "Buz Kalesi"}, {"character", "seal"}, {"bot_count", qint64(3)}, {"is_custom_room", true}});
    const QList<FakePlugin::Call> expected = used.isEmpty()
        ? QList<FakePlugin::Call>{}
        : QList<FakePlugin::Call>{{used, {"match_start", match_fields}},
                                  {used, {"onboarding_auth_screen_opened", QVariantList{}}}};
    QCOMPARE(bridge.calls(), expected);
    // A bridge never shares the events with the console; one that takes none says so once.
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), QStringList{});
    // Both events were refused in the row without methods, so a warning for each would count 2
    // here.
    QCOMPARE(_log.warnings().size(), used.isEmpty() ? 1 : 0);
}

void TestAnalyticsManager::destroyed_bridge_leaves_the_console()
{
    auto bridge = std::make_unique<FakePlugin>(FIREBASE);
    bridge->add_method(AnalyticsManager::LOG_EVENT);
    QVERIFY(PluginRegistry::register_singleton(FIREBASE, bridge.get()));
    AnalyticsManager analytics(phone());
    // The manager has already connected to the bridge, so it must notice the destruction itself
    // instead of calling through a dangling pointer.
    bridge.reset();
    _log.clear(LogCapture::Kind::Plain);

    analytics.log_interstitial_ad_shown(2);

    // Availability is reported from the present state, not from what the constructor found.
    QVERIFY(!analytics.is_plugin_available());
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), QStringList{R"([Analytics:EVENT] interstitial_ad_shown -> {"matches_played":2})"});
}

void TestAnalyticsManager::user_id_reaches_the_bridge_and_the_console_data()
{
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QString>("used");

    QTest::newRow("set_user_id is preferred")
        << QStringList{AnalyticsManager::SET_USER_ID_CAMEL, AnalyticsManager::SET_USER_ID}
        << AnalyticsManager::SET_USER_ID;
    QTest::newRow("setUserId otherwise") << QStringList{AnalyticsManager::SET_USER_ID_CAMEL}
                                         << AnalyticsManager::SET_USER_ID_CAMEL;
    // The bridge is connected but takes no identifier; nothing is called and the console line is
    // still printed.
    QTest::newRow("bridge without either") << QStringList{} << QString();
}

void TestAnalyticsManager::user_id_reaches_the_bridge_and_the_console()
{
    QFETCH(QStringList, offered);
    QFETCH(QString, used);

    FakePlugin bridge(OWN_BRIDGE);
    for (const QString& method : offered) {
        bridge.add_method(method);
    }
    QVERIFY(PluginRegistry::register_singleton(OWN_BRIDGE, &bridge));
    AnalyticsManager analytics(phone());
    _log.clear(LogCapture::Kind::Plain);

    analytics.set_user_id("u_42");

    QCOMPARE(bridge.call_names(), used.isEmpty() ? QStringList{} : QStringList{used});
    // Unlike events, the identifier is printed in all three rows, whether or not the bridge
    // received it.
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), QStringList{"[Analytics:USER_ID] u_42"});
}

// No widgets are involved, so a plain core application is enough and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestAnalyticsManager)
#include "tst_analytics_manager.moc"

// The ad settings the game server sends on "/api/settings", against the peer server on 127.0.0.1:
// which mode and identifiers the ads then use, and what the phone plug-in is initialised with.

#include "ads/AdManager.h"
#include "ads/AdUnitIds.h"
#include "engine/plugins/PluginRegistry.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/GoogleAuthPlugin.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/FakePlugin.h"
#include "support/HttpCallHarness.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

#include <QTest>

#include <functional>
#include <memory>

using HttpCallHarness::closed_port;
using HttpCallHarness::wait_until;

namespace {

// No HTTP reply carries status 0, so the value can share the column with 200 and 500. The test
// reads it twice: to pick a port where nothing answers, and to skip the checks on the received
// request.
constexpr int CLOSED = 0;  // the status column's "nothing listens"

// The deployment's own account, configured in settings.cfg for these tests.
const AdUnitIds DEPLOYMENT{"ca-app-pub-7~100", "ca-app-pub-7/200", "ca-app-pub-7/300", "ca-app-pub-7/400"};
const AdUnitIds TEST = AdUnitIds::test_ids();

// Order matters: the test builds its list from the AdManager's getters in this same order, app,
// rewarded, interstitial, banner, and compares the two element by element.
QStringList as_list(const AdUnitIds& ids)
{
    return {ids.app_id, ids.rewarded_id, ids.interstitial_id, ids.banner_id};
}

}  // namespace

// Lets the enum be a column type in the data table. The macro specialises a Qt template, so it
// stands outside the anonymous namespace.
Q_DECLARE_METATYPE(AdMobMode)

class TestAdSettings : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void settings_reply_sets_the_mode_data();
    void settings_reply_sets_the_mode();

private:
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
    // The plug-in registry is given this object's raw pointer, so the registry has to be cleared
    // before the object is destroyed.
    std::unique_ptr<FakePlugin> _plugin;
    LogCapture _log;
};

// Runs before each data row, so no row sees the settings, requests or plug-in calls of another.
// The AdManager is left to the test body, because its construction already calls the plug-in and
// sends the request.
void TestAdSettings::init()
{
    _log.clear();
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    QVERIFY(ConfigFile::update(UserData::path("settings.cfg"), [](ConfigFile& config) {
        config.set_value("ads", "production_app_id", DEPLOYMENT.app_id);
        config.set_value("ads", "production_rewarded_id", DEPLOYMENT.rewarded_id);
        config.set_value("ads", "production_interstitial_id", DEPLOYMENT.interstitial_id);
        config.set_value("ads", "production_banner_id", DEPLOYMENT.banner_id);
    }));
    // The rows expect the identifiers written to settings.cfg above, so the outcome must not
    // depend on variables set in the shell that starts the test.
    for (const char* name : {"KELVORA_ADMOB_APP_ID", "KELVORA_ADMOB_REWARDED_ID", "KELVORA_ADMOB_INTERSTITIAL_ID",
                             "KELVORA_ADMOB_BANNER_ID"}) {
        qunsetenv(name);
    }

    _server = std::make_unique<PeerServer>();
    // Port 0 lets the system choose a free port, which is why the client's port is read from the
    // server only after this call.
    QVERIFY(_server->listen(0));
    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_http_port(_server->port());

    _plugin = std::make_unique<FakePlugin>(GoogleAuthPlugin::NAME);
    _plugin->add_method(GoogleAuthPlugin::INIT_ADMOB);
    _plugin->add_method(GoogleAuthPlugin::SHOW_REWARDED_AD);
    QVERIFY(PluginRegistry::register_singleton(GoogleAuthPlugin::NAME, _plugin.get()));
}

// Takes down users before what they use: the registry lets go of the plug-in pointer before the
// plug-in dies, and the client goes before the server and the user data folder.
void TestAdSettings::cleanup()
{
    PluginRegistry::clear();
    _plugin.reset();
    _nm.reset();
    _server.reset();
    _user_data.reset();
    CredentialStore::set_instance_for_tests(nullptr);
}

void TestAdSettings::settings_reply_sets_the_mode_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<AdMobMode>("mode");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QVariantList>("init_args");  // initAdMob after the reply; empty: not called
    QTest::addColumn<QStringList>("reward_at_once");

    const QStringList none;
    // An empty list makes the test expect no plug-in call at all after the reply, not a call
    // without arguments.
    const QVariantList no_init;
    const QString fallback = "[AdManager] Settings fetch fallback (Keeping active AdMob config)";

    QTest::newRow("object without adMode: live ads with the deployment's units")
        << 200 << QByteArray("{}") << AdMobMode::PRODUCTION << as_list(DEPLOYMENT) << 2
        << QStringList{"[AdManager] AdMob Mode: PRODUCTION (Live Ads)"}
        << QVariantList{DEPLOYMENT.rewarded_id, DEPLOYMENT.interstitial_id} << none;
    // Null and an empty string both count as not given: the interstitial falls back to
    // ca-app-pub-7/300 and the banner to ca-app-pub-7/400, while the two named identifiers replace
    // the deployment's.
    QTest::newRow("adMode 2: the server's units, the deployment's for the rest")
        << 200 << QByteArray(R"({"adMode":2,"appId":"ca-app-pub-9~1","rewardedAdUnitId":"ca-app-pub-9/2",)"
                             R"("interstitialAdUnitId":null,"bannerAdUnitId":""})")
        << AdMobMode::PRODUCTION << QStringList{"ca-app-pub-9~1", "ca-app-pub-9/2", DEPLOYMENT.interstitial_id,
                                                DEPLOYMENT.banner_id}
        << 2 << QStringList{"[AdManager] AdMob Mode: PRODUCTION (Live Ads)"}
        << QVariantList{"ca-app-pub-9/2", DEPLOYMENT.interstitial_id} << none;
    QTest::newRow("adMode 1: test ads whatever units the server names")
        << 200 << QByteArray(R"({"adMode":1,"interstitialMatchInterval":4,"rewardedAdUnitId":"ca-app-pub-9/2"})")
        << AdMobMode::TEST_ADS << as_list(TEST) << 4 << QStringList{"[AdManager] AdMob Mode: TEST_ADS"}
        << QVariantList{TEST.rewarded_id, TEST.interstitial_id} << none;
    // The second log line and the "true" come from the rewarded ad that the test requests at the
    // end, not from the settings reply.
    QTest::newRow("adMode 5: no ads, rewards granted at once")
        << 200 << QByteArray(R"({"adMode":5,"interstitialMatchInterval":3})") << AdMobMode::DISABLED << as_list(TEST)
        << 3
        << QStringList{"[AdManager] AdMob Mode: DISABLED (Reklamlar tamamen kapalı)",
                       "[AdManager] Reklamlar kapalı, doğrudan ödül veriliyor."}
        << no_init << QStringList{"true"};
    QTest::newRow("no server (status 0): test ads stay")
        << CLOSED << QByteArray() << AdMobMode::TEST_ADS << as_list(TEST) << 2 << QStringList{fallback} << no_init
        << none;
    // The body asks for mode 5, so a client that read it despite the error status would end up
    // DISABLED and fail the row.
    QTest::newRow("refused (status 500): test ads stay")
        << 500 << QByteArray(R"({"adMode":5})") << AdMobMode::TEST_ADS << as_list(TEST) << 2
        << QStringList{fallback} << no_init << none;
    // Valid JSON with status 200 but no object at the top: the mode stays, and not even the
    // fallback line is logged.
    QTest::newRow("an array body changes nothing")
        << 200 << QByteArray(R"([{"adMode":5}])") << AdMobMode::TEST_ADS << as_list(TEST) << 2 << none << no_init
        << none;
}

void TestAdSettings::settings_reply_sets_the_mode()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(AdMobMode, mode);
    QFETCH(QStringList, ids);
    QFETCH(int, interval);
    QFETCH(QStringList, lines);
    QFETCH(QVariantList, init_args);
    QFETCH(QStringList, reward_at_once);

    // Port or scripted reply has to be in place before the AdManager below exists, since it sends
    // its request on construction.
    if (status == CLOSED) {
        _nm->set_server_http_port(closed_port());
    } else {
        _server->script_http("GET", "/api/settings", status, body, {{"Content-Type", "application/json"}});
    }

    AdManager ads;  // start-up: test ads at once, then the settings request
    QCOMPARE(ads.current_mode(), AdMobMode::TEST_ADS);
    QCOMPARE(_plugin->calls(), (QList<FakePlugin::Call>{{GoogleAuthPlugin::INIT_ADMOB,
                                                         {TEST.rewarded_id, TEST.interstitial_id}}}));
    // Drops the start-up call just checked, so that the later comparison sees only what the reply
    // caused.
    _plugin->clear_calls();
    // Proves that the request is still pending; otherwise the wait below could pass without any
    // reply having been handled.
    QVERIFY(ads.is_fetching_settings());
    QVERIFY(wait_until([&] { return !ads.is_fetching_settings(); }));

    if (status != CLOSED) {
        // Exactly one request, also after a 500: a refused fetch is not repeated while the test
        // waits.
        QCOMPARE(int(_server->received_requests().size()), 1);
        const PeerHttpRequest& request = _server->received_requests().front();
        QCOMPARE(request.method, QStringLiteral("GET"));
        QCOMPARE(request.path, QStringLiteral("/api/settings"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    }
    QCOMPARE(ads.current_mode(), mode);
    QCOMPARE((QStringList{ads.app_id(), ads.rewarded_id(), ads.interstitial_id(), ads.banner_id()}), ids);
    QCOMPARE(ads.interstitial_interval(), interval);
    const QList<FakePlugin::Call> init_calls = init_args.isEmpty()
        ? QList<FakePlugin::Call>{}
        : QList<FakePlugin::Call>{{GoogleAuthPlugin::INIT_ADMOB, init_args}};
    // Compared before the rewarded ad is requested, so that this request cannot add a call to the
    // list.
    QCOMPARE(_plugin->calls(), init_calls);

    QStringList answers;
    ads.show_rewarded_ad([&answers](bool granted) { answers.append(granted ? "true" : "false"); });
    // No events are processed between request and check, so only an answer given inside the call
    // itself counts. The other modes must leave the list empty here.
    QCOMPARE(answers, reward_at_once);
    // Checked last and as a whole list, so the line logged by the rewarded ad is included and any
    // extra plain line fails the row.
    QCOMPARE(_log.lines_starting_with(QStringLiteral("[AdManager]"), LogCapture::Kind::Plain), lines);
}

// Needs no display: the core application's event loop is enough for the sockets.
QTEST_GUILESS_MAIN(TestAdSettings)
#include "tst_ad_settings.moc"

// Ads: the simulated rewarded window on the stepped clock, rewarded ads through the phone plug-in,
// interstitials after finished matches and where the production identifiers come from.

#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"
#include "ads/AdUnitIds.h"
#include "ads/SimulatedAdWindow.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/plugins/PluginRegistry.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "network/GoogleAuthPlugin.h"
#include "support/FakePlugin.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The frame counts in the tables are sixtieths of a second, so 5 * FPS means 300 frames or five
// seconds.
constexpr int FPS = 60;

// These texts are compared character for character, line break included, so a change of wording in
// the window has to be repeated here.
const QString PLAYING = QStringLiteral("Video reklam oynatılıyor...\nÖdül için lütfen reklamı tamamlayın.");
const QString COMPLETED = QStringLiteral("🎉 Reklam tamamlandı!\nÖdül bakiyenize ekleniyor...");
const QString MOCK_INTERSTITIAL = QStringLiteral("[AdManager] Mock interstitial ad shown");

// What the reward callbacks received, in order.
struct Answers {
    // A list rather than a flag, so that a second answer to the same request shows up as an extra
    // entry.
    QStringList list;
    AdManager::RewardCallback callback()
    {
        // The lambda holds a pointer to this object, so the object has to stay alive, at the same
        // address, until the request is answered or dropped.
        return [this](bool granted) { list.append(granted ? QStringLiteral("true") : QStringLiteral("false")); };
    }
};

Json::JsonValue json(const char* text)
{
    return Json::parse(QByteArray(text));
}

}  // namespace

// Each test builds its own AdManager on a fresh window tree, asks for an ad and then either steps
// the clock or lets a fake plug-in emit the answer. The manager is not made in init because the
// tests differ in what must exist first: some register the plug-in before it, one after it, and
// others pass special identifiers.
class TestAdManager : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void simulated_ad_timeline_data();
    void simulated_ad_timeline();
    void simulated_ad_cancel_data();
    void simulated_ad_cancel();
    void simulated_ad_caller_gone_gets_nothing();
    void simulated_ad_stays_above_every_screen();
    void disabled_ads_grant_at_once();

    void plugin_answer_data();
    void plugin_answer();
    void newer_plugin_request_refuses_the_older();
    void plugin_callback_dropped_with_its_context();
    void plugin_gone_refuses_the_waiting_request();
    void plugin_registered_later_is_used();
    void production_settings_reach_the_plugin();

    void interstitial_interval_data();
    void interstitial_interval();

    void production_defaults_sources_data();
    void production_defaults_sources();

private:
    // The open simulated window, or nullptr.
    SimulatedAdWindow* open_window() const;
    void press_cancel(SimulatedAdWindow* window);
    std::unique_ptr<FakePlugin> make_plugin();

    // The four owned objects are rebuilt for every data row. cleanup releases them in an explicit
    // order instead of leaving it to the destructor, which would run only once, after the last
    // test.
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<AnalyticsManager> _analytics;
    std::unique_ptr<AdManager> _ads;
    // Kept in the fixture rather than in the test, so it outlives the manager's pending callbacks;
    // init empties it by assignment and its address stays the same.
    Answers _answers;
    LogCapture _log;
};

// Qt Test calls this before every test function and again before each row of a data table, so no
// row sees the answers, files or windows of another.
void TestAdManager::init()
{
    _log.clear();
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    // With the manual clock, time passes only through advance_frames. That makes the frame-exact
    // rows possible and lets seconds of advertising run without waiting.
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    // A child widget counts as visible only while its parents are shown, so without this the
    // isVisible checks on the ad window would fail.
    _tree->window()->show();
    AnalyticsManager::Settings desktop;
    // Keeps analytics from searching for a native bridge, so its events go to the console whatever
    // a test has registered.
    desktop.look_for_bridge = false;
    _analytics = std::make_unique<AnalyticsManager>(desktop);
    _answers = Answers();
}

// The manager goes first, while the analytics object and the window tree still exist. Plug-ins
// held in a test's local variables are already destroyed by now, so in those tests the manager
// outlives its plug-in for a moment.
void TestAdManager::cleanup()
{
    _ads.reset();
    _analytics.reset();
    _tree.reset();
    _user_data.reset();
    // The registry is shared by the whole process; a name left in it would be found by the next
    // test, which may expect to run without a plug-in.
    PluginRegistry::clear();
}

SimulatedAdWindow* TestAdManager::open_window() const
{
    for (SimulatedAdWindow* window : _tree->window()->findChildren<SimulatedAdWindow*>()) {
        // A closed window can remain a child of the main window until it is freed, so finding one
        // is not enough to call it open.
        if (!window->is_closed()) {
            return window;
        }
    }
    return nullptr;
}

// Goes through a real click while the button is visible, which also proves that the button is
// wired to the cancellation. QTest cannot usefully click a hidden button, hence the direct call in
// the other branch.
void TestAdManager::press_cancel(SimulatedAdWindow* window)
{
    QPushButton* button = window->cancel_button();
    if (button->isVisible()) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        window->cancel();  // what a press could still ask for once the button is gone
    }
}

// The registry gets a plain pointer and the returned unique_ptr keeps the ownership. The caller
// must hold on to the result for as long as the plug-in should exist; dropping it destroys the
// plug-in at once.
std::unique_ptr<FakePlugin> TestAdManager::make_plugin()
{
    auto plugin = std::make_unique<FakePlugin>(GoogleAuthPlugin::NAME);
    plugin->add_method(GoogleAuthPlugin::INIT_ADMOB);
    plugin->add_method(GoogleAuthPlugin::SHOW_REWARDED_AD);
    plugin->add_method(GoogleAuthPlugin::SHOW_INTERSTITIAL_AD);
    if (!PluginRegistry::register_singleton(GoogleAuthPlugin::NAME, plugin.get())) {
        // QVERIFY leaves the function with a bare return, which does not compile in a function
        // that returns a value, so a failure is only printed here.
        qWarning("the plug-in could not be registered");
    }
    return plugin;
}

// --- The simulated window -----------------------------------------------------------------------

void TestAdManager::simulated_ad_timeline_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("frames");  // of 1/60 s after opening
    // An empty countdown means that the window must be gone; the message, button and progress
    // columns are then not checked.
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("can_cancel");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QStringList>("answers");

    const QStringList none;
    const QStringList granted{"true"};
    QTest::newRow("opens with 3 seconds left") << false << 0 << "Kalan süre: 3 sn" << PLAYING << true << 0.0 << none;
    // 59 frames are 0.983 s. The 2.017 s that remain are rounded up to 3, and the progress is
    // 0.983 / 3 = 0.328.
    QTest::newRow("3 seconds left just before 1 s") << false << 59 << "Kalan süre: 3 sn" << PLAYING << true << 0.328 << none;
    // One frame later exactly 2 s remain, so the text changes here and not at a half second.
    QTest::newRow("2 seconds left at 1 s") << false << 60 << "Kalan süre: 2 sn" << PLAYING << true << 0.333 << none;
    QTest::newRow("1 second left at 2 s") << false << 120 << "Kalan süre: 1 sn" << PLAYING << true << 0.667 << none;
    QTest::newRow("still playing just before 3 s") << false << 179 << "Kalan süre: 1 sn" << PLAYING << true << 0.994 << none;
    // At 180 frames the ad is complete, but the reward waits another 24 frames (0.4 s) while the
    // completion text shows. The countdown stays at 1 and never reads 0.
    QTest::newRow("completed at 3 s") << false << 180 << "Kalan süre: 1 sn" << COMPLETED << false << 1.0 << none;
    QTest::newRow("no reward just before 3.4 s") << false << 203 << "Kalan süre: 1 sn" << COMPLETED << false << 1.0 << none;
    // 3.4 s * 60 = 204 frames. Together with the row for 203 this pins the close and the reward to
    // a single frame.
    QTest::newRow("closes with the reward at 3.4 s") << false << 204 << "" << "" << false << 0.0 << granted;
    QTest::newRow("rewarded once only") << false << 600 << "" << "" << false << 0.0 << granted;
    // The ad keeps its own time while the game is paused; if it stopped with the game, these two
    // rows would stay at 3 seconds and never be rewarded.
    QTest::newRow("paused game: 2 seconds left at 1 s") << true << 60 << "Kalan süre: 2 sn" << PLAYING << true << 0.333 << none;
    QTest::newRow("paused game: reward at 3.4 s") << true << 204 << "" << "" << false << 0.0 << granted;
}

void TestAdManager::simulated_ad_timeline()
{
    QFETCH(bool, paused);
    QFETCH(int, frames);
    QFETCH(QString, countdown);
    QFETCH(QString, message);
    QFETCH(bool, can_cancel);
    QFETCH(double, progress);
    QFETCH(QStringList, answers);

    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    // Paused before the request, so the opening of the window is covered as well as its countdown.
    _tree->set_paused(paused);
    _ads->show_rewarded_ad(_answers.callback());
    // A QPointer becomes null when the window is deleted, so it can be asked about a window that
    // may have been freed during the frames below.
    QPointer<SimulatedAdWindow> window = open_window();
    QVERIFY(window);

    _tree->advance_frames(frames);

    QCOMPARE(_answers.list, answers);
    if (countdown.isEmpty()) {
        QVERIFY(!open_window());
        // Either state is accepted, since a closed window may be hidden first and freed a little
        // later.
        QVERIFY(!window || window->isHidden());
        return;
    }
    // Still the same window; a second one opened on the way would be a different pointer.
    QCOMPARE(open_window(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(window->countdown_text(), countdown);
    QCOMPARE(window->message_text(), message);
    QCOMPARE(window->cancel_button()->isVisible(), can_cancel);
    // One frame moves the progress by 1/180, about 0.0056. The tolerance absorbs the rounding in
    // the table but not an ad that is one frame early or late.
    QVERIFY2(qAbs(window->progress() - progress) < 0.002, qPrintable(QString::number(window->progress())));
}

void TestAdManager::simulated_ad_cancel_data()
{
    QTest::addColumn<int>("frames");  // of 1/60 s after opening
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("cancelled at once") << 0 << QStringList{"false"};
    QTest::newRow("cancelled at 2.5 s") << 150 << QStringList{"false"};
    QTest::newRow("cancelled just before 3 s") << 179 << QStringList{"false"};
    // Frame 192 lies between completion at 180 and close at 204. A cancellation in that gap must
    // not take the earned reward away.
    QTest::newRow("too late once completed at 3.2 s") << 192 << QStringList{"true"};
}

void TestAdManager::simulated_ad_cancel()
{
    QFETCH(int, frames);
    QFETCH(QStringList, answers);

    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    _ads->show_rewarded_ad(_answers.callback());
    QPointer<SimulatedAdWindow> window = open_window();
    QVERIFY(window);
    _tree->advance_frames(frames);

    // For the row at 192 frames the button is already hidden, so this takes the direct call to
    // cancel and checks that the window itself ignores it.
    press_cancel(window);
    if (answers == QStringList{"false"}) {
        // Closed at once, before any further frame.
        QCOMPARE(_answers.list, answers);
        QVERIFY(window->isHidden());
    }

    // Well past the completion and the close: nothing more happens, and the window is freed.
    _tree->advance_frames(5 * FPS);
    // Compared again because a cancelled ad that kept running would add "true" at 3.4 s, giving
    // two answers to one request.
    QCOMPARE(_answers.list, answers);
    QVERIFY(!window);
}

void TestAdManager::simulated_ad_caller_gone_gets_nothing()
{
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    auto caller = std::make_unique<QObject>();
    // The second argument ties the callback to an object: once that object is destroyed, the
    // callback must not run, because what it refers to may be gone too.
    _ads->show_rewarded_ad(_answers.callback(), caller.get());
    QPointer<SimulatedAdWindow> window = open_window();
    _tree->advance_frames(FPS);

    caller.reset();
    // 60 + 240 frames make 5 s, well past the reward at 3.4 s. The ad still runs to its end and
    // frees its window; just the answer is dropped.
    _tree->advance_frames(4 * FPS);

    QCOMPARE(_answers.list, QStringList{});
    QVERIFY(!window);
}

// A screen that counts the presses that reach it.
class PressCountingScreen : public Screen {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        // Accepting the press stops Qt from passing it on to the parent widget.
        event->accept();
    }
};

void TestAdManager::simulated_ad_stays_above_every_screen()
{
    // Both scenes use the counting screen, so the static_cast further down holds for whichever of
    // them is current.
    _tree->register_scene("scenes/First", [] { return new PressCountingScreen(); });
    _tree->register_scene("scenes/Second", [] { return new PressCountingScreen(); });
    _tree->change_scene_to_file("scenes/First");
    _tree->advance_frames(1);
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    _ads->show_rewarded_ad(_answers.callback());
    QPointer<SimulatedAdWindow> window = open_window();

    // Changing the scene puts a new screen into the window after the ad was opened. Without being
    // raised again, the ad would lie beneath it.
    _tree->change_scene_to_file("scenes/Second");
    _tree->advance_frames(FPS);
    QCOMPARE(_tree->current_scene_path(), QStringLiteral("scenes/Second"));
    QVERIFY(window && window->isVisible());

    // Above the new screen, over the whole window, also after the window is resized.
    _tree->window()->resize(900, 500);
    // The geometry is relative to the parent, so equality with the parent's rect means that the ad
    // starts at 0,0 and covers the full new size.
    QCOMPARE(window->geometry(), _tree->window()->rect());
    auto* screen = static_cast<PressCountingScreen*>(_tree->current_scene());
    const QPoint corner(5, 5);
    // The click goes to the native window and not to a chosen widget, so Qt itself looks up the
    // topmost widget at that point. Clicking the screen directly would bypass the ad and prove
    // nothing.
    QTest::mouseClick(_tree->window()->windowHandle(), Qt::LeftButton, {}, corner);
    QCOMPARE(screen->presses, 0);

    // 60 frames have passed since the opening; 180 more make 240, which is beyond the close at
    // 204.
    _tree->advance_frames(3 * FPS);
    QCOMPARE(_answers.list, QStringList{"true"});
    // Once the ad is gone the same press reaches the screen.
    QTest::mouseClick(_tree->window()->windowHandle(), Qt::LeftButton, {}, corner);
    // This is the counter-check: it shows that the click does arrive when nothing covers the
    // screen, so the zero above was caused by the ad.
    QCOMPARE(screen->presses, 1);
}

void TestAdManager::disabled_ads_grant_at_once()
{
    auto plugin = make_plugin();
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    _ads->apply_settings(json(R"({"adMode":5})"));
    // The constructor and the settings may have called the plug-in already; from here on the list
    // holds just what the request causes.
    plugin->clear_calls();
    _log.clear();

    _ads->show_rewarded_ad(_answers.callback());

    // No frame has been stepped, so the callback ran inside show_rewarded_ad. A caller has to be
    // ready for an answer before that call returns.
    QCOMPARE(_answers.list, QStringList{"true"});
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), QStringList{"[AdManager] Reklamlar kapalı, doğrudan ödül veriliyor."});
    QCOMPARE(plugin->calls().size(), 0);
    QVERIFY(!open_window());
}

// --- Through the plug-in ------------------------------------------------------------------------

void TestAdManager::plugin_answer_data()
{
    QTest::addColumn<QString>("signal_name");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("completed grants") << GoogleAuthPlugin::REWARDED_AD_COMPLETED << QVariantList{} << "true"
                                      << QStringList{};
    QTest::newRow("failed refuses") << GoogleAuthPlugin::REWARDED_AD_FAILED << QVariantList{"dismissed"} << "false"
                                    << QStringList{"[AdManager] Rewarded ad failed or dismissed: dismissed"};
    // The reason comes from outside the manager. Its line break is printed as a space, as
    // otherwise the second half would look like a log line of its own.
    QTest::newRow("failure reason stays on one line")
        << GoogleAuthPlugin::REWARDED_AD_FAILED << QVariantList{"no fill\n[AdManager] forged"} << "false"
        << QStringList{"[AdManager] Rewarded ad failed or dismissed: no fill [AdManager] forged"};
}

void TestAdManager::plugin_answer()
{
    QFETCH(QString, signal_name);
    QFETCH(QVariantList, args);
    QFETCH(QString, answer);
    QFETCH(QStringList, lines);

    // The plug-in is registered before the manager is built, so the constructor already finds it
    // and initializes it.
    auto plugin = make_plugin();
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    // The order of the arguments matters: the rewarded identifier comes first, then the
    // interstitial one.
    QCOMPARE(plugin->calls(), (QList<FakePlugin::Call>{{GoogleAuthPlugin::INIT_ADMOB,
                                                        {AdUnitIds::test_ids().rewarded_id,
                                                         AdUnitIds::test_ids().interstitial_id}}}));
    QVERIFY(_ads->is_admob_plugin_loaded());
    plugin->clear_calls();
    // The spies are attached before the request, so a signal sent too early would be counted as
    // well.
    QSignalSpy completed(_ads.get(), &AdManager::rewarded_video_completed);
    QSignalSpy failed(_ads.get(), &AdManager::rewarded_video_failed);

    _ads->show_rewarded_ad(_answers.callback());
    QCOMPARE(plugin->calls(), (QList<FakePlugin::Call>{{GoogleAuthPlugin::SHOW_REWARDED_AD,
                                                        {AdUnitIds::test_ids().rewarded_id}}}));
    QVERIFY(!open_window());
    // Asking for the ad does not answer the request; the callback stays pending until the plug-in
    // emits one of its two signals.
    QCOMPARE(_answers.list, QStringList{});

    _log.clear();
    plugin->emit_signal(signal_name, args);
    QCOMPARE(_answers.list, QStringList{answer});
    QCOMPARE(completed.size(), answer == "true" ? 1 : 0);
    QCOMPARE(failed.size(), answer == "false" ? 1 : 0);
    QCOMPARE(_log.lines(LogCapture::Kind::Plain), lines);

    // A second answer finds nothing waiting: only the signal.
    plugin->emit_signal(signal_name, args);
    QCOMPARE(_answers.list, QStringList{answer});
    // Each of the two emissions was forwarded as a signal, while the callback list above still
    // holds one entry.
    QCOMPARE(completed.size() + failed.size(), 2);
}

// The plug-in's answer does not say which request it belongs to, so the manager keeps one waiting
// callback. A new request refuses the old one immediately, and the next answer goes to the newer.
void TestAdManager::newer_plugin_request_refuses_the_older()
{
    auto plugin = make_plugin();
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    Answers first;
    Answers second;

    _ads->show_rewarded_ad(first.callback());
    _ads->show_rewarded_ad(second.callback());
    QCOMPARE(first.list, QStringList{"false"});
    QCOMPARE(second.list, QStringList{});

    plugin->emit_signal(GoogleAuthPlugin::REWARDED_AD_COMPLETED);
    QCOMPARE(first.list, QStringList{"false"});
    QCOMPARE(second.list, QStringList{"true"});
    // Replacing the waiting callback does not suppress the second request: both are passed on to
    // the plug-in.
    QCOMPARE(plugin->call_names().count(GoogleAuthPlugin::SHOW_REWARDED_AD), 2);
}

void TestAdManager::plugin_callback_dropped_with_its_context()
{
    auto plugin = make_plugin();
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    QSignalSpy completed(_ads.get(), &AdManager::rewarded_video_completed);
    auto caller = std::make_unique<QObject>();
    _ads->show_rewarded_ad(_answers.callback(), caller.get());

    // The caller disappears while the ad is still with the plug-in, and the answer arrives
    // afterwards.
    caller.reset();
    plugin->emit_signal(GoogleAuthPlugin::REWARDED_AD_COMPLETED);

    QCOMPARE(_answers.list, QStringList{});
    // The context guards the callback alone. Listeners of the manager's signal are still told that
    // the ad was completed.
    QCOMPARE(completed.size(), 1);
}

void TestAdManager::plugin_gone_refuses_the_waiting_request()
{
    auto plugin = make_plugin();
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    _ads->show_rewarded_ad(_answers.callback());

    plugin.reset();
    // Destroying the plug-in is enough to get the refusal, with no frame stepped and no signal
    // emitted. Otherwise the caller would wait for an answer that can no longer come.
    QCOMPARE(_answers.list, QStringList{"false"});

    // Without the plug-in the next request takes the simulated window.
    _ads->show_rewarded_ad(_answers.callback());
    QVERIFY(open_window());
    QVERIFY(!_ads->is_admob_plugin_loaded());
}

void TestAdManager::plugin_registered_later_is_used()
{
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    QVERIFY(!_ads->is_admob_plugin_loaded());
    // The manager exists already and found nothing at construction, so it has to look in the
    // registry again when an ad is requested.
    auto plugin = make_plugin();

    _ads->show_rewarded_ad(_answers.callback());
    _ads->show_rewarded_ad(_answers.callback());  // binds again: still one connection per answer
    plugin->emit_signal(GoogleAuthPlugin::REWARDED_AD_COMPLETED);

    QVERIFY(!open_window());
    // The "false" belongs to the first request, refused when the second replaced it; the "true" is
    // the plug-in's answer to the second.
    QCOMPARE(_answers.list, (QStringList{"false", "true"}));
}

void TestAdManager::production_settings_reach_the_plugin()
{
    auto plugin = make_plugin();
    // The four values are all different, so an identifier that ends up in the wrong field cannot
    // go unnoticed.
    const AdUnitIds deployment{"app~deploy", "rewarded/deploy", "interstitial/deploy", "banner/deploy"};
    _ads = std::make_unique<AdManager>(deployment);
    plugin->clear_calls();
    // Attached after construction, so the spy counts the initialization caused by the new settings
    // and not the first one.
    QSignalSpy initialized(_ads.get(), &AdManager::ads_initialized);

    // The reply overrides the two identifiers it names and leaves the app and banner ones from the
    // deployment. The interstitial identifier is a JSON number on purpose: 1234 has to reach the
    // plug-in as the text "1234".
    _ads->apply_settings(json(R"({"adMode":2,"rewardedAdUnitId":"rewarded/server","interstitialAdUnitId":1234})"));
    _ads->on_match_finished();
    // The reply sets no interval, so the default of two applies and the second finished match
    // brings the one interstitial expected below.
    _ads->on_match_finished();

    QCOMPARE(_ads->current_mode(), AdMobMode::PRODUCTION);
    QCOMPARE(_ads->app_id(), QStringLiteral("app~deploy"));
    QCOMPARE(_ads->banner_id(), QStringLiteral("banner/deploy"));
    QCOMPARE(initialized.size(), 1);
    QCOMPARE(plugin->calls(), (QList<FakePlugin::Call>{
                                  {GoogleAuthPlugin::INIT_ADMOB, {"rewarded/server", "1234"}},
                                  {GoogleAuthPlugin::SHOW_INTERSTITIAL_AD, {"1234"}},
                              }));
}

// --- Interstitials ------------------------------------------------------------------------------

void TestAdManager::interstitial_interval_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("shown_after");  // the finished matches that brought one
    QTest::addColumn<int>("matches_played");      // what the event reports each time
    // What is left of nine matches after the last ad: nine at an interval of two show four ads and
    // leave 1, while nine at an interval of three leave 0.
    QTest::addColumn<int>("counter_after_nine");

    const QList<int> every{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("every second match by default") << QByteArray(R"({"adMode":1})") << QList<int>{2, 4, 6, 8} << 2 << 1;
    QTest::newRow("interval 3: after the 3rd, 6th and 9th")
        << QByteArray(R"({"adMode":1,"interstitialMatchInterval":3})") << QList<int>{3, 6, 9} << 3 << 0;
    QTest::newRow("interval 1: after every match")
        << QByteArray(R"({"adMode":1,"interstitialMatchInterval":1})") << every << 1 << 0;
    // Zero and negative intervals behave like 1, so a bad setting neither divides by zero nor
    // turns the ads off.
    QTest::newRow("interval 0: after every match")
        << QByteArray(R"({"adMode":1,"interstitialMatchInterval":0})") << every << 1 << 0;
    QTest::newRow("negative interval: after every match")
        << QByteArray(R"({"adMode":1,"interstitialMatchInterval":-4})") << every << 1 << 0;
    // The counter is reset by showing an ad. With ads disabled that never happens, so all nine
    // matches are still counted.
    QTest::newRow("disabled: never, the counter keeps growing")
        << QByteArray(R"({"adMode":5,"interstitialMatchInterval":1})") << QList<int>{} << 0 << 9;
}

void TestAdManager::interstitial_interval()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, shown_after);
    QFETCH(int, matches_played);
    QFETCH(int, counter_after_nine);

    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    _ads->apply_settings(Json::parse(reply));
    QList<int> reported;
    // The lambda refers to a list local to this test, so no event may be logged between the end of
    // the test and cleanup, which destroys the sender.
    connect(_analytics.get(), &AnalyticsManager::event_logged, this,
            [&reported](const QString& name, const Json::JsonValue& params) {
                if (name == "interstitial_ad_shown") {
                    // A missing field is recorded as -1, a value that no row expects, so it cannot
                    // pass as a real count.
                    reported.append(int(Json::get_int(params, "matches_played", -1)));
                }
            });

    QList<int> shown;
    for (int match = 1; match <= 9; ++match) {
        // Cleared for each match, so a line found afterwards belongs to this match and not to an
        // earlier one.
        _log.clear();
        _ads->on_match_finished();
        if (_log.lines(LogCapture::Kind::Plain).contains(MOCK_INTERSTITIAL)) {
            shown.append(match);
        }
    }

    QCOMPARE(shown, shown_after);
    // Builds a list with the same number once per shown ad: the default row expects 2, 2, 2, 2 and
    // the disabled row an empty list.
    QCOMPARE(reported, QList<int>(shown_after.size(), matches_played));
    QCOMPARE(_ads->matches_played_counter(), counter_after_nine);
}

// --- Production identifiers ---------------------------------------------------------------------

void TestAdManager::production_defaults_sources_data()
{
    QTest::addColumn<QString>("environment");  // KELVORA_ADMOB_REWARDED_ID, unset when empty
    QTest::addColumn<QString>("settings_file");  // [ads] production_rewarded_id, absent when empty
    QTest::addColumn<QString>("rewarded_id");

    const QString built_in = AdUnitIds::test_ids().rewarded_id;
    QTest::newRow("built-in when nothing is configured") << "" << "" << built_in;
    QTest::newRow("the settings file") << "" << "ca-app-pub-1/file" << "ca-app-pub-1/file";
    // Both sources are set and differ, so the row shows which one wins and not merely that either
    // works.
    QTest::newRow("the environment before the settings file") << "ca-app-pub-1/env" << "ca-app-pub-1/file"
                                                              << "ca-app-pub-1/env";
    // Spaces are not taken as an identifier in either source; the lookup falls through both to the
    // built-in value.
    QTest::newRow("blank values count as unset") << "   " << " " << built_in;
}

void TestAdManager::production_defaults_sources()
{
    QFETCH(QString, environment);
    QFETCH(QString, settings_file);
    QFETCH(QString, rewarded_id);

    // The variable may be set in the shell that starts the tests, which would spoil the rows that
    // expect it to be absent.
    qunsetenv("KELVORA_ADMOB_REWARDED_ID");
    if (!settings_file.isEmpty()) {
        // Writes into the temporary user data made by init, so the developer's own settings file
        // is not touched.
        QVERIFY(ConfigFile::update(UserData::path("settings.cfg"), [&](ConfigFile& config) {
            config.set_value("ads", "production_rewarded_id", settings_file);
        }));
    }
    if (!environment.isEmpty()) {
        qputenv("KELVORA_ADMOB_REWARDED_ID", environment.toUtf8());
    }
    const AdUnitIds ids = AdUnitIds::production_defaults();
    // Removed before the comparisons: a failing QCOMPARE returns at once and would leave the
    // variable set for whatever runs next.
    qunsetenv("KELVORA_ADMOB_REWARDED_ID");

    QCOMPARE(ids.rewarded_id, rewarded_id);
    // Configuring the rewarded identifier must not affect the others; the app identifier remains
    // the built-in one.
    QCOMPARE(ids.app_id, AdUnitIds::test_ids().app_id);
}

// These tests show widgets, so they need the full application object that this macro creates.
QTEST_MAIN(TestAdManager)
#include "tst_ad_manager.moc"

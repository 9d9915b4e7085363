// Native plug-ins: the registry of named singletons, method calls and signals.

#include "engine/plugins/PluginRegistry.h"
#include "support/FakePlugin.h"
#include "support/LogCapture.h"

#include <QPointer>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

namespace {

// Every registration in these tests uses this one name, so an entry left behind by one test would
// get in the way of the next.
const QString AUTH_PLUGIN = QStringLiteral("GoogleAuthPlugin");

}  // namespace

// Qt Test runs init() before and cleanup() after each test slot, so every test starts with a fresh
// plug-in that is not yet registered. The registry is reached through static calls and outlives a
// single test, which is why it has to be emptied each time. The signal tests leave the registry
// out and talk to _plugin directly.
class TestPlugins : public QObject {
    Q_OBJECT

private slots:
    void init();
    // Runs after a failed test too, so an early return from a QVERIFY leaves no name registered.
    void cleanup() { PluginRegistry::clear(); }

    void desktop_has_no_plugins();
    void registered_plugin_is_found_until_removed();
    void destroyed_plugin_leaves_the_registry();
    void registry_refuses_a_null_or_second_plugin();

    void calls_are_recorded_in_order();
    void unknown_method_answers_invalid_with_a_warning();

    void signal_reaches_its_callback_only();
    void signal_connects_once_per_context();
    void destroyed_context_drops_the_connection();
    void signal_from_another_thread_arrives_on_the_main_thread();
    void signal_queued_for_a_destroyed_plugin_is_dropped();

private:
    // The test owns the plug-in; the registry is only handed the raw pointer. Tests may reset it
    // early, since init() builds a new one.
    std::unique_ptr<FakePlugin> _plugin;
    // Lives as long as the test object, so without the clear in init() the exact warning counts
    // would include those of earlier tests.
    LogCapture _log;
};

void TestPlugins::init()
{
    _log.clear();
    // The new plug-in is built before the assignment deletes the previous one, so two with the
    // same name exist for a moment. Neither is registered by then, because cleanup() has emptied
    // the registry.
    _plugin = std::make_unique<FakePlugin>(AUTH_PLUGIN);
}

void TestPlugins::desktop_has_no_plugins()
{
    // init() has already built a plug-in with this name, so this also shows that constructing one
    // does not register it.
    QVERIFY(!PluginRegistry::has_singleton(AUTH_PLUGIN));
    QCOMPARE(PluginRegistry::get_singleton(AUTH_PLUGIN), nullptr);
}

void TestPlugins::registered_plugin_is_found_until_removed()
{
    QVERIFY(PluginRegistry::register_singleton(AUTH_PLUGIN, _plugin.get()));
    QVERIFY(PluginRegistry::has_singleton(AUTH_PLUGIN));
    QCOMPARE(PluginRegistry::get_singleton(AUTH_PLUGIN), _plugin.get());
    // Asked while another plug-in is registered: the lookup has to go by name, not return whatever
    // is there.
    QCOMPARE(PluginRegistry::get_singleton(QStringLiteral("AnalyticsPlugin")), nullptr);

    PluginRegistry::unregister_singleton(AUTH_PLUGIN);
    QVERIFY(!PluginRegistry::has_singleton(AUTH_PLUGIN));
    QCOMPARE(PluginRegistry::get_singleton(AUTH_PLUGIN), nullptr);
}

void TestPlugins::destroyed_plugin_leaves_the_registry()
{
    QVERIFY(PluginRegistry::register_singleton(AUTH_PLUGIN, _plugin.get()));
    // Destroyed without unregistering first. The registry has to drop the entry by itself, or
    // get_singleton() would hand out a dangling pointer.
    _plugin.reset();
    QVERIFY(!PluginRegistry::has_singleton(AUTH_PLUGIN));
    QCOMPARE(PluginRegistry::get_singleton(AUTH_PLUGIN), nullptr);

    // The name is free again for a new plug-in.
    FakePlugin replacement(AUTH_PLUGIN);
    QVERIFY(PluginRegistry::register_singleton(AUTH_PLUGIN, &replacement));
    QCOMPARE(PluginRegistry::get_singleton(AUTH_PLUGIN), &replacement);
}

void TestPlugins::registry_refuses_a_null_or_second_plugin()
{
    QVERIFY(!PluginRegistry::register_singleton(AUTH_PLUGIN, nullptr));
    QVERIFY(!PluginRegistry::has_singleton(AUTH_PLUGIN));

    // A different object with the same name, so the refusal below depends on the name being taken,
    // not on the pointer.
    FakePlugin other(AUTH_PLUGIN);
    QVERIFY(PluginRegistry::register_singleton(AUTH_PLUGIN, _plugin.get()));
    QVERIFY(!PluginRegistry::register_singleton(AUTH_PLUGIN, &other));
    QCOMPARE(PluginRegistry::get_singleton(AUTH_PLUGIN), _plugin.get());
    // Registering the plug-in that already holds the name counts as success. It adds no warning:
    // the two counted below match the two refusals, null and other.
    QVERIFY(PluginRegistry::register_singleton(AUTH_PLUGIN, _plugin.get()));
    QCOMPARE(_log.warnings().size(), 2);
}

void TestPlugins::calls_are_recorded_in_order()
{
    // Added without a handler: the method is known, but calling it answers an invalid QVariant.
    _plugin->add_method(QStringLiteral("signIn"));
    _plugin->add_method(QStringLiteral("isSignedIn"),
                        [](const QVariantList&) { return QVariant(true); });
    // value(0) gives an invalid QVariant for an empty argument list, where at(0) would assert. For
    // {42, "x"} it answers 42.
    _plugin->add_method(QStringLiteral("echo"),
                        [](const QVariantList& args) { return args.value(0); });
    PluginRegistry::register_singleton(AUTH_PLUGIN, _plugin.get());
    // Calls go through the interface pointer from the registry, while the record is read from
    // _plugin; both are the same object.
    PlatformPlugin* plugin = PluginRegistry::get_singleton(AUTH_PLUGIN);

    QVERIFY(plugin->has_method(QStringLiteral("signIn")));
    QVERIFY(!plugin->call(QStringLiteral("signIn"), {QStringLiteral("client-id")}).isValid());
    QCOMPARE(plugin->call(QStringLiteral("isSignedIn")), QVariant(true));
    QCOMPARE(plugin->call(QStringLiteral("echo"), {42, QStringLiteral("x")}), QVariant(42));

    // The has_method() query leaves no entry, and a call without arguments is recorded with an
    // empty list.
    const QList<FakePlugin::Call> expected = {
        {QStringLiteral("signIn"), {QStringLiteral("client-id")}},
        {QStringLiteral("isSignedIn"), {}},
        {QStringLiteral("echo"), {42, QStringLiteral("x")}},
    };
    QCOMPARE(_plugin->calls(), expected);
    // signIn answered invalid as well, yet without a warning. The warning is what tells an unknown
    // method from a known one that returns nothing.
    QVERIFY(_log.warnings().isEmpty());
}

void TestPlugins::unknown_method_answers_invalid_with_a_warning()
{
    _plugin->add_method(QStringLiteral("signIn"));
    QVERIFY(!_plugin->has_method(QStringLiteral("signOut")));
    QVERIFY(!_plugin->call(QStringLiteral("signOut"), {1}).isValid());
    // A call to an unknown method is not recorded, so calls() lists only methods that were added.
    QVERIFY(_plugin->calls().isEmpty());
    QCOMPARE(_log.warnings().size(), 1);
    QVERIFY(_log.warnings().first().contains(QStringLiteral("signOut")));
}

void TestPlugins::signal_reaches_its_callback_only()
{
    QObject screen;
    // Keeps the whole argument list of each emission, so one comparison checks both the payload
    // and the number of deliveries.
    QList<QVariantList> successes;
    int failures = 0;
    QVERIFY(_plugin->connect_signal(QStringLiteral("sign_in_success"), &screen,
                                    [&](const QVariantList& args) { successes.append(args); }));
    QVERIFY(_plugin->connect_signal(QStringLiteral("sign_in_failed"), &screen,
                                    [&](const QVariantList&) { ++failures; }));

    _plugin->emit_signal(QStringLiteral("sign_in_success"), {QStringLiteral("id-token")});
    // Nothing is connected to this name; neither callback may run for it.
    _plugin->emit_signal(QStringLiteral("unrelated"), {});

    QCOMPARE(successes, QList<QVariantList>{{QStringLiteral("id-token")}});
    QCOMPARE(failures, 0);
}

void TestPlugins::signal_connects_once_per_context()
{
    QObject screen;
    QObject other_screen;
    int screen_calls = 0;
    int other_calls = 0;
    const QString name = QStringLiteral("sign_in_success");

    QVERIFY(!_plugin->is_signal_connected(name, &screen));
    QVERIFY(_plugin->connect_signal(name, &screen, [&](const QVariantList&) { ++screen_calls; }));
    QVERIFY(_plugin->is_signal_connected(name, &screen));
    // The same name and context are refused even though the lambda is a new one. Had it been
    // stored anyway, screen_calls would end at 2.
    QVERIFY(!_plugin->connect_signal(name, &screen, [&](const QVariantList&) { ++screen_calls; }));
    QVERIFY(!_plugin->is_signal_connected(name, &other_screen));
    QVERIFY(_plugin->connect_signal(name, &other_screen, [&](const QVariantList&) { ++other_calls; }));

    // On the main thread the callbacks run before emit_signal() returns: the counts are checked
    // next, with no event handling in between.
    _plugin->emit_signal(name);
    QCOMPARE(screen_calls, 1);
    QCOMPARE(other_calls, 1);
}

void TestPlugins::destroyed_context_drops_the_connection()
{
    const QString name = QStringLiteral("sign_in_success");
    int calls = 0;
    auto screen = std::make_unique<QObject>();
    // Dangles after the reset below and is kept only to ask whether the old connection is still
    // listed.
    const QObject* old_address = screen.get();
    QVERIFY(_plugin->connect_signal(name, screen.get(), [&](const QVariantList&) { ++calls; }));

    screen.reset();
    QVERIFY(!_plugin->is_signal_connected(name, old_address));
    _plugin->emit_signal(name);
    QCOMPARE(calls, 0);

    // A new screen connects afresh, even if it happens to reuse the old address.
    QObject next_screen;
    // Both lambdas raise the same counter, so a surviving old connection would make the count 2
    // instead of 1.
    QVERIFY(_plugin->connect_signal(name, &next_screen, [&](const QVariantList&) { ++calls; }));
    _plugin->emit_signal(name);
    QCOMPARE(calls, 1);

    QVERIFY(!_plugin->connect_signal(name, nullptr, [](const QVariantList&) {}));
    QVERIFY(!_plugin->connect_signal(name, &next_screen, {}));
}

void TestPlugins::signal_from_another_thread_arrives_on_the_main_thread()
{
    QObject screen;
    QThread* delivered_on = nullptr;
    QVariantList delivered_args;
    QVERIFY(_plugin->connect_signal(QStringLiteral("sign_in_success"), &screen,
                                    [&](const QVariantList& args) {
                                        // Runs inside sendPostedEvents() on the main thread, so
                                        // these locals need no lock.
                                        delivered_on = QThread::currentThread();
                                        delivered_args = args;
                                    }));

    QThread* emitted_on = nullptr;
    std::thread worker([&] {
        emitted_on = QThread::currentThread();
        _plugin->emit_signal(QStringLiteral("sign_in_success"), {QStringLiteral("id-token")});
    });
    // The main thread is blocked here, so emit_signal() must not wait for delivery; if it did, the
    // join would never return. The join also makes emitted_on readable without a race.
    worker.join();

    // Posted, not run on the worker: nothing arrives until the main thread handles its events.
    QCOMPARE(delivered_on, nullptr);
    // Delivers only events posted to the plug-in itself, so the emission has to be queued on the
    // plug-in and not on the context object.
    QCoreApplication::sendPostedEvents(_plugin.get());
    QCOMPARE(delivered_on, QThread::currentThread());
    QVERIFY(emitted_on != QThread::currentThread());
    QCOMPARE(delivered_args, QVariantList{QStringLiteral("id-token")});
}

void TestPlugins::signal_queued_for_a_destroyed_plugin_is_dropped()
{
    QObject screen;
    int calls = 0;
    QVERIFY(_plugin->connect_signal(QStringLiteral("sign_in_success"), &screen,
                                    [&](const QVariantList&) { ++calls; }));
    std::thread worker([&] { _plugin->emit_signal(QStringLiteral("sign_in_success")); });
    // Joining first makes sure the emission is already queued when the plug-in is destroyed.
    worker.join();

    _plugin.reset();
    // Without a receiver this handles the events of all objects on this thread. Qt removes the
    // events still posted to a QObject when it is destroyed, so the callback never runs.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(calls, 0);
}

// A QCoreApplication is enough, as no test creates a widget.
QTEST_GUILESS_MAIN(TestPlugins)
#include "tst_plugins.moc"

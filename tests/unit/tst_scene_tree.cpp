// The frame clock: fixed steps, the order of a frame, timers, pause, deferred work, screens and layers.

#include "engine/SceneTimer.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/Tween.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <functional>

namespace {

// Checks a SceneTree by driving it from a manual clock: a test passes frame times to the tree,
// then compares what ran with exact frame and step counts. Most tests start from a Fixture, which
// registers two logging screens and makes one current, and hang their own code on the screen's
// on_process hook to act in the middle of a frame. The hooks write to one shared log, so the order
// of events can be compared as a list of strings. Scene changes, deferred calls and queued frees
// take effect at the end of a frame, so a test must advance the tree before it looks for their
// results.
constexpr double FRAME = 1.0 / 60.0;

// A screen that writes its hooks into a shared log and runs a test's code during _process.
class LoggingScreen : public Screen {
public:
    // The log is borrowed, not owned, so the list must outlive the screen, its exit hook included.
    LoggingScreen(QStringList* log, const QString& name) : _log(log), _name(name) {}

    void _ready() override { _log->append(_name + " ready"); }
    void _exit_tree() override { _log->append(_name + " exit"); }
    void _process(double /*delta*/) override
    {
        ++process_calls;
        if (log_frames) {
            _log->append(_name + " process");
        }
        if (on_process) {
            on_process(this);
        }
    }
    void _physics_process(double /*step*/) override
    {
        ++physics_calls;
        if (log_frames) {
            _log->append(_name + " physics");
        }
    }

    bool log_frames = false;
    int process_calls = 0;
    int physics_calls = 0;
    // Runs inside _process and receives the screen itself, so a handler can name it as the owner
    // of timers and deferred calls. Empty by default, in which case _process only counts and logs.
    std::function<void(LoggingScreen*)> on_process;

private:
    QStringList* _log;
    QString _name;
};

// A manual tree with screens "A" and "B" registered; start() makes "A" current.
class Fixture {
public:
    Fixture()
    {
        for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")}) {
            // The factory runs later, when a scene change is carried out, so name is captured by
            // value: the loop variable is gone by then. It also keeps this, which ties the
            // registered factories to the Fixture's address.
            tree.register_scene("scenes/" + name, [this, name] { return new LoggingScreen(&log, name); });
        }
    }

    LoggingScreen* start(const QString& name = QStringLiteral("A"))
    {
        tree.change_scene_to_file("scenes/" + name);
        // The scene change waits for the end of a frame, so one frame is run here. Its length of
        // zero brings the screen in without moving the clock or causing a fixed step, and clearing
        // the log afterwards drops the "ready" entry from start-up.
        tree.advance(0.0);
        log.clear();
        return screen();
    }
    // The unchecked cast holds because the Fixture registers only factories that make a
    // LoggingScreen. With no current screen, null stays null.
    LoggingScreen* screen() const { return static_cast<LoggingScreen*>(tree.current_scene()); }

    // Declared before tree, so it is destroyed after it: the screens hold a pointer to this list,
    // and it must still exist while the tree is torn down.
    QStringList log;
    SceneTree tree{SceneTree::ClockMode::Manual};
};

// Lists the window's child widgets from back to front. Qt keeps children() in stacking order for
// widgets, moving a raised one to the end of the list; children that are not widgets are skipped.
QList<QWidget*> window_stack(const SceneTree& tree)
{
    QList<QWidget*> stack;
    for (QObject* child : tree.window()->children()) {
        if (child->isWidgetType()) {
            stack.append(static_cast<QWidget*>(child));
        }
    }
    return stack;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for the slot of the same name, which then runs once per row.
class TestSceneTree : public QObject {
    Q_OBJECT

private slots:
    void tree_is_reachable_only_while_it_lives();

    void fixed_steps_follow_the_frame_time_data();
    void fixed_steps_follow_the_frame_time();
    void frame_runs_its_phases_in_order();

    void timer_fires_once_on_its_frame_data();
    void timer_fires_once_on_its_frame();
    void timer_made_during_a_frame_counts_from_then();
    void timer_made_by_a_timeout_callback_fires();
    void dead_or_cancelled_timer_never_fires_data();
    void dead_or_cancelled_timer_never_fires();
    void pause_holds_the_game_but_not_always_timers();

    void deferred_calls_and_frees_wait_for_the_end_of_the_frame();
    void freeing_twice_or_after_deletion_is_safe();
    void process_callback_ends_with_its_owner();

    void scene_change_waits_for_the_end_of_the_frame();
    void unknown_scene_is_refused();
    void layers_keep_their_order_across_scene_changes();
    void screen_and_fill_layers_follow_the_window_size();
};

void TestSceneTree::tree_is_reachable_only_while_it_lives()
{
    // Holds only if no earlier test left a tree alive, which is why the tests keep their trees as
    // locals. The inner scope below ends this tree before the last check.
    QCOMPARE(SceneTree::get(), nullptr);
    {
        SceneTree tree(SceneTree::ClockMode::Manual);
        QCOMPARE(SceneTree::get(), &tree);
        QCOMPARE(tree.window()->windowTitle(), QStringLiteral("Kelvora"));
        QCOMPARE(tree.window()->size(), QSize(1280, 720));
        // A manual clock never moves by itself.
        QCoreApplication::processEvents();
        QCOMPARE(tree.process_frames(), 0);
    }
    QCOMPARE(SceneTree::get(), nullptr);
}

void TestSceneTree::fixed_steps_follow_the_frame_time_data()
{
    QTest::addColumn<QList<double>>("deltas");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("clock");

    QTest::newRow("one second of 60 Hz frames gives 60 steps") << QList<double>(60, FRAME) << 60 << 1.0;
    QTest::newRow("a 0.1 s frame gives 6 steps") << QList<double>{0.1} << 6 << 0.1;
    QTest::newRow("30 Hz frames give two steps each") << QList<double>(15, 1.0 / 30) << 30 << 0.5;
    QTest::newRow("120 Hz frames give a step every other frame") << QList<double>(120, 1.0 / 120) << 60 << 1.0;
    // One frame is 60/144 of a step, about 0.417, so steps fall unevenly across frames. Adding
    // 1/144 repeatedly can land a hair beside 1.0, and the row still demands the sixtieth step.
    QTest::newRow("144 Hz frames give 60 steps a second") << QList<double>(144, 1.0 / 144) << 60 << 1.0;
    // The 1.0 s frame is cut to 0.25 s, which would be 15 steps of 1/60 s, and the limit of 8
    // steps then applies. The clock still moves by the full 0.25 s.
    QTest::newRow("a long frame runs at most 8 steps and counts 0.25 s") << QList<double>{1.0} << 8 << 0.25;
    // The second frame adds a single step, 8 + 1 = 9. Had the 7 steps left over from the first
    // frame been kept, it would have run 8 more and made 16.
    QTest::newRow("time a long frame dropped is not replayed") << QList<double>{1.0, FRAME} << 9 << 0.25 + FRAME;
    QTest::newRow("a negative frame counts as zero") << QList<double>{-1.0} << 0 << 0.0;
}

void TestSceneTree::fixed_steps_follow_the_frame_time()
{
    QFETCH(QList<double>, deltas);
    QFETCH(int, steps);
    QFETCH(double, clock);

    Fixture f;
    LoggingScreen* screen = f.start();
    QSignalSpy physics(&f.tree, &SceneTree::physics_frame);
    // The frame run by start() may already be counted, so only the difference is compared. The
    // fixed-step count needs no such baseline, because a frame of zero length takes no step.
    const qint64 frames_before = f.tree.process_frames();
    for (double delta : deltas) {
        f.tree.advance(delta);
    }

    QCOMPARE(physics.count(), steps);
    QCOMPARE(screen->physics_calls, steps);
    QCOMPARE(f.tree.physics_frames(), steps);
    if (steps > 0) {
        QCOMPARE(physics.first().first().toDouble(), SceneTree::PHYSICS_STEP);
    }
    QCOMPARE(f.tree.process_frames() - frames_before, deltas.size());
    QCOMPARE(f.tree.time_since_start(), clock);
    // Milliseconds are rounded, not truncated: 0.25 + 1/60 s is 266.67 ms and must read 267.
    QCOMPARE(f.tree.ticks_msec(), qRound64(clock * 1000));
    // frame_time reports the last delta after clamping: -1.0 gives 0, and 1.0 gives
    // MAX_FRAME_DELTA.
    QCOMPARE(f.tree.frame_time(), std::clamp(deltas.last(), 0.0, SceneTree::MAX_FRAME_DELTA));
}

void TestSceneTree::frame_runs_its_phases_in_order()
{
    Fixture f;
    LoggingScreen* screen = f.start();
    screen->log_frames = true;

    QStringList& log = f.log;
    SceneTree& tree = f.tree;
    // Using the screen as context ends these connections when it is freed at the close of this
    // very frame.
    connect(&tree, &SceneTree::physics_frame, screen, [&] { log.append("physics signal"); });
    connect(&tree, &SceneTree::process_frame, screen, [&] { log.append("process signal"); });
    tree.add_process_callback(screen, [&](double) { log.append("process callback"); });
    tree.create_timer(0.0, screen, [&] { log.append("timer"); });
    tree.create_tween(screen)->tween_callback([&] { log.append("tween"); });
    auto* doomed = new QObject;
    // The destroyed signal is emitted during deletion, so the log shows when the queued free is
    // really carried out.
    connect(doomed, &QObject::destroyed, [&] { log.append("freed"); });
    screen->on_process = [&](LoggingScreen*) {
        tree.call_deferred([&] { log.append("deferred"); });
        tree.queue_free(doomed);
        tree.change_scene_to_file("scenes/B");
        // Makes the handler run once. It comes last because the assignment destroys the stored
        // lambda together with its captures.
        screen->on_process = nullptr;
    };

    tree.advance(FRAME);

    // A frame of 1/60 s holds exactly one fixed step, so each phase appears once. B adds only
    // "ready" because log_frames is off in a new screen; the list says nothing about whether B is
    // processed in this frame.
    const QStringList expected = {"physics signal", "A physics", "process signal", "A process",
                                  "process callback", "timer", "tween", "deferred", "freed",
                                  "A exit", "B ready"};
    QCOMPARE(log, expected);
}

void TestSceneTree::timer_fires_once_on_its_frame_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("delta");
    QTest::addColumn<int>("frame");

    QTest::newRow("half a second at 60 Hz fires on frame 30") << 0.5 << FRAME << 30;
    QTest::newRow("one second at 60 Hz fires on frame 60") << 1.0 << FRAME << 60;
    // Ten additions of 0.1 in double arithmetic come out slightly below 1.0, so this row checks
    // that rounding does not push the timer to frame 11.
    QTest::newRow("one second at 10 Hz fires on frame 10") << 1.0 << 0.1 << 10;
    QTest::newRow("0.05 s fires on the third 60 Hz frame") << 0.05 << FRAME << 3;
    QTest::newRow("zero seconds fires on the next frame") << 0.0 << FRAME << 1;
}

void TestSceneTree::timer_fires_once_on_its_frame()
{
    QFETCH(double, seconds);
    QFETCH(double, delta);
    QFETCH(int, frame);

    SceneTree tree(SceneTree::ClockMode::Manual);
    QObject owner;
    QList<int> fired_on;
    int frame_number = 0;
    // The tree frees the timer after it fires, hence the QPointer. The callback captures
    // frame_number by reference and so records the frame the loop is on.
    QPointer<SceneTimer> timer = tree.create_timer(seconds, &owner, [&] { fired_on.append(frame_number); });
    QSignalSpy timeout(timer.data(), &SceneTimer::timeout);
    QCOMPARE(timer->time_left(), seconds);

    // Runs past twice the expected frame, so a timer that wrongly repeated would be caught: one
    // due on frame 30 is watched until frame 62.
    for (frame_number = 1; frame_number <= frame * 2 + 2; ++frame_number) {
        tree.advance(delta);
        // One frame early there must still be time left. When the timer is due on frame 1 this
        // never matches, as the loop starts at 1.
        if (frame_number == frame - 1) {
            QVERIFY(timer->time_left() > 0.0);
        }
    }

    QCOMPARE(fired_on, QList<int>{frame});
    QCOMPARE(timeout.count(), 1);
    QVERIFY(timer.isNull());  // freed after firing
}

void TestSceneTree::timer_made_during_a_frame_counts_from_then()
{
    Fixture f;
    LoggingScreen* screen = f.start();
    qint64 created_on = 0;
    qint64 fired_on = 0;
    screen->on_process = [&](LoggingScreen* self) {
        created_on = f.tree.process_frames();
        // Timers are handled after _process in the same frame, so this one could wrongly be
        // charged for the frame that created it. It would then fire 29 frames later instead of 30.
        f.tree.create_timer(0.5, self, [&] { fired_on = f.tree.process_frames(); });
        self->on_process = nullptr;
    };

    f.tree.advance_frames(40);

    QCOMPARE(fired_on - created_on, 30);
}

void TestSceneTree::timer_made_by_a_timeout_callback_fires()
{
    SceneTree tree(SceneTree::ClockMode::Manual);
    QObject owner;
    QList<qint64> fired_on;
    tree.create_timer(0.1, &owner, [&] {
        fired_on.append(tree.process_frames());
        // Created while the tree is still handling the first timeout. At 1/60 s a frame, 0.1 s
        // takes 6 frames, so the first fires on frame 6 and this one on frame 12.
        tree.create_timer(0.1, &owner, [&] { fired_on.append(tree.process_frames()); });
    });

    tree.advance_frames(20);

    QCOMPARE(fired_on, (QList<qint64>{6, 12}));
}

void TestSceneTree::dead_or_cancelled_timer_never_fires_data()
{
    QTest::addColumn<bool>("delete_owner");
    QTest::newRow("a timer whose owner was freed") << true;
    QTest::newRow("a cancelled timer") << false;
}

void TestSceneTree::dead_or_cancelled_timer_never_fires()
{
    QFETCH(bool, delete_owner);

    SceneTree tree(SceneTree::ClockMode::Manual);
    auto* owner = new QObject;
    bool fired = false;
    QPointer<SceneTimer> timer = tree.create_timer(0.1, owner, [&] { fired = true; });
    // Three of the timer's six frames pass first, so it is stopped while running and not before it
    // began.
    tree.advance_frames(3);
    if (delete_owner) {
        delete owner;
    } else {
        timer->cancel();
    }
    tree.advance_frames(20);

    QVERIFY(!fired);
    QVERIFY(timer.isNull());
    if (!delete_owner) {
        delete owner;
    }
}

void TestSceneTree::pause_holds_the_game_but_not_always_timers()
{
    Fixture f;
    LoggingScreen* screen = f.start();
    SceneTree& tree = f.tree;
    int callbacks = 0;
    tree.add_process_callback(screen, [&](double) { ++callbacks; });
    QSignalSpy process_signal(&tree, &SceneTree::process_frame);
    bool pausable_fired = false;
    bool always_fired = false;

    tree.set_paused(true);
    QVERIFY(tree.is_paused());
    // Both timers are due after 6 frames, and the 30 paused frames below leave ample time for the
    // Always one to fire.
    tree.create_timer(0.1, screen, [&] { pausable_fired = true; });
    tree.create_timer(0.1, screen, [&] { always_fired = true; }, ProcessMode::Always);
    tree.advance_frames(30);

    QVERIFY(always_fired);
    QVERIFY(!pausable_fired);
    QCOMPARE(tree.physics_frames(), 0);
    QCOMPARE(screen->physics_calls, 0);
    QCOMPARE(screen->process_calls, 0);
    QCOMPARE(callbacks, 0);
    QCOMPARE(process_signal.count(), 30);  // services keep polling

    tree.set_paused(false);
    // Five frames leave the timer one short of its 0.1 s; the sixth completes it. The screen's
    // step and callback counts of 6 cover only these frames after the pause.
    tree.advance_frames(5);
    QVERIFY(!pausable_fired);  // the paused time did not count
    tree.advance_frames(1);
    QVERIFY(pausable_fired);
    QCOMPARE(screen->physics_calls, 6);
    QCOMPARE(callbacks, 6);
}

void TestSceneTree::deferred_calls_and_frees_wait_for_the_end_of_the_frame()
{
    Fixture f;
    LoggingScreen* screen = f.start();
    SceneTree& tree = f.tree;
    QPointer<QObject> doomed = new QObject;
    auto* dead_owner = new QObject;
    int deferred_runs = 0;
    bool alive_in_handler = false;
    bool ran_for_dead_owner = false;
    screen->on_process = [&](LoggingScreen* self) {
        tree.queue_free(doomed);
        tree.call_deferred([&] { ++deferred_runs; }, self);
        // The owner dies after the call is queued but before the frame ends, so its death has to
        // be noticed when the call comes due, not when it is queued.
        tree.call_deferred([&] { ran_for_dead_owner = true; }, dead_owner);
        delete dead_owner;
        alive_in_handler = !doomed.isNull() && deferred_runs == 0;
        self->on_process = nullptr;
    };

    tree.advance(FRAME);

    QVERIFY(alive_in_handler);
    QVERIFY(doomed.isNull());
    QCOMPARE(deferred_runs, 1);
    QVERIFY(!ran_for_dead_owner);
    // Further frames show that a deferred call is dropped once it has run.
    tree.advance_frames(3);
    QCOMPARE(deferred_runs, 1);
}

void TestSceneTree::freeing_twice_or_after_deletion_is_safe()
{
    SceneTree tree(SceneTree::ClockMode::Manual);
    QPointer<QObject> parent = new QObject;
    QPointer<QObject> child = new QObject(parent);
    auto* deleted_early = new QObject;
    int destroyed = 0;
    for (QObject* object : {parent.data(), child.data(), deleted_early}) {
        connect(object, &QObject::destroyed, [&] { ++destroyed; });
    }

    tree.queue_free(parent);
    tree.queue_free(parent);
    // The child is queued after its parent, and deleting a QObject deletes its children, so this
    // entry is already dead when its turn comes. A total of 3 means each object was destroyed
    // exactly once.
    tree.queue_free(child);
    tree.queue_free(deleted_early);
    delete deleted_early;
    tree.advance(FRAME);

    QVERIFY(parent.isNull());
    QVERIFY(child.isNull());
    QCOMPARE(destroyed, 3);
}

void TestSceneTree::process_callback_ends_with_its_owner()
{
    SceneTree tree(SceneTree::ClockMode::Manual);
    auto* owner = new QObject;
    QList<double> deltas;
    tree.add_process_callback(owner, [&](double delta) { deltas.append(delta); });

    tree.advance(0.02);
    tree.advance(0.03);
    delete owner;
    tree.advance(0.04);

    // The callback receives the frame's own delta, not the fixed step, and the 0.04 frame is
    // absent because the owner was deleted before it.
    QCOMPARE(deltas, (QList<double>{0.02, 0.03}));
}

void TestSceneTree::scene_change_waits_for_the_end_of_the_frame()
{
    Fixture f;
    QPointer<LoggingScreen> first = f.start();
    // isVisible() is true only if the parents are visible too. Qt also leaves a child hidden when
    // it is added to a window already on screen, so the later check shows that the tree showed the
    // new screen.
    f.tree.window()->show();
    QSignalSpy changed(&f.tree, &SceneTree::scene_changed);
    bool still_current_in_handler = false;
    first->on_process = [&](LoggingScreen* self) {
        // A failing QVERIFY returns from this lambda only, not from the test;
        // still_current_in_handler would then stay false and fail the check below.
        QVERIFY(f.tree.change_scene_to_file("scenes/B"));
        still_current_in_handler = f.tree.current_scene() == self;
        self->on_process = nullptr;
    };

    f.tree.advance(FRAME);

    QVERIFY(still_current_in_handler);
    QVERIFY(first.isNull());
    QCOMPARE(f.log, (QStringList{"A exit", "B ready"}));
    QVERIFY(f.screen());
    QCOMPARE(f.screen()->parentWidget(), f.tree.window());
    QVERIFY(f.screen()->isVisible());
    QCOMPARE(f.tree.current_scene_path(), QStringLiteral("scenes/B"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("scenes/B"));
}

void TestSceneTree::unknown_scene_is_refused()
{
    Fixture f;
    LoggingScreen* screen = f.start();

    QVERIFY(!f.tree.change_scene_to_file("scenes/Nowhere"));
    f.tree.advance(FRAME);

    QCOMPARE(f.tree.current_scene(), screen);
    // An empty log shows that the refused change ran neither an exit hook on the old screen nor a
    // ready hook on a new one.
    QVERIFY(f.log.isEmpty());
}

void TestSceneTree::layers_keep_their_order_across_scene_changes()
{
    Fixture f;
    f.start();
    auto* centre = new QWidget;
    auto* toast = new QWidget;
    auto* hidden = new QWidget;
    hidden->hide();
    // Added out of order on purpose: the expected stack, back to front, is the screen and then
    // layers 100, 115 and 120.
    f.tree.add_to_layer(centre, 120);
    f.tree.add_to_layer(toast, 115);
    f.tree.add_to_layer(hidden, 100);

    // Each change creates a new screen, which as the newest child would cover the layers unless it
    // is placed beneath them. Two rounds check that the order survives repeated changes.
    for (const QString& next : {QStringLiteral("scenes/B"), QStringLiteral("scenes/A")}) {
        f.tree.change_scene_to_file(next);
        f.tree.advance(FRAME);
        QCOMPARE(window_stack(f.tree), (QList<QWidget*>{f.screen(), hidden, toast, centre}));
    }
    // The window is not shown in this test, so isVisible() would be false for every layer;
    // isHidden() reads the widget's own state instead.
    QVERIFY(!toast->isHidden());
    QVERIFY(!centre->isHidden());
    QVERIFY(hidden->isHidden());  // hidden on purpose, stays hidden
}

void TestSceneTree::screen_and_fill_layers_follow_the_window_size()
{
    Fixture f;
    f.start();
    auto* dimmer = new QWidget;
    auto* toast = new QWidget;
    toast->setGeometry(10, 10, 200, 40);
    f.tree.add_to_layer(dimmer, 130, SceneTree::LayerFit::FillWindow);
    f.tree.add_to_layer(toast, 115);
    QCOMPARE(dimmer->geometry(), QRect(0, 0, 1280, 720));
    QCOMPARE(f.screen()->geometry(), QRect(0, 0, 1280, 720));

    // Qt holds back resize events for a hidden widget, so the window is shown before it is resized
    // and the events are then processed.
    f.tree.window()->show();
    f.tree.window()->resize(800, 600);
    QCoreApplication::processEvents();

    QCOMPARE(f.screen()->geometry(), QRect(0, 0, 800, 600));
    QCOMPARE(dimmer->geometry(), QRect(0, 0, 800, 600));
    // The toast was added without FillWindow, so it keeps the geometry it was given.
    QCOMPARE(toast->geometry(), QRect(10, 10, 200, 40));
}

// With Qt Widgets in use this creates a QApplication, which must exist before the tests build any
// QWidget.
QTEST_MAIN(TestSceneTree)
#include "tst_scene_tree.moc"

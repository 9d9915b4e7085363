// Tweens on the frame clock (easing, values, sequences, loops, lifetime) and the transform effect they animate.

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSignalSpy>
#include <QTest>
#include <QVector2D>
#include <QVector3D>
#include <QWidget>

namespace {

// Not exact in binary, so it serves the tests that only need many small frames. Tests that compare
// values part-way mostly use 0.125 or 0.25, whose sums are exact.
constexpr double FRAME = 1.0 / 60.0;

// A plain object with one animated number.
class Mover : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value MEMBER value)

public:
    // The tweens write this through the property system by the name "value", while the tests read
    // and set the field directly.
    double value = 0.0;
};

// With the manual clock, time passes only when a test calls one of the advance functions, so each
// result depends on the given frame lengths and not on the machine's speed.
struct Fixture {
    SceneTree tree{SceneTree::ClockMode::Manual};
    QObject owner;
    // Every call makes a new tween bound to owner. The tree frees it after it finishes or is
    // killed, so a test that looks at it afterwards holds it in a QPointer.
    Tween* tween() { return tree.create_tween(&owner); }
};

}  // namespace

class TestTween : public QObject {
    Q_OBJECT

private slots:
    void easing_at_points_data();
    void easing_at_points();
    void back_out_overshoots_then_lands_exactly();
    void values_interpolate_by_type_data();
    void values_interpolate_by_type();
    void final_value_is_applied_when_a_frame_overshoots();
    void zero_duration_step_applies_on_the_first_frame();
    void start_value_is_read_when_the_step_starts();
    void from_relative_and_delay_data();
    void from_relative_and_delay();

    void steps_run_in_sequence_or_together();
    void parallel_mode_until_chain();
    void callbacks_and_intervals_run_in_order();
    void method_tween_calls_with_each_value();

    void finished_once_then_freed();
    void kill_stops_without_finished();
    void tween_dies_with_its_target_or_owner_data();
    void tween_dies_with_its_target_or_owner();
    void loops_repeat_the_sequence();
    void endless_loop_of_no_time_runs_once_per_frame();
    void pause_holds_pausable_tweens_only();

    void effect_pop_in_overshoots_then_settles();
    void identity_effect_draws_the_widget_unchanged();
    void effect_scales_and_fades_about_the_pivot();
};

// Each row gives the eased value expected at a progress between 0 and 1. Quad out at 0.5, for
// example, is 1 - (1 - 0.5)² = 0.75.
void TestTween::easing_at_points_data()
{
    QTest::addColumn<Tween::Trans>("trans");
    QTest::addColumn<Tween::Ease>("ease");
    QTest::addColumn<double>("progress");
    QTest::addColumn<double>("expected");

    using T = Tween::Trans;
    using E = Tween::Ease;
    QTest::newRow("linear half-way is 0.5") << T::Linear << E::InOut << 0.5 << 0.5;
    QTest::newRow("linear ignores the ease") << T::Linear << E::In << 0.25 << 0.25;
    QTest::newRow("quad in at 0.5 is 0.25") << T::Quad << E::In << 0.5 << 0.25;
    QTest::newRow("quad out at 0.5 is 0.75") << T::Quad << E::Out << 0.5 << 0.75;
    QTest::newRow("cubic in at 0.5 is 0.125") << T::Cubic << E::In << 0.5 << 0.125;
    QTest::newRow("sine in-out is symmetric at 0.5") << T::Sine << E::InOut << 0.5 << 0.5;
    // The expected value is t²((s + 1)t - s) with s = 1.70158. At t = 0.25 that is about -0.064,
    // so the value first moves away from its target.
    QTest::newRow("back in dips below the start") << T::Back << E::In << 0.25
                                                  << 0.0625 * (2.70158 * 0.25 - 1.70158);
}

void TestTween::easing_at_points()
{
    QFETCH(Tween::Trans, trans);
    QFETCH(Tween::Ease, ease);
    QFETCH(double, progress);
    QFETCH(double, expected);

    Fixture f;
    Mover mover;
    // Going from 0 to 1 in one second makes the mover's value equal to the eased progress, and the
    // seconds advanced equal to the progress. The curve is set on the step here, not on the whole
    // tween.
    f.tween()->tween_property(&mover, "value", 1.0, 1.0).set_trans(trans).set_ease(ease);
    f.tree.advance_seconds(progress, 0.125);

    QVERIFY2(qAbs(mover.value - expected) < 1e-4, qPrintable(QString::number(mover.value)));
    // Another full second runs past the end of every row, where each curve must land on 1.
    f.tree.advance_seconds(1.0, 0.125);
    QCOMPARE(mover.value, 1.0);
}

void TestTween::back_out_overshoots_then_lands_exactly()
{
    Fixture f;
    Mover mover;
    // Set on the tween before the step is added, the curve becomes the default that the new step
    // takes.
    f.tween()->set_trans(Tween::Trans::Back).set_ease(Tween::Ease::Out).tween_property(&mover, "value", 1.0, 0.5);

    double highest = 0.0;
    // 40 frames make about 0.67 seconds, enough to pass the 0.5 second duration and see the
    // landing as well as the peak.
    for (int i = 0; i < 40; ++i) {
        f.tree.advance(FRAME);
        highest = std::max(highest, mover.value);
    }

    QVERIFY(highest > 1.05);
    // QCOMPARE on doubles allows a small relative error, so the plain comparison is what makes
    // this check exact.
    QVERIFY(mover.value == 1.0);  // exactly, not within a tolerance
}

// Each row holds a start, an end and the value expected at half the time with the default curve.
void TestTween::values_interpolate_by_type_data()
{
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QVariant>("half_way");

    QTest::newRow("double") << QVariant(2.0) << QVariant(4.0) << QVariant(3.0);
    QTest::newRow("float") << QVariant(2.0f) << QVariant(4.0f) << QVariant(3.0f);
    // Half-way is 2.5, which must round to 3; cutting off the fraction would give 2.
    QTest::newRow("int rounds") << QVariant(0) << QVariant(5) << QVariant(3);
    QTest::newRow("QPointF") << QVariant(QPointF(0, 10)) << QVariant(QPointF(10, 30)) << QVariant(QPointF(5, 20));
    QTest::newRow("QPoint") << QVariant(QPoint(0, 10)) << QVariant(QPoint(10, 30)) << QVariant(QPoint(5, 20));
    QTest::newRow("QSizeF") << QVariant(QSizeF(1, 2)) << QVariant(QSizeF(3, 6)) << QVariant(QSizeF(2, 4));
    QTest::newRow("QSize") << QVariant(QSize(10, 20)) << QVariant(QSize(20, 40)) << QVariant(QSize(15, 30));
    // Each channel moves on its own without being weighted by alpha: red goes from 0 to 0.5
    // although the start colour is fully transparent.
    QTest::newRow("QColor per channel with alpha")
        << QVariant(QColor::fromRgbF(0, 1, 0, 0)) << QVariant(QColor::fromRgbF(1, 0, 0.5f, 1))
        << QVariant(QColor::fromRgbF(0.5f, 0.5f, 0.25f, 0.5f));
    QTest::newRow("QVector2D") << QVariant(QVector2D(0, 2)) << QVariant(QVector2D(2, 6)) << QVariant(QVector2D(1, 4));
    QTest::newRow("QVector3D") << QVariant(QVector3D(0, 2, 4)) << QVariant(QVector3D(2, 6, 8))
                               << QVariant(QVector3D(1, 4, 6));
    // The position and the size are interpolated separately: the corner goes to (5, 10) and the
    // size to 20 by 25.
    QTest::newRow("QRectF") << QVariant(QRectF(0, 0, 10, 10)) << QVariant(QRectF(10, 20, 30, 40))
                            << QVariant(QRectF(5, 10, 20, 25));
    // A string has no value in between, so at half time the start value must still be there, and
    // the end value appears only when the step ends.
    QTest::newRow("other types jump at the end") << QVariant(QStringLiteral("a")) << QVariant(QStringLiteral("b"))
                                                 << QVariant(QStringLiteral("a"));
}

void TestTween::values_interpolate_by_type()
{
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QVariant, half_way);

    Fixture f;
    QObject target;
    // A plain QObject has no property of this name, so this creates a dynamic one that takes the
    // type of the row's value. One target thus serves all the types.
    target.setProperty("value", from);
    f.tween()->tween_property(&target, "value", to, 1.0);

    f.tree.advance(0.25);
    f.tree.advance(0.25);
    QCOMPARE(target.property("value"), half_way);
    f.tree.advance(0.25);
    f.tree.advance(0.25);
    QCOMPARE(target.property("value"), to);
}

void TestTween::final_value_is_applied_when_a_frame_overshoots()
{
    Fixture f;
    Mover mover;
    // The second frame brings the time to 0.5, which is 0.2 past the end. The curve must not be
    // evaluated beyond its end; the final value is written as given.
    f.tween()->tween_property(&mover, "value", 10.0, 0.3).set_trans(Tween::Trans::Elastic);

    f.tree.advance(0.25);
    QVERIFY(mover.value != 10.0);
    f.tree.advance(0.25);

    QVERIFY(mover.value == 10.0);
}

void TestTween::zero_duration_step_applies_on_the_first_frame()
{
    Fixture f;
    Mover mover;
    f.tween()->tween_property(&mover, "value", 7.0, 0.0);
    // Creating the step writes nothing, even with no duration. The value changes on the next
    // frame, and a frame of zero length is enough.
    QCOMPARE(mover.value, 0.0);

    f.tree.advance(0.0);

    QCOMPARE(mover.value, 7.0);
}

void TestTween::start_value_is_read_when_the_step_starts()
{
    Fixture f;
    Mover mover;
    Tween* tween = f.tween();
    tween->tween_interval(0.5);
    tween->tween_property(&mover, "value", 10.0, 0.5);

    f.tree.advance(0.25);
    mover.value = 6.0;  // moved by someone else before the step starts
    // The time is now 0.75, half-way through the second step. Starting from 6, the value is 6 +
    // (10 - 6) * 0.5 = 8; a start read when the step was created would have given 5.
    f.tree.advance_seconds(0.5, 0.125);

    QCOMPARE(mover.value, 8.0);
}

void TestTween::from_relative_and_delay_data()
{
    QTest::addColumn<bool>("use_from");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<double>("delay");
    QTest::addColumn<double>("half_way");
    QTest::addColumn<double>("end");

    // The mover starts at 5; each tween goes to 10 over one second.
    QTest::newRow("from 1 starts there") << true << false << 0.0 << 5.5 << 10.0;
    // The given 10 is added to the start instead of being the target: 5 to 15, so 10 at half time.
    QTest::newRow("relative adds to the start") << false << true << 0.0 << 10.0 << 15.0;
    // The amount is added to the explicit start and not to the current value: 1 to 11, so 6 at
    // half time.
    QTest::newRow("from and relative") << true << true << 0.0 << 6.0 << 11.0;
    // The first check falls just as the delay ends, with the value still at 5. Half a second later
    // the step is half-way from 5 to 10. The delay comes on top of the duration.
    QTest::newRow("a delay holds the start") << false << false << 0.5 << 5.0 << 7.5;
}

void TestTween::from_relative_and_delay()
{
    QFETCH(bool, use_from);
    QFETCH(bool, relative);
    QFETCH(double, delay);
    QFETCH(double, half_way);
    QFETCH(double, end);

    Fixture f;
    Mover mover;
    mover.value = 5.0;
    // The step is held by reference so that its options can still be changed after it was added;
    // this must happen before the first frame starts it.
    PropertyTweener& step = f.tween()->tween_property(&mover, "value", 10.0, 1.0).set_delay(delay);
    if (use_from) {
        step.from(1);  // an int for a double property is converted
    }
    if (relative) {
        step.as_relative();
    }

    f.tree.advance_seconds(0.5, 0.125);
    QCOMPARE(mover.value, half_way);
    f.tree.advance_seconds(0.5, 0.125);
    QCOMPARE(mover.value, end);
}

// parallel() applies only to the step that follows it: y runs along with x, and z goes back to
// waiting for what came before.
void TestTween::steps_run_in_sequence_or_together()
{
    Fixture f;
    Mover x, y, z;
    Tween* tween = f.tween();
    tween->tween_property(&x, "value", 1.0, 1.0);
    tween->parallel().tween_property(&y, "value", 1.0, 0.5);
    tween->tween_property(&z, "value", 1.0, 0.5);

    f.tree.advance_seconds(0.5, 0.125);
    QCOMPARE(x.value, 0.5);
    QCOMPARE(y.value, 1.0);
    QCOMPARE(z.value, 0.0);
    // At 1.25 seconds x has ended at 1.0 and z has run for 0.25 of its 0.5 seconds. Had z followed
    // the shorter y, it would already be done.
    f.tree.advance_seconds(0.75, 0.125);  // the last step starts when the longer of the pair ends
    QCOMPARE(x.value, 1.0);
    QCOMPARE(z.value, 0.5);
}

void TestTween::parallel_mode_until_chain()
{
    Fixture f;
    Mover a, b, c, d;
    Tween* tween = f.tween();
    // This mode stays on for the steps added later, unlike parallel(). chain() makes only c wait
    // for the group before it, and d then joins c because the mode is still on.
    tween->set_parallel(true);
    tween->tween_property(&a, "value", 1.0, 0.5);
    tween->tween_property(&b, "value", 1.0, 0.5);
    tween->chain().tween_property(&c, "value", 1.0, 0.5);
    tween->tween_property(&d, "value", 1.0, 0.5);

    f.tree.advance(0.25);
    QCOMPARE(a.value, 0.5);
    QCOMPARE(b.value, 0.5);
    QCOMPARE(c.value, 0.0);
    // At 0.75 seconds the second pair has run for 0.25 of its 0.5 seconds.
    f.tree.advance_seconds(0.5, 0.125);
    QCOMPARE(c.value, 0.5);
    QCOMPARE(d.value, 0.5);
}

void TestTween::callbacks_and_intervals_run_in_order()
{
    Fixture f;
    QStringList log;
    Tween* tween = f.tween();
    auto mark = [&](const char* name) {
        // The name is captured by value because mark's parameter is gone by the time the tween
        // calls the lambda; log and f outlive the calls.
        return [&log, &f, name] { log.append(QStringLiteral("%1@%2").arg(name).arg(f.tree.time_since_start())); };
    };
    tween->tween_callback(mark("a"));
    tween->tween_interval(0.25);
    tween->tween_callback(mark("b"));
    tween->parallel().tween_callback(mark("c"));
    tween->tween_interval(0.25);
    tween->tween_callback(mark("d"));

    // A callback takes no time and the rest of the frame passes to the next step. The first
    // interval therefore counts from 0 and ends at 0.25; if it began on the frame after "a", "b"
    // would come at 0.375. The sixth frame runs past the end and must add nothing.
    f.tree.advance_frames(6, 0.125);

    QCOMPARE(log, (QStringList{"a@0.125", "b@0.25", "c@0.25", "d@0.5"}));
}

void TestTween::method_tween_calls_with_each_value()
{
    Fixture f;
    QList<double> values;
    // The start is a double and the end an int, yet the values in between must keep their
    // fractions. The start itself is not passed on: the first call comes with the first frame, at
    // 0.25.
    f.tween()->tween_method([&](const QVariant& v) { values.append(v.toDouble()); }, 0.0, 1, 1.0);

    f.tree.advance_frames(4, 0.25);

    QCOMPARE(values, (QList<double>{0.25, 0.5, 0.75, 1.0}));
}

void TestTween::finished_once_then_freed()
{
    Fixture f;
    Mover mover;
    // QPointer turns null when the object is deleted, which lets the test see that the tween was
    // freed without touching freed memory.
    QPointer<Tween> tween = f.tween();
    tween->tween_property(&mover, "value", 1.0, 0.1);
    QSignalSpy finished(tween.data(), &Tween::finished);
    QVERIFY(tween->is_running());

    f.tree.advance_frames(20);

    QCOMPARE(finished.count(), 1);
    QVERIFY(tween.isNull());
}

void TestTween::kill_stops_without_finished()
{
    Fixture f;
    Mover mover;
    QPointer<Tween> tween = f.tween();
    tween->tween_property(&mover, "value", 1.0, 1.0);
    QSignalSpy finished(tween.data(), &Tween::finished);
    f.tree.advance(0.25);

    tween->kill();
    // Right after kill() the object still exists and can be asked about its state. It is freed
    // during the frames that follow, and the mover keeps the value it had reached.
    QVERIFY(!tween->is_valid());
    QVERIFY(!tween->is_running());
    f.tree.advance_seconds(1.0, 0.125);

    QCOMPARE(mover.value, 0.25);
    QCOMPARE(finished.count(), 0);
    QVERIFY(tween.isNull());
}

void TestTween::tween_dies_with_its_target_or_owner_data()
{
    QTest::addColumn<bool>("delete_target");
    QTest::newRow("target freed") << true;
    QTest::newRow("owner freed") << false;
}

void TestTween::tween_dies_with_its_target_or_owner()
{
    QFETCH(bool, delete_target);

    // Built without the fixture because the owner must be deletable in the middle of the test,
    // which a member is not.
    SceneTree tree(SceneTree::ClockMode::Manual);
    auto* owner = new QObject;
    auto* target = new Mover;
    bool later_step_ran = false;
    QPointer<Tween> tween = tree.create_tween(owner);
    tween->tween_property(target, "value", 1.0, 0.5);
    // Shows whether the sequence went on to its next step after the object was deleted.
    tween->tween_callback([&] { later_step_ran = true; });
    tree.advance(0.25);

    // The cast gives both branches the type QObject*, and the virtual destructor makes deleting a
    // Mover through it correct. The object that is left is deleted at the end.
    delete (delete_target ? static_cast<QObject*>(target) : owner);
    tree.advance_seconds(1.0, 0.25);

    QVERIFY(tween.isNull());
    QVERIFY(!later_step_ran);
    delete (delete_target ? owner : static_cast<QObject*>(target));
}

void TestTween::loops_repeat_the_sequence()
{
    Fixture f;
    Mover mover;
    int calls = 0;
    QPointer<Tween> tween = f.tween();
    tween->set_loops(3);
    // The explicit start makes every pass run from 0 to 1. Without it the second pass would read
    // its start as 1 and have nowhere to move.
    tween->tween_property(&mover, "value", 1.0, 0.25).from(0.0);
    tween->tween_callback([&] { ++calls; });
    QSignalSpy finished(tween.data(), &Tween::finished);

    // The first pass ends at 0.25 with one call, and the remaining 0.125 seconds are half of the
    // second pass.
    f.tree.advance_seconds(0.375, 0.125);  // the second pass is half-way
    QCOMPARE(calls, 1);
    QCOMPARE(mover.value, 0.5);
    f.tree.advance_frames(60);
    QCOMPARE(calls, 3);
    QCOMPARE(finished.count(), 1);

    // Zero loops means no end. Each frame of 0.1 seconds completes one pass, so ten frames raise
    // the shared counter from 3 to 13 and the tween is still running.
    Tween* endless = f.tween();
    endless->set_loops(0);
    endless->tween_interval(0.1);
    endless->tween_callback([&] { ++calls; });
    f.tree.advance_frames(10, 0.1);
    QCOMPARE(calls, 13);
    QVERIFY(endless->is_running());
}

void TestTween::endless_loop_of_no_time_runs_once_per_frame()
{
    Fixture f;
    int calls = 0;
    // A pass uses up no time, so repeating passes until the frame's time is spent would never end.
    // One pass per frame is the limit: 3 frames, 3 calls.
    f.tween()->set_loops(0).tween_callback([&] { ++calls; });

    f.tree.advance_frames(3);

    QCOMPARE(calls, 3);
}

void TestTween::pause_holds_pausable_tweens_only()
{
    Fixture f;
    Mover held, moving;
    // Made with the default process mode, which stops while the tree is paused; the second tween
    // asks to run always.
    Tween* pausable = f.tree.create_tween(&f.owner);
    pausable->tween_property(&held, "value", 1.0, 1.0);
    f.tree.create_tween(&f.owner, ProcessMode::Always)->tween_property(&moving, "value", 1.0, 1.0);

    f.tree.set_paused(true);
    // The pause shows in is_running() at once, before any frame has passed.
    QVERIFY(!pausable->is_running());
    f.tree.advance_seconds(0.5, 0.125);

    QCOMPARE(held.value, 0.0);
    QCOMPARE(moving.value, 0.5);
}

void TestTween::effect_pop_in_overshoots_then_settles()
{
    Fixture f;
    QWidget panel;
    panel.resize(200, 100);
    TransformEffect* effect = TransformEffect::of(&panel);
    // A second call returns the effect already on the widget, so several users share one transform
    // instead of replacing each other's.
    QCOMPARE(TransformEffect::of(&panel), effect);
    QCOMPARE(effect->pivot_offset(), QPointF(100, 50));

    // The effect is animated like any other object, through its "scale" property.
    f.tween()
        ->tween_property(effect, "scale", QPointF(1, 1), 0.3)
        .from(QPointF(0.92, 0.92))
        .set_trans(Tween::Trans::Back)
        .set_ease(Tween::Ease::Out);
    double largest = 0.0;
    // 30 frames last half a second, longer than the 0.3 second step. The curve peaks about 10%
    // past its end, so the scale reaches roughly 0.92 + 0.08 * 1.1 = 1.008 before it settles.
    for (int i = 0; i < 30; ++i) {
        f.tree.advance(FRAME);
        largest = std::max(largest, effect->scale().x());
    }

    QVERIFY(largest > 1.0);
    QCOMPARE(effect->scale(), QPointF(1, 1));
    QVERIFY(effect->is_identity());
}

namespace {

// A white 100x100 parent with a red 50x50 child in its middle.
struct Picture {
    Picture()
    {
        parent.setFixedSize(100, 100);
        parent.setAutoFillBackground(true);
        parent.setPalette(QPalette(Qt::white));
        child.setGeometry(25, 25, 50, 50);
        // Without this a plain child widget does not paint its own background, and the red would
        // not show.
        child.setAutoFillBackground(true);
        QPalette red;
        red.setColor(QPalette::Window, Qt::red);
        child.setPalette(red);
    }
    QImage grab() { return parent.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before the child, so the child is destroyed first and has left its parent by the
    // time the parent goes.
    QWidget parent;
    QWidget child{&parent};
};

}  // namespace

void TestTween::identity_effect_draws_the_widget_unchanged()
{
    Picture picture;
    // Taken before the effect is attached, since the comparison needs a picture drawn without it.
    const QImage plain = picture.grab();
    TransformEffect::of(&picture.child);

    QCOMPARE(picture.grab(), plain);
}

void TestTween::effect_scales_and_fades_about_the_pivot()
{
    Picture picture;
    TransformEffect* effect = TransformEffect::of(&picture.child);

    effect->set_scale(QPointF(0.5, 0.5));  // about the centre: now covers 37..62
    QImage image = picture.grab();
    // The child normally covers this point, so white here proves that it shrank, while red at (50,
    // 50) proves that it is still drawn.
    QCOMPARE(image.pixelColor(30, 30), QColor(Qt::white));
    QCOMPARE(image.pixelColor(50, 50), QColor(Qt::red));

    // The pivot is in the child's own coordinates. The two corner points swap colours, because the
    // half-size child now sits in its top-left quarter.
    effect->set_pivot_offset(QPointF(0, 0));  // about the child's top-left: now covers 25..50
    image = picture.grab();
    QCOMPARE(image.pixelColor(30, 30), QColor(Qt::red));
    QCOMPARE(image.pixelColor(60, 60), QColor(Qt::white));

    // Back at full size the pivot left at (0, 0) no longer matters, so the checks below see only
    // the colour change.
    effect->set_scale(QPointF(1, 1));
    // Opacity is the alpha of the modulate colour and not a separate value, so setting one changes
    // the other.
    effect->set_opacity(0.0);
    QCOMPARE(effect->modulate().alphaF(), 0.0f);
    QCOMPARE(picture.grab().pixelColor(50, 50), QColor(Qt::white));

    // The alpha of 255 also undoes the zero opacity set above. The channels are multiplied: red
    // (255, 0, 0) by blue (0, 0, 255) gives 0 in each.
    effect->set_modulate(QColor(0, 0, 255, 255));  // a blue tint over red leaves black
    QCOMPARE(effect->opacity(), 1.0);
    QCOMPARE(picture.grab().pixelColor(50, 50), QColor(Qt::black));
}

QTEST_MAIN(TestTween)
#include "tst_tween.moc"

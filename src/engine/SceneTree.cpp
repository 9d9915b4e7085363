/*
 * Owns the main window and drives the frame loop for the current screen, layers, timers and
 * tweens. Each advance runs the fixed steps, the per-frame callbacks, the timers and the tweens,
 * then the deferred calls, the queued deletions and at last a requested screen change. Frames come
 * from a timer in real-time mode, or from the caller through the advance functions. An
 * application-wide event filter feeds Input and the current screen before the widgets, and offers
 * the screen the keys that no widget took.
 */
#include "engine/SceneTree.h"

#include "engine/Input.h"
#include "engine/SceneTimer.h"
#include "engine/Screen.h"
#include "engine/Tween.h"
#include "engine/os/Log.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

SceneTree* g_tree = nullptr;

// Only a rough pace: the length of each frame is measured from the clock, so a late timer tick
// does not slow game time by itself.
constexpr int FRAME_INTERVAL_MSEC = 16;
// Frame deltas summed in floating point land a hair short of whole steps: a 0.1 s frame must
// still give six 1/60 s steps.
constexpr double STEP_EPSILON = 1e-9;

}  // namespace

SceneTree::SceneTree(ClockMode clock_mode, QObject* parent)
    : QObject(parent), _clock_mode(clock_mode), _window(std::make_unique<QWidget>())
{
    if (g_tree) {
        Log::warning(QStringLiteral("SceneTree: a second tree was created; the first one stays current."));
    } else {
        g_tree = this;
    }

    _window->setWindowTitle(QStringLiteral("Kelvora"));
    _window->resize(WINDOW_WIDTH, WINDOW_HEIGHT);

    _input = new Input(this);
    _input->set_window(_window.get());

    // Installed on the application so that events for every child widget are seen; eventFilter has
    // to sort out those of other windows.
    qApp->installEventFilter(this);

    _clock.start();
    // In any other mode nothing here starts a frame, and time stands still until the caller
    // advances it.
    if (_clock_mode == ClockMode::RealTime) {
        _frame_timer.setTimerType(Qt::PreciseTimer);
        _frame_timer.setInterval(FRAME_INTERVAL_MSEC);
        connect(&_frame_timer, &QTimer::timeout, this, &SceneTree::on_frame_timer);
        _last_frame_nsecs = _clock.nsecsElapsed();
        _frame_timer.start();
    }
}

SceneTree::~SceneTree()
{
    // The timer and the filter go first, so no frame or event enters a tree that is being taken
    // apart.
    _frame_timer.stop();
    qApp->removeEventFilter(this);

    if (_current) {
        _current->_exit_tree();
        delete _current.data();
    }
    // Waiting calls are dropped, not run, because what they refer to may already be gone with the
    // screen.
    _deferred_calls.clear();
    _process_callbacks.clear();
    free_queued_objects();
    for (const QPointer<Tween>& tween : std::as_const(_tweens)) {
        delete tween.data();
    }
    for (const QPointer<SceneTimer>& timer : std::as_const(_timers)) {
        delete timer.data();
    }
    // Deleted here and not left to the QObject parent, so the cursor is restored while the window
    // still exists.
    delete _input;
    _window.reset();

    if (g_tree == this) {
        g_tree = nullptr;
    }
}

SceneTree* SceneTree::get()
{
    return g_tree;
}

QWidget* SceneTree::window() const
{
    return _window.get();
}

// --- screens ---

void SceneTree::register_scene(const QString& path, ScreenFactory factory)
{
    if (!factory) {
        Log::warning(QStringLiteral("SceneTree: no factory given for scene \"%1\".").arg(path));
        return;
    }
    // Registering a path again replaces its earlier factory.
    _factories.insert(path, std::move(factory));
}

bool SceneTree::has_scene(const QString& path) const
{
    return _factories.contains(path);
}

// Only notes the request; the switch comes at the end of a frame, so a screen may ask for it from
// its own code without being deleted under it. The last valid request in a frame wins, and an
// unknown path leaves an earlier one standing.
bool SceneTree::change_scene_to_file(const QString& path)
{
    if (!_factories.contains(path)) {
        Log::warning(QStringLiteral("SceneTree: unknown scene \"%1\".").arg(path));
        return false;
    }
    _pending_path = path;
    _has_pending_scene = true;
    return true;
}

Screen* SceneTree::current_scene() const
{
    return _current.data();
}

void SceneTree::switch_pending_scene()
{
    if (!_has_pending_scene) {
        return;
    }
    // Cleared, and the path copied, before any screen code runs: a change requested from
    // _exit_tree, the factory or _ready is then kept for the next frame.
    _has_pending_scene = false;
    const QString path = _pending_path;

    if (_current) {
        _current->_exit_tree();
        delete _current.data();
    }
    _current = nullptr;
    _current_path.clear();

    // The old screen is deleted before this call, so the two never exist together. If the factory
    // returns null, the tree goes on without a current screen.
    Screen* screen = _factories.value(path)();
    if (!screen) {
        Log::warning(QStringLiteral("SceneTree: the factory of \"%1\" made no screen.").arg(path));
        return;
    }
    // Setting a parent hides a widget in Qt, hence the show() below. Parent, size and _current are
    // all in place before _ready, so it can use its final size and find itself through
    // current_scene().
    screen->setParent(_window.get());
    screen->setGeometry(_window->rect());
    _current = screen;
    _current_path = path;
    restack_layers();
    screen->show();
    screen->_ready();
    emit scene_changed(path);
}

// --- layers ---

void SceneTree::add_to_layer(QWidget* widget, int order, LayerFit fit)
{
    if (!widget) {
        Log::warning(QStringLiteral("SceneTree: add_to_layer() was given no widget."));
        return;
    }
    // Adding a widget again updates its order and fit without making a second entry.
    auto it = std::find_if(_layers.begin(), _layers.end(),
                           [widget](const Layer& layer) { return layer.widget == widget; });
    if (it == _layers.end()) {
        _layers.append({widget, order, fit});
    } else {
        it->order = order;
        it->fit = fit;
    }

    // A widget never shown explicitly is shown; one hidden on purpose stays hidden.
    const bool keep_hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // A change of parent hides the widget, which is why its hidden state was read beforehand.
    if (widget->parentWidget() != _window.get()) {
        widget->setParent(_window.get());
    }
    if (fit == LayerFit::FillWindow) {
        widget->setGeometry(_window->rect());
    }
    restack_layers();
    if (!keep_hidden) {
        widget->show();
    }
}

void SceneTree::restack_layers()
{
    // Entries whose widget was deleted or moved to another parent are dropped, so taking a widget
    // out of the window is enough to end its layer.
    _layers.removeIf([this](const Layer& layer) {
        return !layer.widget || layer.widget->parentWidget() != _window.get();
    });
    // The stable sort keeps equal orders as they were added. Adding A (10), B (5), C (10) gives B,
    // A, C, and raising them in turn leaves C on top, with the screen below them all.
    std::stable_sort(_layers.begin(), _layers.end(),
                     [](const Layer& a, const Layer& b) { return a.order < b.order; });
    if (_current) {
        _current->lower();
    }
    for (const Layer& layer : std::as_const(_layers)) {
        layer.widget->raise();
    }
}

void SceneTree::fit_to_window(const QSize& size)
{
    const QRect rect(QPoint(0, 0), size);
    if (_current) {
        _current->setGeometry(rect);
    }
    for (const Layer& layer : std::as_const(_layers)) {
        if (layer.widget && layer.fit == LayerFit::FillWindow) {
            layer.widget->setGeometry(rect);
        }
    }
}

// --- the frame ---

void SceneTree::on_frame_timer()
{
    const qint64 now = _clock.nsecsElapsed();
    const double delta = double(now - _last_frame_nsecs) / 1e9;
    // Stored before advance() runs, so the time this frame takes to compute is counted in the next
    // delta.
    _last_frame_nsecs = now;
    advance(delta);
}

void SceneTree::advance(double delta)
{
    // A callback that opens its own event loop can bring the frame timer back in here; a nested
    // frame would run the lists below while they are already being worked through.
    if (_in_frame) {
        Log::warning(QStringLiteral("SceneTree: advance() was called during a frame; ignored."));
        return;
    }
    // A bad delta becomes a frame of zero length, which still runs callbacks, deferred calls and
    // deletions.
    if (!std::isfinite(delta) || delta < 0.0) {
        delta = 0.0;
    }
    delta = std::min(delta, MAX_FRAME_DELTA);

    _in_frame = true;
    // Timers and tweens made during the frame carry this number, which is how they are kept from
    // counting the delta of the frame that made them.
    ++_frame_serial;
    _frame_time = delta;
    // Runs on while the game is paused.
    _time_since_start += delta;

    run_physics_steps(delta);
    run_process(delta);
    advance_timers(delta);
    advance_tweens(delta);

    // The end of the frame: nothing above is running any more, so freeing is safe.
    run_deferred_calls();
    free_queued_objects();
    // Last of all, so the old screen's deferred calls and queued deletions are dealt with before
    // it goes.
    switch_pending_scene();
    _in_frame = false;
}

void SceneTree::advance_frames(int frames, double delta)
{
    for (int i = 0; i < frames; ++i) {
        advance(delta);
    }
}

void SceneTree::advance_seconds(double seconds, double delta)
{
    // With a zero delta the loop below would never end.
    if (delta <= 0.0) {
        Log::warning(QStringLiteral("SceneTree: advance_seconds() needs a positive frame delta."));
        return;
    }
    // Capped just as advance() caps it; otherwise elapsed would count time that the frames did not
    // run.
    const double step = std::min(delta, MAX_FRAME_DELTA);
    double elapsed = 0.0;
    // Runs whole frames and so may overshoot: 0.05 s in frames of 0.02 s takes three frames, 0.06
    // s, if the cap allows that delta.
    while (elapsed + STEP_EPSILON < seconds) {
        advance(step);
        elapsed += step;
    }
}

void SceneTree::run_physics_steps(double delta)
{
    // Paused time is not added to the accumulator, so resuming brings no burst of steps.
    if (_paused) {
        return;
    }
    // What is left after whole steps carries over: at 1/60 s a step, a frame of 0.025 s runs one
    // step and keeps about 0.0083 s, and a second such frame then runs two.
    _accumulator += delta;
    int steps = 0;
    while (_accumulator + STEP_EPSILON >= PHYSICS_STEP && steps < MAX_PHYSICS_STEPS_PER_FRAME) {
        // The tolerance can let a step run a hair early; the clamp keeps that from leaving a
        // negative remainder.
        _accumulator = std::max(0.0, _accumulator - PHYSICS_STEP);
        ++steps;
        ++_physics_frames;
        // Comes before the signal and the screen's own step, so both see the presses that belong
        // to this step.
        _input->begin_physics_step();
        emit physics_frame(PHYSICS_STEP);
        if (_current) {
            _current->_physics_process(PHYSICS_STEP);
        }
    }
    // A frame longer than the steps we may run drops the rest: the game slows down for a moment
    // instead of owing steps it would never catch up with.
    if (steps == MAX_PHYSICS_STEPS_PER_FRAME) {
        // Two epsilons short of a step, because the loop test adds one back; a single one could
        // let the next frame start with a step already owed.
        _accumulator = std::min(_accumulator, PHYSICS_STEP - STEP_EPSILON * 2);
    }
}

void SceneTree::run_process(double delta)
{
    ++_process_frames;
    // Services (the network poll) run even while the game is paused.
    emit process_frame(delta);
    // Checked after the signal, so a listener that pauses the game already holds back the screen
    // in this frame.
    if (_paused) {
        return;
    }
    if (_current) {
        _current->_process(delta);
    }
    // Callbacks added during this loop start on the next frame.
    const QList<ProcessCallback> callbacks = _process_callbacks;
    // Works on a copy because a callback may add others. The owner is tested right before each
    // call, since an earlier callback may have deleted it.
    for (const ProcessCallback& entry : callbacks) {
        if (entry.owner) {
            entry.callback(delta);
        }
    }
    _process_callbacks.removeIf([](const ProcessCallback& entry) { return !entry.owner; });
}

// An owner is required because its deletion is what ends the callback.
void SceneTree::add_process_callback(QObject* owner, std::function<void(double)> callback)
{
    if (!owner || !callback) {
        Log::warning(QStringLiteral("SceneTree: a process callback needs an owner and a function."));
        return;
    }
    _process_callbacks.append({owner, std::move(callback)});
}

void SceneTree::call_deferred(std::function<void()> callback, QObject* owner)
{
    if (!callback) {
        return;
    }
    // The flag tells a call made without an owner, which runs, from one whose owner has died,
    // which is skipped; the pointer is null in both cases.
    _deferred_calls.append({owner, owner != nullptr, std::move(callback)});
}

void SceneTree::run_deferred_calls()
{
    // Calls deferred by these callbacks run at the end of the next frame.
    const QList<DeferredCall> calls = std::exchange(_deferred_calls, {});
    for (const DeferredCall& call : calls) {
        if (!call.has_owner || call.owner) {
            call.callback();
        }
    }
}

// Objects queued by a destructor during the freeing loop land in the new list and go at the end of
// the next frame.
void SceneTree::queue_free(QObject* object)
{
    if (object) {
        _queued_frees.append(object);
    }
}

void SceneTree::free_queued_objects()
{
    // Each pointer goes null once its object is gone: one queued twice, a child freed with its
    // parent earlier in this loop, or one deleted elsewhere is skipped.
    const QList<QPointer<QObject>> queued = std::exchange(_queued_frees, {});
    for (const QPointer<QObject>& object : queued) {
        if (object) {
            delete object.data();
        }
    }
}

// --- timers and tweens ---

SceneTimer* SceneTree::create_timer(double seconds, QObject* owner, std::function<void()> on_timeout,
                                    ProcessMode mode)
{
    // One made during a frame starts counting with the next frame: the clock already holds this one.
    auto* timer = new SceneTimer(seconds, owner, std::move(on_timeout), mode,
                                 _in_frame ? _frame_serial : 0, this);
    _timers.append(timer);
    // The tree deletes the timer in the frame it is spent, so a caller that keeps this pointer
    // needs a QPointer.
    return timer;
}

void SceneTree::advance_timers(double delta)
{
    // Timers made by a timeout callback start with the next frame.
    const QList<QPointer<SceneTimer>> timers = _timers;
    for (const QPointer<SceneTimer>& timer : timers) {
        if (!timer || timer->_born_in_frame == _frame_serial) {
            continue;
        }
        const bool waits = _paused && timer->_mode == ProcessMode::Pausable;
        // A waiting timer does not count down, but a cancelled or orphaned one is still freed
        // during a pause.
        const bool spent = waits ? timer->_done || timer->owner_died() : timer->advance(delta);
        if (spent && timer) {
            _timers.removeOne(timer);
            delete timer.data();
        }
    }
    _timers.removeIf([](const QPointer<SceneTimer>& timer) { return !timer; });
}

Tween* SceneTree::create_tween(QObject* owner, ProcessMode mode)
{
    auto* tween = new Tween(owner, mode, _in_frame ? _frame_serial : 0, this);
    _tweens.append(tween);
    return tween;
}

void SceneTree::advance_tweens(double delta)
{
    const QList<QPointer<Tween>> tweens = _tweens;
    for (const QPointer<Tween>& tween : tweens) {
        if (!tween || tween->_born_in_frame == _frame_serial) {
            continue;
        }
        if (_paused && tween->_mode == ProcessMode::Pausable) {
            continue;
        }
        tween->advance(delta);
    }
    // A second pass over a fresh copy, with no test for pause: it also frees tweens that another
    // tween's step ended, and paused ones that are no longer valid.
    const QList<QPointer<Tween>> all = _tweens;
    for (const QPointer<Tween>& tween : all) {
        if (tween && !tween->is_valid()) {
            _tweens.removeOne(tween);
            delete tween.data();
        }
    }
    _tweens.removeIf([](const QPointer<Tween>& tween) { return !tween; });
}

// --- pause and clock ---

void SceneTree::set_paused(bool paused)
{
    // Each part of the frame reads the flag for itself, so a pause set midway holds back the parts
    // still to come, while fixed steps already under way run to their end.
    _paused = paused;
}

// Counts the capped frame deltas and not real time: 0.0166 s gives 17.
qint64 SceneTree::ticks_msec() const
{
    return qint64(std::llround(_time_since_start * 1000.0));
}

// --- input ---

bool SceneTree::is_propagated_copy(QWidget* receiver, const QEvent* event)
{
    SeenInput seen;
    seen.receiver = receiver;
    seen.type = int(event->type());
    if (event->isInputEvent()) {
        seen.timestamp = static_cast<const QInputEvent*>(event)->timestamp();
    }
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The low bit keeps a repeat apart from a first press of the same key: 65 gives 130, its
        // repeat 131.
        seen.code = key->key() * 2 + (key->isAutoRepeat() ? 1 : 0);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        seen.global_position = mouse->globalPosition();
        // The button that changed sits in the low bits and those held above it: a left press with
        // nothing else down gives 1 + 256 = 257.
        seen.code = int(mouse->button()) | (int(mouse->buttons()) << 8);
        break;
    }
    case QEvent::Wheel: {
        const auto* wheel = static_cast<const QWheelEvent*>(event);
        seen.global_position = wheel->globalPosition();
        seen.code = wheel->angleDelta().x() * 65536 + wheel->angleDelta().y();
        break;
    }
    default: {
        // The cast holds only for touch events, so another kind let through by
        // Screen::is_input_event needs its own case above.
        const auto* touch = static_cast<const QTouchEvent*>(event);
        for (const QEventPoint& point : touch->points()) {
            seen.code = seen.code * 31 + point.id() * 4 + int(point.state());
        }
        break;
    }
    }

    // Qt hands an event nobody accepted to each parent in turn (for the mouse as a fresh copy);
    // the early phase must see it once.
    const bool copy = _seen_input.receiver && _seen_input.receiver->parentWidget() == receiver
        && _seen_input.type == seen.type && _seen_input.timestamp == seen.timestamp
        && _seen_input.global_position == seen.global_position && _seen_input.code == seen.code;
    // Stored for copies too, so that the next parent up is compared with this receiver and the
    // whole chain is recognised.
    _seen_input = seen;
    return copy;
}

bool SceneTree::eventFilter(QObject* watched, QEvent* event)
{
    // Neither case returns, so the window still gets the event itself.
    if (watched == _window.get()) {
        if (event->type() == QEvent::Resize) {
            fit_to_window(static_cast<QResizeEvent*>(event)->size());
        } else if (event->type() == QEvent::WindowDeactivate) {
            _input->release_all();
        }
    }
    // Objects that are not widgets can receive the same input before the widget does; passing them
    // over keeps it from being handled there as well.
    if (!Screen::is_input_event(event) || !watched->isWidgetType()) {
        return false;
    }
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != _window.get()) {
        return false;
    }
    if (!is_propagated_copy(receiver, event)) {
        // Input is updated first, so the screen's handler already finds the new state in its
        // queries. If that handler returns true, the event stops here and no widget gets it.
        _input->handle_event(event);
        if (_current && _current->_input(event)) {
            return true;
        }
    }
    // Keys go to the focus widget and up to the main window, or straight to the window when
    // nothing has focus (the running screen never needs it); one that reaches the window is one
    // no widget took. The window itself does nothing with keys, so the late phase runs here.
    if (receiver == _window.get() && Screen::is_key_event(event) && _current && _current->_unhandled_input(event)) {
        event->accept();
        return true;
    }
    return false;
}

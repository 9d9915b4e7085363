/*
 * Scrolls registered lists by dragging with the mouse or a finger and lets them glide on after a
 * quick release. A press picks the list and records the start, motion turns the press into a drag
 * once it passes a threshold and moves the scroll bar, and release clears the gesture and may
 * start a fling tween. One pointer is followed at a time, and the next press stops a running
 * fling. handle_input returns true for events that belong to a drag, while presses and plain taps
 * return false.
 */
#include "lobby/KineticScroller.h"

#include "engine/SceneTree.h"
#include "engine/Tween.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

KineticScroller::KineticScroller(QObject* parent) : QObject(parent) {}

void KineticScroller::add_list(QAbstractScrollArea* list, Qt::Orientation axis)
{
    if (list) {
        _lists.append({list, axis});
    }
}

qint64 KineticScroller::now_msec()
{
    const SceneTree* tree = SceneTree::get();
    // Without a scene tree the clock stands at 0, so no time passes between steps, the velocity
    // stays 0 and no fling starts.
    return tree ? tree->ticks_msec() : 0;
}

bool KineticScroller::is_press_guarded() const
{
    // The flag tells whether a drag has ever ended; the time alone could not.
    return _has_dragged && now_msec() - _last_scroll_drag_time < PRESS_GUARD_MS;
}

bool KineticScroller::is_flinging() const
{
    return _touch_tween && _touch_tween->is_valid();
}

bool KineticScroller::handle_input(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a quick pair as a double click, so without this case a drag
    // begun by that press would be missed.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            press(MOUSE_POINTER_ID, mouse->globalPosition());
        }
        // The press is left to the widget below, since it may still turn out to be a click.
        return false;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return (mouse->buttons() & Qt::LeftButton) && motion(MOUSE_POINTER_ID, mouse->globalPosition());
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return mouse->button() == Qt::LeftButton && release(MOUSE_POINTER_ID);
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        bool taken = false;
        for (const QEventPoint& point : static_cast<const QTouchEvent*>(event)->points()) {
            switch (point.state()) {
            case QEventPoint::State::Pressed: press(point.id(), point.globalPosition()); break;
            // The call stands before "|| taken" so that it runs for every updated point; the other
            // way round, one taken point would skip the rest.
            case QEventPoint::State::Updated: taken = motion(point.id(), point.globalPosition()) || taken; break;
            case QEventPoint::State::Released: taken = release(point.id()) || taken; break;
            default: break;
            }
        }
        return taken;
    }
    case QEvent::TouchCancel:
        // A cancelled touch ends a finger's gesture and leaves one made with the mouse alone.
        return _touch_pointer_id >= 0 && _touch_pointer_id != MOUSE_POINTER_ID && release(_touch_pointer_id);
    default:
        return false;
    }
}

// The first list that is shown and lies under the point. A list covered there by anything else,
// an open window above the lobby say, is not under the point.
QAbstractScrollArea* KineticScroller::list_at(const QPointF& global, Qt::Orientation* axis) const
{
    for (const List& list : _lists) {
        QAbstractScrollArea* area = list.area;
        if (!area || !area->isVisible()) {
            continue;
        }
        const QPoint local = area->mapFromGlobal(global).toPoint();
        if (!area->rect().contains(local)) {
            continue;
        }
        QWidget* top = area->window();
        QWidget* hit = top->childAt(top->mapFromGlobal(global).toPoint());
        // The hit widget is usually the list's viewport or something inside it, hence the ancestor
        // test. With no widget hit, the test fails and the list is passed over.
        if (hit != area && !area->isAncestorOf(hit)) {
            continue;
        }
        *axis = list.axis;
        return area;
    }
    return nullptr;
}

QScrollBar* KineticScroller::axis_bar(QAbstractScrollArea* list) const
{
    if (!list) {
        return nullptr;
    }
    return _touch_scroll_is_horizontal ? list->horizontalScrollBar() : list->verticalScrollBar();
}

void KineticScroller::press(int pointer, const QPointF& global)
{
    // This comes before the search for a list, so a press outside the lists stops a fling as well.
    stop_fling();
    Qt::Orientation axis = Qt::Vertical;
    QAbstractScrollArea* list = list_at(global, &axis);
    if (!list) {
        return;
    }
    _touch_scroll_active = list;
    _touch_scroll_is_horizontal = axis == Qt::Horizontal;
    // A second pointer pressed on a list takes the gesture over: the first one's moves and release
    // no longer match this id and are ignored.
    _touch_pointer_id = pointer;
    _touch_scroll_start_pos = global;
    _touch_scroll_prev_pos = global;
    _touch_is_dragging = false;
    _touch_velocity = 0.0;
    _touch_prev_time = now_msec();
}

bool KineticScroller::motion(int pointer, const QPointF& global)
{
    if (pointer != _touch_pointer_id || !_touch_scroll_active) {
        return false;
    }
    const auto along = [this](const QPointF& p) { return _touch_scroll_is_horizontal ? p.x() : p.y(); };
    // Travel across the scroll axis does not count: a sideways move on a vertical list starts no
    // drag.
    if (!_touch_is_dragging && std::abs(along(global) - along(_touch_scroll_start_pos)) > DRAG_THRESHOLD_PX) {
        _touch_is_dragging = true;
        begin_drag();
    }
    if (!_touch_is_dragging) {
        return false;
    }
    // Scroll bars move in whole pixels. A move of 2.6 scrolls 2 and leaves 0.6; a further 0.5
    // makes 1.1 and scrolls 1, so slow drags lose nothing.
    const double step = std::trunc(along(global) - along(_touch_scroll_prev_pos));
    if (step == 0.0) {
        // The event still belongs to the drag. The step time stays as it was, so the next whole
        // pixel is measured over the full time it took.
        return true;
    }
    if (QScrollBar* bar = axis_bar(_touch_scroll_active)) {
        // The content follows the pointer: moving down or right lowers the value. Qt itself holds
        // the value at the bar's maximum.
        bar->setValue(std::max(0, bar->value() - int(step)));
    }
    const qint64 now = now_msec();
    const double dt = double(now - _touch_prev_time) / 1000.0;
    // Steps too close in time are left out, as dividing by a tiny dt would give wild speeds. The
    // velocity is in scroll pixels per second, positive towards the end of the list: a step of -12
    // in 16 ms measures 750, and the smoothing moves the kept value part of the way there.
    if (dt > MIN_STEP_SECONDS) {
        _touch_velocity += VELOCITY_SMOOTHING * (-step / dt - _touch_velocity);
    }
    _touch_prev_time = now;
    // Only the whole pixels applied move the previous position on; the rest carries over.
    if (_touch_scroll_is_horizontal) {
        _touch_scroll_prev_pos = QPointF(_touch_scroll_prev_pos.x() + step, global.y());
    } else {
        _touch_scroll_prev_pos = QPointF(global.x(), _touch_scroll_prev_pos.y() + step);
    }
    return true;
}

// A button that took the press lets go of it without a click: the press became a drag.
void KineticScroller::begin_drag()
{
    if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    QAbstractScrollArea* list = _touch_scroll_active;
    QWidget* top = list->window();
    // The search starts where the press began, because the pointer has moved since and may be over
    // another widget.
    for (QWidget* w = top->childAt(top->mapFromGlobal(_touch_scroll_start_pos).toPoint()); w && w != list;
         w = w->parentWidget()) {
        if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->isDown()) {
            button->setDown(false);
        }
    }
}

bool KineticScroller::release(int pointer)
{
    if (pointer != _touch_pointer_id) {
        return false;
    }
    // The gesture is copied out and cleared before anything else happens. The QPointer turns null
    // if the list is destroyed meanwhile, which is checked before the fling.
    const QPointer<QAbstractScrollArea> list = _touch_scroll_active;
    const bool horizontal = _touch_scroll_is_horizontal;
    const bool was_dragging = _touch_is_dragging;
    const double velocity = _touch_velocity;
    const qint64 last_step = _touch_prev_time;
    _touch_scroll_active = nullptr;
    _touch_pointer_id = -1;
    _touch_is_dragging = false;
    _touch_velocity = 0.0;
    if (!was_dragging) {
        // A tap is not taken, so a button below still gets its release and clicks.
        return false;
    }
    const qint64 now = now_msec();
    _has_dragged = true;
    _last_scroll_drag_time = now;
    if (QWidget* focus = QApplication::focusWidget()) {
        focus->clearFocus();
    }
    // The velocity does not decay while the pointer rests, so the time since the last step is
    // checked too: a finger that stops and then lifts starts no fling.
    if (std::abs(velocity) > FLING_MIN_SPEED && list && now - last_step <= RELEASE_PAUSE_MS) {
        fling(list, horizontal, velocity);
    }
    return true;
}

void KineticScroller::fling(QAbstractScrollArea* list, bool horizontal, double velocity)
{
    QScrollBar* bar = horizontal ? list->horizontalScrollBar() : list->verticalScrollBar();
    SceneTree* tree = SceneTree::get();
    if (!bar || !tree) {
        return;
    }
    const int limit = std::max(0, bar->maximum());
    // The end point is clamped to the bar's range. Close to an edge the glide covers a shorter way
    // in the same FLING_SECONDS.
    const int target = std::clamp(int(std::trunc(bar->value() + velocity * FLING_REACH_SECONDS)), 0, limit);
    // An earlier tween is ended first, or two of them would set bar values against each other.
    stop_fling();
    Tween* tween = tree->create_tween(bar);
    tween->tween_method([bar](const QVariant& value) { bar->setValue(int(std::lround(value.toDouble()))); },
                        double(bar->value()), double(target), FLING_SECONDS)
        .set_trans(Tween::Trans::Quad)
        .set_ease(Tween::Ease::Out);
    _touch_tween = tween;
}

void KineticScroller::stop_fling()
{
    if (_touch_tween) {
        _touch_tween->kill();
    }
    _touch_tween = nullptr;
}

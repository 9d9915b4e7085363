/*
 * Tracks held keys, mouse buttons and scripted actions, and answers static queries through one
 * current instance. Presses go through change_held, which notes the actions that were not held
 * before; these wait in a pending set until begin_physics_step hands them to the next fixed step.
 * Releases touch the held state alone, so a tap shorter than a step is still seen as a press.
 * While the mouse is captured, moves become offsets from the window's centre and the cursor is put
 * back there.
 */
#include "engine/Input.h"

#include "engine/os/Log.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {
// Set by the first instance made and cleared by that instance alone, so destroying a second one
// does not cut off the static queries.
Input* g_instance = nullptr;
}  // namespace

Input::Input(QObject* parent) : QObject(parent)
{
    if (g_instance) {
        Log::warning(QStringLiteral("Input: a second instance was created; the first one stays current."));
        return;
    }
    g_instance = this;
}

Input::~Input()
{
    // Takes the blank cursor off again if the mouse is still captured; otherwise this does
    // nothing.
    apply_mouse_mode(MouseMode::Visible);
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

Input* Input::get()
{
    return g_instance;
}

bool Input::is_action_pressed(const QString& action)
{
    return g_instance && g_instance->action_held(action);
}

// The set is replaced only in begin_physics_step, so the answer stays the same from one step's
// start to the next.
bool Input::is_action_just_pressed(const QString& action)
{
    return g_instance && g_instance->_step_presses.contains(action);
}

bool Input::is_key_pressed(Qt::Key key)
{
    return g_instance && g_instance->_keys.contains(int(key));
}

bool Input::is_mouse_button_pressed(Qt::MouseButton button)
{
    return g_instance && g_instance->_buttons.testFlag(button);
}

void Input::press_action(const QString& action)
{
    if (!g_instance) {
        return;
    }
    if (!g_instance->_map.has_action(action)) {
        Log::warning(QStringLiteral("Input: unknown action \"%1\".").arg(action));
        return;
    }
    // A scripted hold is kept apart from the keys and buttons: releasing a bound key does not end
    // it, and release_action does not let go of a key that is down.
    g_instance->change_held({action}, [&] { g_instance->_held_actions.insert(action); });
}

void Input::release_action(const QString& action)
{
    if (g_instance) {
        g_instance->_held_actions.remove(action);
    }
}

void Input::set_mouse_mode(MouseMode mode)
{
    if (g_instance) {
        g_instance->apply_mouse_mode(mode);
    }
}

Input::MouseMode Input::mouse_mode()
{
    return g_instance ? g_instance->_mouse_mode : MouseMode::Visible;
}

void Input::set_input_map(const InputMap& map)
{
    _map = map;
}

void Input::set_window(QWidget* window)
{
    _window = window;
}

void Input::handle_event(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key_event = static_cast<const QKeyEvent*>(event);
        // A held key repeats as press/release pairs; the key is still held throughout.
        if (key_event->isAutoRepeat() || key_event->key() == 0 || key_event->key() == Qt::Key_unknown) {
            return;
        }
        const int key = key_event->key();
        const QStringList actions = _map.actions_for_key(key);
        if (event->type() == QEvent::KeyPress) {
            // The key is recorded even when no action is bound to it, because is_key_pressed asks
            // about raw keys.
            change_held(actions, [&] { _keys.insert(key); });
        } else {
            _keys.remove(key);
        }
        return;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Qt delivers the second press of a double click as MouseButtonDblClick.
        const Qt::MouseButton button = static_cast<const QMouseEvent*>(event)->button();
        change_held(_map.actions_for_mouse_button(button), [&] { _buttons |= button; });
        return;
    }
    case QEvent::MouseButtonRelease:
        _buttons &= ~static_cast<const QMouseEvent*>(event)->button();
        return;
    case QEvent::MouseMove:
        if (_mouse_mode == MouseMode::Captured) {
            handle_captured_motion(static_cast<const QMouseEvent*>(event)->globalPosition());
        }
        return;
    default:
        return;
    }
}

void Input::begin_physics_step()
{
    // Emptying the pending set here makes each press count for one step: when a frame runs two
    // steps, the first sees the press and the second does not.
    _step_presses = std::exchange(_pending_presses, {});
}

void Input::release_all()
{
    _keys.clear();
    _buttons = Qt::NoButton;
    _held_actions.clear();
}

// An action is held while any one of its sources is, so with two bound keys down it ends when both
// are up.
bool Input::action_held(const QString& action) const
{
    if (_held_actions.contains(action) || (_buttons & _map.mouse_buttons_for(action))) {
        return true;
    }
    for (int key : _map.keys_for(action)) {
        if (_keys.contains(key)) {
            return true;
        }
    }
    return false;
}

template <class Change>
void Input::change_held(const QStringList& actions, Change change)
{
    // The check must come before the change, since afterwards every bound action would look held.
    // With two keys bound to one action, pressing the second while the first is down records no
    // new press.
    QStringList newly_pressed;
    for (const QString& action : actions) {
        if (!action_held(action)) {
            newly_pressed.append(action);
        }
    }
    change();
    for (const QString& action : newly_pressed) {
        _pending_presses.insert(action);
    }
}

void Input::apply_mouse_mode(MouseMode mode)
{
    // Qt keeps override cursors on a stack, so setting the same mode twice must not push a second
    // one that a single restore would leave behind.
    if (mode == _mouse_mode) {
        return;
    }
    _mouse_mode = mode;
    if (mode == MouseMode::Captured) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
        if (_window) {
            // Starting from the centre keeps the first move from being reported as a jump from
            // wherever the cursor was.
            QCursor::setPos(capture_centre());
        }
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void Input::handle_captured_motion(const QPointF& global_position)
{
    if (!_window) {
        return;
    }
    const QPoint centre = capture_centre();
    // The cursor is put back after each move, so the distance from the centre is the motion
    // itself: with the centre at (640, 360), a move to (645, 358) gives (5, -2).
    const QPointF relative = global_position - QPointF(centre);
    // Our own recentring comes back as a move onto the centre: no motion.
    if (relative.isNull()) {
        return;
    }
    QCursor::setPos(centre);
    emit mouse_motion(relative);
}

// Callers check _window first; there is no null check here.
QPoint Input::capture_centre() const
{
    return _window->mapToGlobal(_window->rect().center());
}

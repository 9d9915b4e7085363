/*
 * Turns key, mouse, wheel and touch events into camera angles, fire and jump requests and mouse
 * capture. An event goes through handle_early first and, if nothing took it, through handle_late;
 * both sort it by type into small handlers that share the finger sets, the capture mode held by
 * Input and the flag that mutes the capturing click. One-off requests go straight to the player's
 * simulation, while held state stays here until snapshot() copies it into a PlayerControls.
 * Fingers are let go in the early phase, so touch releases must reach it or a finger stays down.
 */
#include "arena/ArenaControls.h"

#include "arena/ArenaKeyTable.h"
#include "arena/TabScoreboard.h"
#include "arena/sim/LocalPlayerSim.h"
#include "audio/AudioManager.h"
#include "engine/Input.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// In decibels: -3 is about 0.71 of the normal amplitude, so letting go of Tab sounds softer than
// pressing it.
constexpr double TAB_RELEASE_CLICK_DB = -3.0;

void play_click(double volume_offset_db = 0.0)
{
    if (AudioManager* audio = AudioManager::get()) {
        audio->play_click(volume_offset_db);
    }
}

// Asked from Input each time and not cached here, so a mode changed elsewhere counts at once.
bool mouse_captured()
{
    return Input::mouse_mode() == Input::MouseMode::Captured;
}

}  // namespace

// The action names that snapshot() asks for, such as "move_forward" and "jump", must match the
// names in this table.
ArenaControls::ArenaControls(LocalPlayerSim& player, TabScoreboard* board) : _player(player), _board(board)
{
    // The actions these controls read are the game's: the engine's Input knows them from this table.
    if (Input* input = Input::get()) {
        input->set_input_map(ArenaKeyTable::input_map());
    }
}

// The casts rely on the event type, so a new case must go to a handler that expects that event
// class. Keys other than Tab pass through untouched.
bool ArenaControls::handle_early(QEvent* event, const Surroundings& around)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        return key->key() == Qt::Key_Tab && handle_tab(key, around);
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handle_touch_early(static_cast<QTouchEvent*>(event), around);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        return handle_mouse_early(event, around);
    default:
        return false;
    }
}

bool ArenaControls::handle_late(QEvent* event, const Surroundings& around)
{
    // After the match end this stops Escape as well as firing and jumping, so the key no longer
    // toggles the capture.
    if (around.match_ended) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return handle_mouse_late(static_cast<QMouseEvent*>(event), around);
    case QEvent::KeyPress:
        return handle_key_late(static_cast<QKeyEvent*>(event));
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return around.touch_enabled() && handle_touch_late(static_cast<QTouchEvent*>(event), around);
    default:
        return false;
    }
}

bool ArenaControls::handle_tab(QKeyEvent* key, const Surroundings& around)
{
    // Auto-repeat would replay the click while Tab is held. The event is still taken, so Tab does
    // not go on to move the keyboard focus between widgets.
    if (around.match_ended || key->isAutoRepeat()) {
        return true;
    }
    const bool open = key->type() == QEvent::KeyPress;
    play_click(open ? 0.0 : TAB_RELEASE_CLICK_DB);
    if (_board) {
        open ? _board->show_tab_scoreboard() : _board->hide_tab_scoreboard();
    }
    return true;
}

// Fire and jump fingers, and every finger's release. Releases are handled whatever the phase of
// the match, so a finger lifted during the countdown or after the end never stays "down". Drags
// of the camera finger (or of a fire finger while there is none) turn the camera here too: a
// finger taken by this phase never reaches the late one.
bool ArenaControls::handle_touch_early(QTouchEvent* touch, const Surroundings& around)
{
    if (touch->type() == QEvent::TouchCancel) {
        // keys() returns a copy, which matters because release_finger removes entries from the
        // same hash during the loop.
        const QList<int> fingers = _finger_positions.keys();
        for (int finger : fingers) {
            release_finger(finger);
        }
        // Also drops a hold set by press_fire_button, which has no finger in the sets. The cancel
        // is then passed on, so others can react to it too.
        clear_fingers();
        return false;
    }

    bool taken = false;
    // New presses act only once the countdown has reached zero; releases and camera drags do not
    // depend on it.
    const bool plays = around.touch_enabled() && !around.match_ended && around.start_countdown <= 0.0f;
    for (const QEventPoint& point : touch->points()) {
        const int finger = point.id();
        const QPointF at = point.globalPosition();
        switch (point.state()) {
        case QEventPoint::State::Released:
            // Must be asked before release_finger, which takes the finger out of the set.
            if (_fire_touch_indices.contains(finger)) {
                taken = true;
            }
            release_finger(finger);
            break;
        case QEventPoint::State::Pressed: {
            // Recorded even when play is blocked, so that a later drag of this finger is measured
            // from its real starting point.
            _finger_positions.insert(finger, at);
            if (!plays) {
                break;
            }
            const auto fire = std::find_if(around.fire_buttons.begin(), around.fire_buttons.end(),
                                           [&at](const QRectF& rect) { return rect.contains(at); });
            if (fire != around.fire_buttons.end()) {
                _fire_touch_indices.insert(finger);
                // The distance from the first rect is the button's index: 0 for the main button, 1
                // for the left one. If rects overlap, the first match wins.
                _fire_button_of_finger.insert(finger, int(fire - around.fire_buttons.begin()));
                _is_firing_held = true;
                _player.request_fire();
                taken = true;
            } else if (around.jump_button && around.jump_button->contains(at)) {
                _jump_touch_indices.insert(finger);
                _player.request_jump();
                taken = true;
            }
            break;
        }
        case QEventPoint::State::Updated: {
            // A finger with no stored position falls back to the current one, giving a zero delta
            // instead of a jump of the camera.
            const QPointF last = _finger_positions.value(finger, at);
            _finger_positions.insert(finger, at);
            // With a camera finger down, only that finger turns the view. Without one, a fire
            // finger can aim while it shoots.
            const bool turns = finger == _camera_touch_index ||
                               (_camera_touch_index == NO_FINGER && _fire_touch_indices.contains(finger));
            if (turns && around.touch_enabled() && !around.match_ended) {
                turn_camera(at - last, TOUCH_CAMERA_SENSITIVITY);
            }
            break;
        }
        default:
            break;
        }
    }
    return taken;
}

// The camera finger: a press on the right part of the screen that no widget took.
bool ArenaControls::handle_touch_late(QTouchEvent* touch, const Surroundings& around)
{
    bool taken = false;
    // On a screen starting at x = 0 and 1000 wide, the limit is 350; a press must lie strictly
    // right of it. The left offset is added because finger positions are global.
    const double min_x = around.screen.left() + around.screen.width() * CAMERA_FINGER_MIN_X;
    for (const QEventPoint& point : touch->points()) {
        const int finger = point.id();
        if (point.state() == QEventPoint::State::Pressed) {
            // The first suitable finger keeps the role until it is released; a second press on the
            // right is not taken here.
            if (_camera_touch_index == NO_FINGER && point.globalPosition().x() > min_x) {
                _camera_touch_index = finger;
                taken = true;
            }
        } else if (finger == _camera_touch_index) {
            taken = true;
        }
    }
    return taken;
}

// The one place where a single finger leaves all the sets, and harmless for an unknown id. With
// fire fingers 3 and 5 down, lifting 3 leaves firing held, and lifting 5 ends it. Lifting a finger
// that was not firing leaves the hold alone.
void ArenaControls::release_finger(int finger)
{
    _finger_positions.remove(finger);
    _fire_button_of_finger.remove(finger);
    _jump_touch_indices.remove(finger);
    if (_fire_touch_indices.remove(finger)) {
        _is_firing_held = !_fire_touch_indices.isEmpty();
    }
    if (finger == _camera_touch_index) {
        _camera_touch_index = NO_FINGER;
    }
}

bool ArenaControls::handle_mouse_early(QEvent* event, const Surroundings& around)
{
    // Handled before the other checks, so the left button counts again even if the match has ended
    // meanwhile. The release is never taken, so widgets still get it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            _ignore_left_until_release = false;
        }
        return false;
    }
    // With the mouse already captured the press must pass on to handle_mouse_late, which turns it
    // into a shot.
    if (around.is_phone || around.match_ended || mouse_captured()) {
        return false;
    }
    QPointF at;
    bool left = false;
    if (event->type() == QEvent::Wheel) {
        at = static_cast<QWheelEvent*>(event)->globalPosition();
    } else {
        auto* mouse = static_cast<QMouseEvent*>(event);
        at = mouse->globalPosition();
        left = mouse->button() == Qt::LeftButton;
    }
    // The callback is optional, and calling an empty std::function would throw.
    if (around.over_hud_button && around.over_hud_button(at)) {
        return false;
    }
    // A wheel turn or another button captures too, but only a left press needs to be muted until
    // its release.
    capture_mouse(left);
    return true;
}

// Left fires when the mouse is captured and captures it when it is free, so one click never does
// both. On a phone a left press without capture is left to others.
bool ArenaControls::handle_mouse_late(QMouseEvent* mouse, const Surroundings& around)
{
    if (mouse->button() == Qt::LeftButton) {
        if (mouse_captured()) {
            _player.request_fire();
            return true;
        }
        if (!around.is_phone) {
            capture_mouse(true);
            return true;
        }
        return false;
    }
    if (mouse->button() == Qt::RightButton && !around.is_phone && !mouse_captured()) {
        capture_mouse(false);
        return true;
    }
    return false;
}

bool ArenaControls::handle_key_late(QKeyEvent* key)
{
    if (key->key() == Qt::Key_Space) {
        // The request and click need ground under the player, but Space is taken either way. The
        // touch and on-screen jump buttons send their request without this check.
        if (_player._is_grounded) {
            _player.request_jump();
            play_click();
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        play_click();
        Input::set_mouse_mode(mouse_captured() ? Input::MouseMode::Visible : Input::MouseMode::Captured);
        return true;
    }
    return false;
}

void ArenaControls::on_mouse_motion(const QPointF& relative, bool match_ended)
{
    if (match_ended || !mouse_captured()) {
        return;
    }
    turn_camera(relative, MOUSE_SENSITIVITY);
}

// Dragging right lowers the yaw: 10 pixels of mouse motion give -1.6 degrees, 10 of touch -2.2.
// Pitch stops at the limit: from 54, 10 mouse pixels down would reach 55.6 and end at 55.
void ArenaControls::turn_camera(const QPointF& delta, float sensitivity)
{
    camera_yaw -= float(delta.x()) * sensitivity;
    camera_pitch = std::clamp(camera_pitch + float(delta.y()) * sensitivity, -PITCH_LIMIT, PITCH_LIMIT);
}

void ArenaControls::capture_mouse(bool by_left_button)
{
    Input::set_mouse_mode(Input::MouseMode::Captured);
    if (by_left_button) {
        // The button is still down at this moment; without the flag the next snapshot() would
        // report it as held and the capturing click would fire.
        _ignore_left_until_release = true;
    }
}

void ArenaControls::press_fire_button()
{
    // The hold keeps firing across steps, and the request covers a tap that ends before the next
    // snapshot().
    _is_firing_held = true;
    _player.request_fire();
}

void ArenaControls::release_fire_button()
{
    _is_firing_held = false;
}

void ArenaControls::press_jump_button()
{
    _player.request_jump();
}

// Searches the values, not the finger ids. Two fingers on one button keep it touched until both
// are lifted, and a finger that slides off still counts for the button it pressed.
bool ArenaControls::fire_button_touched(int index) const
{
    return std::find(_fire_button_of_finger.cbegin(), _fire_button_of_finger.cend(), index)
        != _fire_button_of_finger.cend();
}

// Fingers may still be on the glass. Their next move finds no stored position and no role, so it
// turns nothing.
void ArenaControls::clear_fingers()
{
    _fire_touch_indices.clear();
    _fire_button_of_finger.clear();
    _jump_touch_indices.clear();
    _finger_positions.clear();
    _camera_touch_index = NO_FINGER;
    _is_firing_held = false;
}

PlayerControls ArenaControls::snapshot(bool is_phone, bool fire_button_pressed, const QVector2D& joystick)
{
    // A release that never reached us (focus lost while held) must not keep the button ignored.
    if (!Input::is_mouse_button_pressed(Qt::LeftButton)) {
        _ignore_left_until_release = false;
    }
    PlayerControls controls;
    controls.move_forward = Input::is_action_pressed(QStringLiteral("move_forward"));
    controls.move_backward = Input::is_action_pressed(QStringLiteral("move_backward"));
    controls.move_left = Input::is_action_pressed(QStringLiteral("move_left"));
    controls.move_right = Input::is_action_pressed(QStringLiteral("move_right"));
    controls.fire_action_held = Input::is_action_pressed(QStringLiteral("fire"));
    // Jump is read as a fresh press, unlike the actions around it, which stay true while held.
    controls.jump_pressed = Input::is_action_just_pressed(QStringLiteral("jump"));
    controls.is_phone = is_phone;
    controls.mouse_captured = mouse_captured();
    controls.mouse_left_held = Input::is_mouse_button_pressed(Qt::LeftButton) && !_ignore_left_until_release;
    controls.is_firing_held = _is_firing_held;
    controls.fire_touch_active = !_fire_touch_indices.isEmpty();
    controls.fire_button_pressed = fire_button_pressed;
    controls.joystick = joystick;
    controls.camera_yaw = camera_yaw;
    controls.camera_pitch = camera_pitch;
    return controls;
}

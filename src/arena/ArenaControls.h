#pragma once
// The arena's controls: keyboard, mouse and touch turned into camera angles, requests and mouse capture.

#include "arena/sim/PlayerControls.h"

#include <QHash>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QVector2D>

#include <functional>
#include <optional>
#include <vector>

class LocalPlayerSim;
class TabScoreboard;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QTouchEvent;

// Sees input in the screen's two phases: early (before any widget) and late (what no widget
// took). It owns the camera angles and the finger sets; the jump and fire requests go to the
// own player's simulation, which reads and clears them in its fixed step. Positions are global
// screen coordinates throughout, so the caller only has to report where things are.
class ArenaControls {
public:
    static constexpr float MOUSE_SENSITIVITY = 0.16f;
    static constexpr float TOUCH_CAMERA_SENSITIVITY = 0.22f;
    static constexpr float PITCH_LIMIT = 55.0f;
    // A finger pressed right of this share of the screen's width turns the camera.
    static constexpr float CAMERA_FINGER_MIN_X = 0.35f;
    static constexpr int NO_FINGER = -1;

    // What the controls need to know about the screen at the moment of an event.
    struct Surroundings {
        bool is_phone = false;
        bool touch_controls_shown = false;
        bool match_ended = false;
        float start_countdown = 0.0f;
        // The visible screen, in global coordinates.
        QRectF screen;
        // The fire buttons (the main one first, then the left one) and the jump button, in global
        // coordinates; a hidden or missing button has an empty rect.
        std::vector<QRectF> fire_buttons;
        std::optional<QRectF> jump_button;
        // Whether a press here belongs to one of the HUD's own buttons (leave, language, sound,
        // touch toggle), which a click on must reach instead of capturing the mouse.
        std::function<bool(const QPointF& global)> over_hud_button;

        bool touch_enabled() const { return is_phone || touch_controls_shown; }
    };

    // Tab shows `board` while held; without one Tab only clicks. The player and the board must
    // outlive the controls.
    explicit ArenaControls(LocalPlayerSim& player, TabScoreboard* board = nullptr);

    // Early phase: Tab, fire and jump fingers, the capturing click. True takes the event.
    bool handle_early(QEvent* event, const Surroundings& around);
    // Late phase: fire click, Space, Escape and the camera finger. True takes the event.
    bool handle_late(QEvent* event, const Surroundings& around);
    // Relative motion of the captured mouse, in pixels.
    void on_mouse_motion(const QPointF& relative, bool match_ended);

    // The on-screen buttons' own press and release.
    void press_fire_button();
    void release_fire_button();
    void press_jump_button();

    // Lets go of every finger, as at the match end and reset, so nothing keeps firing.
    void clear_fingers();

    // Whether a finger that pressed this fire button (its index in Surroundings::fire_buttons),
    // or the jump button, is still down: the button then shows its pressed look.
    bool fire_button_touched(int index) const;
    bool jump_button_touched() const { return !_jump_touch_indices.isEmpty(); }

    // This step's controls: held actions, mouse, fingers, the joystick and the camera angles.
    PlayerControls snapshot(bool is_phone, bool fire_button_pressed, const QVector2D& joystick);

    // Degrees: yaw is not limited, pitch stays within ±PITCH_LIMIT; positive pitch looks down.
    float camera_yaw = 0.0f;
    float camera_pitch = 0.0f;
    int _camera_touch_index = NO_FINGER;
    QSet<int> _fire_touch_indices;
    // Which fire button each fire finger pressed, and the fingers on the jump button.
    QHash<int, int> _fire_button_of_finger;
    QSet<int> _jump_touch_indices;
    bool _is_firing_held = false;
    // The click that captured the mouse must not fire: the left button counts again once released.
    bool _ignore_left_until_release = false;

private:
    bool handle_tab(QKeyEvent* key, const Surroundings& around);
    bool handle_touch_early(QTouchEvent* touch, const Surroundings& around);
    bool handle_touch_late(QTouchEvent* touch, const Surroundings& around);
    bool handle_mouse_early(QEvent* event, const Surroundings& around);
    bool handle_mouse_late(QMouseEvent* mouse, const Surroundings& around);
    bool handle_key_late(QKeyEvent* key);
    void release_finger(int finger);
    void turn_camera(const QPointF& delta, float sensitivity);
    void capture_mouse(bool by_left_button);

    LocalPlayerSim& _player;
    TabScoreboard* _board = nullptr;
    // Where each finger down was last seen, for the drag of the next event.
    QHash<int, QPointF> _finger_positions;
};

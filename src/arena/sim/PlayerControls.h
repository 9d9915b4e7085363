#pragma once
// What the controls say in one fixed step: actions, mouse, fire buttons, joystick and camera angles.

#include <QVector2D>

// The arena fills one of these from its input state before each fixed step. Requests that the
// step itself clears (jump, fire, the fire buffer) live on LocalPlayerSim instead.
struct PlayerControls {
    // Actions held in this step.
    bool move_forward = false;
    bool move_backward = false;
    bool move_left = false;
    bool move_right = false;
    bool fire_action_held = false;
    // The action "jump" was pressed in this step.
    bool jump_pressed = false;

    bool is_phone = false;
    bool mouse_captured = false;
    bool mouse_left_held = false;

    // `_is_firing_held`: a fire button or fire finger is held down.
    bool is_firing_held = false;
    // At least one finger is on a fire button.
    bool fire_touch_active = false;
    // Either on-screen fire button shows its pressed state.
    bool fire_button_pressed = false;

    // The joystick's output: x to the right, y downward on screen.
    QVector2D joystick;

    // Degrees; at yaw ψ the view looks along (sin ψ, 0, cos ψ); a positive pitch looks down.
    float camera_yaw = 0.0f;
    float camera_pitch = 0.0f;
};

#pragma once
// What the player holds right now: keys, mouse buttons and named actions, with per-step presses.

#include "engine/InputMap.h"

#include <QHash>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QString>

class QEvent;
class QWidget;

// The SceneTree makes the one instance and feeds it every key and mouse event of the main window.
// The static queries answer "not pressed" while no instance exists.
class Input : public QObject {
    Q_OBJECT

public:
    enum class MouseMode {
        Visible,
        Captured,  // cursor hidden and kept in the window; motion comes as mouse_motion
    };

    explicit Input(QObject* parent = nullptr);
    ~Input() override;

    static Input* get();

    static bool is_action_pressed(const QString& action);
    // True during the fixed step that follows a press, even when the press was released before it.
    static bool is_action_just_pressed(const QString& action);
    static bool is_key_pressed(Qt::Key key);
    static bool is_mouse_button_pressed(Qt::MouseButton button);

    // Holds or lets go of an action as if one of its bindings were pressed.
    static void press_action(const QString& action);
    static void release_action(const QString& action);

    static void set_mouse_mode(MouseMode mode);
    static MouseMode mouse_mode();

    const InputMap& input_map() const { return _map; }
    // The game's key table: the engine names no action of its own.
    void set_input_map(const InputMap& map);

    // Fed by the SceneTree.
    void set_window(QWidget* window);
    void handle_event(const QEvent* event);
    void begin_physics_step();
    // Lets go of everything, as when the window loses focus: a key released elsewhere never
    // reaches us, and it must not stay held.
    void release_all();

signals:
    // Relative motion while the mouse is captured, in pixels.
    void mouse_motion(QPointF relative);

private:
    bool action_held(const QString& action) const;
    // Runs a change of held state and records the actions it newly pressed.
    template <class Change>
    void change_held(const QStringList& actions, Change change);
    void apply_mouse_mode(MouseMode mode);
    void handle_captured_motion(const QPointF& global_position);
    QPoint capture_centre() const;

    InputMap _map;
    QSet<int> _keys;
    Qt::MouseButtons _buttons;
    QSet<QString> _held_actions;  // pressed through press_action
    QSet<QString> _pending_presses;  // pressed since the current fixed step began
    QSet<QString> _step_presses;  // what the current fixed step sees as just pressed
    QPointer<QWidget> _window;
    MouseMode _mouse_mode = MouseMode::Visible;
};

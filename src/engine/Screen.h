#pragma once
// A running screen: the widget that fills the main window under every layer, with the frame hooks.

#include <QWidget>

class QEvent;

// Optional operations of a screen are Qt invokable methods; callers look them up by name.
class Screen : public QWidget {
    Q_OBJECT

public:
    explicit Screen(QWidget* parent = nullptr);

    // Called once the screen is current and shown.
    virtual void _ready() {}
    // Called just before the screen is deleted, while it is still whole.
    virtual void _exit_tree() {}
    // Every unpaused frame.
    virtual void _process(double /*delta*/) {}
    // Every unpaused fixed step (SceneTree::PHYSICS_STEP).
    virtual void _physics_process(double /*step*/) {}

    // Early phase: every key, mouse, wheel and touch event aimed at the main window or anything
    // in it, before any widget sees it. Returning true takes the event. Touch points carry their
    // finger ids (QEventPoint::id); a TouchCancel releases every finger.
    virtual bool _input(QEvent* /*event*/) { return false; }
    // Late phase: key, mouse, wheel and touch events that no widget took. Keys come here when
    // they reach the main window untaken (the screen itself never needs focus); mouse and wheel
    // events when they come up to the screen untaken; touches unless they begin over a control,
    // which gets them as Qt's mouse press instead. Returning true accepts the event (a TouchBegin
    // accepted here brings the rest of that touch to the screen).
    virtual bool _unhandled_input(QEvent* /*event*/) { return false; }

    static bool is_input_event(const QEvent* event);
    static bool is_key_event(const QEvent* event);
    // A widget that takes presses of its own: buttons, sliders, spin boxes, option lists, text
    // fields and scroll areas. Containers, labels and frames are not.
    static bool is_control(const QWidget* widget);
    // Whether the screen's widget under the global point is, or lies inside, a control.
    bool is_over_control(const QPointF& global_position) const;

protected:
    bool event(QEvent* event) override;
};

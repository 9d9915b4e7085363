#pragma once
// Turns a previewed character about its vertical axis while the pointer is dragged across the
// preview: 0.012 radians per pixel, a drag to the right turning it by a positive angle.

#include "engine/render3d/Node3D.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// The preview takes every press, drag and release that reaches it, so nothing behind it (a list
// that would scroll) sees them. The node is looked up at each motion: a rebuilt preview has a
// new one, and without one the motion does nothing.
class CharacterDragTurn : public QObject {
    Q_OBJECT

public:
    static constexpr double RADIANS_PER_PIXEL = 0.012;

    CharacterDragTurn(QWidget* preview, std::function<Node3D*()> character, QObject* parent = nullptr);

    bool is_dragging() const { return _is_dragging_store_char; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start(double x);
    void move_to(double x);

    QPointer<QWidget> _preview;
    std::function<Node3D*()> _character;
    bool _is_dragging_store_char = false;
    double _drag_prev_x = 0.0;
};

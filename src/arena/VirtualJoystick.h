#pragma once
// The on-screen movement stick: a round base in the HUD whose knob follows one finger or the mouse.

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVector2D>

class QWidget;

// Watches the layout's base widget (which keeps its look and place) and moves its "Knob" child.
// `output` has x to the right and y downward on screen, length 0 at rest and 1 at the rim; the
// own player's step reads it every fixed step and applies its own dead zone.
class VirtualJoystick : public QObject {
    Q_OBJECT

public:
    explicit VirtualJoystick(QWidget* base, QObject* parent = nullptr);

    QVector2D output() const { return _output; }
    bool is_held() const { return _finger != NO_FINGER; }
    // Lets go, as when the controls are hidden or the match ends.
    void reset();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int NO_FINGER = -2;
    static constexpr int MOUSE_FINGER = -1;

    void follow(const QPointF& local);
    void place_knob();

    QPointer<QWidget> _base;
    QPointer<QWidget> _knob;
    QVector2D _output;
    int _finger = NO_FINGER;
};

/*
 * Turns mouse and touch events on the base widget into a stick vector. The event filter lets one
 * pointer at a time claim the stick through _finger; follow() turns that pointer's position into
 * _output, and place_knob() draws the knob from it. Release, cancel and hiding all end in reset(),
 * which frees the stick and centres the knob.
 */
#include "arena/VirtualJoystick.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

VirtualJoystick::VirtualJoystick(QWidget* base, QObject* parent) : QObject(parent), _base(base)
{
    if (!_base) {
        return;
    }
    _knob = _base->findChild<QWidget*>(QStringLiteral("Knob"), Qt::FindDirectChildrenOnly);
    _base->setAttribute(Qt::WA_AcceptTouchEvents);
    _base->installEventFilter(this);
}

void VirtualJoystick::reset()
{
    _finger = NO_FINGER;
    _output = {};
    place_knob();
}

bool VirtualJoystick::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _base) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Mouse events synthesized from touches are left alone, since the touch branch already
        // handles the finger.
        if (mouse->source() != Qt::MouseEventNotSynthesized) {
            return false;
        }
        if (event->type() == QEvent::MouseButtonPress && _finger == NO_FINGER) {
            _finger = MOUSE_FINGER;
        }
        // Moves without a press, and mouse events while a finger holds the stick, are not ours.
        if (_finger != MOUSE_FINGER) {
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            reset();
        } else {
            follow(mouse->position());
        }
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        if (event->type() == QEvent::TouchCancel) {
            reset();
            return true;
        }
        auto* touch = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& point : touch->points()) {
            // The first finger pressed claims the stick; others are passed over until it lifts.
            if (_finger == NO_FINGER && point.state() == QEventPoint::State::Pressed) {
                _finger = point.id();
            }
            if (point.id() != _finger) {
                continue;
            }
            if (point.state() == QEventPoint::State::Released) {
                reset();
            } else {
                follow(point.position());
            }
        }
        return true;
    }
    // A hidden base may never see the release, so the stick must not stay pushed.
    case QEvent::Hide:
        reset();
        return false;
    default:
        return false;
    }
}

void VirtualJoystick::follow(const QPointF& local)
{
    if (!_base) {
        return;
    }
    const float radius = float(std::min(_base->width(), _base->height())) / 2.0f;
    if (radius <= 0.0f) {
        return;
    }
    const QPointF centre(_base->width() / 2.0, _base->height() / 2.0);
    // On a 200 by 100 base the radius is 50 and the centre (100, 50): a pointer at (125, 50) gives
    // (0.5, 0), one at (200, 50) gives length 2 and is cut to 1.
    QVector2D push(QPointF(local - centre) / radius);
    if (push.length() > 1.0f) {
        push.normalize();
    }
    _output = push;
    place_knob();
}

void VirtualJoystick::place_knob()
{
    if (!_base || !_knob) {
        return;
    }
    const float radius = float(std::min(_base->width(), _base->height())) / 2.0f;
    const QPointF centre(_base->width() / 2.0, _base->height() / 2.0);
    // move() sets the top left corner, hence the half knob size taken off.
    const QPointF at = centre + (_output * radius).toPointF() - QPointF(_knob->width() / 2.0, _knob->height() / 2.0);
    _knob->move(at.toPoint());
}

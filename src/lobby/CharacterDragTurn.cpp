/*
 * Watches a preview widget through an event filter and turns mouse and touch drags into a Y
 * rotation of the character node. A press stores the position, a move adds the distance since the
 * previous event, and a release or a touch cancel ends the drag. Mouse and touch share one drag
 * flag and one last x.
 */
#include "lobby/CharacterDragTurn.h"

#include <QMouseEvent>
#include <QTouchEvent>

namespace {

constexpr double RADIANS_TO_DEGREES = 180.0 / 3.14159265358979323846;

}  // namespace

CharacterDragTurn::CharacterDragTurn(QWidget* preview, std::function<Node3D*()> character, QObject* parent)
    : QObject(parent), _preview(preview), _character(std::move(character))
{
    if (_preview) {
        // Without this attribute Qt sends the widget no touch events, and the touch cases of the
        // filter would not run.
        _preview->setAttribute(Qt::WA_AcceptTouchEvents);
        _preview->installEventFilter(this);
    }
}

void CharacterDragTurn::start(double x)
{
    _is_dragging_store_char = true;
    _drag_prev_x = x;
}

void CharacterDragTurn::move_to(double x)
{
    if (!_is_dragging_store_char) {
        return;
    }
    Node3D* character = _character ? _character() : nullptr;
    if (character) {
        QVector3D turn = character->rotation_degrees();
        // For example, a move of 10 pixels to the right adds 0.12 radians, about 6.9 degrees.
        turn.setY(float(turn.y() + (x - _drag_prev_x) * RADIANS_PER_PIXEL * RADIANS_TO_DEGREES));
        character->set_rotation_degrees(turn);
    }
    // Updated even without a node, so a character that appears during the drag does not jump by
    // the distance already covered.
    _drag_prev_x = x;
}

bool CharacterDragTurn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != _preview) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // Qt sends a double-click in place of the second press, so a quick second drag has to start
    // here too.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            start(mouse->position().x());
        }
        event->accept();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            move_to(mouse->position().x());
        }
        event->accept();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) {
            _is_dragging_store_char = false;
        }
        event->accept();
        return true;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        const auto* touch = static_cast<const QTouchEvent*>(event);
        if (event->type() == QEvent::TouchCancel) {
            _is_dragging_store_char = false;
        } else if (!touch->points().isEmpty()) {
            const QEventPoint& point = touch->points().first();
            if (point.state() == QEventPoint::State::Pressed) {
                start(point.position().x());
            } else if (point.state() == QEventPoint::State::Released) {
                _is_dragging_store_char = false;
            } else {
                move_to(point.position().x());
            }
        }
        event->accept();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

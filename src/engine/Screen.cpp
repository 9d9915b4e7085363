#include "engine/Screen.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTouchEvent>

Screen::Screen(QWidget* parent) : QWidget(parent)
{
    // Lets touches that no child takes reach the screen as touches. A TouchBegin the screen does
    // not accept still turns into mouse events for the buttons underneath.
    setAttribute(Qt::WA_AcceptTouchEvents);
}

bool Screen::is_input_event(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

bool Screen::is_key_event(const QEvent* event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

bool Screen::is_control(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget)
        || qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractScrollArea*>(widget);
}

bool Screen::is_over_control(const QPointF& global_position) const
{
    for (const QWidget* widget = childAt(mapFromGlobal(global_position).toPoint()); widget && widget != this;
         widget = widget->parentWidget()) {
        if (is_control(widget)) {
            return true;
        }
    }
    return false;
}

namespace {

// Qt turns a touch that no widget accepts into mouse events for the widget under it, and buttons
// take touches only that way: a touch that begins over a control must stay unaccepted here.
bool begins_over_control(const Screen& screen, const QEvent* event)
{
    if (event->type() != QEvent::TouchBegin) {
        return false;
    }
    for (const QEventPoint& point : static_cast<const QTouchEvent*>(event)->points()) {
        if (point.state() == QEventPoint::State::Pressed && screen.is_over_control(point.globalPosition())) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Screen::event(QEvent* event)
{
    if (!is_input_event(event)) {
        return QWidget::event(event);
    }
    // The screen's own handlers go first; what they leave ignored is unhandled input. Keys go on
    // to the main window, whose late phase the tree delivers, so they are not offered here too.
    const bool result = QWidget::event(event);
    if (event->isAccepted() || is_key_event(event) || begins_over_control(*this, event)) {
        return result;
    }
    if (_unhandled_input(event)) {
        event->accept();
        return true;
    }
    return result;
}

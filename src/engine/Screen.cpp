#include "engine/Screen.h"

#include <QEvent>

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

bool Screen::event(QEvent* event)
{
    if (!is_input_event(event)) {
        return QWidget::event(event);
    }
    // The screen's own handlers go first; what they leave ignored is unhandled input.
    const bool result = QWidget::event(event);
    if (event->isAccepted()) {
        return result;
    }
    if (_unhandled_input(event)) {
        event->accept();
        return true;
    }
    return result;
}

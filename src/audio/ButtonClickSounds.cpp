#include "audio/ButtonClickSounds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QInputDevice>
#include <QMouseEvent>
#include <QTouchEvent>

namespace {

// Buttons of every kind, and option lists (combo boxes), which open on a press like a button.
QWidget* pressable(QObject* watched)
{
    if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
        return button;
    }
    return qobject_cast<QComboBox*>(watched);
}

}  // namespace

ButtonClickSounds::ButtonClickSounds(std::function<void()> on_press, QObject* parent)
    : QObject(parent), _on_press(std::move(on_press))
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

ButtonClickSounds::~ButtonClickSounds()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
    }
}

bool ButtonClickSounds::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Qt hands the second press of a double click to widgets as a double-click event alone.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::TouchBegin) {
        return false;
    }
    QWidget* button = pressable(watched);
    // A disabled button is not pressed; Qt hands its presses on to the parent instead.
    if (!button || !button->isEnabled()) {
        return false;
    }

    if (type == QEvent::TouchBegin) {
        _touched_button = button;
        _touch_timestamp = static_cast<QTouchEvent*>(event)->timestamp();
        _on_press();
        return false;
    }

    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Buttons are pressed with the primary button only.
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    const bool from_touch = mouse->device() && mouse->device()->type() == QInputDevice::DeviceType::TouchScreen;
    if (from_touch && _touched_button == button && mouse->timestamp() == _touch_timestamp) {
        return false;
    }
    _on_press();
    return false;
}

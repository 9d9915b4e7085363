/*
 * Two event filters do the work, one on the parent and one on the window: a resize of the parent
 * or a show of the window refits it, and presses, releases, double clicks and wheel turns that
 * reach the window itself stop there. The helper is a child of the window, so Qt deletes it along
 * with the window.
 */
#include "lobby/LayoutOverlay.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

void LayoutOverlay::attach(QWidget* window)
{
    // The constructor uses the parent without a test, so a window that has none gets no helper
    // here.
    if (window && window->parentWidget()) {
        new LayoutOverlay(window);
    }
}

LayoutOverlay::LayoutOverlay(QWidget* window) : QObject(window), _window(window)
{
    QWidget* parent = window->parentWidget();
    // A window placed in its parent's layout would push the screen's content aside.
    if (QLayout* layout = parent->layout()) {
        layout->removeWidget(window);
    }
    window->setAttribute(Qt::WA_StyledBackground);
    window->setGeometry(parent->rect());
    parent->installEventFilter(this);
    window->installEventFilter(this);
}

bool LayoutOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _window->parentWidget() && event->type() == QEvent::Resize) {
        _window->setGeometry(_window->parentWidget()->rect());
    } else if (watched == _window && event->type() == QEvent::Show) {
        _window->setGeometry(_window->parentWidget()->rect());
        _window->raise();
    } else if (watched == _window && (event->type() == QEvent::MouseButtonPress
                                      || event->type() == QEvent::MouseButtonRelease
                                      || event->type() == QEvent::MouseButtonDblClick
                                      || event->type() == QEvent::Wheel)) {
        // Presses on the backdrop end here rather than reaching the screen behind.
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

#include "support/ScreenDriver.h"

#include "peer/PeerGame.h"
#include "peer/PeerServer.h"
#include "engine/SceneTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace ScreenDriver {

bool play_until(SceneTree& tree, PeerServer* server, const std::function<bool()>& done, int max_ms, double frame)
{
    QElapsedTimer wall;
    wall.start();
    while (!done()) {
        if (wall.elapsed() > max_ms) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (PeerGame* game = server ? server->game() : nullptr) {
            game->advance(frame);
        }
        tree.advance(frame);
    }
    return true;
}

void play_seconds(SceneTree& tree, PeerServer* server, double seconds, double frame)
{
    int frames = int(seconds / frame);
    play_until(tree, server, [&frames] { return frames-- <= 0; }, 60000, frame);
}

bool click_on_screen(QWidget* window, QWidget* widget)
{
    if (!widget || !widget->isVisible()) {
        return false;
    }
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget* hit = window->childAt(at);
    if (hit != widget && !widget->isAncestorOf(hit)) {
        return false;
    }
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    return true;
}

bool click_scrolled_into_view(QWidget* window, QWidget* widget)
{
    QCoreApplication::processEvents();
    if (widget) {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->ensureWidgetVisible(widget);
                QCoreApplication::processEvents();
                break;
            }
        }
    }
    return click_on_screen(window, widget);
}

}  // namespace ScreenDriver

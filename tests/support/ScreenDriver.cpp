/*
 * Steps a scene tree by hand and sends presses to its window. play_until() repeats one round of
 * socket events, one step of the peer's game and one of the tree; play_seconds() is the same loop
 * with a frame count as its condition. Clicks and taps share reachable_centre(), which turns down
 * a widget that a person could not hit, so false from them means that no click or touch was sent.
 */
#include "support/ScreenDriver.h"

#include "peer/PeerGame.h"
#include "peer/PeerServer.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointingDevice>
#include <QScrollArea>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <optional>

namespace ScreenDriver {

bool play_until(SceneTree& tree, PeerServer* server, const std::function<bool()>& done, int max_ms, double frame)
{
    QElapsedTimer wall;
    wall.start();
    // The condition is tested before the first frame and ahead of the time limit, so one that
    // already holds costs no frame and wins over an expired clock.
    while (!done()) {
        if (wall.elapsed() > max_ms) {
            return false;
        }
        // The 5 ms cap keeps a steady stream of events from holding back the next frame.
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
    // Cut down to whole frames: 0.5 s at 1/60 s gives 30. The condition counts down once per turn,
    // so 30 frames run unless the minute ends first; zero or less runs none.
    int frames = int(seconds / frame);
    play_until(tree, server, [&frames] { return frames-- <= 0; }, 60000, frame);
}

namespace {

// The widget's centre in the window's coordinates when a press there lands on it; nothing when it
// is hidden or something else lies over that point.
std::optional<QPoint> reachable_centre(QWidget* window, QWidget* widget)
{
    if (!widget || !widget->isVisible()) {
        return std::nullopt;
    }
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QWidget* hit = window->childAt(at);
    // childAt() gives the deepest widget, so a label inside a button counts as the button. With no
    // child at that point it gives null, which is turned down too.
    if (hit != widget && !widget->isAncestorOf(hit)) {
        return std::nullopt;
    }
    return at;
}

}  // namespace

bool click_on_screen(QWidget* window, QWidget* widget)
{
    const std::optional<QPoint> at = reachable_centre(window, widget);
    if (!at) {
        return false;
    }
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, *at);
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
                // Only the nearest scroll area is moved, not one further out.
                break;
            }
        }
    }
    return click_on_screen(window, widget);
}

bool click_with_free_mouse(QWidget* window, QWidget* button)
{
    if (Input::mouse_mode() == Input::MouseMode::Captured) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        if (Input::mouse_mode() == Input::MouseMode::Captured) {
            return false;
        }
    }
    return click_on_screen(window, button);
}

QPointingDevice* touch_screen()
{
    // Made on the first call and kept, so a press and its release come from the same device.
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

bool tap_on_screen(QWidget* window, QWidget* widget, const std::function<void()>& between)
{
    const std::optional<QPoint> at = reachable_centre(window, widget);
    if (!at) {
        return false;
    }
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // the press has arrived before between() runs.
    QTest::touchEvent(window->windowHandle(), touch_screen()).press(0, *at);
    if (between) {
        between();
    }
    // Lifts at the point found before between() ran, even if the widget has moved since.
    QTest::touchEvent(window->windowHandle(), touch_screen()).release(0, *at);
    return true;
}

}  // namespace ScreenDriver

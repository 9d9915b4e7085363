#pragma once
// Plays a screen the way a person and a running server would: frames of the client's clock (and of
// the peer server's game) while the sockets deliver, and clicks through the window.

#include <functional>

class PeerServer;
class QPointingDevice;
class QWidget;
class SceneTree;

namespace ScreenDriver {

// Delivers what arrived, then steps the peer's game (when a server is given and runs one) and the
// tree by one frame, until done holds; false once max_ms of wall time have passed.
bool play_until(SceneTree& tree, PeerServer* server, const std::function<bool()>& done, int max_ms, double frame);

// Plays this many seconds of frames the same way (at most a minute of wall time).
void play_seconds(SceneTree& tree, PeerServer* server, double seconds, double frame);

// Clicks the widget's centre through the window, as a mouse would: false, and no click, when it is
// hidden or something else lies over that point.
bool click_on_screen(QWidget* window, QWidget* widget);

// The same, after letting a widget just made be placed by its layout and scrolling it into view in
// the scroll area that holds it.
bool click_scrolled_into_view(QWidget* window, QWidget* widget);

// Clicks a button of the arena's HUD as a desktop player reaches it. While the arena holds the
// mouse captured its cursor is hidden and held at the middle of the view, so the player first frees
// it with Escape on the window; then the left button at the button's centre. False, and no click,
// when Escape leaves the mouse captured or the button is hidden or covered.
bool click_with_free_mouse(QWidget* window, QWidget* button);

// The touch screen the tests' fingers press on (Qt keeps input devices for the life of the program).
QPointingDevice* touch_screen();

// Finger 0 down on the window at the widget's centre, between() (frames of the clock, say), then up
// there: false, and no touch, when it is hidden or something else lies over that point.
bool tap_on_screen(QWidget* window, QWidget* widget, const std::function<void()>& between = {});

}  // namespace ScreenDriver

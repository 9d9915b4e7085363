#pragma once
// Plays a screen the way a person and a running server would: frames of the client's clock (and of
// the peer server's game) while the sockets deliver, and clicks through the window.

#include <functional>

class PeerServer;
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

}  // namespace ScreenDriver

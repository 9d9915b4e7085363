#pragma once
// Steps a manual frame clock while real sockets deliver, for tests that talk to the peer server.

#include <functional>

class SceneTree;

namespace FramePump {

// Alternates delivering what the sockets received with one frame of the clock until the
// condition holds; false once max_ms of wall time have passed. The clock, not the wall time,
// drives every timer of the client, so timing rules stay exact.
bool frames_until(SceneTree& tree, const std::function<bool()>& done, int max_ms, double frame);

}  // namespace FramePump

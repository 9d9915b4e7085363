#include "engine/SceneTimer.h"

namespace {
// Frame deltas summed in floating point land a hair short of round times: 60 frames of 1/60 s
// must still reach a one-second timer on the 60th frame.
constexpr double TIME_EPSILON = 1e-9;
}  // namespace

SceneTimer::SceneTimer(double seconds, QObject* owner, std::function<void()> on_timeout,
                       ProcessMode mode, quint64 born_in_frame, QObject* parent)
    : QObject(parent),
      _time_left(seconds),
      _owner(owner),
      _has_owner(owner != nullptr),
      _on_timeout(std::move(on_timeout)),
      _mode(mode),
      _born_in_frame(born_in_frame)
{
}

bool SceneTimer::advance(double delta)
{
    if (_done || owner_died()) {
        return true;
    }
    _time_left -= delta;
    if (_time_left > TIME_EPSILON) {
        return false;
    }
    _time_left = 0.0;
    // Spent before the callback runs, so a cancel() from inside it changes nothing.
    _done = true;
    if (_on_timeout) {
        _on_timeout();
    }
    emit timeout();
    return true;
}

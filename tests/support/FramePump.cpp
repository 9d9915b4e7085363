/*
 * Processes Qt events and then advances the tree by one fixed frame, testing the condition after
 * each half so that success is noticed without a further step.
 */
#include "support/FramePump.h"

#include "engine/SceneTree.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace FramePump {

bool frames_until(SceneTree& tree, const std::function<bool()>& done, int max_ms, double frame)
{
    QElapsedTimer clock;
    clock.start();
    // With max_ms at 0 the condition is never tried.
    while (clock.elapsed() < max_ms) {
        QCoreApplication::processEvents();
        if (done()) {
            return true;
        }
        tree.advance(frame);
        if (done()) {
            return true;
        }
    }
    return false;
}

}  // namespace FramePump

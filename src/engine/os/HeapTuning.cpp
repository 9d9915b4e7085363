#include "engine/os/HeapTuning.h"

#include "engine/SceneTree.h"
#include "engine/os/IdleCode.h"

#include <QThreadPool>

#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapTuning::return_large_blocks_to_the_system()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
    mallopt(M_TRIM_THRESHOLD, LARGE_BLOCK_BYTES);
#endif
}

void HeapTuning::return_free_pages_to_the_system()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HeapTuning::release_free_pages_periodically(SceneTree& tree, const QByteArray& compiler)
{
    const auto release_compiler = [compiler] {
        QThreadPool::globalInstance()->start([compiler] { IdleCode::release(compiler); });
    };
    // A new screen compiles most of its shaders in its first frames and the rest as things first
    // appear: its compiler's code is let go once those first frames are drawn, and again a moment
    // later, instead of at the next turn of the interval.
    auto frames_on_screen = std::make_shared<int>(-1);
    QObject::connect(&tree, &SceneTree::scene_changed, &tree, [&tree, frames_on_screen, release_compiler](const QString&) {
        *frames_on_screen = 0;
        tree.create_timer(SCREEN_SETTLE_SECONDS, &tree, release_compiler, ProcessMode::Always);
    });
    QObject::connect(&tree, &SceneTree::process_frame, &tree,
                     [frames_on_screen, release_compiler, compiler, since_release = 0.0](double delta) mutable {
        if (*frames_on_screen >= 0 && ++*frames_on_screen > FIRST_FRAMES) {
            *frames_on_screen = -1;
            release_compiler();
        }
        since_release += delta;
        if (since_release < RELEASE_INTERVAL_SECONDS) {
            return;
        }
        since_release = 0.0;
        QThreadPool::globalInstance()->start([compiler] {
            return_free_pages_to_the_system();
            IdleCode::release(compiler);
        });
    });
}

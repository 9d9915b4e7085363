#include "engine/os/HeapTuning.h"

#include "engine/SceneTree.h"
#include "engine/os/IdleCode.h"

#include <QThreadPool>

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

void HeapTuning::release_free_pages_periodically(SceneTree& tree)
{
    // A new screen compiles its shaders in its first frames; its compiler's code is let go once
    // they are drawn instead of at the next turn of the interval.
    QObject::connect(&tree, &SceneTree::scene_changed, &tree, [&tree](const QString&) {
        tree.create_timer(SCREEN_SETTLE_SECONDS, &tree, [] {
            QThreadPool::globalInstance()->start([] { IdleCode::release(IdleCode::SHADER_COMPILER); });
        }, ProcessMode::Always);
    });
    QObject::connect(&tree, &SceneTree::process_frame, &tree, [since_release = 0.0](double delta) mutable {
        since_release += delta;
        if (since_release < RELEASE_INTERVAL_SECONDS) {
            return;
        }
        since_release = 0.0;
        QThreadPool::globalInstance()->start([] {
            return_free_pages_to_the_system();
            IdleCode::release(IdleCode::SHADER_COMPILER);
        });
    });
}

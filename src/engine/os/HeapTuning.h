#pragma once
// How the C heap gives memory back to the system.

#include "engine/os/IdleCode.h"

#include <QByteArray>

class SceneTree;

// glibc keeps freed memory for reuse: large blocks go back to the heap once its threshold for
// mapping them on their own has risen (it rises after the first such block is freed), and the
// free pages between blocks still in use stay resident. A long match frees and allocates all
// the time (messages, label pictures, the renderer's frame data), so without this the process
// holds megabytes it does not use. Nothing happens where the C library is not glibc.
class HeapTuning {
public:
    HeapTuning() = delete;

    // Blocks of this size and more are mapped on their own and returned to the system when freed.
    static constexpr int LARGE_BLOCK_BYTES = 512 * 1024;
    // How often, in seconds of the frame clock, free pages are given back.
    static constexpr double RELEASE_INTERVAL_SECONDS = 5.0;
    // How many frames of a new screen are drawn before its compiler's code is first let go.
    static constexpr int FIRST_FRAMES = 2;
    // How long after a screen change its shaders are taken to be compiled.
    static constexpr double SCREEN_SETTLE_SECONDS = 1.0;

    // Keeps the threshold at LARGE_BLOCK_BYTES and gives free memory at the heap's top back once
    // that much has gathered. Called once, at start-up.
    static void return_large_blocks_to_the_system();
    // Gives the free pages inside the heaps back to the system now: after a library has freed
    // many small blocks at once.
    static void return_free_pages_to_the_system();
    // Every RELEASE_INTERVAL_SECONDS of the tree's frames, a worker thread gives the free pages
    // back, and the pages of the shader compiler's code (IdleCode), which a match seldom runs
    // (each under a few milliseconds, not on the frame's thread); the compiler's code also
    // after a new screen's first FIRST_FRAMES frames and SCREEN_SETTLE_SECONDS after the change.
    // The compiler is named by a part of its library's file name, as IdleCode::release takes it.
    static void release_free_pages_periodically(SceneTree& tree,
                                                const QByteArray& compiler = IdleCode::SHADER_COMPILER);
};

/*
 * Turns steps of the scene tree into timed frames. frame() advances the tree and pumps events
 * until the view's frame_drawn signal sets _drawn; add() puts wall and CPU clocks round a series
 * of such frames, and summarise() reduces the samples to figures. A lost frame ends the series at
 * once.
 */
#include "SwapClock.h"

#include "engine/SceneTree.h"
#include "engine/render3d/Viewport3D.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <numeric>

#include <sys/resource.h>

namespace {

double cpu_ms(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    // User and system time are added: 1 s and 500000 µs count as 1500 ms.
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// CPU time of the whole process less the calling thread's.
double worker_cpu_ms()
{
    return cpu_ms(RUSAGE_SELF) - cpu_ms(RUSAGE_THREAD);
}

}  // namespace

SwapClock::SwapClock(SceneTree& tree, Viewport3D* view) : _tree(tree), _view(view)
{
    if (_view) {
        // With this object as the context the connection ends with it, so the lambda cannot write
        // to a destroyed clock.
        connect(_view, &Viewport3D::frame_drawn, this, [this] { _drawn = true; });
    }
}

bool SwapClock::frame(double delta)
{
    if (!_view) {
        return false;
    }
    // Cleared before the step, so that the previous frame's signal does not count and one sent
    // during advance() does.
    _drawn = false;
    // The tree's frame asks the view for a repaint, as the running client's clock does.
    _tree.advance(delta);
    QElapsedTimer waited;
    waited.start();
    // The window's update (the swap, or the flush that follows the paint) is done before the
    // event processing that drew the frame returns.
    while (!_drawn && waited.elapsed() < MAX_FRAME_WAIT_MS) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return _drawn;
}

SwapClock::Figures SwapClock::run(int frames, int warm_up, const std::function<void(int)>& before_frame)
{
    Samples samples;
    // Passing warm_up as first_timed numbers the frames from 0: 20 warm-up and 300 timed frames
    // get 0 to 319.
    if (!add(samples, frames, warm_up, warm_up, before_frame)) {
        return {};
    }
    return summarise(samples);
}

bool SwapClock::add(Samples& samples, int frames, int warm_up, int first_timed,
                    const std::function<void(int)>& before_frame)
{
    for (int i = 0; i < warm_up; ++i) {
        if (before_frame) {
            before_frame(first_timed - warm_up + i);
        }
        if (!frame()) {
            return false;
        }
    }
    samples.frame_ms.reserve(samples.frame_ms.size() + size_t(std::max(frames, 0)));
    // Read after the warm-up, whose CPU time thus stays out of the samples.
    const double cpu_before = worker_cpu_ms();
    const double main_before = cpu_ms(RUSAGE_THREAD);
    QElapsedTimer clock;
    for (int i = 0; i < frames; ++i) {
        clock.start();
        if (before_frame) {
            before_frame(first_timed + i);
        }
        if (!frame()) {
            // The samples now hold frame times without their CPU time, so run() discards them.
            return false;
        }
        samples.frame_ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    samples.worker_cpu_ms += worker_cpu_ms() - cpu_before;
    samples.main_cpu_ms += cpu_ms(RUSAGE_THREAD) - main_before;
    return true;
}

SwapClock::Figures SwapClock::summarise(const Samples& samples)
{
    Figures figures = summarise(samples.frame_ms);
    // At least 1, so that empty samples do not divide by zero.
    const double frames = double(std::max<size_t>(samples.frame_ms.size(), 1));
    figures.worker_cpu_ms = samples.worker_cpu_ms / frames;
    figures.main_cpu_ms = samples.main_cpu_ms / frames;
    return figures;
}

SwapClock::Figures SwapClock::summarise(std::vector<double> frame_ms)
{
    Figures figures;
    if (frame_ms.empty()) {
        return figures;
    }
    figures.frames = int(frame_ms.size());
    figures.mean_ms = std::accumulate(frame_ms.begin(), frame_ms.end(), 0.0) / double(frame_ms.size());
    // Sorts its own copy, as the vector is passed by value.
    std::sort(frame_ms.begin(), frame_ms.end());
    figures.median_ms = frame_ms[frame_ms.size() / 2];
    // Of 300 sorted frames this is index 285, and the median above is index 150, the upper of the
    // two middle ones.
    figures.p95_ms = frame_ms[std::min(frame_ms.size() - 1, frame_ms.size() * 95 / 100)];
    figures.max_ms = frame_ms.back();
    figures.ok = true;
    return figures;
}

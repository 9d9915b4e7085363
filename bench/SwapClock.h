#pragma once
// Times frames as the player gets them: one frame is the scene tree's step, the 3D view's frame,
// the HUD drawn over it and the window's update (Qt's GL composite and buffer swap, or the
// raster window's flush), measured until the window has it.

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

class SceneTree;
class Viewport3D;

class SwapClock : public QObject {
    Q_OBJECT

public:
    // A frame that has not reached the screen after this long counts as lost (window not shown).
    static constexpr int MAX_FRAME_WAIT_MS = 3000;

    struct Figures {
        double mean_ms = 0.0;
        double median_ms = 0.0;
        double p95_ms = 0.0;
        double max_ms = 0.0;
        // CPU time a frame takes on every thread but the one that steps and waits (the
        // renderer's threads): steadier than wall time on a busy machine.
        double worker_cpu_ms = 0.0;
        // CPU time a frame takes on the thread that steps the scene, draws and waits.
        double main_cpu_ms = 0.0;
        int frames = 0;
        bool ok = false;
    };

    // Frame times and CPU gathered over one or more runs.
    struct Samples {
        std::vector<double> frame_ms;
        double worker_cpu_ms = 0.0;
        double main_cpu_ms = 0.0;
    };

    SwapClock(SceneTree& tree, Viewport3D* view);

    // Steps the tree by one frame and waits until the view's frame is on the window. False when
    // no frame came.
    bool frame(double delta = 1.0 / 60.0);
    // Runs warm_up frames untimed, then times `frames` frames.
    Figures run(int frames, int warm_up, const std::function<void(int frame)>& before_frame = {});
    // The same, adding the timed frames to `samples`; before_frame is given frame numbers that
    // end at first_timed + frames, the timed ones from first_timed. False when a frame was lost.
    bool add(Samples& samples, int frames, int warm_up, int first_timed,
             const std::function<void(int frame)>& before_frame = {});

    static Figures summarise(std::vector<double> frame_ms);
    static Figures summarise(const Samples& samples);

private:
    SceneTree& _tree;
    QPointer<Viewport3D> _view;
    bool _drawn = false;
};

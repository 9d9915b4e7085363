#pragma once
// The game loop: the main window, the running screen, the drawing layers, the frame clock, timers and tweens.

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class Input;
class QWidget;
class SceneTimer;
class Screen;
class Tween;

// Weak handle to a node: becomes null when the node is destroyed.
template <class T>
using NodeRef = QPointer<T>;

// Whether a timer or tween stops while the tree is paused.
enum class ProcessMode { Pausable, Always };

// One instance, reached by SceneTree::get(); everything runs on the main thread.
class SceneTree : public QObject {
    Q_OBJECT

public:
    enum class ClockMode {
        RealTime,  // a ~60 Hz timer advances the frames with the measured time
        Manual,    // nothing advances until advance()/advance_frames()/advance_seconds() is called
    };
    using ProcessMode = ::ProcessMode;
    // How a layered widget is sized.
    enum class LayerFit { Keep, FillWindow };
    using ScreenFactory = std::function<Screen*()>;

    static constexpr double PHYSICS_STEP = 1.0 / 60.0;
    static constexpr double MAX_FRAME_DELTA = 0.25;
    static constexpr int MAX_PHYSICS_STEPS_PER_FRAME = 8;
    static constexpr int WINDOW_WIDTH = 1280;
    static constexpr int WINDOW_HEIGHT = 720;

    explicit SceneTree(ClockMode clock_mode = ClockMode::RealTime, QObject* parent = nullptr);
    ~SceneTree() override;
    SceneTree(const SceneTree&) = delete;
    SceneTree& operator=(const SceneTree&) = delete;

    // nullptr when no tree exists.
    static SceneTree* get();

    QWidget* window() const;
    ClockMode clock_mode() const { return _clock_mode; }

    // Screens, by layout path ("scenes/AuthScreen").
    void register_scene(const QString& path, ScreenFactory factory);
    bool has_scene(const QString& path) const;
    // False for an unknown path. The switch itself happens at the end of the current (or next) frame.
    bool change_scene_to_file(const QString& path);
    Screen* current_scene() const;
    QString current_scene_path() const { return _current_path; }

    // Reparents the widget to the main window, above every screen; a higher order draws on top.
    // The widget then belongs to the window. Adding it again updates its order and fit.
    void add_to_layer(QWidget* widget, int order, LayerFit fit = LayerFit::Keep);

    // Runs exactly one frame: fixed steps, per-frame updates, timers and tweens, end-of-frame work.
    void advance(double delta);
    void advance_frames(int frames, double delta = 1.0 / 60.0);
    // Runs whole frames of the given delta until at least the given time has passed.
    void advance_seconds(double seconds, double delta = 1.0 / 60.0);

    // Called every unpaused frame after the screen's _process, until the owner is destroyed.
    void add_process_callback(QObject* owner, std::function<void(double delta)> callback);
    // Runs at the end of the current (or next) frame; skipped when a given owner died before then.
    void call_deferred(std::function<void()> callback, QObject* owner = nullptr);
    // Deletes the object at the end of the current (or next) frame, once.
    void queue_free(QObject* object);

    // Owned by the tree and freed after firing; a timer whose owner died never fires.
    SceneTimer* create_timer(double seconds, QObject* owner, std::function<void()> on_timeout,
                             ProcessMode mode = ProcessMode::Pausable);
    // Owned by the tree; dies with its owner, with any of its targets, when killed or when finished.
    Tween* create_tween(QObject* owner, ProcessMode mode = ProcessMode::Pausable);

    void set_paused(bool paused);
    bool is_paused() const { return _paused; }

    double frame_time() const { return _frame_time; }
    double time_since_start() const { return _time_since_start; }
    qint64 ticks_msec() const;
    qint64 physics_frames() const { return _physics_frames; }
    qint64 process_frames() const { return _process_frames; }

signals:
    void physics_frame(double step);
    void process_frame(double delta);
    void scene_changed(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Layer {
        QPointer<QWidget> widget;
        int order = 0;
        LayerFit fit = LayerFit::Keep;
    };
    struct ProcessCallback {
        QPointer<QObject> owner;
        std::function<void(double)> callback;
    };
    struct DeferredCall {
        QPointer<QObject> owner;
        bool has_owner = false;
        std::function<void()> callback;
    };
    // What identifies one input event while Qt hands it from a widget up to its parents.
    struct SeenInput {
        QPointer<QWidget> receiver;
        int type = 0;
        quint64 timestamp = 0;
        QPointF global_position;
        int code = 0;
    };

    void on_frame_timer();
    void run_physics_steps(double delta);
    void run_process(double delta);
    void advance_timers(double delta);
    void advance_tweens(double delta);
    void run_deferred_calls();
    void free_queued_objects();
    void switch_pending_scene();
    void restack_layers();
    void fit_to_window(const QSize& size);
    bool is_propagated_copy(QWidget* receiver, const QEvent* event);

    ClockMode _clock_mode;
    std::unique_ptr<QWidget> _window;
    Input* _input = nullptr;
    QHash<QString, ScreenFactory> _factories;
    QPointer<Screen> _current;
    QString _current_path;
    QString _pending_path;
    bool _has_pending_scene = false;
    QList<Layer> _layers;

    QList<ProcessCallback> _process_callbacks;
    QList<DeferredCall> _deferred_calls;
    QList<QPointer<QObject>> _queued_frees;
    QList<QPointer<SceneTimer>> _timers;
    QList<QPointer<Tween>> _tweens;

    QTimer _frame_timer;
    QElapsedTimer _clock;
    qint64 _last_frame_nsecs = 0;

    bool _paused = false;
    bool _in_frame = false;
    double _accumulator = 0.0;
    double _frame_time = 0.0;
    double _time_since_start = 0.0;
    qint64 _physics_frames = 0;
    qint64 _process_frames = 0;
    // Increases at the start of every frame; timers and tweens skip the frame they were made in.
    quint64 _frame_serial = 0;
    SeenInput _seen_input;
};

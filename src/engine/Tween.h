#pragma once
// An animation on the frame clock: property, method, interval and callback steps, in sequence or together.

#include "engine/SceneTree.h"

#include <QByteArray>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Made by SceneTree::create_tween and owned by the tree, which frees it once it is no longer valid.
// Hold it in a QPointer (NodeRef) when it must be reached later.
class Tween : public QObject {
    Q_OBJECT

public:
    enum class Trans { Linear, Sine, Quad, Cubic, Quart, Quint, Expo, Circ, Elastic, Back, Bounce };
    enum class Ease { In, Out, InOut, OutIn };

    // One step of the tween. Steps of one group run together; groups run one after the other.
    class Step {
    public:
        virtual ~Step() = default;
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    protected:
        friend class Tween;
        Step() = default;

        virtual void start(const Tween& /*tween*/) {}
        virtual void update(double /*progress*/) {}
        virtual void finish() {}

        // Easing of this step, or the tween's default where the step sets none.
        QEasingCurve curve_for(const Tween& tween) const;

        double _delay = 0.0;
        double _duration = 0.0;
        std::optional<Trans> _trans;
        std::optional<Ease> _ease;

    private:
        // Returns the time the step used of delta; all of it unless it finished.
        double advance(double delta, const Tween& tween);
        void reset();

        double _elapsed = 0.0;
        bool _started = false;
        bool _done = false;
    };

    class PropertyTweener : public Step {
    public:
        // Starts from this value instead of the property's value when the step starts.
        PropertyTweener& from(const QVariant& value);
        // The final value is added to the start value.
        PropertyTweener& as_relative();
        PropertyTweener& set_trans(Trans trans);
        PropertyTweener& set_ease(Ease ease);
        PropertyTweener& set_delay(double seconds);

    private:
        friend class Tween;
        PropertyTweener(QObject* target, const char* property, const QVariant& final_value, double duration);

        void start(const Tween& tween) override;
        void update(double progress) override;
        void finish() override;

        QPointer<QObject> _target;
        QByteArray _property;
        QVariant _final;
        std::optional<QVariant> _from;
        bool _relative = false;
        bool _usable = false;
        bool _interpolates = false;
        QVariant _start_value;
        QVariant _end_value;
        QEasingCurve _curve;
    };

    class MethodTweener : public Step {
    public:
        MethodTweener& set_trans(Trans trans);
        MethodTweener& set_ease(Ease ease);
        MethodTweener& set_delay(double seconds);

    private:
        friend class Tween;
        MethodTweener(std::function<void(const QVariant&)> method, const QVariant& from, const QVariant& to,
                      double duration);

        void start(const Tween& tween) override;
        void update(double progress) override;
        void finish() override;

        std::function<void(const QVariant&)> _method;
        QVariant _from;
        QVariant _to;
        bool _interpolates = false;
        QEasingCurve _curve;
    };

    PropertyTweener& tween_property(QObject* target, const char* property, const QVariant& final_value,
                                    double duration);
    void tween_interval(double seconds);
    void tween_callback(std::function<void()> callback);
    MethodTweener& tween_method(std::function<void(const QVariant&)> method, const QVariant& from,
                                const QVariant& to, double duration);

    // Every step added after this runs together with the one before (until chain()).
    Tween& set_parallel(bool parallel = true);
    // The next step runs together with the previous one.
    Tween& parallel();
    // The next step starts after the ones before it, even in parallel mode.
    Tween& chain();
    // How many times the whole sequence runs; 0 repeats forever.
    Tween& set_loops(int loops);
    Tween& set_trans(Trans trans);
    Tween& set_ease(Ease ease);

    // Stops the tween where it is, without finished(); the tree frees it.
    void kill();
    // Valid and advancing: not finished, killed or orphaned, and not held by a pause.
    bool is_running() const;
    // Not finished, not killed, and its owner and targets are alive.
    bool is_valid() const;
    int loops_done() const { return _loops_done; }

    static QEasingCurve easing_curve(Trans trans, Ease ease);
    // Values of the types tweens animate; other types jump to the final value at the end.
    static bool can_interpolate(const QVariant& from, const QVariant& to);
    static QVariant interpolate(const QVariant& from, const QVariant& to, double weight);

signals:
    void finished();

private:
    friend class SceneTree;
    using Group = std::vector<std::unique_ptr<Step>>;

    Tween(QObject* owner, ProcessMode mode, quint64 born_in_frame, QObject* parent);

    template <class T>
    T& append(std::unique_ptr<T> step);
    void advance(double delta);

    QPointer<QObject> _owner;
    bool _has_owner;
    ProcessMode _mode;
    quint64 _born_in_frame;

    std::vector<Group> _groups;
    size_t _current = 0;
    int _loops = 1;
    int _loops_done = 0;
    double _cycle_time = 0.0;
    bool _parallel_all = false;
    bool _next_parallel = false;
    bool _next_chain = false;
    Trans _default_trans = Trans::Linear;
    Ease _default_ease = Ease::InOut;
    bool _killed = false;
    bool _finished = false;
};

using PropertyTweener = Tween::PropertyTweener;
using MethodTweener = Tween::MethodTweener;

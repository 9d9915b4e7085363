/*
 * Animates object properties and method arguments over time, mixed with pauses and callbacks.
 * Steps are kept in groups: those in one group run side by side, and the groups run one after
 * another, for a set number of loops or endlessly. Each advance() hands the frame's delta to the
 * current group, and time the group did not need goes on to the next, so one call may pass through
 * several groups. The base step decides when its start, update and finish hooks run, and its
 * subclasses decide what these do. A kill, or the death of the owner or of a property target, ends
 * the run without finished().
 */
#include "engine/Tween.h"

#include "engine/os/Log.h"

#include <QColor>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QVector2D>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace {

// Frame deltas summed in floating point land a hair short of round times: 60 frames of 1/60 s
// must still finish a one-second step on the 60th frame.
constexpr double TIME_EPSILON = 1e-9;
constexpr double BACK_OVERSHOOT = 1.70158;

using Type = QEasingCurve::Type;

// Rows follow Tween::Trans, columns Tween::Ease (In, Out, InOut, OutIn).
const Type CURVES[11][4] = {
    {Type::Linear, Type::Linear, Type::Linear, Type::Linear},
    {Type::InSine, Type::OutSine, Type::InOutSine, Type::OutInSine},
    {Type::InQuad, Type::OutQuad, Type::InOutQuad, Type::OutInQuad},
    {Type::InCubic, Type::OutCubic, Type::InOutCubic, Type::OutInCubic},
    {Type::InQuart, Type::OutQuart, Type::InOutQuart, Type::OutInQuart},
    {Type::InQuint, Type::OutQuint, Type::InOutQuint, Type::OutInQuint},
    {Type::InExpo, Type::OutExpo, Type::InOutExpo, Type::OutInExpo},
    {Type::InCirc, Type::OutCirc, Type::InOutCirc, Type::OutInCirc},
    {Type::InElastic, Type::OutElastic, Type::InOutElastic, Type::OutInElastic},
    {Type::InBack, Type::OutBack, Type::InOutBack, Type::OutInBack},
    {Type::InBounce, Type::OutBounce, Type::InOutBounce, Type::OutInBounce},
};

double lerp(double a, double b, double w)
{
    return a + (b - a) * w;
}

float lerp_f(float a, float b, double w)
{
    return float(lerp(double(a), double(b), w));
}

// Curves such as Back and Elastic leave the 0..1 range on purpose, which a colour channel must not
// follow: from 0.2 to 1.0 at weight 1.1 gives 1.08, held here at 1.0.
double channel(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// A type listed here also needs its own case in add() and interpolate(). Without one, their
// default branches would return the bare offset, or the end value from the first update on.
bool is_animated_type(int id)
{
    switch (id) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::QPointF:
    case QMetaType::QPoint:
    case QMetaType::QSizeF:
    case QMetaType::QSize:
    case QMetaType::QColor:
    case QMetaType::QVector2D:
    case QMetaType::QVector3D:
    case QMetaType::QRectF:
        return true;
    default:
        return false;
    }
}

// The value as the given type, or the value unchanged when it does not convert.
QVariant as_type(const QVariant& value, QMetaType type)
{
    if (!type.isValid() || value.metaType() == type) {
        return value;
    }
    // A failed convert() does not leave the variant's value intact, so the conversion works on a
    // copy and the original is returned on failure.
    QVariant converted = value;
    return converted.convert(type) ? converted : value;
}

// Sum of two values of one animated type (for as_relative); other types keep the offset.
QVariant add(const QVariant& a, const QVariant& b)
{
    if (!Tween::can_interpolate(a, b)) {
        return b;
    }
    switch (a.metaType().id()) {
    case QMetaType::Double:
        return a.toDouble() + b.toDouble();
    case QMetaType::Float:
        return a.toFloat() + b.toFloat();
    case QMetaType::Int:
        return a.toInt() + b.toInt();
    case QMetaType::QPointF:
        return a.toPointF() + b.toPointF();
    case QMetaType::QPoint:
        return a.toPoint() + b.toPoint();
    case QMetaType::QSizeF:
        return a.toSizeF() + b.toSizeF();
    case QMetaType::QSize:
        return a.toSize() + b.toSize();
    case QMetaType::QColor: {
        const QColor x = a.value<QColor>();
        const QColor y = b.value<QColor>();
        return QColor::fromRgbF(float(channel(x.redF() + y.redF())), float(channel(x.greenF() + y.greenF())),
                                float(channel(x.blueF() + y.blueF())), float(channel(x.alphaF() + y.alphaF())));
    }
    case QMetaType::QVector2D:
        return a.value<QVector2D>() + b.value<QVector2D>();
    case QMetaType::QVector3D:
        return a.value<QVector3D>() + b.value<QVector3D>();
    case QMetaType::QRectF: {
        const QRectF x = a.toRectF();
        const QRectF y = b.toRectF();
        return QRectF(x.x() + y.x(), x.y() + y.y(), x.width() + y.width(), x.height() + y.height());
    }
    default:
        return b;
    }
}

}  // namespace

// --- easing and values ---

QEasingCurve Tween::easing_curve(Trans trans, Ease ease)
{
    // The enum values are used directly as table indexes, so the order of Trans and Ease must
    // match the rows and columns of CURVES.
    QEasingCurve curve(CURVES[int(trans)][int(ease)]);
    if (trans == Trans::Back) {
        curve.setOvershoot(BACK_OVERSHOOT);
    }
    return curve;
}

// The types must match exactly: an int and a double do not blend. The tweeners therefore bring
// their values to one type with as_type() before asking.
bool Tween::can_interpolate(const QVariant& from, const QVariant& to)
{
    return from.metaType() == to.metaType() && is_animated_type(from.metaType().id());
}

QVariant Tween::interpolate(const QVariant& from, const QVariant& to, double weight)
{
    // Values that cannot be blended, such as strings, hold the start value and switch to the end
    // value once the weight reaches 1.
    if (!can_interpolate(from, to)) {
        return weight >= 1.0 ? to : from;
    }
    switch (from.metaType().id()) {
    case QMetaType::Double:
        return lerp(from.toDouble(), to.toDouble(), weight);
    case QMetaType::Float:
        return lerp_f(from.toFloat(), to.toFloat(), weight);
    case QMetaType::Int:
        // Rounds to the nearest whole number, where a plain cast would drop the fraction: 0 to 5
        // at weight 0.5 is 2.5 and gives 3. The subtraction is done in doubles, so distant ints do
        // not overflow.
        return int(std::lround(lerp(from.toInt(), to.toInt(), weight)));
    case QMetaType::QPointF: {
        const QPointF a = from.toPointF();
        const QPointF b = to.toPointF();
        return QPointF(lerp(a.x(), b.x(), weight), lerp(a.y(), b.y(), weight));
    }
    case QMetaType::QPoint: {
        const QPoint a = from.toPoint();
        const QPoint b = to.toPoint();
        return QPoint(int(std::lround(lerp(a.x(), b.x(), weight))), int(std::lround(lerp(a.y(), b.y(), weight))));
    }
    case QMetaType::QSizeF: {
        const QSizeF a = from.toSizeF();
        const QSizeF b = to.toSizeF();
        return QSizeF(lerp(a.width(), b.width(), weight), lerp(a.height(), b.height(), weight));
    }
    case QMetaType::QSize: {
        const QSize a = from.toSize();
        const QSize b = to.toSize();
        return QSize(int(std::lround(lerp(a.width(), b.width(), weight))),
                     int(std::lround(lerp(a.height(), b.height(), weight))));
    }
    case QMetaType::QColor: {
        const QColor a = from.value<QColor>();
        const QColor b = to.value<QColor>();
        return QColor::fromRgbF(float(channel(lerp(a.redF(), b.redF(), weight))),
                                float(channel(lerp(a.greenF(), b.greenF(), weight))),
                                float(channel(lerp(a.blueF(), b.blueF(), weight))),
                                float(channel(lerp(a.alphaF(), b.alphaF(), weight))));
    }
    case QMetaType::QVector2D: {
        const QVector2D a = from.value<QVector2D>();
        const QVector2D b = to.value<QVector2D>();
        return QVector2D(lerp_f(a.x(), b.x(), weight), lerp_f(a.y(), b.y(), weight));
    }
    case QMetaType::QVector3D: {
        const QVector3D a = from.value<QVector3D>();
        const QVector3D b = to.value<QVector3D>();
        return QVector3D(lerp_f(a.x(), b.x(), weight), lerp_f(a.y(), b.y(), weight), lerp_f(a.z(), b.z(), weight));
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF();
        const QRectF b = to.toRectF();
        return QRectF(lerp(a.x(), b.x(), weight), lerp(a.y(), b.y(), weight), lerp(a.width(), b.width(), weight),
                      lerp(a.height(), b.height(), weight));
    }
    default:
        return to;
    }
}

// --- steps ---

QEasingCurve Tween::Step::curve_for(const Tween& tween) const
{
    // A step's own choice wins over the tween's default. The default is read when the step starts,
    // so changing it on the tween still affects steps already added but not yet started.
    return easing_curve(_trans.value_or(tween._default_trans), _ease.value_or(tween._default_ease));
}

// Returns how much of delta the step used, which lets advance() of the tween pass the rest on.
// With delay 0.1, duration 0.2 and 0.25 already elapsed, a delta of 0.1 reaches 0.35; the step
// ends at 0.3, so it reports 0.05 used.
double Tween::Step::advance(double delta, const Tween& tween)
{
    if (_done) {
        return 0.0;
    }
    const double before = _elapsed;
    _elapsed += delta;
    if (!_started) {
        if (_elapsed + TIME_EPSILON < _delay) {
            return delta;
        }
        // Set once the delay is over, so start() runs once per loop and reads its values at that
        // moment, not when the step was added.
        _started = true;
        start(tween);
    }
    const double running = _elapsed - _delay;
    // A zero duration ends here in the same call that started it, so the division below never sees
    // zero. finish() replaces the last update(), which makes the step land on its exact end value.
    if (running + TIME_EPSILON >= _duration) {
        _done = true;
        finish();
        // The tolerance can end a step slightly before its nominal time; the upper bound keeps it
        // from claiming more than the delta it was given.
        return std::clamp(_delay + _duration - before, 0.0, delta);
    }
    update(running / _duration);
    return delta;
}

// Clears only the progress. Delay and duration stay, and start() runs again in the next loop.
void Tween::Step::reset()
{
    _elapsed = 0.0;
    _started = false;
    _done = false;
}

namespace {

class IntervalStep : public Tween::Step {
public:
    explicit IntervalStep(double seconds) { _duration = seconds; }
};

// Does its work in start(), so the callback runs once in each loop.
class CallbackStep : public Tween::Step {
public:
    explicit CallbackStep(std::function<void()> callback) : _callback(std::move(callback)) {}

protected:
    void start(const Tween& /*tween*/) override
    {
        if (_callback) {
            _callback();
        }
    }

private:
    std::function<void()> _callback;
};

}  // namespace

Tween::PropertyTweener::PropertyTweener(QObject* target, const char* property, const QVariant& final_value,
                                        double duration)
    : _target(target), _property(property), _final(final_value)
{
    _duration = std::max(0.0, duration);
}

// Kept as given and converted only in start(), when the property's type is known.
Tween::PropertyTweener& Tween::PropertyTweener::from(const QVariant& value)
{
    _from = value;
    return *this;
}

// Makes the final value an offset from the start value. Without from(), each loop starts from
// where the property then stands, so +10 from 0 over three loops ends at 30.
Tween::PropertyTweener& Tween::PropertyTweener::as_relative()
{
    _relative = true;
    return *this;
}

Tween::PropertyTweener& Tween::PropertyTweener::set_trans(Trans trans)
{
    _trans = trans;
    return *this;
}

Tween::PropertyTweener& Tween::PropertyTweener::set_ease(Ease ease)
{
    _ease = ease;
    return *this;
}

Tween::PropertyTweener& Tween::PropertyTweener::set_delay(double seconds)
{
    _delay = std::max(0.0, seconds);
    return *this;
}

void Tween::PropertyTweener::start(const Tween& tween)
{
    // Cleared first because a looping step starts again. A step left unusable still takes its full
    // time but writes nothing, so the steps after it keep their timing.
    _usable = false;
    if (!_target) {
        return;
    }
    const QVariant current = _target->property(_property.constData());
    // Without this check setProperty() would quietly create a dynamic property under a mistyped
    // name.
    if (!current.isValid()) {
        Log::warning(QStringLiteral("Tween: %1 has no property \"%2\".")
                         .arg(QString::fromLatin1(_target->metaObject()->className()),
                              QString::fromLatin1(_property)));
        return;
    }
    const QMetaType type = current.metaType();
    // Both ends take the property's own type, so a final value of int 1 on a double property
    // becomes 1.0 and can be blended instead of jumping at the end.
    _start_value = _from ? as_type(*_from, type) : current;
    _end_value = as_type(_final, type);
    if (_relative) {
        _end_value = add(_start_value, _end_value);
    }
    _interpolates = can_interpolate(_start_value, _end_value);
    _curve = curve_for(tween);
    _usable = true;
}

void Tween::PropertyTweener::update(double progress)
{
    if (_usable && _target && _interpolates) {
        _target->setProperty(_property.constData(), interpolate(_start_value, _end_value, _curve.valueForProgress(progress)));
    }
}

void Tween::PropertyTweener::finish()
{
    // Also covers values that cannot be blended: update() skips them, so this is their one write.
    if (_usable && _target) {
        _target->setProperty(_property.constData(), _end_value);
    }
}

Tween::MethodTweener::MethodTweener(std::function<void(const QVariant&)> method, const QVariant& from,
                                    const QVariant& to, double duration)
    : _method(std::move(method)), _from(from), _to(as_type(to, from.metaType()))
{
    _duration = std::max(0.0, duration);
}

Tween::MethodTweener& Tween::MethodTweener::set_trans(Trans trans)
{
    _trans = trans;
    return *this;
}

Tween::MethodTweener& Tween::MethodTweener::set_ease(Ease ease)
{
    _ease = ease;
    return *this;
}

Tween::MethodTweener& Tween::MethodTweener::set_delay(double seconds)
{
    _delay = std::max(0.0, seconds);
    return *this;
}

void Tween::MethodTweener::start(const Tween& tween)
{
    _interpolates = can_interpolate(_from, _to);
    _curve = curve_for(tween);
}

void Tween::MethodTweener::update(double progress)
{
    if (_method && _interpolates) {
        _method(interpolate(_from, _to, _curve.valueForProgress(progress)));
    }
}

// Passes the end value itself, not a curve result. For types that cannot be blended this is the
// method's only call in a loop.
void Tween::MethodTweener::finish()
{
    if (_method) {
        _method(_to);
    }
}

// --- the tween ---

Tween::Tween(QObject* owner, ProcessMode mode, quint64 born_in_frame, QObject* parent)
    : QObject(parent), _owner(owner), _has_owner(owner != nullptr), _mode(mode), _born_in_frame(born_in_frame)
{
    // A destroyed owner kills the tween at once. _has_owner tells a tween made without an owner,
    // which may run, from one whose owner has died.
    if (owner) {
        connect(owner, &QObject::destroyed, this, &Tween::kill);
    }
}

template <class T>
T& Tween::append(std::unique_ptr<T> step)
{
    T& added = *step;
    // The first step always opens a group, and chain() wins over both forms of parallel. Adding A,
    // then parallel() and B, then C gives {A, B}, {C}. After set_parallel(true), adding A, B, then
    // chain() and C, then D gives {A, B}, {C, D}.
    const bool join = !_groups.empty() && !_next_chain && (_parallel_all || _next_parallel);
    if (!join) {
        _groups.emplace_back();
    }
    _groups.back().push_back(std::move(step));
    // parallel() and chain() count for one added step only.
    _next_parallel = false;
    _next_chain = false;
    return added;
}

Tween::PropertyTweener& Tween::tween_property(QObject* target, const char* property, const QVariant& final_value,
                                              double duration)
{
    if (target) {
        connect(target, &QObject::destroyed, this, &Tween::kill);
    } else {
        // The step is still added, so the caller gets a valid reference to chain on and the
        // sequence keeps its timing.
        Log::warning(QStringLiteral("Tween: tween_property() was given no target."));
    }
    return append(std::unique_ptr<PropertyTweener>(new PropertyTweener(target, property, final_value, duration)));
}

void Tween::tween_interval(double seconds)
{
    append(std::make_unique<IntervalStep>(std::max(0.0, seconds)));
}

void Tween::tween_callback(std::function<void()> callback)
{
    append(std::make_unique<CallbackStep>(std::move(callback)));
}

// Only the tween's owner is watched here, not objects the method captures; those must live as long
// as the tween can call it.
Tween::MethodTweener& Tween::tween_method(std::function<void(const QVariant&)> method, const QVariant& from,
                                          const QVariant& to, double duration)
{
    return append(std::unique_ptr<MethodTweener>(new MethodTweener(std::move(method), from, to, duration)));
}

// Affects steps added from now on; groups already built are not rearranged.
Tween& Tween::set_parallel(bool parallel)
{
    _parallel_all = parallel;
    return *this;
}

Tween& Tween::parallel()
{
    _next_parallel = true;
    return *this;
}

Tween& Tween::chain()
{
    _next_chain = true;
    return *this;
}

Tween& Tween::set_loops(int loops)
{
    // Zero means endless, and negative counts are treated the same way.
    _loops = std::max(0, loops);
    return *this;
}

Tween& Tween::set_trans(Trans trans)
{
    _default_trans = trans;
    return *this;
}

Tween& Tween::set_ease(Ease ease)
{
    _default_ease = ease;
    return *this;
}

// Only raises a flag, so a callback may call it while advance() is still walking the steps. Values
// stay where they are: no step is finished early.
void Tween::kill()
{
    _killed = true;
}

bool Tween::is_valid() const
{
    return !_killed && !_finished && !(_has_owner && !_owner);
}

bool Tween::is_running() const
{
    const SceneTree* tree = qobject_cast<const SceneTree*>(parent());
    // Only a pausable tween is held by a paused tree. A tween whose parent is not a SceneTree is
    // never held.
    const bool held = tree && tree->is_paused() && _mode == ProcessMode::Pausable;
    return is_valid() && !held;
}

void Tween::advance(double delta)
{
    if (!is_valid()) {
        return;
    }
    if (_groups.empty()) {
        _finished = true;
        emit finished();
        return;
    }
    while (is_valid()) {
        bool group_done = true;
        double used = 0.0;
        for (const std::unique_ptr<Step>& step : _groups[_current]) {
            // The group lasts as long as its slowest step, so the largest share counts. Steps that
            // ended in earlier frames report 0.
            used = std::max(used, step->advance(delta, *this));
            // A callback may kill the tween, or free a target, in the middle of the group.
            if (!is_valid()) {
                return;
            }
            group_done = group_done && step->_done;
        }
        if (!group_done) {
            _cycle_time += delta;
            return;
        }
        // Carrying the rest over keeps a sequence from losing part of a frame at each boundary.
        // With intervals of 0.1 and 0.2 and a delta of 0.5, the second group receives 0.4 and
        // whatever follows receives 0.2, all in one call.
        delta = std::max(0.0, delta - used);
        _cycle_time += used;
        if (++_current < _groups.size()) {
            continue;
        }

        ++_loops_done;
        if (_loops != 0 && _loops_done >= _loops) {
            // Set before the signal, so a slot already sees the tween as no longer valid.
            _finished = true;
            emit finished();
            return;
        }
        _current = 0;
        for (Group& group : _groups) {
            for (const std::unique_ptr<Step>& step : group) {
                step->reset();
            }
        }
        // Measured over the whole loop, across frames, so a loop that merely ends on a step
        // without duration does not count as taking no time.
        const bool took_no_time = _cycle_time <= TIME_EPSILON;
        _cycle_time = 0.0;
        // An endless sequence that takes no time would never end the frame: run it once a frame.
        if (took_no_time && _loops == 0) {
            return;
        }
    }
}

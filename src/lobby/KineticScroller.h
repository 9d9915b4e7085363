#pragma once
// Drag-and-fling scrolling of the lobby's lists: a press anywhere on a list and a drag along its
// axis scroll it, a quick release lets it glide on, and presses just after a drag are refused.

#include "engine/Tween.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QEvent;
class QScrollBar;

// Fed the screen's early input (every event before any control sees it). Times come from the
// frame clock, so a test steps them. A drag that begins on a button lets go of the button
// without a click; the lobby's card handlers also ignore presses that follow a drag too closely.
class KineticScroller : public QObject {
    Q_OBJECT

public:
    static constexpr double DRAG_THRESHOLD_PX = 8.0;
    static constexpr double VELOCITY_SMOOTHING = 0.45;
    static constexpr double MIN_STEP_SECONDS = 0.001;
    static constexpr double FLING_MIN_SPEED = 80.0;
    static constexpr double FLING_REACH_SECONDS = 0.28;
    static constexpr double FLING_SECONDS = 0.35;
    static constexpr qint64 PRESS_GUARD_MS = 200;
    // A finger that rests this long after its last drag step is lifted from rest: no fling.
    static constexpr qint64 RELEASE_PAUSE_MS = 100;
    static constexpr int MOUSE_POINTER_ID = 99999;

    explicit KineticScroller(QObject* parent = nullptr);

    // Lists are tried for a press in the order they were added.
    void add_list(QAbstractScrollArea* list, Qt::Orientation axis);

    // True when the event is taken: the drag steps and the release that ends a drag.
    bool handle_input(QEvent* event);

    // Milliseconds of the frame clock when the last drag ended; none yet: no value.
    bool has_dragged() const { return _has_dragged; }
    qint64 last_scroll_drag_time() const { return _last_scroll_drag_time; }
    // Whether a card press now comes less than 200 ms after a drag ended.
    bool is_press_guarded() const;

    QAbstractScrollArea* tracked_list() const { return _touch_scroll_active; }
    bool is_dragging() const { return _touch_is_dragging; }
    double velocity() const { return _touch_velocity; }
    bool is_flinging() const;

private:
    struct List {
        QPointer<QAbstractScrollArea> area;
        Qt::Orientation axis = Qt::Vertical;
    };

    void press(int pointer, const QPointF& global);
    bool motion(int pointer, const QPointF& global);
    bool release(int pointer);
    QAbstractScrollArea* list_at(const QPointF& global, Qt::Orientation* axis) const;
    QScrollBar* axis_bar(QAbstractScrollArea* list) const;
    void begin_drag();
    void fling(QAbstractScrollArea* list, bool horizontal, double velocity);
    void stop_fling();
    static qint64 now_msec();

    QList<List> _lists;

    QPointer<QAbstractScrollArea> _touch_scroll_active;
    bool _touch_scroll_is_horizontal = false;
    int _touch_pointer_id = -1;
    QPointF _touch_scroll_start_pos;
    // Where the last applied step ended: the part of a motion below a whole pixel carries over to
    // the next one, so a slow drag still scrolls.
    QPointF _touch_scroll_prev_pos;
    bool _touch_is_dragging = false;
    double _touch_velocity = 0.0;
    qint64 _touch_prev_time = 0;
    QPointer<Tween> _touch_tween;
    bool _has_dragged = false;
    qint64 _last_scroll_drag_time = 0;
};

#pragma once
// A one-shot timer on the frame clock, made by SceneTree::create_timer and freed by the tree.

#include "engine/SceneTree.h"

#include <QObject>
#include <QPointer>

#include <functional>

class SceneTimer : public QObject {
    Q_OBJECT

public:
    // Seconds until it fires, never negative.
    double time_left() const { return _time_left > 0.0 ? _time_left : 0.0; }
    // A cancelled timer never fires; the tree frees it on its next frame.
    void cancel() { _done = true; }
    ProcessMode process_mode() const { return _mode; }

signals:
    void timeout();

private:
    friend class SceneTree;

    SceneTimer(double seconds, QObject* owner, std::function<void()> on_timeout, ProcessMode mode,
               quint64 born_in_frame, QObject* parent);

    // Returns true when the timer is spent (fired, cancelled or orphaned) and may be freed.
    bool advance(double delta);
    bool owner_died() const { return _has_owner && !_owner; }

    double _time_left;
    QPointer<QObject> _owner;
    bool _has_owner;
    std::function<void()> _on_timeout;
    ProcessMode _mode;
    quint64 _born_in_frame;
    bool _done = false;
};

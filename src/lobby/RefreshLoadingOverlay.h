#pragma once
// The lobby's refresh overlay: a dimming layer with a drawn spinner, a title, a line and a progress
// bar that fills in 0.52 s, shared by the room, map and store refreshes.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class Tween;

class RefreshLoadingOverlay : public QWidget {
    Q_OBJECT

public:
    static constexpr double FADE_IN_SECONDS = 0.14;
    static constexpr double PROGRESS_SECONDS = 0.52;
    static constexpr double FADE_OUT_SECONDS = 0.16;
    static constexpr double SPINNER_RADIANS_PER_SECOND = 4.8;
    static constexpr int PROGRESS_START = 8;

    explicit RefreshLoadingOverlay(QWidget* parent = nullptr);

    // Shows the overlay for one refresh; on_finish runs once when the progress is full. A show
    // still running is stopped and its on_finish never runs.
    void show_for(const QString& title_text, const QString& sub_text, std::function<void()> on_finish);
    // Turns the spinner while visible; called every frame.
    void advance(double delta);

    double loading_angle() const { return _loading_angle; }
    QLabel* title_label() const { return _title; }
    QLabel* subtitle_label() const { return _subtitle; }
    QProgressBar* progress_bar() const { return _progress; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Spinner;

    QWidget* _spinner = nullptr;
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QProgressBar* _progress = nullptr;
    double _loading_angle = 0.0;
    QPointer<Tween> _loading_tween;
    QPointer<Tween> _fade_out_tween;
};

// Joins one refresh's overlay and its HTTP reply: whichever of the two finishes second applies
// the reply's result, so it is applied exactly once, never before the overlay is full.
template <class Data>
class RefreshJoin {
public:
    using Apply = std::function<void(bool ok, const Data& data)>;

    static std::shared_ptr<RefreshJoin> create(Apply apply)
    {
        auto join = std::make_shared<RefreshJoin>();
        join->_apply = std::move(apply);
        return join;
    }

    void overlay_finished()
    {
        if (_done) {
            _apply(_ok, _data);
        } else {
            _done = true;
        }
    }

    void reply_arrived(bool ok, const Data& data)
    {
        if (_done) {
            _apply(ok, data);
        } else {
            _done = true;
            _ok = ok;
            _data = data;
        }
    }

private:
    bool _done = false;
    bool _ok = false;
    Data _data{};
    Apply _apply;
};

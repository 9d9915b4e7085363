#pragma once
// The stand-in for a rewarded video where no ad plug-in exists: a three-second window above every screen.

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class SceneTree;

// Built in code for each request and attached to the tree's layer LAYER_ORDER, so a screen change
// does not remove it. A dimming backdrop fills the window and takes every press; the card stays
// centred when the window is resized. Its clock runs on the frame clock even while the game is
// paused. The texts are Turkish in both interface languages.
class SimulatedAdWindow : public QWidget {
    Q_OBJECT

public:
    using Finished = std::function<void(bool granted)>;

    static constexpr int LAYER_ORDER = 120;
    static constexpr double PROGRESS_SECONDS = 3.0;
    // The completion message stays this long before the window closes with the reward.
    static constexpr double CLOSE_SECONDS = 3.4;
    static constexpr int CARD_MIN_WIDTH = 460;
    static constexpr int CARD_MIN_HEIGHT = 270;

    // Opens at once. on_finished runs exactly once: true after CLOSE_SECONDS, false when the ad is
    // cancelled before it completed. The window frees itself after it has closed.
    SimulatedAdWindow(SceneTree& tree, Finished on_finished);
    ~SimulatedAdWindow() override;

    // What the cancel button does: closes at once and refuses the reward. Does nothing once the
    // ad has completed (the button is hidden then) or closed.
    void cancel();

    bool is_closed() const { return _closed; }
    QString message_text() const;
    QString countdown_text() const;
    // From 0 to 1 over PROGRESS_SECONDS.
    double progress() const;
    QPushButton* cancel_button() const { return _cancel_button; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void build();
    void start_clock();
    void show_remaining(int seconds);
    void show_completed();
    void close_with(bool granted);

    SceneTree& _tree;
    Finished _on_finished;
    QLabel* _message = nullptr;
    QProgressBar* _progress = nullptr;
    QLabel* _countdown = nullptr;
    QPushButton* _cancel_button = nullptr;
    bool _completed = false;
    bool _closed = false;
};

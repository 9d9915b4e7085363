#pragma once
// The toast card: shows queued notifications one at a time at the top centre of the window, each
// for about seven seconds, with one action button, a close button and a progress bar.

#include "engine/SceneTree.h"
#include "engine/json/Json.h"
#include "ui/ElidedLabel.h"

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QPointer>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class SceneTimer;
class Tween;

class NotificationToast : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int top READ top WRITE set_top)
    Q_PROPERTY(int bottom READ bottom WRITE set_bottom)
    Q_PROPERTY(int progress READ progress WRITE set_progress)

public:
    using JsonValue = Json::JsonValue;
    using Action = std::function<void(const JsonValue& record)>;

    // Idle: nothing shows. Counting: the card enters and counts down. Leaving: the card slides
    // away. Gap: the card is gone and the next queued toast starts after a short pause.
    enum class State { Idle, Counting, Leaving, Gap };

    static constexpr int CARD_WIDTH = 590;
    static constexpr int HIDDEN_TOP = -140;
    static constexpr int HIDDEN_BOTTOM = -26;
    static constexpr int SHOWN_TOP = 16;
    static constexpr int SHOWN_BOTTOM = 130;
    static constexpr double FADE_IN_SECONDS = 0.25;
    static constexpr double SLIDE_IN_SECONDS = 0.38;
    static constexpr double PROGRESS_DELAY = 0.3;
    static constexpr double PROGRESS_SECONDS = 6.5;
    static constexpr double FADE_OUT_SECONDS = 0.2;
    static constexpr double SLIDE_OUT_SECONDS = 0.24;
    static constexpr double NEXT_TOAST_GAP = 0.35;
    // Toasts waiting past this many are dropped (the oldest stay, they come first).
    static constexpr int MAX_QUEUE = 50;

    // on_action runs with a copy of the record the player pressed.
    NotificationToast(const QPixmap& logo, Action on_action, QWidget* parent = nullptr);

    // Queues an admitted record and shows it when no toast is showing.
    void enqueue(const JsonValue& notif);
    void dismiss_toast();
    // Applies the content again in the current language while a toast is visible.
    void apply_language();

    State state() const { return _state; }
    bool is_toast_showing() const { return _state != State::Idle; }
    const JsonValue& active_toast_data() const { return _active_toast_data; }
    const QList<JsonValue>& queue() const { return _toast_queue; }
    QPushButton* action_button() const { return _action_button; }
    QPushButton* close_button() const { return _close_button; }
    QLabel* title_label() const { return _title; }
    QLabel* message_label() const { return _message; }
    QLabel* caption_label() const { return _caption; }

    int top() const { return _top; }
    void set_top(int top);
    int bottom() const { return _bottom; }
    void set_bottom(int bottom);
    int progress() const;
    void set_progress(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void build(const QPixmap& logo);
    void show_next();
    void press();
    void apply_content();
    void place();

    Action _on_action;
    State _state = State::Idle;
    QList<JsonValue> _toast_queue;
    JsonValue _active_toast_data = JsonValue::object();
    int _top = HIDDEN_TOP;
    int _bottom = HIDDEN_BOTTOM;
    QPointer<Tween> _show_tween;
    QPointer<Tween> _hide_tween;
    QPointer<SceneTimer> _next_timer;

    QLabel* _logo = nullptr;
    QLabel* _caption = nullptr;
    ElidedLabel* _title = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _action_button = nullptr;
    QPushButton* _close_button = nullptr;
    QProgressBar* _progress = nullptr;
};

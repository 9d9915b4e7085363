#pragma once
// The full-screen start countdown over the arena HUD: the last whole seconds before a match, then the start word.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class Tween;

// Built once under the HUD, which it covers whole; it ignores the mouse and takes no focus.
// Every tick hands it the server's startCountdown through update_state(). Its states:
// hidden → counting (visible, a whole second shown) on the first tick above 0.05 s;
// counting → fading (the start word, then 0.6 s to opacity 0) on the first tick at or below
// 0.05 s; fading → hidden when the fade ends. The fade runs on the SceneTree clock.
class StartCountdownOverlay : public QWidget {
    Q_OBJECT

public:
    enum class State { Hidden, Counting, Fading };

    // Plays the countdown's click at a volume offset in dB.
    using ClickSound = std::function<void(double volume_offset_db)>;

    // A countdown at or below this is over: the start word shows.
    static constexpr double SHOW_THRESHOLD = 0.05;
    static constexpr double FADE_SECONDS = 0.6;
    static constexpr double POP_SCALE = 1.35;
    static constexpr double POP_SECONDS = 0.25;
    static constexpr double COUNT_CLICK_DB = 1.5;
    static constexpr double START_CLICK_DB = 4.0;
    static constexpr int COLUMN_SPACING = 8;
    static constexpr int SUBTITLE_FONT_PX = 22;
    static constexpr int COUNT_FONT_PX = 72;
    static constexpr int SUBTITLE_SHADOW_PX = 2;
    static constexpr int COUNT_SHADOW_PX = 3;
    static const QColor SUBTITLE_COLOR;
    static const QColor COUNT_COLOR;
    static const QColor START_WORD_COLOR;
    static const QColor SHADOW_COLOR;

    // The line above the count is in the language current now and stays so. Without a click
    // sound the clicks go to AudioManager, when it exists.
    explicit StartCountdownOverlay(QWidget* hud, ClickSound click_sound = {});

    // Steps 2 to 5 of the countdown for one tick's startCountdown (0 when the tick has none).
    void update_state(double server_countdown);

    State state() const { return _state; }
    // The whole second last shown: −1 before any, 0 once the start word was shown.
    int prev_countdown_int() const { return _prev_countdown_int; }
    QLabel* count_label() const { return _count_label; }
    QLabel* subtitle_label() const { return _subtitle_label; }
    // The box that pops: the count and its shadow.
    QWidget* count_box() const { return _count_box; }
    // The subtitle and its shadow.
    QWidget* subtitle_box() const { return _subtitle_box; }

    static QString subtitle_text(const QString& lang);
    static QString start_word(const QString& lang);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_count(int seconds);
    void show_start_word();
    void set_count(const QString& text, const QColor& color);
    void pop_count();
    void start_fade();
    void stop_fade();
    void set_fade_opacity(double opacity);
    void play_click(double volume_offset_db) const;

    ClickSound _click_sound;
    QLabel* _subtitle_label = nullptr;
    QWidget* _subtitle_box = nullptr;
    QWidget* _count_box = nullptr;
    QLabel* _count_label = nullptr;
    QLabel* _count_shadow = nullptr;
    QPointer<Tween> _pop_tween;
    QPointer<Tween> _fade_tween;
    State _state = State::Hidden;
    int _prev_countdown_int = -1;
};

#pragma once
// The profile menu that drops below the header's profile card: the statistics card (level,
// wins and matches with the win rate, progress to the next level), then edit, status, language
// and sound, and log out. It only shows; the header decides what its buttons do.

#include <QColor>
#include <QFrame>

class QLabel;
class QProgressBar;
class QPushButton;

class ProfileMenu : public QFrame {
    Q_OBJECT

public:
    static constexpr int MIN_WIDTH = 224;
    static constexpr int GAP_BELOW_CARD = 6;
    static constexpr int DRAW_ORDER = 200;
    static constexpr int BUTTON_HEIGHT = 38;
    static inline const QColor BUSY_TINT = QColor::fromRgbF(1.0f, 0.65f, 0.65f);
    static inline const QColor ONLINE_TINT = QColor::fromRgbF(0.45f, 0.95f, 0.65f);
    static inline const QColor MUTED_TINT = QColor::fromRgbF(1.0f, 0.65f, 0.55f);
    static inline const QColor SOUND_ON_TINT = QColor::fromRgbF(0.85f, 0.95f, 1.0f);

    explicit ProfileMenu(QWidget* parent);

    void show_level(int level, int won, int played, int wins_needed, bool is_tr);
    void show_status(bool dnd, bool is_tr);
    // Edit, language, sound and log out.
    void show_texts(bool muted, bool is_tr);

    QPushButton* edit_button() const { return _user_dropdown_edit_btn; }
    QPushButton* dnd_button() const { return _user_dropdown_dnd_btn; }
    QPushButton* lang_button() const { return _user_dropdown_lang_btn; }
    QPushButton* audio_button() const { return _user_dropdown_audio_btn; }
    QPushButton* logout_button() const { return _user_dropdown_logout_btn; }
    QWidget* stats_card() const { return _dropdown_stats_card; }
    QLabel* level_title() const { return _dropdown_lvl_title; }
    QLabel* stats_label() const { return _dropdown_stats_lbl; }
    QProgressBar* progress_bar() const { return _dropdown_progress_bar; }
    QLabel* next_level_hint() const { return _dropdown_next_lvl_hint; }
    QColor status_tint() const { return _status_tint; }
    QColor sound_tint() const { return _sound_tint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* make_button(const QString& name, bool centred);
    void paint_sound_button(bool muted);

    QWidget* _dropdown_stats_card = nullptr;
    QLabel* _dropdown_lvl_title = nullptr;
    QLabel* _dropdown_stats_lbl = nullptr;
    QProgressBar* _dropdown_progress_bar = nullptr;
    QLabel* _dropdown_next_lvl_hint = nullptr;
    QPushButton* _user_dropdown_edit_btn = nullptr;
    QPushButton* _user_dropdown_dnd_btn = nullptr;
    QPushButton* _user_dropdown_lang_btn = nullptr;
    QPushButton* _user_dropdown_audio_btn = nullptr;
    QPushButton* _user_dropdown_logout_btn = nullptr;
    QColor _status_tint;
    QColor _sound_tint;
};

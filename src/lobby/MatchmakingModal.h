#pragma once
// The matchmaking window: waits for the server's matchmaking progress and shows its countdown,
// player count and map until the match starts or the player cancels.

#include "lobby/LobbyModal.h"

#include "engine/json/Json.h"

class QAbstractButton;
class QLabel;

class MatchmakingModal : public LobbyModal {
    Q_OBJECT

public:
    static constexpr int DRAW_ORDER = 100;
    // The countdown turns red at this many seconds or fewer.
    static constexpr int RED_AT_SECONDS = 5;
    static inline const QColor YELLOW = QColor::fromRgbF(1.0f, 0.85f, 0.25f);
    static inline const QColor RED = QColor::fromRgbF(1.0f, 0.35f, 0.35f);

    // The title, caption, hint and cancel texts keep the language current now.
    explicit MatchmakingModal(QWidget* parent);

    void show_quick_match_start(const QString& map_name);
    void show_invitation(const QString& map_name);
    // One "matchmaking_status" message.
    void apply_status(const Json::JsonValue& data);

    QLabel* countdown_label() const { return _matchmaking_countdown_lbl; }
    QLabel* count_label() const { return _matchmaking_count_lbl; }
    QLabel* map_label() const { return _matchmaking_map_lbl; }
    QLabel* title_label() const { return _title; }
    QAbstractButton* cancel_button() const { return _cancel_button; }
    QColor countdown_color() const { return _countdown_color; }

signals:
    void cancel_pressed();

private:
    void set_map_line(const QString& map_name);
    void set_countdown(const QString& text, const QColor& color);

    QLabel* _title = nullptr;
    QLabel* _matchmaking_map_lbl = nullptr;
    QLabel* _matchmaking_countdown_lbl = nullptr;
    QLabel* _matchmaking_count_lbl = nullptr;
    QAbstractButton* _cancel_button = nullptr;
    QColor _countdown_color = YELLOW;
};

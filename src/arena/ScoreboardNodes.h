#pragma once
// The nodes of the score board window "HUD/TabScoreboardOverlay", each at its one path in the window's card.

#include <QPointer>

class QAbstractButton;
class QLabel;
class QWidget;

// Looked up once, below the overlay, at "Center/Card/Margin/VBox/..."; every node may be missing,
// and whatever uses a missing one skips it. The HUD's text refresh and the board share this one
// lookup.
struct ScoreboardNodes {
    QPointer<QWidget> overlay;
    QPointer<QLabel> title;
    QPointer<QLabel> score_info;
    QPointer<QLabel> time_info;
    // Holds WinnerBanner and PostMatchSubtitle.
    QPointer<QWidget> post_match_header;
    QPointer<QLabel> winner_banner;
    QPointer<QLabel> post_match_subtitle;
    QPointer<QLabel> penguins_header;
    QPointer<QLabel> penguins_player_head;
    QPointer<QLabel> penguins_status_head;
    // The vertical box that receives the Penguins' rows.
    QPointer<QWidget> penguins_list;
    QPointer<QLabel> seals_header;
    QPointer<QLabel> seals_player_head;
    QPointer<QLabel> seals_status_head;
    QPointer<QWidget> seals_list;
    QPointer<QLabel> footer_hint;
    // Holds PostMatchStatusLabel and PostMatchLeaveBtn.
    QPointer<QWidget> post_match_footer;
    QPointer<QLabel> post_match_status_label;
    QPointer<QAbstractButton> post_match_leave_button;

    // overlay may be nullptr: then every node is missing.
    static ScoreboardNodes find(QWidget* overlay);
};

#pragma once
// The arena's score board window: every player's row sorted by kills, split by team; TAB holds it open in play.

#include "arena/ScoreboardNodes.h"
#include "arena/TextLookup.h"
#include "arena/sim/TickPlayerState.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <array>
#include <vector>

class ArenaMatchState;
class QLabel;
class QWidget;

// Works on the nodes of the layout's "HUD/TabScoreboardOverlay" (ScoreboardNodes); a node the
// layout lacks is skipped. Three looks: closed; open during play (footer hint, no post-match
// parts); open in post-match mode (result header, status footer with the leave button, no footer
// hint).
//
// Names come from the server, so every text here is plain text, never markup.
class TabScoreboard {
public:
    static constexpr int NAME_FONT_PX = 13;
    static constexpr int STATUS_FONT_PX = 12;
    static constexpr int NUMBER_FONT_PX = 13;
    static constexpr int STATUS_MIN_WIDTH = 85;
    static constexpr int NUMBER_MIN_WIDTH = 40;
    static const QColor OWN_NAME_COLOR;
    static const QColor BOT_NAME_COLOR;
    static const QColor NAME_COLOR;
    static const QColor ALIVE_COLOR;
    static const QColor DEAD_COLOR;
    static const QColor KILLS_COLOR;
    static const QColor DEATHS_COLOR;

    // Without an overlay the board does nothing. It shows the match state's last tick and marks
    // the own player's row; the state must outlive the board.
    TabScoreboard(const ScoreboardNodes& nodes, const ArenaMatchState& state, TextLookup text);

    // TAB pressed and released; neither does anything during the end phase.
    void show_tab_scoreboard();
    void hide_tab_scoreboard();
    // Shows the match state's last tick in the rows; nothing unless the window is open and has
    // both lists. A list whose number of rows stays keeps its rows and gives them their new texts
    // and colours: building rows restyles dozens of labels, milliseconds each time, and the
    // window stays open through the end phase while ticks keep coming.
    void update_tab_scoreboard();
    // One row of four cells (name, status, kills, deaths) for one player; the caller owns it.
    QWidget* create_scoreboard_row(const TickPlayerState& player) const;

    // The end phase's looks.
    void enter_post_match();
    void leave_post_match();
    void keep_open();
    void set_winner_banner(const QString& text, const QColor& color);
    void set_post_match_status(const QString& text, const QColor& color);

    bool is_open() const;
    // "⏱️ MM:SS" of the whole seconds left; a negative clock shows 00:00.
    static QString time_info_text(double time_rem);

    QWidget* overlay() const { return _nodes.overlay; }
    QWidget* penguins_list() const { return _nodes.penguins_list; }
    QWidget* seals_list() const { return _nodes.seals_list; }
    QLabel* score_info() const { return _nodes.score_info; }
    QLabel* time_info() const { return _nodes.time_info; }
    QWidget* post_match_header() const { return _nodes.post_match_header; }
    QLabel* winner_banner() const { return _nodes.winner_banner; }
    QWidget* post_match_footer() const { return _nodes.post_match_footer; }
    QLabel* post_match_status_label() const { return _nodes.post_match_status_label; }
    QLabel* footer_hint() const { return _nodes.footer_hint; }

private:
    // What a row shows.
    struct RowLook {
        QString name;
        QColor name_color;
        QString status;
        bool alive;
        int kills;
        int deaths;
    };
    struct CellLook {
        QString name;
        QString text;
        QColor color;
        int font_px;
        int min_width;
    };
    RowLook look_of(const TickPlayerState& player) const;
    static std::array<CellLook, 4> cells_of(const RowLook& look);
    // A team's list shows these players, in this order.
    void fill_list(QWidget* list, const std::vector<TickPlayerState>& players) const;
    static void show_look(QWidget* row, const RowLook& look);
    QString text(const QString& key) const;
    static void set_shown(QWidget* widget, bool shown);
    static void clear_rows(QWidget* list);
    // Sets the style only when it differs: each new style sheet restyles the label.
    static void set_text_color(QLabel* label, const QString& text, const QColor& color);

    ScoreboardNodes _nodes;
    const ArenaMatchState& _state;
    TextLookup _text;
};

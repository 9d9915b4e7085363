#pragma once
// The arena's match end: when a match counts as over, the 15 s end phase and the reset for the next match.

#include "arena/TextLookup.h"
#include "rules/TeamId.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QVector3D>

class ArenaMatchState;
class TabScoreboard;
class QWidget;
struct TickMessage;

// The server decides when a match ends and who won; this flow only follows the ticks, keeps the
// end phase in the match state, drives the score board and the match-end overlay, and asks the
// arena for the rest, in the order the game needs.
//
// A match end counts only after a running tick (time above 0, not ended) has been seen since the
// flow was made or since the last end: joining a room whose match is already over, or the ended
// ticks that keep coming after the local 15 s reset, never count as a second match.
class MatchEndFlow {
public:
    // What the flow tells the services when a match ends.
    struct Result {
        bool won = false;
        QString map_name;
        int duration_sec = 0;
        int score = 0;
        int kills = 0;
    };

    // What the flow asks of the arena around it: the controls and the own player.
    class Arena {
    public:
        virtual ~Arena() = default;
        virtual TeamId local_team() const = 0;
        // Lets go of every held control and frees the mouse with the arrow cursor.
        virtual void release_controls() = 0;
        // Captures the mouse for aiming.
        virtual void capture_mouse() = 0;
        virtual void set_touch_controls_visible(bool visible) = 0;
        // The ended match for the player's record, the analytics and the ads.
        virtual void report_match_result(const Result& result) = 0;
        // Alive with full health, nothing pending.
        virtual void revive_local_player() = 0;
        // The own character for the current team, at its start point.
        virtual void spawn_local_player() = 0;
        // Team, position and facing for a rejoin (camera yaw the same, pitch 0).
        virtual void place_for_rejoin(TeamId team, const QVector3D& position, float yaw_degrees) = 0;
        virtual void join_room(TeamId team) = 0;
    };

    struct Banner {
        QString key;
        QColor color;
    };

    struct Status {
        QString key;
        int seconds = 0;
        QColor color;
    };

    static constexpr double END_PHASE_SECONDS = 15.0;
    // The last seconds of the end phase announce the next match instead of the scores.
    static constexpr double STARTING_SECONDS = 5.0;
    // The analytics event names this map and no kills whatever the match was.
    static const QString ANALYTICS_MAP_NAME;
    static const QColor VICTORY_PENGUINS_COLOR;
    static const QColor VICTORY_SEALS_COLOR;
    static const QColor DEFEAT_COLOR;
    static const QColor DRAW_COLOR;
    static const QColor SCORES_STATUS_COLOR;
    static const QColor STARTING_STATUS_COLOR;

    // The overlay may be nullptr; every part must outlive the flow. The text lookup turns keys
    // into the screen's texts (the key stays without one).
    MatchEndFlow(ArenaMatchState& state, TabScoreboard& board, QWidget* match_end_overlay, Arena& arena,
                 TextLookup text);

    // Starts or ends the end phase as one tick says. Returns true when the tick started an end phase.
    bool follow_tick(const TickMessage& tick);
    // The same rule on the tick's two readings, for callers that hold no whole tick.
    bool follow(bool tick_has_ended, const QString& winner, int score_a, int score_b);

    // Starts the end phase: flags, mouse, overlays, board, banner, result, analytics, ads.
    void trigger_match_end(const QString& winner, int score_a, int score_b);
    // Ends the end phase and readies the own player for the next match in the same room.
    void reset_match_state();
    // One frame of the end phase. Returns true while the frame belongs to the end phase, so the
    // rest of the screen's frame step (camera, hit marker, remote players) is skipped.
    bool process(double delta);
    // The older result panel's team buttons.
    void rejoin_as(TeamId target_team);

    bool is_match_ended() const;
    double match_end_countdown() const { return _match_end_countdown; }
    // Whether a running tick has been seen since the start or the last end.
    bool is_armed() const { return _seen_running_match; }

    static bool is_win(const QString& winner, TeamId own_team);
    static Banner winner_banner(const QString& winner, TeamId own_team);
    static Status post_match_status(double remaining);
    // Whole seconds played, from the seconds left; a clock outside the match's length is held inside it.
    static int played_seconds(double time_rem);

private:
    QString text(const QString& key) const;
    void hide_match_end_overlay() const;

    ArenaMatchState& _state;
    TabScoreboard& _board;
    QPointer<QWidget> _overlay;
    Arena& _arena;
    TextLookup _text;
    double _match_end_countdown = END_PHASE_SECONDS;
    bool _seen_running_match = false;
};

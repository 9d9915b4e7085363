#pragma once
// The arena's match end: when a match counts as over, the 15 s end phase and the reset for the next match.

#include <QColor>
#include <QString>
#include <QVector3D>

#include <functional>

struct TickMessage;

// The server decides when a match ends and who won; this flow only follows the ticks and drives
// the screen through its Host, in the order the game needs. Every Host hook may be left empty:
// an empty hook is skipped.
//
// A match end counts only after a running tick (time above 0, not ended) has been seen since the
// flow was made or since the last end: joining a room whose match is already over, or the ended
// ticks that keep coming after the local 15 s reset, never count as a second match.
class MatchEndFlow {
public:
    // What the flow does to the screen and the services, one hook per effect.
    struct Host {
        // Readings of the screen.
        std::function<QString(const QString& key)> text;
        std::function<int()> local_team;
        std::function<double()> latest_time_rem;
        std::function<bool()> is_mobile;
        std::function<bool()> mobile_controls_visible;

        // The mouse: free with the arrow cursor, or captured for aiming.
        std::function<void()> release_mouse;
        std::function<void()> capture_mouse;
        std::function<void(bool visible)> set_controls_visible;
        std::function<void()> hide_match_end_overlay;

        // The score board window.
        std::function<void()> enter_post_match_board;
        std::function<void(const QString& text, const QColor& color)> show_winner_banner;
        std::function<void()> refresh_scoreboard;
        std::function<void()> keep_scoreboard_open;
        std::function<void(const QString& text, const QColor& color)> set_post_match_status;
        std::function<void()> leave_post_match_board;

        // The services.
        std::function<void(bool won)> record_local_match_result;
        std::function<void(const QString& map_name, int duration_sec, int score, bool is_winner, int kills)>
            log_match_complete;
        std::function<void()> on_match_finished;

        // The own player.
        std::function<void()> revive_local_player;
        std::function<void()> spawn_local_player;
        // Team, position and facing for a rejoin (camera yaw the same, pitch 0).
        std::function<void(int team, const QVector3D& position, float yaw_degrees)> place_for_rejoin;
        std::function<void(int team)> join_room;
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

    explicit MatchEndFlow(Host host);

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
    void rejoin_as(int target_team);

    bool is_match_ended() const { return _is_match_ended; }
    double match_end_countdown() const { return _match_end_countdown; }
    // Whether a running tick has been seen since the start or the last end.
    bool is_armed() const { return _seen_running_match; }

    static bool is_win(const QString& winner, int own_team);
    static Banner winner_banner(const QString& winner, int own_team);
    static Status post_match_status(double remaining);
    // Whole seconds played, from the seconds left; a clock outside the match's length is held inside it.
    static int played_seconds(double time_rem);

private:
    QString text(const QString& key) const;

    Host _host;
    bool _is_match_ended = false;
    double _match_end_countdown = END_PHASE_SECONDS;
    bool _seen_running_match = false;
};

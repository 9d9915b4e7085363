/*
 * Runs the local end phase from the server's ticks. follow() starts it on the first ended tick
 * after a running one, process() counts it down each frame, and reset_match_state() closes it,
 * either at zero or when a running tick arrives earlier. The ended flag lives in ArenaMatchState,
 * while _seen_running_match here keeps one end from counting twice.
 */
#include "arena/MatchEndFlow.h"

#include "arena/ArenaMatchState.h"
#include "arena/TabScoreboard.h"
#include "arena/sim/TickMessage.h"
#include "ui/SafeFormat.h"
#include "rules/TeamId.h"
#include "rules/MatchRules.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>

const QString MatchEndFlow::ANALYTICS_MAP_NAME = QStringLiteral("frostbite_arena");
const QColor MatchEndFlow::VICTORY_PENGUINS_COLOR = QColor::fromRgbF(0.3f, 0.95f, 1.0f);
const QColor MatchEndFlow::VICTORY_SEALS_COLOR = QColor::fromRgbF(1.0f, 0.85f, 0.3f);
const QColor MatchEndFlow::DEFEAT_COLOR = QColor::fromRgbF(1.0f, 0.35f, 0.35f);
const QColor MatchEndFlow::DRAW_COLOR = QColor::fromRgbF(0.85f, 0.92f, 1.0f);
const QColor MatchEndFlow::SCORES_STATUS_COLOR = QColor::fromRgbF(0.4f, 0.9f, 1.0f);
const QColor MatchEndFlow::STARTING_STATUS_COLOR = QColor::fromRgbF(1.0f, 0.85f, 0.25f);

namespace {

// Winner names are compared exactly with these two; other text counts as a draw and as not won.
const QString PENGUINS = QStringLiteral("Penguins");
const QString SEALS = QStringLiteral("Seals");

}  // namespace

MatchEndFlow::MatchEndFlow(ArenaMatchState& state, TabScoreboard& board, QWidget* match_end_overlay, Arena& arena,
                           TextLookup text)
    : _state(state), _board(board), _overlay(match_end_overlay), _arena(arena), _text(std::move(text))
{
}

QString MatchEndFlow::text(const QString& key) const
{
    return _text ? _text(key) : key;
}

bool MatchEndFlow::is_match_ended() const
{
    return _state.is_match_ended();
}

void MatchEndFlow::hide_match_end_overlay() const
{
    if (_overlay) {
        _overlay->hide();
    }
}

bool MatchEndFlow::follow_tick(const TickMessage& tick)
{
    return follow(tick.has_ended(), tick.winner, tick.score_a, tick.score_b);
}

bool MatchEndFlow::follow(bool tick_has_ended, const QString& winner, int score_a, int score_b)
{
    if (!tick_has_ended) {
        // reset_match_state() leaves this flag set, so the match that has just begun can be ended
        // by a later tick.
        _seen_running_match = true;
        if (_state.is_match_ended()) {
            // The next match has begun before the local countdown ran out.
            reset_match_state();
        }
        return false;
    }
    // A player who joins after the end gets ended ticks that stop here; a running tick then arms
    // the flow and the next ended tick gets through. Once the countdown has run out,
    // is_match_ended() is false again and only _seen_running_match holds back further ended ticks.
    if (_state.is_match_ended() || !_seen_running_match) {
        return false;
    }
    trigger_match_end(winner, score_a, score_b);
    return true;
}

// Does not check for an end phase already under way: a second call would restart the countdown and
// report the result again, so follow() tests first.
void MatchEndFlow::trigger_match_end(const QString& winner, int score_a, int score_b)
{
    _state.set_match_ended(true);
    _match_end_countdown = END_PHASE_SECONDS;
    // Only a running match seen after this end can end again.
    _seen_running_match = false;

    // Nothing stays held through the end phase: no finger keeps firing, the stick springs back.
    _arena.release_controls();
    _arena.set_touch_controls_visible(false);
    hide_match_end_overlay();
    _board.enter_post_match();

    const TeamId own_team = _arena.local_team();
    const Banner banner = winner_banner(winner, own_team);
    _board.set_winner_banner(text(banner.key), banner.color);
    _board.update_tab_scoreboard();

    Result result;
    result.won = is_win(winner, own_team);
    result.map_name = ANALYTICS_MAP_NAME;
    result.duration_sec = played_seconds(_state.latest_time_rem());
    // score_a belongs to the Penguins, score_b to the other side.
    result.score = own_team == TeamId::Penguins ? score_a : score_b;
    result.kills = 0;
    _arena.report_match_result(result);
}

void MatchEndFlow::reset_match_state()
{
    _state.set_match_ended(false);
    _match_end_countdown = END_PHASE_SECONDS;

    _board.leave_post_match();
    hide_match_end_overlay();
    if (_state.mobile_controls_visible()) {
        _arena.set_touch_controls_visible(true);
    }
    _arena.revive_local_player();
    _arena.spawn_local_player();
    if (!_state.is_phone()) {
        _arena.capture_mouse();
    }
}

bool MatchEndFlow::process(double delta)
{
    if (!_state.is_match_ended()) {
        return false;
    }
    // A negative delta counts as 0, so the countdown never grows, and it stops at 0.
    _match_end_countdown = std::max(0.0, _match_end_countdown - std::max(0.0, delta));
    // Nothing may close the board during the end phase.
    _board.keep_open();
    const Status status = post_match_status(_match_end_countdown);
    _board.set_post_match_status(SafeFormat::format(text(status.key), {status.seconds}), status.color);
    if (_match_end_countdown <= 0.0) {
        reset_match_state();
    }
    // Also true on the frame that has just reset the match, so the rest of the frame step resumes
    // one frame later.
    return true;
}

// Leaves the countdown and _seen_running_match alone, so after an end a running tick must come
// before another end counts. The two sides start opposite each other, at z = -10 with yaw 0 and z
// = 10 with yaw 180.
void MatchEndFlow::rejoin_as(TeamId target_team)
{
    hide_match_end_overlay();
    _state.set_match_ended(false);
    _arena.revive_local_player();
    const bool penguins = target_team == TeamId::Penguins;
    _arena.place_for_rejoin(target_team, penguins ? QVector3D(0.0f, 0.0f, -10.0f) : QVector3D(0.0f, 0.0f, 10.0f),
                            penguins ? 0.0f : 180.0f);
    _arena.join_room(target_team);
    _arena.spawn_local_player();
    if (!_state.is_phone()) {
        _arena.capture_mouse();
    }
}

bool MatchEndFlow::is_win(const QString& winner, TeamId own_team)
{
    return (winner == PENGUINS && own_team == TeamId::Penguins) || (winner == SEALS && own_team == TeamId::Seals);
}

MatchEndFlow::Banner MatchEndFlow::winner_banner(const QString& winner, TeamId own_team)
{
    const bool own_penguins = own_team == TeamId::Penguins;
    if (winner == PENGUINS) {
        return own_penguins ? Banner{QStringLiteral("arena_win_penguins_victory"), VICTORY_PENGUINS_COLOR}
                            : Banner{QStringLiteral("arena_win_penguins_defeat"), DEFEAT_COLOR};
    }
    if (winner == SEALS) {
        return own_penguins ? Banner{QStringLiteral("arena_win_seals_defeat"), DEFEAT_COLOR}
                            : Banner{QStringLiteral("arena_win_seals_victory"), VICTORY_SEALS_COLOR};
    }
    return Banner{QStringLiteral("arena_win_draw"), DRAW_COLOR};
}

MatchEndFlow::Status MatchEndFlow::post_match_status(double remaining)
{
    // Rounding up keeps a started second on show: 15 s left gives 10, 5.2 gives 1, and exactly 5
    // already takes the starting text with 5.
    if (remaining > STARTING_SECONDS) {
        return Status{QStringLiteral("arena_post_status_scores"), int(std::ceil(remaining - STARTING_SECONDS)),
                      SCORES_STATUS_COLOR};
    }
    return Status{QStringLiteral("arena_post_status_starting"), int(std::ceil(std::max(0.0, remaining))),
                  STARTING_STATUS_COLOR};
}

int MatchEndFlow::played_seconds(double time_rem)
{
    // Must come before the clamp: NaN passes through std::clamp, and casting it to int is
    // undefined. A NaN or infinite clock thus counts as no time left, a full match played.
    if (!std::isfinite(time_rem)) {
        time_rem = 0.0;
    }
    return int(MatchRules::MATCH_SECONDS - std::clamp(time_rem, 0.0, MatchRules::MATCH_SECONDS));
}

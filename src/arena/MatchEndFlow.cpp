#include "arena/MatchEndFlow.h"

#include "arena/sim/TickMessage.h"
#include "ui/SafeFormat.h"
#include "rules/TeamId.h"
#include "rules/MatchRules.h"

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

const QString PENGUINS = QStringLiteral("Penguins");
const QString SEALS = QStringLiteral("Seals");

template <class Hook, class... Args>
void call(const Hook& hook, Args&&... args)
{
    if (hook) {
        hook(std::forward<Args>(args)...);
    }
}

}  // namespace

MatchEndFlow::MatchEndFlow(Host host) : _host(std::move(host)) {}

QString MatchEndFlow::text(const QString& key) const
{
    return _host.text ? _host.text(key) : key;
}

bool MatchEndFlow::follow_tick(const TickMessage& tick)
{
    return follow(tick.has_ended(), tick.winner, tick.score_a, tick.score_b);
}

bool MatchEndFlow::follow(bool tick_has_ended, const QString& winner, int score_a, int score_b)
{
    if (!tick_has_ended) {
        _seen_running_match = true;
        if (_is_match_ended) {
            // The next match has begun before the local countdown ran out.
            reset_match_state();
        }
        return false;
    }
    if (_is_match_ended || !_seen_running_match) {
        return false;
    }
    trigger_match_end(winner, score_a, score_b);
    return true;
}

void MatchEndFlow::trigger_match_end(const QString& winner, int score_a, int score_b)
{
    _is_match_ended = true;
    _match_end_countdown = END_PHASE_SECONDS;
    // Only a running match seen after this end can end again.
    _seen_running_match = false;

    call(_host.release_mouse);
    call(_host.set_controls_visible, false);
    call(_host.hide_match_end_overlay);
    call(_host.enter_post_match_board);

    const int own_team = _host.local_team ? _host.local_team() : team_number(TeamId::Penguins);
    const Banner banner = winner_banner(winner, own_team);
    call(_host.show_winner_banner, text(banner.key), banner.color);
    call(_host.refresh_scoreboard);

    const bool won = is_win(winner, own_team);
    call(_host.record_local_match_result, won);
    const double time_rem = _host.latest_time_rem ? _host.latest_time_rem() : 0.0;
    const int own_score = own_team == team_number(TeamId::Penguins) ? score_a : score_b;
    call(_host.log_match_complete, ANALYTICS_MAP_NAME, played_seconds(time_rem), own_score, won, 0);
    call(_host.on_match_finished);
}

void MatchEndFlow::reset_match_state()
{
    _is_match_ended = false;
    _match_end_countdown = END_PHASE_SECONDS;

    call(_host.leave_post_match_board);
    call(_host.hide_match_end_overlay);
    if (_host.mobile_controls_visible && _host.mobile_controls_visible()) {
        call(_host.set_controls_visible, true);
    }
    call(_host.revive_local_player);
    call(_host.spawn_local_player);
    if (!(_host.is_mobile && _host.is_mobile())) {
        call(_host.capture_mouse);
    }
}

bool MatchEndFlow::process(double delta)
{
    if (!_is_match_ended) {
        return false;
    }
    _match_end_countdown = std::max(0.0, _match_end_countdown - std::max(0.0, delta));
    // Nothing may close the board during the end phase.
    call(_host.keep_scoreboard_open);
    const Status status = post_match_status(_match_end_countdown);
    call(_host.set_post_match_status, SafeFormat::format(text(status.key), {status.seconds}), status.color);
    if (_match_end_countdown <= 0.0) {
        reset_match_state();
    }
    return true;
}

void MatchEndFlow::rejoin_as(int target_team)
{
    call(_host.hide_match_end_overlay);
    _is_match_ended = false;
    call(_host.revive_local_player);
    const bool penguins = target_team == team_number(TeamId::Penguins);
    call(_host.place_for_rejoin, target_team, penguins ? QVector3D(0.0f, 0.0f, -10.0f) : QVector3D(0.0f, 0.0f, 10.0f),
         penguins ? 0.0f : 180.0f);
    call(_host.join_room, target_team);
    call(_host.spawn_local_player);
    if (!(_host.is_mobile && _host.is_mobile())) {
        call(_host.capture_mouse);
    }
}

bool MatchEndFlow::is_win(const QString& winner, int own_team)
{
    return (winner == PENGUINS && own_team == team_number(TeamId::Penguins)) || (winner == SEALS && own_team == team_number(TeamId::Seals));
}

MatchEndFlow::Banner MatchEndFlow::winner_banner(const QString& winner, int own_team)
{
    const bool own_penguins = own_team == team_number(TeamId::Penguins);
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
    if (remaining > STARTING_SECONDS) {
        return Status{QStringLiteral("arena_post_status_scores"), int(std::ceil(remaining - STARTING_SECONDS)),
                      SCORES_STATUS_COLOR};
    }
    return Status{QStringLiteral("arena_post_status_starting"), int(std::ceil(std::max(0.0, remaining))),
                  STARTING_STATUS_COLOR};
}

int MatchEndFlow::played_seconds(double time_rem)
{
    if (!std::isfinite(time_rem)) {
        time_rem = 0.0;
    }
    return int(MatchRules::MATCH_SECONDS - std::clamp(time_rem, 0.0, MatchRules::MATCH_SECONDS));
}

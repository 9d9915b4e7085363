#include "arena/sim/SnowballSync.h"

int SnowballSync::add_prediction(const SnowballLaunch& shot, SnowballHost& host)
{
    const int key = _next_key++;
    host.spawn_ball(key, shot, true);
    _predicted_snowballs.push_back({key, shot.spawn_ms});
    while (static_cast<int>(_predicted_snowballs.size()) > MAX_PREDICTED_SNOWBALLS) {
        host.end_ball(_predicted_snowballs.front().key);
        _predicted_snowballs.pop_front();
    }
    return key;
}

void SnowballSync::apply_tick(const std::vector<TickSnowball>& balls, const Context& context, SnowballHost& host)
{
    expire_predictions(context.now_ms, host);

    // Each held ball remembers the last tick that listed it, so the ones this tick left out are
    // found without a set of this tick's ids.
    const uint64_t tick = ++_tick_serial;
    for (const TickSnowball& ball : balls) {
        const auto held = _active_snowballs.find(ball.id);
        if (held == _active_snowballs.end()) {
            std::optional<int> key;
            if (is_own_ball(ball, context)) {
                key = adopt_prediction(ball, host);
            }
            _active_snowballs[ball.id] = {key ? *key : spawn_server_ball(ball, context, host), tick};
            continue;
        }
        held->second.listed_in = tick;
        const int key = held->second.key;
        if (host.ball_exists(key) && !host.ball_exploded(key)) {
            const QVector3D shown = host.ball_position(key);
            host.set_ball_position(key, shown + (ball.position - shown) * PULL_FRACTION);
            host.set_ball_velocity(key, ball.velocity);
        }
    }

    for (auto held = _active_snowballs.begin(); held != _active_snowballs.end();) {
        if (held->second.listed_in != tick) {
            host.end_ball(held->second.key);
            held = _active_snowballs.erase(held);
        } else {
            ++held;
        }
    }
}

void SnowballSync::clear()
{
    _predicted_snowballs.clear();
    _active_snowballs.clear();
}

std::optional<int> SnowballSync::key_for(const QByteArray& id) const
{
    const auto held = _active_snowballs.find(id);
    if (held == _active_snowballs.end()) {
        return std::nullopt;
    }
    return held->second.key;
}

// Oldest first: balls already gone are dropped, overdue ones ended; the first young one stops
// the scan, as every later one is younger still.
void SnowballSync::expire_predictions(int64_t now_ms, SnowballHost& host)
{
    while (!_predicted_snowballs.empty()) {
        const Prediction& oldest = _predicted_snowballs.front();
        if (host.ball_exists(oldest.key)) {
            if (now_ms - oldest.spawn_ms <= PREDICTION_LIFETIME_MS) {
                break;
            }
            host.end_ball(oldest.key);
        }
        _predicted_snowballs.pop_front();
    }
}

// The oldest waiting prediction keeps flying from where it is and only takes the server's
// velocity. When that ball is gone the server's ball is made as any other.
std::optional<int> SnowballSync::adopt_prediction(const TickSnowball& ball, SnowballHost& host)
{
    if (_predicted_snowballs.empty()) {
        return std::nullopt;
    }
    const Prediction oldest = _predicted_snowballs.front();
    _predicted_snowballs.pop_front();
    if (!host.ball_exists(oldest.key)) {
        return std::nullopt;
    }
    host.set_ball_velocity(oldest.key, ball.velocity);
    return oldest.key;
}

// A ball first seen beside its thrower starts at the thrower's muzzle, so it leaves the launcher
// rather than appearing in the air. Only the own player's or its team's balls may start at the
// own muzzle; an enemy's ball beside the own player belongs to an enemy nearby.
int SnowballSync::spawn_server_ball(const TickSnowball& ball, const Context& context, SnowballHost& host)
{
    SnowballLaunch launch;
    launch.start = ball.position;
    launch.velocity = ball.velocity;
    launch.team = ball.team;
    launch.spawn_ms = context.now_ms;

    const bool own_side = ball.team == context.local_team || is_own_ball(ball, context);
    const bool beside_own = context.own_position &&
                            (*context.own_position - ball.position).length() <= OWN_MUZZLE_DISTANCE;
    if (own_side && beside_own) {
        launch.start = host.own_muzzle().value_or(ball.position);
    } else if (context.remotes) {
        for (const RemotePlayer& thrower : context.remotes->players()) {
            if (thrower.team != ball.team || (thrower.position - ball.position).length() > REMOTE_MUZZLE_DISTANCE) {
                continue;
            }
            // Only a thrower whose character is still in the scene lends its muzzle.
            const std::optional<QVector3D> muzzle = host.remote_muzzle(thrower.id);
            if (!muzzle) {
                continue;
            }
            launch.start = *muzzle;
            host.play_remote_fire(thrower.id);
            break;
        }
    }
    const int key = _next_key++;
    host.spawn_ball(key, launch, false);
    return key;
}

// The owner names the own player, or the ball is of the own team and next to the own character
// (the server may not send an owner). An unknown own id never matches an empty owner.
bool SnowballSync::is_own_ball(const TickSnowball& ball, const Context& context)
{
    if (!context.local_player_id.isEmpty() && ball.owner == context.local_player_id) {
        return true;
    }
    return ball.team == context.local_team && context.own_position &&
           (*context.own_position - ball.position).length() <= OWN_BALL_DISTANCE;
}

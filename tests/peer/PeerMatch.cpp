/*
 * Simulates the players, snowballs and scores of one match in fixed steps. People move when their
 * messages reach apply_input, while step moves the bots, flies the balls and brings back the dead.
 * Hits come in two ways: a person's client reports its own through apply_hit, and bots' balls are
 * tested here in flight. Both end in damage, which changes health and scores and queues events
 * until take_events collects them. Adding or removing a person leaves the bots as they are, so
 * balance_bots has to follow to restore the team sizes.
 */
#include "peer/PeerMatch.h"

#include "arena/sim/LocalPlayerSim.h"
#include "arena/sim/MovementStep.h"
#include "rules/TeamId.h"

#include <QStringList>
#include <QVector2D>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QStringList BOT_NAMES = {
    QStringLiteral("Frosty"),    QStringLiteral("Blizzard"), QStringLiteral("Icicle"),    QStringLiteral("Snowdrift"),
    QStringLiteral("Flurry"),    QStringLiteral("Sleet"),    QStringLiteral("Hailstone"), QStringLiteral("Avalanche"),
    QStringLiteral("Permafrost"), QStringLiteral("Tundra"),
};

}  // namespace

PeerMatch::PeerMatch(const PeerGameOptions& options, const RoomMapShape& map, const MapSolidSet& solids,
                     std::mt19937& rng)
    : _options(options), _map(map), _solids(solids), _rng(rng)
{
}

// Players ----------------------------------------------------------------------------------------

PeerPlayer* PeerMatch::find(const QString& id)
{
    // Reuses the const search; casting const away is sound because this overload runs on a
    // non-const match.
    return const_cast<PeerPlayer*>(std::as_const(*this).find(id));
}

const PeerPlayer* PeerMatch::find(const QString& id) const
{
    for (const auto& player : _players) {
        if (player->id == id) {
            return player.get();
        }
    }
    return nullptr;
}

int PeerMatch::count(int team, bool people_only) const
{
    return static_cast<int>(std::count_if(_players.begin(), _players.end(), [&](const auto& player) {
        return player->team == team && (!people_only || !player->is_bot());
    }));
}

int PeerMatch::people() const
{
    return count(team_number(TeamId::Penguins), true) + count(team_number(TeamId::Seals), true);
}

int PeerMatch::bots() const
{
    return static_cast<int>(_players.size()) - people();
}

// The id is not checked for duplicates, and find would return the earlier player. The returned
// reference survives later additions, because the list holds pointers, and ends when the player is
// removed.
PeerPlayer& PeerMatch::add_person(const QString& id, const QString& name, int team)
{
    auto player = std::make_unique<PeerPlayer>();
    player->id = id;
    player->name = name;
    player->team = team;
    spawn(*player);
    _players.push_back(std::move(player));
    return *_players.back();
}

void PeerMatch::remove(const QString& id)
{
    std::erase_if(_players, [&id](const auto& player) { return player->id == id; });
}

// Moves the player to the new team's start with full health. Kills and deaths stay, and balls
// already thrown keep the team they were thrown for.
void PeerMatch::change_team(PeerPlayer& player, int team)
{
    player.team = team;
    spawn(player);
}

// Trims each team first, newest bot first, then fills it. With a team size of 5, a person joining
// five bots makes 6, so the latest bot goes; when that person leaves, a new bot is added.
void PeerMatch::balance_bots()
{
    for (const int team : {team_number(TeamId::Penguins), team_number(TeamId::Seals)}) {
        while (count(team, false) > _options.team_size) {
            const auto bot = std::find_if(_players.rbegin(), _players.rend(), [team](const auto& player) {
                return player->team == team && player->is_bot();
            });
            // A team over its size with people alone has no bot to give up, and without this exit
            // the loop would not end.
            if (bot == _players.rend()) {
                break;
            }
            // erase needs a forward iterator, and the base of a reverse iterator points one
            // element past it, hence the step on before converting.
            _players.erase(std::next(bot).base());
        }
        while (_options.fill_with_bots && count(team, false) < _options.team_size) {
            add_bot(team);
        }
    }
}

void PeerMatch::remove_bots()
{
    std::erase_if(_players, [](const auto& player) { return player->is_bot(); });
}

// Everyone keeps their place and team. The step counter, bot numbering and queued events carry on
// from the last match.
void PeerMatch::restart()
{
    _score_a = 0;
    _score_b = 0;
    _balls.clear();
    for (const auto& player : _players) {
        player->kills = 0;
        player->deaths = 0;
        player->shots_in_flight.clear();
        spawn(*player);
    }
}

void PeerMatch::add_bot(int team)
{
    auto bot = std::make_unique<PeerPlayer>();
    const int number = _next_bot_id++;
    bot->id = QStringLiteral("bot_%1").arg(number);
    // Numbers start over in the name list but not in the ids: with ten names, number 11 is bot_11
    // and is called by the first name again.
    bot->name = BOT_NAMES.at((number - 1) % BOT_NAMES.size());
    bot->team = team;
    bot->bot = std::make_unique<PeerBot>(_rng);
    // The slot must be set before spawn, which reads it to place the bot. It is chosen before the
    // bot joins the list, so the bot does not count itself.
    bot->bot_slot = free_bot_slot(team);
    spawn(*bot);
    _players.push_back(std::move(bot));
}

int PeerMatch::free_bot_slot(int team) const
{
    // Finds the lowest free slot, so a removed bot's place is used again: with 0, 1 and 3 taken
    // the result is 2. The search ends because the list of players is finite.
    for (int slot = 0;; ++slot) {
        const bool taken = std::any_of(_players.begin(), _players.end(), [&](const auto& player) {
            return player->team == team && player->is_bot() && player->bot_slot == slot;
        });
        if (!taken) {
            return slot;
        }
    }
}

void PeerMatch::spawn(PeerPlayer& player)
{
    player.hp = PeerPlayer::FULL_HP;
    player.respawn_steps = 0;
    player.body = MovementState{start_position(player), QVector3D(), true};
    player.yaw = LocalPlayerSim::team_start(team_from_number(player.team), _map.flags().is_canyon).yaw;
}

// People start where the client places a new character of their team, so the first tick agrees
// with the prediction; bots stand beside them.
QVector3D PeerMatch::start_position(const PeerPlayer& player) const
{
    QVector3D start = LocalPlayerSim::team_start(team_from_number(player.team), _map.flags().is_canyon).position;
    if (player.is_bot()) {
        constexpr int slot_count = static_cast<int>(std::size(BOT_SLOT_X));
        // Bots beyond the number of offsets wrap round and share a starting place.
        start.setX(start.x() + BOT_SLOT_X[player.bot_slot % slot_count]);
    }
    return start;
}

std::vector<QVector3D> PeerMatch::pushing_positions(const PeerPlayer& except) const
{
    std::vector<QVector3D> positions;
    positions.reserve(_players.size());
    for (const auto& player : _players) {
        if (player.get() != &except && player->is_alive()) {
            positions.push_back(player->body.position);
        }
    }
    return positions;
}

// Play -------------------------------------------------------------------------------------------

// The client moves one fixed step per record and sends a message every second step (or at once
// for a jump or a shot), so the time between two messages tells how many steps the newer one
// stands for. The message carries the newest step's direction, which the steps it covers share.
void PeerMatch::apply_input(PeerPlayer& player, const InputRecord& input, bool can_play)
{
    // Drops repeated and out-of-order messages, so no input moves the player twice.
    if (input.seq <= player.last_seq) {
        return;
    }
    player.last_seq = input.seq;
    int steps = STEPS_PER_ROUTINE_INPUT;
    if (player.last_input_ts) {
        const double since_ms = static_cast<double>(input.ts - *player.last_input_ts);
        // With steps of 1/60 s, messages 33 ms apart give 33 / 16.67 = 1.98, rounded to 2 steps.
        // The clamp makes a time that stands still or runs backwards count as 1 step and limits a
        // long gap.
        steps = static_cast<int>(std::clamp(std::lround(since_ms / STEP_MS), 1L, long(MAX_STEPS_PER_INPUT)));
    }
    // Recorded for dead players too, so the time spent dead does not turn into extra steps on the
    // first input after respawning.
    player.last_input_ts = input.ts;
    if (!player.is_alive()) {
        return;
    }

    // The jump and the shot belong to the newest step, the one that sent the message.
    const float mx = can_play ? input.mx : 0.0f;
    const float mz = can_play ? input.mz : 0.0f;
    const std::vector<QVector3D> others = pushing_positions(player);
    for (int i = 0; i < steps; ++i) {
        // With 2 steps the jump comes at i = 1, just before the last movement step.
        if (can_play && input.jump && i == steps - 1) {
            MovementStep::jump(player.body);
        }
        MovementStep::step(player.body, mx, mz, STEP, _map, others);
    }
    player.yaw = input.yaw;

    // A client whose clock went back (a restarted program) may shoot again at once.
    const bool cooled_down = !player.last_shot_ts || input.ts < *player.last_shot_ts ||
                             input.ts - *player.last_shot_ts >= MIN_SHOT_INTERVAL_MS;
    if (can_play && input.fire && cooled_down) {
        player.last_shot_ts = input.ts;
        // Remembers when the ball was thrown, so that a later hit report can be matched to a real
        // shot.
        player.shots_in_flight.push_back(_step);
        throw_ball(player, PeerSnowball::throw_velocity(input.yaw, input.pitch), false);
    }
}

// A hit may land after its shooter died (the ball was already in the air), so only the shot and
// the target are checked.
bool PeerMatch::apply_hit(PeerPlayer& shooter, const QString& target_id, bool is_purple)
{
    // Expired shots go first, so a late report cannot use one up.
    forget_old_shots(shooter);
    PeerPlayer* target = find(target_id);
    if (shooter.shots_in_flight.empty() || !target || target->team == shooter.team || !target->is_alive()) {
        return false;
    }
    // Each accepted hit uses up the oldest shot, so a shooter cannot land more hits than it threw
    // balls.
    shooter.shots_in_flight.pop_front();

    const QVector3D centre = target->body.position + QVector3D(0.0f, CENTRE_HEIGHT, 0.0f);
    // Looks for the shooter's ball closest to the target and takes it out of the air, so it does
    // not fly on after its hit. The hit counts even when no ball is within reach.
    auto nearest = _balls.end();
    float nearest_distance = REPORTED_BALL_DISTANCE;
    for (auto ball = _balls.begin(); ball != _balls.end(); ++ball) {
        const float distance = (ball->position() - centre).length();
        if (ball->owner() == shooter.id && distance <= nearest_distance) {
            nearest = ball;
            nearest_distance = distance;
        }
    }
    if (nearest != _balls.end()) {
        _balls.erase(nearest);
    }
    damage(*target, is_purple ? 2 * _options.hit_damage : _options.hit_damage, shooter.id);
    return true;
}

void PeerMatch::step(bool running)
{
    // Counts steps outside play as well, so shots waiting for a hit report also age while the
    // match is not running.
    ++_step;
    for (const auto& player : _players) {
        if (player->is_bot()) {
            step_bot(*player, running);
        }
    }
    if (running) {
        // Balls fly after the bots have acted, so a ball a bot throws already moves in the same
        // step.
        step_balls();
        respawn_the_dead();
    }
}

void PeerMatch::step_bot(PeerPlayer& bot, bool running)
{
    if (!bot.is_alive()) {
        return;
    }
    PeerBot::Decision decision;
    std::vector<QVector3D> enemies;
    if (running) {
        for (const auto& player : _players) {
            if (player->team != bot.team && player->is_alive()) {
                enemies.push_back(player->body.position);
            }
        }
        decision = bot.bot->think(STEP, bot.body.position, enemies, _map, _rng);
    }
    MovementStep::step(bot.body, decision.wish.x(), decision.wish.y(), STEP, _map, pushing_positions(bot));
    if (decision.wish.length() > MovementStep::INPUT_THRESHOLD) {
        // A yaw of 0 faces +z and 90 faces +x, which is why x comes first in atan2.
        bot.yaw = qRadiansToDegrees(std::atan2(decision.wish.x(), decision.wish.y()));
    }
    if (decision.throw_at < 0) {
        return;
    }
    const QVector3D muzzle = bot.body.position + QVector3D(0.0f, LocalPlayerSim::MUZZLE_FALLBACK_HEIGHT, 0.0f);
    // throw_at is an index into the enemies list passed to think, so that list must stay unchanged
    // up to here.
    const QVector3D aim = enemies[decision.throw_at] + QVector3D(0.0f, CENTRE_HEIGHT, 0.0f) - muzzle;
    if (aim.length() < 0.001f) {
        return;
    }
    // Spreads the throw sideways only. The number comes from the match's shared generator, so
    // adding or moving a draw changes everything random that follows.
    const float error = std::uniform_real_distribution<float>(-BOT_AIM_ERROR, BOT_AIM_ERROR)(_rng);
    const float yaw = qRadiansToDegrees(std::atan2(aim.x(), aim.z())) + error;
    // Pitch is negative upwards: a target 45 degrees above the muzzle gives -45. The clamp keeps
    // rounding from pushing the value outside what asin accepts.
    const float pitch = -qRadiansToDegrees(std::asin(std::clamp(aim.normalized().y(), -1.0f, 1.0f)));
    bot.yaw = yaw;
    throw_ball(bot, PeerSnowball::throw_velocity(yaw, pitch), true);
}

void PeerMatch::throw_ball(PeerPlayer& thrower, const QVector3D& velocity, bool judged_here)
{
    const QVector3D muzzle = thrower.body.position + QVector3D(0.0f, LocalPlayerSim::MUZZLE_FALLBACK_HEIGHT, 0.0f);
    // The ball stores its owner's id, because the thrower may be gone when it lands.
    _balls.emplace_back(_next_ball_id++, thrower.id, thrower.team, muzzle, velocity, judged_here,
                        _map.flags().snowball_drop_start_distance());
}

void PeerMatch::step_balls()
{
    std::vector<PeerSnowball> flying;
    flying.reserve(_balls.size());
    for (PeerSnowball& ball : _balls) {
        // A ball that has stopped flying is not copied to the new list, which removes it.
        if (!ball.fly(STEP, _map, _solids)) {
            continue;
        }
        PeerPlayer* hit = nullptr;
        // A person's ball is only flown here; its hits come from apply_hit, and testing it too
        // would do the damage twice.
        if (ball.judged_here()) {
            for (const auto& player : _players) {
                const QVector3D centre = player->body.position + QVector3D(0.0f, CENTRE_HEIGHT, 0.0f);
                if (player->team != ball.team() && player->is_alive() &&
                    (ball.position() - centre).length() <= HIT_RADIUS) {
                    hit = player.get();
                    // The first enemy in list order within the radius takes the hit, even if
                    // another is closer.
                    break;
                }
            }
        }
        if (hit) {
            damage(*hit, _options.hit_damage, ball.owner());
        } else {
            flying.push_back(ball);
        }
    }
    _balls = std::move(flying);
}

// The target must be alive, as both callers check; otherwise one death would be counted again.
void PeerMatch::damage(PeerPlayer& target, int amount, const QString& source_id)
{
    // Health stops at 0: 20 left and 28 damage gives 0, not -8.
    target.hp = std::max(0, target.hp - amount);
    add_event(QStringLiteral("hit"), source_id, target.id, QString());
    if (target.is_alive()) {
        return;
    }
    target.deaths += 1;
    // The wait is counted in steps: 3 s at 1/60 s is 180.
    target.respawn_steps = static_cast<int>(std::lround(_options.respawn_seconds / STEP));
    target.body.velocity = QVector3D();
    target.shots_in_flight.clear();

    // The thrower may have left while its ball was in the air.
    PeerPlayer* source = find(source_id);
    QString message = target.name + QStringLiteral(" was tagged out");
    // Without a thrower, or with one who has since moved to the target's team, the death counts
    // but nobody scores.
    if (source && source->team != target.team) {
        source->kills += 1;
        (source->team == team_number(TeamId::Penguins) ? _score_a : _score_b) += 1;
        message = source->name + QStringLiteral(" tagged out ") + target.name;
    }
    add_event(QStringLiteral("kill"), source_id, target.id, message);
}

void PeerMatch::respawn_the_dead()
{
    for (const auto& player : _players) {
        // The countdown is touched only for the dead, because the test stops early for the living.
        // It runs only while the match does, as step calls this method in play alone.
        if (player->is_alive() || --player->respawn_steps > 0) {
            continue;
        }
        spawn(*player);
        add_event(QStringLiteral("respawn"), player->id, player->id, player->name + QStringLiteral(" respawned!"));
    }
}

void PeerMatch::forget_old_shots(PeerPlayer& player)
{
    const auto oldest = _step - static_cast<int64_t>(std::lround(SHOT_HIT_SECONDS / STEP));
    // Shots are added in step order, so the oldest is in front and the loop can stop at the first
    // recent one. With a window of 120 steps, at step 1000 those before step 880 go.
    while (!player.shots_in_flight.empty() && player.shots_in_flight.front() < oldest) {
        player.shots_in_flight.pop_front();
    }
}

// Scores and events ------------------------------------------------------------------------------

int PeerMatch::score(int team) const
{
    return team == team_number(TeamId::Penguins) ? _score_a : _score_b;
}

void PeerMatch::add_event(const QString& type, const QString& source, const QString& target, const QString& msg)
{
    _events.push_back(MatchEvent{type, source, target, msg});
    // A room nobody listens to for a long time must not pile events up without end.
    if (static_cast<int>(_events.size()) > MAX_EVENTS) {
        // One event is added at a time, so dropping the oldest is enough to return to the limit.
        _events.erase(_events.begin());
    }
}

std::vector<MatchEvent> PeerMatch::take_events()
{
    std::vector<MatchEvent> events;
    // The swap leaves the queue empty, so each event is handed out once.
    events.swap(_events);
    return events;
}

QString PeerMatch::team_name(int team)
{
    return team == team_number(TeamId::Penguins) ? QStringLiteral("Penguins") : QStringLiteral("Seals");
}

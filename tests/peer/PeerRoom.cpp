/*
 * Runs one room as a phase machine driven by step, sixty calls to a second of match time. A quick
 * room begins by gathering people and a standing one idle; both then go through countdown, running
 * and ended, and round again to the countdown. Joins, leaves and inputs arrive between steps and
 * are handed to the match, with the phase deciding what they may do. _steps_left times the current
 * phase, and the canyon clock is derived from it before bodies move, so the match plays on boats
 * placed for the current time.
 */
#include "peer/PeerRoom.h"
#include "rules/MatchRules.h"
#include "rules/TeamId.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int NO_TEAM = 0;

int other_team(int team)
{
    return team == team_number(TeamId::Penguins) ? team_number(TeamId::Seals) : team_number(TeamId::Penguins);
}

// Items that are not records would make no sense to the clients that draw them, and a long list
// would be repeated in every tick.
constexpr std::size_t MAX_COSMETICS = 16;

Json::JsonValue worn_items(const Json::JsonValue& listed)
{
    Json::JsonValue items = Json::JsonValue::array();
    if (!listed.is_array()) {
        return items;
    }
    for (const Json::JsonValue& item : listed) {
        // Entries that are not objects are skipped without using up the limit: of 20 entries with
        // 5 plain numbers among them, the 15 objects are kept.
        if (item.is_object() && items.size() < MAX_COSMETICS) {
            items.push_back(item);
        }
    }
    return items;
}

}  // namespace

PeerRoom::PeerRoom(const QString& id, const QString& name, const QString& map_name, Kind kind,
                   const PeerGameOptions& options, std::mt19937& rng)
    : _id(id),
      _name(name),
      _map_name(map_name),
      _kind(kind),
      _options(options),
      _map(MapFlags::from_map_name(map_name), &_canyon_time),
      _solids(_map.kind()),
      _match(options, _map, _solids, rng)
{
    if (_kind == Kind::Quick) {
        _phase = Phase::Matchmaking;
        _steps_left = steps_of(_options.matchmaking_seconds);
    }
}

PeerRoom::JoinResult PeerRoom::join(const QString& player_id, const QString& name, int team,
                                    const Json::JsonValue* cosmetics, int connection)
{
    JoinResult result;
    PeerPlayer* player = _match.find(player_id);
    if (player && player->is_bot()) {
        result.error = QStringLiteral("invalid_player");
        result.message = QStringLiteral("That player id belongs to a bot");
        return result;
    }
    if (!player) {
        // Only people count against the team size, so a place held by a bot is free to a person;
        // balance_bots below takes the bot out.
        const int chosen = choose_team(team);
        if (chosen == NO_TEAM) {
            result.error = QStringLiteral("room_full");
            result.message = QStringLiteral("The room is full");
            return result;
        }
        player = &_match.add_person(player_id, name, chosen);
        result.is_new = true;
        if (_phase != Phase::Matchmaking) {
            add_join_event(*player);
        }
    } else {
        player->name = name;
        // The wish is passed over silently when the other team has its full number of people; the
        // join itself still succeeds.
        if (is_team_number(team) && team != player->team && _match.count(team, true) < _options.team_size) {
            _match.change_team(*player, team);
        }
    }
    // The numbering and both client clocks start afresh, or the first inputs of a new connection
    // would be measured against the old one.
    player->connection = connection;
    player->last_seq = 0;
    player->last_input_ts.reset();
    player->last_shot_ts.reset();
    if (cosmetics) {
        player->cosmetics = worn_items(*cosmetics);
    }

    // The first person wakes the room. A join during matchmaking adds no bots, since their places
    // may still go to people.
    if (_phase == Phase::Idle) {
        start_countdown_phase();
    } else if (_phase != Phase::Matchmaking) {
        _match.balance_bots();
    }
    result.ok = true;
    result.team = player->team;
    return result;
}

bool PeerRoom::leave(const QString& player_id)
{
    const PeerPlayer* player = _match.find(player_id);
    if (!player || player->is_bot()) {
        return false;
    }
    // The text is built first, because remove destroys the player that holds the name.
    const QString message = player->name + QStringLiteral(" left the match.");
    _match.remove(player_id);
    // Someone who gives up waiting for a quick match never played in it.
    if (_phase != Phase::Matchmaking) {
        _match.add_event(QStringLiteral("leave"), player_id, player_id, message);
    }
    // A quick room keeps its phase even with nobody left; past matchmaking its teams are balanced
    // again instead.
    if (_match.people() == 0 && _kind == Kind::Standing) {
        go_idle();
    } else if (_phase != Phase::Matchmaking) {
        _match.balance_bots();
    }
    return true;
}

void PeerRoom::apply_input(const QString& player_id, const InputRecord& input)
{
    PeerPlayer* player = _match.find(player_id);
    if (player && !player->is_bot()) {
        // Inputs arrive between steps, so the boats are put in place again before the body moves
        // on them.
        follow_canyon_clock();
        _match.apply_input(*player, input, _phase == Phase::Running);
    }
}

bool PeerRoom::apply_hit(const QString& shooter_id, const QString& target_id, bool is_purple)
{
    PeerPlayer* shooter = _match.find(shooter_id);
    if (_phase != Phase::Running || !shooter || shooter->is_bot()) {
        return false;
    }
    return _match.apply_hit(*shooter, target_id, is_purple);
}

PeerRoom::StepResult PeerRoom::step()
{
    StepResult result;
    follow_canyon_clock();
    switch (_phase) {
    case Phase::Idle:
        break;
    case Phase::Matchmaking: {
        const int shown = matchmaking_countdown();
        --_steps_left;
        if (_steps_left <= 0 || _match.people() >= max_players()) {
            // The people gathered join the match only now that it exists.
            for (const auto& player : _match.players()) {
                add_join_event(*player);
            }
            start_countdown_phase();
            result.match_started = true;
        } else {
            result.matchmaking_changed = matchmaking_countdown() != shown;
        }
        break;
    }
    case Phase::Countdown:
        // The match steps before the count goes down, so the last step of a phase is still played
        // by that phase's rules.
        _match.step(false);
        if (--_steps_left <= 0) {
            _phase = Phase::Running;
            _steps_left = steps_of(_options.match_seconds);
            _match.add_event(QStringLiteral("match_start"), QString(), QString(),
                             QStringLiteral("New match started! Good luck!"));
        }
        break;
    case Phase::Running:
        _match.step(true);
        if (--_steps_left <= 0) {
            end_match();
        }
        break;
    case Phase::Ended:
        _match.step(false);
        if (--_steps_left <= 0) {
            start_countdown_phase();
        }
        break;
    }
    return result;
}

// The clients set their canyon clock from each tick's time left; the server's follows the same rule.
void PeerRoom::follow_canyon_clock()
{
    // With MATCH_SECONDS at 300 and 240 s left the clock stands at 60. A match set longer than
    // that gives a negative difference at first, and the clock waits at 0 until the time left has
    // come down.
    _canyon_time = std::max(0.0, MatchRules::MATCH_SECONDS - double(time_left()));
    _solids.place_boats(_canyon_time);
}

float PeerRoom::time_left() const
{
    switch (_phase) {
    case Phase::Running: return static_cast<float>(_steps_left) / STEPS_PER_SECOND;
    case Phase::Ended: return 0.0f;
    // Before the start the full length is shown, which also holds the canyon clock still.
    default: return static_cast<float>(_options.match_seconds);
    }
}

float PeerRoom::start_countdown() const
{
    return _phase == Phase::Countdown ? static_cast<float>(_steps_left) / STEPS_PER_SECOND : 0.0f;
}

int PeerRoom::matchmaking_countdown() const
{
    if (_phase != Phase::Matchmaking) {
        return 0;
    }
    // Rounds up, so 61 steps show 2 and 60 down to 1 show 1; step reports a change on passing from
    // 61 to 60.
    return (_steps_left + STEPS_PER_SECOND - 1) / STEPS_PER_SECOND;
}

std::vector<int> PeerRoom::connections() const
{
    std::vector<int> ids;
    for (const auto& player : _match.players()) {
        if (!player->is_bot() && player->connection != 0) {
            ids.push_back(player->connection);
        }
    }
    return ids;
}

// The wished team while it has a place left for a person, else the other one; with no wish the
// team with fewer people.
int PeerRoom::choose_team(int wished) const
{
    const auto has_place = [this](int team) { return _match.count(team, true) < _options.team_size; };
    if (!is_team_number(wished)) {
        // On equal numbers the comparison fails and the Penguins get the person.
        wished = _match.count(team_number(TeamId::Seals), true) < _match.count(team_number(TeamId::Penguins), true)
                     ? team_number(TeamId::Seals)
                     : team_number(TeamId::Penguins);
    }
    if (has_place(wished)) {
        return wished;
    }
    return has_place(other_team(wished)) ? other_team(wished) : NO_TEAM;
}

// A new match: everyone back at the start, bots in the empty places, the countdown running.
void PeerRoom::start_countdown_phase()
{
    // Bots come before the restart, so the new ones are placed and cleared with everyone else.
    _match.balance_bots();
    _match.restart();
    _winner.clear();
    _phase = Phase::Countdown;
    _steps_left = steps_of(_options.start_countdown_seconds);
    // With no countdown configured the match runs from the next step on; no step is spent in
    // Countdown.
    if (_steps_left <= 0) {
        _phase = Phase::Running;
        _steps_left = steps_of(_options.match_seconds);
    }
}

void PeerRoom::end_match()
{
    const int penguins = _match.score(team_number(TeamId::Penguins));
    const int seals = _match.score(team_number(TeamId::Seals));
    _winner = penguins > seals ? QStringLiteral("Penguins") : seals > penguins ? QStringLiteral("Seals")
                                                                               : QStringLiteral("Draw");
    _match.clear_balls();
    _match.add_event(QStringLiteral("match_end"), QString(), QString(),
                     QStringLiteral("Match ended! Winner: ") + _winner + QStringLiteral("!"));
    _phase = Phase::Ended;
    // Even a length of 0 leaves one step in Ended, in which the winner can be read.
    _steps_left = std::max(1, steps_of(_options.end_phase_seconds));
}

// Nobody left to play for: the bots go and the room waits for the next person.
void PeerRoom::go_idle()
{
    _match.remove_bots();
    _match.clear_balls();
    // The returned events are dropped, among them the leave just recorded, so the next person does
    // not receive them.
    _match.take_events();
    _phase = Phase::Idle;
    _steps_left = 0;
    _winner.clear();
}

void PeerRoom::add_join_event(const PeerPlayer& player)
{
    _match.add_event(QStringLiteral("join"), player.id, player.id,
                     player.name + QStringLiteral(" joined ") + PeerMatch::team_name(player.team) + QStringLiteral("!"));
}

int PeerRoom::steps_of(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return 0;
    }
    // 0.5 s gives 30 steps and 0.01 s rounds to 1; not-a-number, infinite and negative lengths
    // gave 0 above.
    return static_cast<int>(std::lround(seconds * STEPS_PER_SECOND));
}

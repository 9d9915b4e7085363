/*
 * Builds the per-tick JSON message from a room without changing it. tick() takes scores, players
 * and balls from the room's match, timers and outcome from the room itself, and events from its
 * caller. The three arrays are filled first through player(), ball() and event(), then moved into
 * the message. Text goes through utf8(), and floating-point values go through rounded() on their
 * way out.
 */
#include "peer/PeerTickWriter.h"
#include "rules/TeamId.h"

#include <cmath>

namespace {

std::string utf8(const QString& text)
{
    return Json::from_qstring(text);
}

}  // namespace

// The events are not read from the room, so the caller decides which ones this tick reports. With
// no players, balls or events the matching key still appears, holding an empty array.
Json::JsonValue PeerTickWriter::tick(const PeerRoom& room, const std::vector<MatchEvent>& events)
{
    const PeerMatch& match = room.match();
    Json::JsonValue players = Json::JsonValue::array();
    for (const auto& entry : match.players()) {
        players.push_back(player(*entry));
    }
    Json::JsonValue balls = Json::JsonValue::array();
    for (const PeerSnowball& entry : match.balls()) {
        balls.push_back(ball(entry));
    }
    Json::JsonValue listed_events = Json::JsonValue::array();
    for (const MatchEvent& entry : events) {
        listed_events.push_back(event(entry));
    }

    Json::JsonValue message = Json::JsonValue::object();
    message["type"] = "tick";
    message["scoreA"] = match.score(team_number(TeamId::Penguins));
    message["scoreB"] = match.score(team_number(TeamId::Seals));
    message["time"] = rounded(room.time_left());
    message["startCountdown"] = rounded(room.start_countdown());
    message["matchEnded"] = room.has_ended();
    message["winner"] = utf8(room.winner());
    // Moved rather than copied, so the three local arrays must not be used after this point.
    message["players"] = std::move(players);
    message["balls"] = std::move(balls);
    message["events"] = std::move(listed_events);
    return message;
}

// Height is sent as a position only: there is no "vy" here, unlike in ball().
Json::JsonValue PeerTickWriter::player(const PeerPlayer& player)
{
    Json::JsonValue entry = Json::JsonValue::object();
    entry["id"] = utf8(player.id);
    entry["team"] = player.team;
    entry["name"] = utf8(player.name);
    entry["bot"] = player.is_bot();
    entry["px"] = rounded(player.body.position.x());
    entry["py"] = rounded(player.body.position.y());
    entry["pz"] = rounded(player.body.position.z());
    entry["vx"] = rounded(player.body.velocity.x());
    entry["vz"] = rounded(player.body.velocity.z());
    entry["yaw"] = rounded(player.yaw);
    entry["hp"] = player.hp;
    entry["max_hp"] = PeerPlayer::FULL_HP;
    entry["last_seq"] = player.last_seq;
    entry["kills"] = player.kills;
    entry["deaths"] = player.deaths;
    entry["cosmetics"] = player.cosmetics;
    return entry;
}

// All three velocity components are sent, including the vertical one.
Json::JsonValue PeerTickWriter::ball(const PeerSnowball& ball)
{
    Json::JsonValue entry = Json::JsonValue::object();
    entry["id"] = ball.id();
    entry["px"] = rounded(ball.position().x());
    entry["py"] = rounded(ball.position().y());
    entry["pz"] = rounded(ball.position().z());
    entry["vx"] = rounded(ball.velocity().x());
    entry["vy"] = rounded(ball.velocity().y());
    entry["vz"] = rounded(ball.velocity().z());
    entry["team"] = ball.team();
    entry["owner"] = utf8(ball.owner());
    return entry;
}

Json::JsonValue PeerTickWriter::event(const MatchEvent& event)
{
    Json::JsonValue entry = Json::JsonValue::object();
    entry["type"] = utf8(event.type);
    entry["source"] = utf8(event.source);
    entry["target"] = utf8(event.target);
    entry["msg"] = utf8(event.msg);
    return entry;
}

// Keeps four decimals: 1.23456 becomes 12345.6, rounds to 12346 and is sent as 1.2346. Widening to
// double before scaling keeps float error out of the digits that are written.
double PeerTickWriter::rounded(float value)
{
    constexpr double SCALE = 10000.0;
    // JSON has no NaN or infinity (nlohmann would write null), so a message never carries one.
    if (!std::isfinite(value)) {
        // A value that is not finite is sent as zero, so the field stays a number for its reader.
        return 0.0;
    }
    return std::round(static_cast<double>(value) * SCALE) / SCALE;
}

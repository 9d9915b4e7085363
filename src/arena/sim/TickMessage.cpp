/*
 * Builds the match state from a parsed tick and answers small questions about it. from_json takes
 * the plain fields first, then walks the three lists, handing each entry to the reader of its own
 * type.
 */
#include "arena/sim/TickMessage.h"

#include "arena/sim/TickFields.h"

#include <cmath>

TickMessage TickMessage::from_json(const Json::JsonValue& tick, const QString& local_player_id, TeamId local_team,
                                   const QVector3D& local_pos)
{
    TickMessage message;
    message.score_a = TickFields::read_int(tick, "scoreA", 0);
    message.score_b = TickFields::read_int(tick, "scoreB", 0);
    message.time = TickFields::read_float(tick, "time", 0.0f);
    message.start_countdown = TickFields::read_float(tick, "startCountdown", 0.0f);
    message.match_ended = Json::get_bool(tick, "matchEnded", false);
    message.winner = TickFields::read_word(tick, "winner");

    using TickFields::for_each_entry;
    for_each_entry(tick, "players", TickFields::MAX_TICK_PLAYERS, [&](const Json::JsonValue& entry) {
        // The id is read here just to choose the fallbacks; TickPlayerState::from_json reads it
        // again by the same call, so both agree.
        const bool own = TickFields::read_id(entry, "id") == local_player_id;
        message.players.push_back(own ? TickPlayerState::from_json(entry, local_team, local_pos)
                                      : TickPlayerState::from_json(entry));
    });
    for_each_entry(tick, "balls", TickFields::MAX_TICK_BALLS,
                   [&](const Json::JsonValue& entry) { message.balls.push_back(TickSnowball::from_json(entry)); });
    for_each_entry(tick, "events", TickFields::MAX_TICK_EVENTS,
                   [&](const Json::JsonValue& entry) { message.events.push_back(MatchEvent::from_json(entry)); });
    return message;
}

bool TickMessage::has_ended() const
{
    // With 0.4 s left the clock already shows 00:00, yet the match still runs.
    return match_ended || time <= 0.0f;
}

QString TickMessage::clock_text() const
{
    // A clock below zero shows 00:00 rather than negative digits.
    const int whole_seconds = time > 0.0f ? static_cast<int>(std::trunc(time)) : 0;
    // 125.7 s is cut to 125 and shows 02:05. Minutes do not roll over into hours: 6000 s shows
    // 100:00.
    return QString::asprintf("%02d:%02d", whole_seconds / 60, whole_seconds % 60);
}

const TickPlayerState* TickMessage::find_player(const QString& id) const
{
    // The first match wins if an id is listed twice. The pointer leads into players, so it dies
    // with the message or when the vector reallocates.
    for (const TickPlayerState& player : players) {
        if (player.id == id) {
            return &player;
        }
    }
    return nullptr;
}

/*
 * Turns one entry of a tick's player list into a full player state. It reports no errors: a field
 * that is missing or of the wrong type takes its default, and the rest are still read.
 */
#include "arena/sim/TickPlayerState.h"

#include "arena/sim/TickFields.h"

#include <limits>

TickPlayerState TickPlayerState::from_json(const Json::JsonValue& entry, TeamId fallback_team,
                                           const QVector3D& fallback_position)
{
    using TickFields::read_float;
    using TickFields::read_int;
    TickPlayerState player;
    player.id = TickFields::read_id(entry, "id");
    player.team = team_from_number(read_int(entry, "team", team_number(fallback_team)));
    player.name = Json::get_line(entry, "name", TickFields::MAX_NAME_CHARS, player.name);
    player.bot = Json::get_bool(entry, "bot", false);
    // Each axis falls back by itself: with px 3, no py or pz and a fallback of (1, 0, 2), the
    // player stands at (3, 0, 2).
    player.position = QVector3D(read_float(entry, "px", fallback_position.x()),
                                read_float(entry, "py", fallback_position.y()),
                                read_float(entry, "pz", fallback_position.z()));
    player.velocity = QVector3D(read_float(entry, "vx", 0.0f), 0.0f, read_float(entry, "vz", 0.0f));
    player.yaw = read_float(entry, "yaw", 0.0f);
    player.hp = read_int(entry, "hp", 100);
    // A max_hp of 0 is raised to 1. hp has no such bounds and can be negative or above max_hp.
    player.max_hp = read_int(entry, "max_hp", 100, 1, std::numeric_limits<int>::max());
    player.last_seq = read_int(entry, "last_seq", 0);
    player.kills = read_int(entry, "kills", 0);
    player.deaths = read_int(entry, "deaths", 0);
    TickFields::for_each_entry(entry, "cosmetics", TickFields::MAX_PLAYER_COSMETICS,
                               [&player](const Json::JsonValue& item) { player.cosmetics.push_back(item); });
    return player;
}

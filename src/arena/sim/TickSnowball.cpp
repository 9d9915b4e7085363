/*
 * Turns one entry of a tick's ball list into a TickSnowball, whose id SnowballSync uses to follow
 * the ball from tick to tick.
 */
#include "arena/sim/TickSnowball.h"

#include "arena/sim/TickFields.h"

#include <string>

TickSnowball TickSnowball::from_json(const Json::JsonValue& entry)
{
    using TickFields::read_float;
    TickSnowball ball;
    if (entry.is_object()) {
        const auto id = entry.find(std::string("id"));
        // Without an id the ball keeps "0", so several such balls in a tick count as one in
        // SnowballSync's map.
        if (id != entry.end() && !id->is_null()) {
            ball.id = Json::dump_compact(*id).left(TickFields::MAX_BALL_ID_BYTES);
        }
    }
    ball.position = QVector3D(read_float(entry, "px", 0.0f), read_float(entry, "py", 0.18f),
                              read_float(entry, "pz", 0.0f));
    ball.velocity = QVector3D(read_float(entry, "vx", 0.0f), read_float(entry, "vy", 0.0f),
                              read_float(entry, "vz", 0.0f));
    ball.team = team_from_number(TickFields::read_int(entry, "team", team_number(TeamId::Penguins)));
    ball.owner = TickFields::read_id(entry, "owner");
    return ball;
}

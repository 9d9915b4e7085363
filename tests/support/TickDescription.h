/*
 * Turns a tick into plain text in a fixed order: first the match line, then players, balls and
 * events in the order the tick holds them. Floating-point fields go through one helper, so equal
 * values read the same in both texts. Two ticks with the same entries in another order therefore
 * compare as different.
 */
#pragma once
// Every field of a tick as text, one line per entry, so that two ticks compare in one check and a
// difference shows where it is. Header only: the support library does not link the simulation.

#include "arena/sim/TickMessage.h"

#include "engine/json/Json.h"

#include <QString>
#include <QStringList>

namespace TickDescription {

inline QString number(float value)
{
    // Nine significant digits are enough to tell two different floats apart: 0.1f reads
    // 0.100000001, where six digits would hide its neighbours.
    return QString::number(double(value), 'g', 9);
}

inline QString describe(const TickMessage& tick)
{
    QStringList parts;
    parts << QStringLiteral("score %1:%2 time %3 countdown %4 ended %5 winner '%6'")
                 .arg(tick.score_a)
                 .arg(tick.score_b)
                 .arg(number(tick.time), number(tick.start_countdown))
                 .arg(tick.match_ended)
                 .arg(tick.winner);
    for (const TickPlayerState& p : tick.players) {
        // The cosmetics are printed as compact JSON, so the whole player stays on one line.
        parts << QStringLiteral("player '%1' team %2 '%3' bot %4").arg(p.id).arg(team_number(p.team)).arg(p.name).arg(p.bot)
                     + QStringLiteral(" pos %1,%2,%3 vel %4,%5,%6 yaw %7")
                           .arg(number(p.position.x()), number(p.position.y()), number(p.position.z()),
                                number(p.velocity.x()), number(p.velocity.y()), number(p.velocity.z()), number(p.yaw))
                     + QStringLiteral(" hp %1/%2 seq %3 k %4 d %5 cosmetics %6")
                           .arg(p.hp)
                           .arg(p.max_hp)
                           .arg(p.last_seq)
                           .arg(p.kills)
                           .arg(p.deaths)
                           .arg(QString::fromUtf8(Json::dump_compact(p.cosmetics)));
    }
    for (const TickSnowball& b : tick.balls) {
        parts << QStringLiteral("ball %1 pos %2,%3,%4 vel %5,%6,%7 team %8 owner '%9'")
                     .arg(QString::fromUtf8(b.id), number(b.position.x()), number(b.position.y()),
                          number(b.position.z()), number(b.velocity.x()), number(b.velocity.y()),
                          number(b.velocity.z()))
                     .arg(team_number(b.team))
                     .arg(b.owner);
    }
    for (const MatchEvent& e : tick.events) {
        // All four texts go into one arg call, which fills the places in a single pass, so a "%2"
        // inside a message stays as it is.
        parts << QStringLiteral("event '%1' '%2' '%3' '%4'").arg(e.type, e.source, e.target, e.msg);
    }
    return parts.join(QLatin1Char('\n'));
}

}  // namespace TickDescription

#include "arena/sim/Reconciler.h"

#include "arena/sim/MovementStep.h"
#include "rules/TeamId.h"

#include <QVector2D>

namespace {


}  // namespace

// In this order: team, health, death, respawn, acknowledgement, replay, correction.
Reconciler::Outcome Reconciler::apply(LocalPlayerSim& player, const TickPlayerState& own, const Context& context)
{
    Outcome outcome;

    // A new team is a new character at that team's start point; so is a lost character.
    const bool known_team = is_team_number(team_number(own.team));
    if (known_team && own.team != player.local_team) {
        player.local_team = own.team;
        outcome.team_changed = true;
    }
    if (outcome.team_changed || !context.own_character_present) {
        player.move_to_team_start(context.is_canyon);
        outcome.respawn_character = true;
    }

    // The own health only ever comes from ticks.
    outcome.hit_flash = own.hp < player.local_hp && own.hp > 0;
    player.local_hp = own.hp;

    if (own.hp <= 0) {
        if (!player._is_local_dead) {
            player._is_local_dead = true;
            player._respawn_countdown = LocalPlayerSim::RESPAWN_SECONDS;
            player.local_vel = QVector3D();
            player.local_pos = own.position;
            outcome.died = true;
        }
        // A dead player keeps no records, however many ticks it stays dead.
        player._unacknowledged_inputs.clear();
        return outcome;
    }

    if (player._is_local_dead) {
        player._is_local_dead = false;
        player.local_pos = own.position;
        player.local_vel = QVector3D();
        player._unacknowledged_inputs.clear();
        outcome.respawned = true;
    }

    auto& records = player._unacknowledged_inputs;
    while (!records.empty() && records.front().seq <= own.last_seq) {
        records.pop_front();
    }

    // The replay keeps the own height and vertical speed: only the server's horizontal state is
    // taken, and the unapplied steps walk on from it.
    MovementState replayed{QVector3D(own.position.x(), player.local_pos.y(), own.position.z()),
                           QVector3D(own.velocity.x(), player.local_vel.y(), own.velocity.z()), player._is_grounded};
    for (const InputRecord& record : records) {
        MovementStep::replay(replayed, record.mx, record.mz, record.dt, context.map);
    }

    const QVector2D predicted(player.local_pos.x(), player.local_pos.z());
    const QVector2D corrected(replayed.position.x(), replayed.position.z());
    const float error = (corrected - predicted).length();
    QVector3D& pos = player.local_pos;
    QVector3D& vel = player.local_vel;
    if (error > SNAP_DISTANCE) {
        pos.setX(replayed.position.x());
        pos.setZ(replayed.position.z());
        vel.setX(replayed.velocity.x());
        vel.setZ(replayed.velocity.z());
    } else if (error > BLEND_DISTANCE) {
        pos.setX(pos.x() + (replayed.position.x() - pos.x()) * BLEND_FRACTION);
        pos.setZ(pos.z() + (replayed.position.z() - pos.z()) * BLEND_FRACTION);
        vel.setX(vel.x() + (replayed.velocity.x() - vel.x()) * BLEND_FRACTION);
        vel.setZ(vel.z() + (replayed.velocity.z() - vel.z()) * BLEND_FRACTION);
    }
    return outcome;
}

#pragma once
// The own player in the arena: drives LocalPlayerSim from the fixed step and shows its character and health.

#include "arena/TextLookup.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/sim/LocalPlayerHost.h"
#include "arena/sim/LocalPlayerSim.h"
#include "arena/sim/Reconciler.h"
#include "arena/sim/RoomMapShape.h"
#include "arena/sim/TickPlayerState.h"

#include <QPointer>
#include <QString>

class ArenaHud;
class ArenaWorld;

// The simulation decides; this class does what its outcomes say: the character's pose, the input
// messages, footsteps, the predicted ball, the respawn label, the health bar and the death overlay.
// It is the simulation's LocalPlayerHost, over the arena's physics world and the own character.
class ArenaLocalPlayer : public LocalPlayerHost {
public:
    // The own player moves on the rules of the room's map; the canyon's read `canyon_time`, the
    // arena's canyon clock, which must outlive this object. The respawn label's text comes from
    // `text` (the key stays without one).
    ArenaLocalPlayer(ArenaWorld& world, ArenaHud& hud, const double* canyon_time, TextLookup text = {});

    // Makes or refreshes the own character for `sim.local_team`. A new character starts at the
    // team's start point unless `place` is KeepPosition (the tick has placed the player already).
    enum class Placement { TeamStart, KeepPosition };
    void spawn_character(const QString& nickname, bool is_canyon, Placement placement = Placement::TeamStart);
    // One fixed step with everything the step reads from outside the own player. Returns the
    // step's shot, which the snowballs fly at once as the own prediction.
    std::optional<SnowballLaunch> physics_step(const LocalPlayerSim::StepInput& input);
    // The own entry of a tick: team, health, death, acknowledgement and replay. True when the team
    // changed (the caller tells NetworkManager).
    bool reconcile(const TickPlayerState& own, const QString& nickname, bool is_canyon);
    // Alive with full health, nothing pending, the health shown full and the death overlay
    // hidden: for the next match and for a rejoin.
    void revive();
    // Puts the character at local_pos and local_yaw (the frame step's follow).
    void place_character();

    ArenaCharacter* character() const;
    const RoomMapShape& map() const { return _map; }
    // The room's map changed: the step, the replay and the ground under the snowballs follow it.
    void set_map_flags(const MapFlags& flags) { _map.set_flags(flags); }

    LocalPlayerSim sim;

    // LocalPlayerHost
    std::optional<AimRayHit> cast_aim_ray(const QVector3D& from, const QVector3D& to) const override;
    std::optional<QVector3D> place_and_find_muzzle(const QVector3D& feet, float yaw_degrees) override;

private:
    void show_health() const;
    void show_respawn_timer() const;
    void set_death_overlay(bool shown) const;

    ArenaWorld& _world;
    ArenaHud& _hud;
    TextLookup _text;
    RoomMapShape _map;
    QPointer<ArenaCharacter> _character;
};

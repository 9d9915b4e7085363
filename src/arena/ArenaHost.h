#pragma once
// What the live arena offers the nodes in its scene: the ground and solids, hits, and the purple-snowball pile.

#include "rules/TeamId.h"

#include <QString>
#include <QVector3D>

#include <optional>
#include <vector>

// The one handle through which the snowballs and the purple pickup reach the arena, without
// knowing the screen's class: the arena screen implements this and registers itself with
// set_instance() while it is live (ArenaGame::instance() reads the same handle). Without a live
// arena instance() is nullptr: a ball flies over flat ground at height 0, hitting no one, and
// the pile (as in the lobby's map preview) can never be taken.
class ArenaHost {
public:
    // A living remote player whose character is in the scene, at its feet.
    struct Collector {
        QString id;
        QVector3D position;
    };

    ArenaHost() = default;
    // Clears the instance when it still points here, so a node never reaches a destroyed arena.
    virtual ~ArenaHost();
    ArenaHost(const ArenaHost&) = delete;
    ArenaHost& operator=(const ArenaHost&) = delete;

    static ArenaHost* instance();
    // nullptr clears it.
    static void set_instance(ArenaHost* host);

    // --- the snowballs

    // The current map's ground height under the point (world coordinates).
    virtual float get_map_ground_height(const QVector3D& pos) const = 0;
    // Where a ball flying from `from` to `to` meets a solid of the current map: `from` itself
    // when it already lies inside one, else the first point of the way that enters one; nullopt
    // when the way is clear. Without solids of its own a host answers nullopt.
    virtual std::optional<QVector3D> solid_hit_between(const QVector3D& /*from*/, const QVector3D& /*to*/) const
    {
        return std::nullopt;
    }
    // The distance (metres) a ball travels straight before gravity pulls it down.
    virtual float get_snowball_drop_start_distance() const = 0;
    // The id of the player the ball at this point hits, skipping the shooter's own team;
    // an empty string when it hits no one.
    virtual QString check_projectile_hit(const QVector3D& pos, TeamId shooter_team) const = 0;
    // The local player's own ball hit that enemy: the arena sends the hit to the server.
    virtual void on_projectile_hit_enemy(const QString& target_id, bool is_purple) = 0;

    // --- the purple-snowball pile; a host without players answers that no one can take it

    // The own player's feet, while it lives and its character exists.
    virtual std::optional<QVector3D> local_collector_position() const { return std::nullopt; }
    // The living remote players with a character, in the order the arena holds them.
    virtual std::vector<Collector> remote_collectors() const { return {}; }
    // The own player took the pile: its next `amount` shots are purple.
    virtual void add_purple_snowballs(int /*amount*/) {}
};

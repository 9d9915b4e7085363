#pragma once
// The default map's ground height and push-out from its blocks, and the push-out from other players.

#include <QVector3D>

#include <vector>

// Plain functions over DefaultMap::OBSTACLES: the own player's step, its replay and the peer server
// all move a player with the same rules. A player is a standing cylinder; only x and z are pushed,
// y always comes back unchanged.
class MapRules {
public:
    static constexpr float PLAYER_RADIUS = 0.35f;
    static constexpr float ENTITY_RADIUS = 0.38f;

    // The highest top of a block under the point that the player can stand on, else 0.
    static float get_ground_height(const QVector3D& pos);

    // Moves a cylinder of `radius` out of every block it stands in or beside, in table order, then
    // keeps it inside the play area.
    static QVector3D resolve_obstacle_collision(const QVector3D& pos, float radius = PLAYER_RADIUS);

    // Moves the own player away from each remote player in turn. `remote_positions` holds the
    // shown positions of the remote players in the order the arena holds them, leaving out those
    // whose character is gone or dead. Remote players are never moved.
    static QVector3D resolve_entity_collision(const QVector3D& pos, const std::vector<QVector3D>& remote_positions,
                                              float radius = ENTITY_RADIUS);
};

#pragma once
// The other players of the room as characters under "Entities", following the remote set tick by tick.

#include "arena/components/ArenaCharacter.h"
#include "arena/sim/RemotePlayerSet.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class Node3D;

// RemotePlayerSet decides who is there and where they should be; this class keeps one
// character per entry, makes, frees and dresses them as a tick says, and draws each at its
// entry's shown position and yaw.
class ArenaRemotePlayers {
public:
    explicit ArenaRemotePlayers(Node3D* entities);

    // A tick's players (the own entry is skipped by its id).
    void apply_tick(const std::vector<TickPlayerState>& players, const QString& local_player_id);
    // One frame of gliding; the characters follow their entries.
    void interpolate(float frame_dt);
    // Frees every character and forgets everyone.
    void clear();

    // Players whose character is gone are passed over; in_reach (when given) may shield the others.
    QString check_projectile_hit(const QVector3D& pos, TeamId shooter_team,
                                 const std::function<bool(const QVector3D& centre)>& in_reach = {}) const;

    const RemotePlayerSet& set() const { return _set; }
    // The live character of a remote player in the scene, or nullptr.
    ArenaCharacter* character(const QString& id) const;

private:
    void spawn(const RemotePlayer& player);
    void free_character(const QString& id);
    void place(const RemotePlayer& player) const;

    QPointer<Node3D> _entities;
    RemotePlayerSet _set;
    QHash<QString, QPointer<ArenaCharacter>> _characters;
};

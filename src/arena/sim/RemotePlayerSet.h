#pragma once
// The other players of the room, kept from tick to tick and glided between ticks.

#include "arena/sim/RemotePlayer.h"
#include "arena/sim/TickPlayerState.h"

#include "engine/json/Json.h"

#include <QHash>
#include <QString>
#include <QVector3D>

#include <cstddef>
#include <functional>
#include <vector>

// One entry per other player of the last tick, in the order they first appeared (the order the
// push-out and the hit test walk), found by id through an index. The arena keeps one character per entry and draws it at the
// entry's shown position and yaw; apply_tick() says which characters to make, free and dress.
class RemotePlayerSet {
public:
    // A character counts as moving above this speed or this far from its target.
    static constexpr float MOVING_SPEED = 0.35f;
    static constexpr float MOVING_OFFSET = 0.12f;
    // Farther than this from its target a character jumps there instead of gliding.
    static constexpr float JUMP_DISTANCE = 4.0f;
    static constexpr float SETTLED_DISTANCE = 0.001f;
    // The glide's rate per second, and how many frames ahead of the target it aims.
    static constexpr float FOLLOW_RATE = 14.0f;
    static constexpr float LEAD_FRAMES = 1.5f;
    // A snowball hits a player whose centre, this far above its feet, lies within HIT_RADIUS.
    static constexpr float HIT_CENTRE_HEIGHT = 0.6f;
    static constexpr float HIT_RADIUS = 1.45f;

    struct CosmeticsChange {
        QString id;
        // The whole list's length, for the console line.
        int count = 0;
        // The entries that are objects, to attach in order.
        std::vector<Json::JsonValue> items;
    };

    struct Changes {
        // Make a character for each (free any old one first): the entry's name, team and bot
        // flag for setup(), placed at its shown position.
        std::vector<QString> spawned;
        // Free and forget these characters.
        std::vector<QString> removed;
        // Attach these items; worn items not in the new list stay on.
        std::vector<CosmeticsChange> cosmetics;
    };

    // Whether the arena still holds a live character for the id.
    using CharacterCheck = std::function<bool(const QString& id)>;

    // Applies a tick's players (the own entry, equal to local_player_id, is skipped): new ids and
    // ids whose character is gone or of another team get a new character, every entry takes its
    // target, and ids the tick did not list are removed.
    Changes apply_tick(const std::vector<TickPlayerState>& players, const QString& local_player_id,
                       const CharacterCheck& has_character = {});

    // One frame of gliding toward the targets.
    void interpolate(float frame_dt);

    // Whether a player may be hit at all, besides the team and health rule: its id and centre.
    using HitCheck = std::function<bool(const QString& id, const QVector3D& centre)>;

    // The id of the first living player not of shooter_team whose centre lies within HIT_RADIUS
    // of pos (inclusive) and that may_hit allows; "" when none. The own player is never in the
    // set, so it is never hit this way.
    QString check_projectile_hit(const QVector3D& pos, TeamId shooter_team, const HitCheck& may_hit = {}) const;

    // Shown positions of the living players, in order, for the own player's push-out.
    std::vector<QVector3D> pushing_positions() const;
    // Shown positions of every player not of local_team (dead ones too), for the aim's lock.
    std::vector<QVector3D> enemy_feet(TeamId local_team) const;

    const std::vector<RemotePlayer>& players() const { return _players; }
    const RemotePlayer* find(const QString& id) const;
    // Forgets everyone (the arena frees the characters itself), as on a match reset.
    void clear();

private:
    RemotePlayer* find_mutable(const QString& id);
    static RemotePlayer make_player(const TickPlayerState& entry);
    static void take_target(RemotePlayer& player, const TickPlayerState& entry);
    static void take_cosmetics(RemotePlayer& player, const TickPlayerState& entry, Changes& changes);

    // Puts the index in step with _players after entries were removed, and gives back the
    // memory of a crowd that has gone.
    void reindex();

    std::vector<RemotePlayer> _players;
    // Id to position in _players.
    QHash<QString, std::size_t> _index;
};

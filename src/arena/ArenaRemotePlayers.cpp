/*
 * Keeps the figures of the other players in step with RemotePlayerSet. A tick goes to the set
 * first, and the changes it returns are carried out in order: free, spawn, dress, then update
 * health and motion. Between ticks interpolate() advances the set and copies each entry's pose to
 * its figure. An entry can exist without a figure, for instance when creation failed, so figures
 * are looked up through character() and checked.
 */
#include "arena/ArenaRemotePlayers.h"

#include "engine/NodeRemoval.h"
#include "arena/components/ComponentFactory.h"
#include "cosmetics/CosmeticAttacher.h"
#include "engine/SceneTree.h"
#include "engine/json/Json.h"
#include "engine/os/Log.h"
#include "rules/TeamId.h"

#include <QtMath>

ArenaRemotePlayers::ArenaRemotePlayers(Node3D* entities) : _entities(entities) {}

// An unknown id yields a null pointer without adding an entry. A figure that was deleted or taken
// out of the scene also counts as absent.
ArenaCharacter* ArenaRemotePlayers::character(const QString& id) const
{
    ArenaCharacter* found = _characters.value(id);
    return found && found->parent_node() ? found : nullptr;
}

void ArenaRemotePlayers::apply_tick(const std::vector<TickPlayerState>& players, const QString& local_player_id)
{
    // The callback tells the set which ids have a live figure, which the set cannot know by
    // itself.
    const RemotePlayerSet::Changes changes = _set.apply_tick(
        players, local_player_id, [this](const QString& id) { return character(id) != nullptr; });
    for (const QString& id : changes.removed) {
        free_character(id);
    }
    for (const QString& id : changes.spawned) {
        if (const RemotePlayer* player = _set.find(id)) {
            spawn(*player);
        }
    }
    // Dressing follows the spawns because the items are attached to the figure, which for a new
    // player has only just been made.
    for (const RemotePlayerSet::CosmeticsChange& change : changes.cosmetics) {
        const RemotePlayer* player = _set.find(change.id);
        if (!player) {
            continue;
        }
        Log::print(QStringLiteral("[ArenaGame] Attaching %1 cosmetics to remote entity %2 (%3, bot=%4)")
                       .arg(change.count)
                       .arg(player->id, player->name, player->bot ? QStringLiteral("true") : QStringLiteral("false")));
        for (const Json::JsonValue& item : change.items) {
            CosmeticAttacher::attach_cosmetic(character(player->id), item);
        }
    }
    // Runs over all entries, not just the changed ones. Positions are left to interpolate().
    for (const RemotePlayer& player : _set.players()) {
        if (ArenaCharacter* figure = character(player.id)) {
            figure->update_state(float(player.hp), float(player.max_hp), player.moving, false);
        }
    }
}

void ArenaRemotePlayers::spawn(const RemotePlayer& player)
{
    // Any figure still stored under this id is released first; otherwise insert() would overwrite
    // the only pointer to it and leave it standing in the scene.
    free_character(player.id);
    if (!_entities) {
        return;
    }
    const bool seal = player.team != TeamId::Penguins;
    Node3D* node = ComponentFactory::create(QString::fromLatin1(seal ? ComponentFactory::SEAL_CHARACTER
                                                                     : ComponentFactory::PENGUIN_CHARACTER));
    auto* figure = qobject_cast<ArenaCharacter*>(node);
    if (!figure) {
        delete node;
        return;
    }
    _entities->add_child(figure);
    figure->setup(player.name, player.team, player.bot);
    _characters.insert(player.id, figure);
    // place() needs the figure both parented and in the map, so it comes last. It puts the
    // newcomer at its entry's position without waiting for the next frame.
    place(player);
}

void ArenaRemotePlayers::free_character(const QString& id)
{
    // take() removes the entry and hands back its pointer in one step, so the map never holds a
    // figure that has been given up.
    NodeRemoval::free_node(_characters.take(id));
    // QHash keeps its buckets as it empties; after a crowd has gone they are given back.
    constexpr qsizetype SPARE_CHARACTERS = 16;
    // With 10 characters left, the table is squeezed only if its capacity exceeds 2 * 10 + 16 =
    // 36. The spare 16 avoids rehashing whenever someone leaves a small room.
    if (_characters.capacity() > 2 * _characters.size() + SPARE_CHARACTERS) {
        _characters.squeeze();
    }
}

void ArenaRemotePlayers::place(const RemotePlayer& player) const
{
    if (ArenaCharacter* figure = character(player.id)) {
        figure->set_position(player.position);
        // The entry's yaw is in radians and the node wants degrees: pi / 2 becomes 90.
        figure->set_rotation_degrees({0.0f, qRadiansToDegrees(player.yaw), 0.0f});
    }
}

void ArenaRemotePlayers::interpolate(float frame_dt)
{
    _set.interpolate(frame_dt);
    for (const RemotePlayer& player : _set.players()) {
        place(player);
    }
}

void ArenaRemotePlayers::clear()
{
    // The ids are copied because free_character() changes the hash, which would invalidate
    // iterators over it.
    const QList<QString> ids = _characters.keys();
    for (const QString& id : ids) {
        free_character(id);
    }
    _set.clear();
}

QString ArenaRemotePlayers::check_projectile_hit(const QVector3D& pos, TeamId shooter_team,
                                                 const std::function<bool(const QVector3D& centre)>& in_reach) const
{
    return _set.check_projectile_hit(pos, shooter_team, [this, &in_reach](const QString& id, const QVector3D& centre) {
        // The emptiness test must come before the call, as calling an empty std::function throws.
        // Without `in_reach`, a live figure is enough.
        return character(id) && (!in_reach || in_reach(centre));
    });
}

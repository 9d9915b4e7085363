/*
 * Keeps a list of the other players and moves their shown positions smoothly between server ticks.
 * Each tick updates the targets, adds and removes entries, and returns the changes the caller has
 * to carry out on its characters. Each frame then glides the shown positions toward those targets,
 * and the hit test, push-out and aim queries read the shown positions, not the targets. The id
 * index holds positions in the list, so it is rebuilt whenever entries are erased.
 */
#include "arena/sim/RemotePlayerSet.h"

#include "arena/sim/AngleMath.h"

#include <QSet>
#include <QtMath>

#include <algorithm>

RemotePlayerSet::Changes RemotePlayerSet::apply_tick(const std::vector<TickPlayerState>& players,
                                                     const QString& local_player_id,
                                                     const CharacterCheck& has_character)
{
    Changes changes;
    QSet<QString> seen;
    for (const TickPlayerState& entry : players) {
        seen.insert(entry.id);
        if (entry.id == local_player_id) {
            continue;
        }
        RemotePlayer* player = find_mutable(entry.id);
        if (!player) {
            // The size before the push is the position the new entry will get.
            _index.insert(entry.id, _players.size());
            _players.push_back(make_player(entry));
            player = &_players.back();
            changes.spawned.push_back(entry.id);
        } else if (player->team != entry.team || (has_character && !has_character(entry.id))) {
            // A character of the other team, or one that is gone, is replaced where it stands in
            // the order; its cosmetics are attached again.
            *player = make_player(entry);
            // The id and the position in the list stay the same, so the index needs no update. The
            // fresh entry has an empty cosmetics signature, which is what lets take_cosmetics()
            // report the list again.
            changes.spawned.push_back(entry.id);
        }
        take_target(*player, entry);
        take_cosmetics(*player, entry, changes);
    }
    const auto unlisted = [&seen](const RemotePlayer& player) { return !seen.contains(player.id); };
    for (const RemotePlayer& player : _players) {
        if (unlisted(player)) {
            changes.removed.push_back(player.id);
        }
    }
    if (!changes.removed.empty()) {
        // The removed ids were collected first because remove_if overwrites the entries it drops.
        // It keeps the order of the rest: with A, B, C and B gone, C moves from position 2 to 1
        // and the index must follow.
        _players.erase(std::remove_if(_players.begin(), _players.end(), unlisted), _players.end());
        reindex();
    }
    return changes;
}

void RemotePlayerSet::clear()
{
    _players.clear();
    reindex();
}

void RemotePlayerSet::reindex()
{
    // A few spare places are kept; a room that emptied after a crowd gives its memory back.
    constexpr std::size_t SPARE_PLAYERS = 16;
    // With 4 players left the limit is 24, so a capacity of 32 is given back and one of 20 is
    // kept.
    if (_players.capacity() > 2 * _players.size() + SPARE_PLAYERS) {
        _players.shrink_to_fit();
    }
    _index = QHash<QString, std::size_t>();
    _index.reserve(static_cast<qsizetype>(_players.size()));
    for (std::size_t i = 0; i < _players.size(); ++i) {
        _index.insert(_players[i].id, i);
    }
}

void RemotePlayerSet::interpolate(float frame_dt)
{
    // A frame of 0.02 s closes 28% of the gap. The cap matters from about 0.071 s on, where a slow
    // frame would otherwise overshoot the goal.
    const float fraction = std::min(1.0f, FOLLOW_RATE * frame_dt);
    for (RemotePlayer& player : _players) {
        const float distance = (player.target_position - player.position).length();
        if (distance > JUMP_DISTANCE) {
            player.position = player.target_position;
        } else if (distance > SETTLED_DISTANCE) {
            // Aiming a little ahead keeps a runner from trailing behind its server position.
            const QVector3D goal = player.target_position + player.target_velocity * (LEAD_FRAMES * frame_dt);
            player.position += (goal - player.position) * fraction;
        }
        player.yaw = AngleMath::turn_toward_radians(player.yaw, player.target_yaw, fraction);
    }
}

QString RemotePlayerSet::check_projectile_hit(const QVector3D& pos, TeamId shooter_team, const HitCheck& may_hit) const
{
    for (const RemotePlayer& player : _players) {
        if (player.team == shooter_team || player.is_dead()) {
            continue;
        }
        const QVector3D centre = player.position + QVector3D(0.0f, HIT_CENTRE_HEIGHT, 0.0f);
        // The caller's check runs only for players in range, and a refusal lets the search go on
        // to the next one. The first match in list order wins, even if a later player is nearer.
        if ((centre - pos).length() <= HIT_RADIUS && (!may_hit || may_hit(player.id, centre))) {
            return player.id;
        }
    }
    return {};
}

std::vector<QVector3D> RemotePlayerSet::pushing_positions() const
{
    std::vector<QVector3D> positions;
    for (const RemotePlayer& player : _players) {
        if (!player.is_dead()) {
            positions.push_back(player.position);
        }
    }
    return positions;
}

std::vector<QVector3D> RemotePlayerSet::enemy_feet(TeamId local_team) const
{
    std::vector<QVector3D> feet;
    for (const RemotePlayer& player : _players) {
        if (player.team != local_team) {
            feet.push_back(player.position);
        }
    }
    return feet;
}

const RemotePlayer* RemotePlayerSet::find(const QString& id) const
{
    const auto found = _index.constFind(id);
    // The pointer leads into the vector, so it holds only until entries are added or removed.
    return found == _index.cend() ? nullptr : &_players[*found];
}

RemotePlayer* RemotePlayerSet::find_mutable(const QString& id)
{
    return const_cast<RemotePlayer*>(std::as_const(*this).find(id));
}

// A new character stands where the server has it at once, facing the server's way.
RemotePlayer RemotePlayerSet::make_player(const TickPlayerState& entry)
{
    RemotePlayer player;
    player.id = entry.id;
    player.team = entry.team;
    player.name = entry.name;
    player.bot = entry.bot;
    player.position = entry.position;
    player.yaw = qDegreesToRadians(entry.yaw);
    return player;
}

void RemotePlayerSet::take_target(RemotePlayer& player, const TickPlayerState& entry)
{
    player.name = entry.name;
    player.bot = entry.bot;
    player.target_position = entry.position;
    // The vertical speed is dropped so that the lead in interpolate() never aims above or below
    // the target's height.
    player.target_velocity = QVector3D(entry.velocity.x(), 0.0f, entry.velocity.z());
    player.target_yaw = qDegreesToRadians(entry.yaw);
    player.hp = entry.hp;
    player.max_hp = entry.max_hp;
    // The shown position still lags behind the new target here, so a player who has stopped on the
    // server keeps counting as moving until its character has nearly caught up.
    player.moving = player.target_velocity.length() > MOVING_SPEED ||
                    (player.position - player.target_position).length() > MOVING_OFFSET;
}

// An empty or missing list leaves the worn items as they are.
void RemotePlayerSet::take_cosmetics(RemotePlayer& player, const TickPlayerState& entry, Changes& changes)
{
    if (!entry.cosmetics.is_array() || entry.cosmetics.empty()) {
        return;
    }
    // The text follows the order of the list, so the same items in another order count as a
    // change.
    const QString signature = QString::fromUtf8(Json::dump_compact(entry.cosmetics));
    if (signature == player.cosmetics_signature) {
        return;
    }
    player.cosmetics_signature = signature;
    CosmeticsChange change;
    change.id = player.id;
    change.count = static_cast<int>(entry.cosmetics.size());
    for (const Json::JsonValue& item : entry.cosmetics) {
        if (item.is_object()) {
            change.items.push_back(item);
        }
    }
    changes.cosmetics.push_back(std::move(change));
}

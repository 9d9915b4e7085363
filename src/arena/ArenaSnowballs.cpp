/*
 * Gives SnowballSync the nodes it works on. Shots and ticks go into `_sync`, which calls back
 * through the host overrides to spawn, move and end balls, naming each by an integer key. `_balls`
 * holds QPointers, so a node deleted elsewhere turns null by itself, and ball() answers nullptr
 * for that just as for an unknown key. Muzzles and firing poses are taken from the figures of the
 * own and remote players.
 */
#include "arena/ArenaSnowballs.h"

#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "engine/SceneTree.h"

ArenaSnowballs::ArenaSnowballs(Node3D* projectiles, const ArenaRemotePlayers& remotes, const ArenaLocalPlayer& own)
    : _projectiles(projectiles), _remotes(remotes), _own(own)
{
}

void ArenaSnowballs::add_prediction(const SnowballLaunch& shot)
{
    _sync.add_prediction(shot, *this);
}

void ArenaSnowballs::apply_tick(const std::vector<TickSnowball>& balls, const SnowballSync::Context& context)
{
    _sync.apply_tick(balls, context, *this);
    // Keys of balls that are gone for good are dropped, so the map holds only what flies.
    for (auto it = _balls.begin(); it != _balls.end();) {
        // erase() returns the next iterator, so the loop advances by exactly one of the two ways.
        // The sweep runs only on ticks; in between, a null entry may remain, and ball() reads it
        // as gone.
        it = it->second ? std::next(it) : _balls.erase(it);
    }
}

// Live balls are told to burst rather than being deleted here. Map and sync are emptied together
// so that neither keeps a key the other has lost.
void ArenaSnowballs::clear()
{
    for (auto& [key, node] : _balls) {
        if (node) {
            node->explode();
        }
    }
    _balls.clear();
    _sync.clear();
}

SnowballProjectile* ArenaSnowballs::ball(int key) const
{
    const auto it = _balls.find(key);
    return it == _balls.end() ? nullptr : it->second.data();
}

void ArenaSnowballs::spawn_ball(int key, const SnowballLaunch& launch, bool is_local)
{
    // Without a parent node no ball is made and no key is stored, so ball_exists() stays false for
    // it. A failed creation below ends the same way.
    if (!_projectiles) {
        return;
    }
    Node3D* node = ComponentFactory::create(QString::fromLatin1(ComponentFactory::SNOWBALL_PROJECTILE));
    auto* projectile = qobject_cast<SnowballProjectile*>(node);
    if (!projectile) {
        delete node;
        return;
    }
    _projectiles->add_child(projectile);
    projectile->setup(launch.start, launch.velocity, launch.team, launch.is_mega, is_local, launch.is_purple);
    _balls[key] = projectile;
}

void ArenaSnowballs::end_ball(int key)
{
    if (SnowballProjectile* projectile = ball(key)) {
        projectile->explode();
    }
    // The key goes at once, even while the burst is still playing, so ball_exists() is false right
    // after this call.
    _balls.erase(key);
}

bool ArenaSnowballs::ball_exists(int key) const
{
    return ball(key) != nullptr;
}

bool ArenaSnowballs::ball_exploded(int key) const
{
    const SnowballProjectile* projectile = ball(key);
    // A missing ball counts as exploded, so the answer holds even when the node has already freed
    // itself.
    return !projectile || projectile->_exploded;
}

QVector3D ArenaSnowballs::ball_position(int key) const
{
    const SnowballProjectile* projectile = ball(key);
    // A missing ball reports the origin, which is also a possible position; ball_exists() tells
    // the two apart.
    return projectile ? projectile->global_position() : QVector3D();
}

void ArenaSnowballs::set_ball_position(int key, const QVector3D& position)
{
    if (SnowballProjectile* projectile = ball(key)) {
        projectile->set_global_position(position);
    }
}

void ArenaSnowballs::set_ball_velocity(int key, const QVector3D& velocity)
{
    // A key without a live ball is ignored, as in set_ball_position().
    if (SnowballProjectile* projectile = ball(key)) {
        projectile->velocity = velocity;
    }
}

std::optional<QVector3D> ArenaSnowballs::own_muzzle() const
{
    ArenaCharacter* own = _own.character();
    if (!own) {
        return std::nullopt;
    }
    return own->get_muzzle_position();
}

// Read from the figure as it is drawn, which glides between ticks, so the result can differ from
// the player's position in the latest tick. Without a live figure the result is nullopt.
std::optional<QVector3D> ArenaSnowballs::remote_muzzle(const QString& id) const
{
    ArenaCharacter* figure = _remotes.character(id);
    if (!figure) {
        return std::nullopt;
    }
    return figure->get_muzzle_position();
}

void ArenaSnowballs::play_remote_fire(const QString& id)
{
    if (ArenaCharacter* figure = _remotes.character(id)) {
        figure->play_fire();
    }
}

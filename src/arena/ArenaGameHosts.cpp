// ArenaGame's answers to its snowballs and its purple-snowball pickup: the map's ground and
// solids, hit tests and hit reports, and the purple ammunition.
#include "arena/ArenaGame.h"

#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaWorld.h"
#include "arena/MapEnvironment.h"
#include "arena/PurpleAmmoUi.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/sim/MapRules.h"
#include "audio/AudioManager.h"
#include "network/NetworkManager.h"

// --- map ---------------------------------------------------------------------------------------

void ArenaGame::_sync_map_environment()
{
    NetworkManager* network = NetworkManager::get();
    _map->sync(network ? network->current_room_map() : QString());
    _is_pyramid = _map->flags().is_pyramid;
    _is_canyon = _map->flags().is_canyon;
    _local->set_map_flags(_map->flags());
}

float ArenaGame::get_ground_height(const QVector3D& pos)
{
    return MapRules::get_ground_height(pos);
}

QVector3D ArenaGame::resolve_obstacle_collision(const QVector3D& pos, float radius)
{
    return MapRules::resolve_obstacle_collision(pos, radius);
}

float ArenaGame::get_map_ground_height(const QVector3D& pos) const
{
    return _local->map().ground_height(pos);
}

float ArenaGame::get_snowball_drop_start_distance() const
{
    return _map->flags().snowball_drop_start_distance();
}

std::optional<QVector3D> ArenaGame::solid_hit_between(const QVector3D& from, const QVector3D& to) const
{
    // Every solid box of the shown map counts: blocks, walls, steps, decks; a hidden map's are off.
    const PhysicsWorld& physics = _world->physics();
    if (physics.solid_box_at(from)) {
        return from;
    }
    const std::optional<RayHit> hit = physics.intersect_ray(from, to);
    return hit ? std::optional<QVector3D>(hit->position) : std::nullopt;
}

QString ArenaGame::check_projectile_hit(const QVector3D& pos, int shooter_team) const
{
    // A solid between the ball and a player shields that player, however near the two are.
    return _remotes->check_projectile_hit(pos, shooter_team,
                                          [this, &pos](const QVector3D& centre) { return !solid_hit_between(pos, centre); });
}

// The client judges its own snowball's hit; the server applies the damage it reports.
void ArenaGame::on_projectile_hit_enemy(const QString& target_id, bool is_purple)
{
    _show_hitmarker(is_purple);
    if (AudioManager* audio = AudioManager::get()) {
        audio->play_snowball_impact(is_purple ? PURPLE_IMPACT_DB : 0.0);
    }
    if (NetworkManager* network = NetworkManager::get()) {
        network->send_hit_notification({target_id, now_ms(), is_purple ? PURPLE_HIT_DAMAGE : HIT_DAMAGE, is_purple});
    }
}

// --- purple snowballs ----------------------------------------------------------------------

void ArenaGame::_setup_purple_snowball_ui()
{
    // Without the HUD the count still rises and falls and purple shots still work.
    QWidget* hud = _hud->nodes().hud;
    if (hud && !_purple_ui) {
        _purple_ui = new PurpleAmmoUi(hud, this);
    }
}

int ArenaGame::purple_snowball_ammo() const
{
    return _local->sim.purple_snowball_ammo;
}

void ArenaGame::add_purple_snowballs(int amount)
{
    _local->sim.purple_snowball_ammo += amount;
    _update_purple_ammo_ui();
    _show_purple_pickup_banner(PurpleAmmoUi::banner_title(amount), PurpleAmmoUi::banner_subtitle());
}

void ArenaGame::_update_purple_ammo_ui()
{
    if (_purple_ui) {
        _purple_ui->show_count(purple_snowball_ammo());
    }
}

void ArenaGame::_show_purple_pickup_banner(const QString& title, const QString& subtitle)
{
    if (_purple_ui) {
        _purple_ui->show_banner(title, subtitle);
    }
}

std::optional<QVector3D> ArenaGame::local_collector_position() const
{
    if (_local->sim._is_local_dead || !local_character()) {
        return std::nullopt;
    }
    return _local->sim.local_pos;
}

std::vector<PurplePickupHost::Collector> ArenaGame::remote_collectors() const
{
    std::vector<Collector> collectors;
    for (const RemotePlayer& player : _remotes->set().players()) {
        ArenaCharacter* figure = _remotes->character(player.id);
        if (figure && !figure->_is_dead) {
            collectors.push_back(Collector{player.id, figure->global_position()});
        }
    }
    return collectors;
}

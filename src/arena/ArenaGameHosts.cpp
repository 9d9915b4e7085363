// ArenaGame's answers to its collaborators: to its snowballs and its purple-snowball pickup (the
// map's ground and solids, hit tests and hit reports, the purple ammunition), to its match-end
// flow (controls, the result, the own player) and to its event feed (hit feedback).
#include "arena/ArenaGame.h"

#include "ads/AdManager.h"
#include "analytics/AnalyticsManager.h"

#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaWorld.h"
#include "arena/MapEnvironment.h"
#include "arena/PurpleAmmoUi.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/sim/MapRules.h"
#include "audio/AudioManager.h"
#include "engine/Input.h"
#include "network/NetworkManager.h"

// --- map ---------------------------------------------------------------------------------------

void ArenaGame::_sync_map_environment()
{
    // The sync runs first because the flags passed on in the last line are read from _map
    // afterwards; swapped, the local player would get the flags from before the sync. Without a
    // network manager the map name is empty.
    NetworkManager* network = NetworkManager::get();
    _map->sync(network ? network->current_room_map() : QString());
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
    // Asks the map held by the local player, whereas get_ground_height() goes straight to MapRules
    // with nothing but the point.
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
    // The start point is tested before the ray, so a ball already inside a box is reported where
    // it stands and not at some later crossing.
    if (physics.solid_box_at(from)) {
        return from;
    }
    const std::optional<RayHit> hit = physics.intersect_ray(from, to);
    return hit ? std::optional<QVector3D>(hit->position) : std::nullopt;
}

// The callback answers true when the way from the ball to the given centre is clear. Because
// solid_hit_between() reports a start inside a box at once, a ball lying in a solid has a clear
// way to no centre.
QString ArenaGame::check_projectile_hit(const QVector3D& pos, TeamId shooter_team) const
{
    // A solid between the ball and a player shields that player, however near the two are.
    return _remotes->check_projectile_hit(pos, shooter_team,
                                          [this, &pos](const QVector3D& centre) { return !solid_hit_between(pos, centre); });
}

// The client judges its own snowball's hit; the server applies the damage it reports.
void ArenaGame::on_projectile_hit_enemy(const QString& target_id, bool is_purple)
{
    // Marker and sound come at once, without waiting for an answer from the server, and still come
    // when there is no network manager. The one flag is_purple picks the marker, the loudness and
    // the damage sent, so the three agree.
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
    // A repeated call keeps the existing UI, and a call made while the HUD is missing leaves room
    // for a later one to create it.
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
    // The count changes before the UI is refreshed, since _update_purple_ammo_ui() reads it back
    // from the simulation. With 2 left and an amount of 5 the counter is given 7, while the banner
    // is built from the 5 just gained.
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
    // The character is only tested for existence; the position itself comes from the simulation.
    // remote_collectors() differs here and takes each position from the figure.
    if (_local->sim._is_local_dead || !local_character()) {
        return std::nullopt;
    }
    return _local->sim.local_pos;
}

std::vector<ArenaHost::Collector> ArenaGame::remote_collectors() const
{
    std::vector<Collector> collectors;
    for (const RemotePlayer& player : _remotes->set().players()) {
        ArenaCharacter* figure = _remotes->character(player.id);
        // A player can be in the set without a character; such an entry is skipped, as is a dead
        // one, and the rest keep the set's order.
        if (figure && !figure->_is_dead) {
            collectors.push_back(Collector{player.id, figure->global_position()});
        }
    }
    return collectors;
}

// --- the match-end flow ----------------------------------------------------------------------

TeamId ArenaGame::local_team() const
{
    return _local->sim.local_team;
}

void ArenaGame::release_controls()
{
    // Shares _release_held_controls() with revive_local_player(), but also frees the mouse;
    // capture_mouse() takes back the mouse alone.
    _release_held_controls();
    Input::set_mouse_mode(Input::MouseMode::Visible);
}

void ArenaGame::capture_mouse()
{
    Input::set_mouse_mode(Input::MouseMode::Captured);
}

void ArenaGame::set_touch_controls_visible(bool visible)
{
    _hud->set_controls_visible(visible);
}

void ArenaGame::report_match_result(const MatchEndFlow::Result& result)
{
    // Each manager is looked up by itself, so a missing one does not keep the result from the
    // others. The network gets only won or lost, the analytics the whole result.
    if (NetworkManager* network = NetworkManager::get()) {
        network->record_local_match_result(result.won);
    }
    if (AnalyticsManager* analytics = AnalyticsManager::get()) {
        analytics->log_match_complete(result.map_name, result.duration_sec, result.score, result.won, result.kills);
    }
    if (AdManager* ads = AdManager::get()) {
        ads->on_match_finished();
    }
}

void ArenaGame::revive_local_player()
{
    // Held input is dropped before the revival, so the player does not come back with controls
    // still pressed from before.
    _release_held_controls();
    _local->revive();
}

void ArenaGame::spawn_local_player()
{
    _spawn_local_player();
}

void ArenaGame::place_for_rejoin(TeamId team, const QVector3D& position, float yaw_degrees)
{
    // Team and yaw are each held in two places: the team in the simulation and the network
    // manager, the yaw in the simulation and the camera. Both copies must change together, or the
    // view would face another way than the player. The pitch returns to level. Joining the room is
    // a separate step, join_room().
    LocalPlayerSim& sim = _local->sim;
    sim.local_team = team;
    sim.local_pos = position;
    sim.local_yaw = yaw_degrees;
    if (NetworkManager* network = NetworkManager::get()) {
        network->set_current_team(team_number(team));
    }
    _controls->camera_yaw = yaw_degrees;
    _controls->camera_pitch = 0.0f;
}

void ArenaGame::join_room(TeamId team)
{
    if (NetworkManager* network = NetworkManager::get()) {
        // An empty current room id falls back to the default room; the invite code is passed on as
        // the network manager holds it.
        const QString room = network->current_room_id().isEmpty() ? QString::fromLatin1(DEFAULT_ROOM_ID)
                                                                 : network->current_room_id();
        network->join_room({room, team_number(team), network->current_invite_code()});
    }
}

// --- the event feed --------------------------------------------------------------------------

void ArenaGame::show_hitmarker()
{
    _show_hitmarker(false);
}

bool ArenaGame::flash_local_player()
{
    // The result tells the caller whether there was a character to flash.
    if (ArenaCharacter* figure = local_character()) {
        figure->play_hit_flash();
        return true;
    }
    return false;
}

void ArenaGame::flash_remote_player(const QString& id)
{
    // An id without a character is ignored, and unlike flash_local_player() the caller is not
    // told.
    if (ArenaCharacter* figure = _remotes->character(id)) {
        figure->play_hit_flash();
    }
}

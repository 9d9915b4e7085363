/*
 * Carries the results of LocalPlayerSim over to the own figure, the HUD, the sound and the
 * network. physics_step() hands the simulation an input, answers its aim and muzzle questions
 * through the host overrides while the step runs, then shows the outcome and returns the shot.
 * reconcile() applies the server's entry to the same `sim` and refreshes figure and HUD
 * afterwards. `sim` is the one source of position, health and team; the figure is written from it.
 * The figure may be absent, so it is reached through character() and checked for null.
 */
#include "arena/ArenaLocalPlayer.h"

#include "arena/ArenaHud.h"
#include "arena/ArenaWorld.h"
#include "engine/NodeRemoval.h"
#include "arena/components/ComponentFactory.h"
#include "audio/AudioManager.h"
#include "cosmetics/CosmeticAttacher.h"
#include "engine/SceneTree.h"
#include "network/NetworkManager.h"
#include "rules/TeamId.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>

ArenaLocalPlayer::ArenaLocalPlayer(ArenaWorld& world, ArenaHud& hud, const double* canyon_time, TextLookup text)
    : _world(world), _hud(hud), _text(std::move(text)), _map(MapFlags(), canyon_time)
{
}

// The QPointer turns null when the figure is deleted, and the parent check covers one that is
// detached but still exists. Fetch the pointer again after anything that may respawn the figure.
ArenaCharacter* ArenaLocalPlayer::character() const
{
    // A character taken out of the scene is being freed and no longer counts.
    return _character && _character->parent_node() ? _character.data() : nullptr;
}

void ArenaLocalPlayer::spawn_character(const QString& nickname, bool is_canyon, Placement placement)
{
    ArenaCharacter* current = character();
    // A live figure of the right team is kept and only refreshed from `sim`. This path ignores
    // both `placement` and `nickname`, so a TeamStart call does not move the player here.
    if (current && current->team == sim.local_team) {
        place_character();
        current->update_state(float(sim.local_hp), float(LocalPlayerSim::FULL_HP), false);
        current->set_visible(true);
        return;
    }
    // The old figure goes first. If the factory then yields no ArenaCharacter, the player has no
    // figure and character() returns nullptr until a later spawn succeeds.
    NodeRemoval::free_node(_character);
    _character = nullptr;

    // Any team value other than Penguins gets the seal figure.
    const bool seal = sim.local_team != TeamId::Penguins;
    Node3D* node = ComponentFactory::create(QString::fromLatin1(seal ? ComponentFactory::SEAL_CHARACTER
                                                                     : ComponentFactory::PENGUIN_CHARACTER));
    // The cast gives null for a missing node as well as for one of another type; deleting a null
    // pointer does nothing, so one branch covers both.
    auto* figure = qobject_cast<ArenaCharacter*>(node);
    if (!figure) {
        delete node;
        return;
    }
    // Moving the simulation only once the figure exists means a failed creation leaves local_pos
    // as it was. It must come before place_character(), which copies that position.
    if (placement == Placement::TeamStart) {
        sim.move_to_team_start(is_canyon);
    }
    // place_character() finds the figure through character(), which wants a stored pointer and a
    // parent, so adding and storing both come before it.
    _world.entities()->add_child(figure);
    _character = figure;
    place_character();
    figure->setup(nickname, sim.local_team, false);
    figure->update_state(float(sim.local_hp), float(LocalPlayerSim::FULL_HP), false);
    figure->set_visible(true);
    // The own figure needs no bar over its head: the HUD shows the own health.
    if (Node3D* bar = figure->find_child(QStringLiteral("HealthBar3D"))) {
        NodeRemoval::free_node(bar);
    }
    if (const NetworkManager* network = NetworkManager::get()) {
        CosmeticAttacher::attach_all(figure, network->equipped_cosmetics());
    }
}

void ArenaLocalPlayer::place_character()
{
    // Only the yaw turns the figure; looking up or down does not tilt it.
    if (ArenaCharacter* figure = character()) {
        figure->set_position(sim.local_pos);
        figure->set_rotation_degrees({0.0f, sim.local_yaw, 0.0f});
    }
}

std::optional<SnowballLaunch> ArenaLocalPlayer::physics_step(const LocalPlayerSim::StepInput& input)
{
    // Passing *this lets the simulation call cast_aim_ray() and place_and_find_muzzle() during the
    // step. The second one moves the figure, and the place_character() calls below put it back on
    // the step's final position.
    const LocalPlayerSim::StepOutcome outcome = sim.step(input, _map, *this);
    // A step that did not run leaves the figure, the HUD and the network untouched.
    if (!outcome.ran) {
        return std::nullopt;
    }
    ArenaCharacter* figure = character();
    if (outcome.dead) {
        show_respawn_timer();
        place_character();
        if (figure) {
            figure->update_state(0.0f, float(LocalPlayerSim::FULL_HP), false);
        }
    } else {
        if (outcome.footstep) {
            if (AudioManager* audio = AudioManager::get()) {
                audio->play_footstep(false);
            }
        }
        place_character();
        if (figure) {
            figure->update_state(float(sim.local_hp), float(LocalPlayerSim::FULL_HP), outcome.moving, false);
        }
        if (outcome.shot && figure) {
            figure->play_fire();
        }
    }
    // This stands outside the dead and alive branches, so a message made by a dead step is sent
    // too.
    if (outcome.message) {
        if (NetworkManager* network = NetworkManager::get()) {
            const InputRecord& m = *outcome.message;
            network->send_player_input({m.seq, m.mx, m.mz, m.yaw, m.pitch, m.jump, m.fire, m.sprint, m.ts});
        }
    }
    // A dead step never shoots.
    return outcome.dead ? std::nullopt : outcome.shot;
}

bool ArenaLocalPlayer::reconcile(const TickPlayerState& own, const QString& nickname, bool is_canyon)
{
    // Whether a figure exists is noted before the correction, because the answer is part of what
    // Reconciler::apply() decides from.
    const Reconciler::Context context{_map, is_canyon, character() != nullptr};
    const Reconciler::Outcome outcome = Reconciler::apply(sim, own, context);
    if (outcome.respawn_character) {
        // The correction has put the player at the team's start, or where the server says.
        spawn_character(nickname, is_canyon, Placement::KeepPosition);
    }
    // Fetched only now because the spawn above may have freed the old figure and made another; a
    // pointer taken earlier could dangle.
    ArenaCharacter* figure = character();
    if (outcome.hit_flash && figure) {
        figure->play_hit_flash();
    }
    show_health();
    if (outcome.died) {
        set_death_overlay(true);
        show_respawn_timer();
    }
    if (outcome.respawned) {
        set_death_overlay(false);
        place_character();
        if (figure) {
            figure->update_state(float(sim.local_hp), float(LocalPlayerSim::FULL_HP), false);
        }
    }
    return outcome.team_changed;
}

void ArenaLocalPlayer::revive()
{
    // Emptying the input list leaves nothing from before the revival for a later replay. Position,
    // yaw and team stay as they are, and the figure is not redrawn here.
    sim._is_local_dead = false;
    sim.local_hp = LocalPlayerSim::FULL_HP;
    sim._respawn_countdown = 0.0f;
    sim._unacknowledged_inputs.clear();
    sim.local_vel = QVector3D();
    show_health();
    set_death_overlay(false);
}

void ArenaLocalPlayer::show_health() const
{
    const ArenaHud::Nodes& nodes = _hud.nodes();
    if (nodes.health_bar) {
        // The bar's value is held between 0 and FULL_HP, so a negative health shows as an empty
        // bar.
        nodes.health_bar->setValue(std::clamp(sim.local_hp, 0, LocalPlayerSim::FULL_HP));
    }
    if (nodes.health_label) {
        nodes.health_label->setText(QStringLiteral("%1 / 100 HP").arg(sim.local_hp));
    }
}

void ArenaLocalPlayer::show_respawn_timer() const
{
    QLabel* label = _hud.nodes().respawn_timer_label;
    if (!label) {
        return;
    }
    const QString key = QStringLiteral("arena_respawn_timer");
    QString format = _text ? _text(key) : key;
    // The translation is data, never a printf format: only its one placeholder is filled in.
    format.replace(QStringLiteral("%.1f"), QString::number(double(sim._respawn_countdown), 'f', 1));
    label->setText(format);
}

void ArenaLocalPlayer::set_death_overlay(bool shown) const
{
    if (QWidget* overlay = _hud.nodes().death_overlay) {
        overlay->setVisible(shown);
    }
}

std::optional<AimRayHit> ArenaLocalPlayer::cast_aim_ray(const QVector3D& from, const QVector3D& to) const
{
    // The characters carry no collision bodies of their own, so there is nothing to leave out.
    const std::optional<RayHit> hit = _world.physics().intersect_ray(from, to);
    if (!hit) {
        return std::nullopt;
    }
    return AimRayHit{hit->position, hit->distance, hit->normal};
}

// The figure is moved first because the muzzle is read from its pose. `sim` is not changed, so the
// next place_character() overrides this pose. Without a figure there is no muzzle and the caller
// gets nullopt.
std::optional<QVector3D> ArenaLocalPlayer::place_and_find_muzzle(const QVector3D& feet, float yaw_degrees)
{
    ArenaCharacter* figure = character();
    if (!figure) {
        return std::nullopt;
    }
    figure->set_position(feet);
    figure->set_rotation_degrees({0.0f, yaw_degrees, 0.0f});
    return figure->get_muzzle_position();
}

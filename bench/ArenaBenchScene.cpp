/*
 * Puts a repeatable crowd into the real arena screen, so that a frame number alone decides where
 * the walkers and balls stand. The constructor replaces the log sink, the user data root and the
 * credential store before it builds the tree, the network and the locale; open() then enters the
 * arena, set_population() fills it and animate() poses it. The nodes are added to the arena's
 * world, while this class keeps raw pointers to them and deletes them itself. Until open() has
 * made the arena the current scene, set_population() adds nothing and show_empty_scene() does
 * nothing.
 */
#include "ArenaBenchScene.h"

#include "arena/ArenaGame.h"
#include "arena/ArenaWorld.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "engine/SceneTree.h"
#include "engine/os/Log.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/Scene3D.h"
#include "engine/render3d/Viewport3D.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"
#include "ui/LocaleManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr int EXPOSE_WAIT_MS = 5000;
// Nothing listens here: the arena keeps trying to connect, as it does while a server is away.
constexpr int UNUSED_PORT = 9;

// Walkers stand on a grid in front of the own player and walk circles round their places.
constexpr int GRID_COLUMNS = 6;
constexpr float GRID_X_SPACING = 2.6f;
constexpr float GRID_Z_SPACING = 3.2f;
constexpr float GRID_FIRST_Z = -5.0f;
constexpr float WALK_RADIUS = 1.1f;
// One circle takes 2π / 1.6, about 3.9 seconds or 236 frames.
constexpr float WALK_RADIANS_PER_SECOND = 1.6f;

// Balls fly arcs between the two teams' sides, each starting over as it lands.
constexpr float BALL_FROM_Z = -7.0f;
constexpr float BALL_TO_Z = 11.0f;
constexpr float BALL_FLIGHT_SECONDS = 0.9f;
constexpr float BALL_START_HEIGHT = 1.3f;
constexpr float BALL_ARC_HEIGHT = 1.6f;
constexpr float BALL_LANES_WIDTH = 12.0f;
constexpr int BALL_LANES = 9;

void quiet_log(const QString&, bool) {}

}  // namespace

ArenaBenchScene::ArenaBenchScene(const Options& options) : _options(options)
{
    Log::set_sink(quiet_log);
    // Set before the objects below exist, so that whatever they keep under the user data root
    // lands in the temporary directory, which QTemporaryDir removes when this object goes.
    UserData::set_root_for_tests(_user_data.path());
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _network = std::make_unique<NetworkManager>();
    _network->set_server_host(QStringLiteral("127.0.0.1"));
    _network->set_server_ws_port(UNUSED_PORT);
    _network->set_server_http_port(UNUSED_PORT);
    _network->set_player_id(QStringLiteral("p_bench"));
    _network->set_nickname_locally(QStringLiteral("Bench"));
    _network->set_current_room_map(options.map_name);
    LocaleManager::Settings locale_settings;
    locale_settings.country_lookup_base_url.clear();
    _locale = std::make_unique<LocaleManager>(locale_settings);
    _tree->register_scene(QString::fromLatin1(ArenaGame::SCENE_PATH), [] { return new ArenaGame(); });

    _empty_scene = std::make_unique<Scene3D>();
    auto* camera = new Camera3D(_empty_scene->root());
    camera->set_position({0.0f, 2.6f, -14.4f});
    _empty_scene->set_camera(camera);
}

ArenaBenchScene::~ArenaBenchScene()
{
    // The nodes are deleted while the world that holds them still exists. The resets then reverse
    // the members' own order, which would destroy the tree last: this way it goes while the locale
    // and the network are alive. _empty_scene outlives the tree too, as a viewport may still be
    // showing it.
    clear_population();
    _tree.reset();
    _locale.reset();
    _network.reset();
}

bool ArenaBenchScene::open()
{
    _tree->change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH));
    QWidget* window = _tree->window();
    window->resize(_options.window_size);
    window->show();
    QElapsedTimer waited;
    waited.start();
    // A window is exposed through events, so they are pumped here; windowHandle() is null until
    // the native window exists. Running out of time is no failure in itself, the check below
    // decides.
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < EXPOSE_WAIT_MS) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    _tree->advance(FRAME_SECONDS);
    if (arena() == nullptr || view() == nullptr) {
        return false;
    }
    // The empty frame takes over the arena's background and fog, so that it differs from the full
    // one by its content alone.
    _empty_scene->environment() = arena()->world().scene()->environment();
    return true;
}

ArenaGame* ArenaBenchScene::arena() const
{
    return qobject_cast<ArenaGame*>(_tree->current_scene());
}

Viewport3D* ArenaBenchScene::view() const
{
    ArenaGame* game = arena();
    // Null stands for both a missing arena and a viewport without GL; SwapClock::frame() answers a
    // null view with false.
    return game != nullptr && game->viewport()->has_gl() ? game->viewport() : nullptr;
}

void ArenaBenchScene::clear_population()
{
    for (Node3D* node : _walkers) {
        delete node;
    }
    for (Node3D* node : _balls) {
        delete node;
    }
    // animate() writes through these pointers, so they must not outlast the nodes.
    _walkers.clear();
    _balls.clear();
}

void ArenaBenchScene::set_population(int characters, int snowballs)
{
    clear_population();
    ArenaGame* game = arena();
    if (game == nullptr) {
        return;
    }
    ArenaWorld& world = game->world();
    // The own character is the first of them.
    for (int i = 1; i < characters; ++i) {
        // Odd numbers are seals and even ones penguins: a population of 10 adds five seals and
        // four penguins.
        const bool penguin = i % 2 == 0;
        Node3D* node = ComponentFactory::create(QString::fromLatin1(
            penguin ? ComponentFactory::PENGUIN_CHARACTER : ComponentFactory::SEAL_CHARACTER));
        world.entities()->add_child(node);
        auto* character = qobject_cast<ArenaCharacter*>(node);
        character->setup(QStringLiteral("Player %1").arg(i + 1), penguin ? TeamId::Penguins : TeamId::Seals, true);
        // Spreads the first value between 21 and 100 without randomness: 87 for i = 1, 22 for i =
        // 6, 89 for i = 7.
        character->update_state(float(100 - (i * 13) % 80), 100.0f, true);
        _walkers.push_back(node);
    }
    for (int i = 0; i < snowballs; ++i) {
        Node3D* node = ComponentFactory::create(QString::fromLatin1(ComponentFactory::SNOWBALL_PROJECTILE));
        world.projectiles()->add_child(node);
        _balls.push_back(node);
    }
    // Gives the new nodes their places at once, so that none waits at its initial position for the
    // first frame.
    animate(0);
}

void ArenaBenchScene::set_window_size(const QSize& size)
{
    QWidget* window = _tree->window();
    window->resize(size);
    // Handles the resize and the events it sets off here, rather than inside the next timed frame.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void ArenaBenchScene::show_empty_scene(bool empty)
{
    if (ArenaGame* game = arena()) {
        game->viewport()->set_scene(empty ? _empty_scene.get() : game->world().scene());
    }
}

void ArenaBenchScene::animate(int frame)
{
    // Positions come from the frame number and not from the previous pose, so a frame can be
    // replayed or skipped freely.
    const float t = float(frame) * float(FRAME_SECONDS);
    for (size_t i = 0; i < _walkers.size(); ++i) {
        const int slot = int(i);
        // Centres the columns on x = 0: slot 0 stands at -6.5 and slot 5 at 6.5. Slot 7 is column
        // 1 of row 1, at x = -3.9, z = -1.8.
        const float centre_x = (float(slot % GRID_COLUMNS) - float(GRID_COLUMNS - 1) * 0.5f) * GRID_X_SPACING;
        const float centre_z = GRID_FIRST_Z + float(slot / GRID_COLUMNS) * GRID_Z_SPACING;
        const float angle = t * WALK_RADIANS_PER_SECOND + float(slot) * 0.7f;
        _walkers[i]->set_position(
            {centre_x + WALK_RADIUS * std::sin(angle), 0.0f, centre_z + WALK_RADIUS * std::cos(angle)});
        // Facing along the circle.
        _walkers[i]->set_rotation_degrees({0.0f, angle * 180.0f / float(M_PI) + 90.0f, 0.0f});
    }
    for (size_t i = 0; i < _balls.size(); ++i) {
        // Spreads the balls evenly over one flight: of 40 balls, number 10 is a quarter of the way
        // when number 0 starts.
        const float phase = std::fmod(t / BALL_FLIGHT_SECONDS + float(i) / float(_balls.size()), 1.0f);
        // Runs from -0.5 to 0.5: ball 0 flies at x = -6, ball 4 at 0, ball 8 at 6, and ball 9
        // shares the lane of ball 0.
        const float lane = float(int(i) % BALL_LANES) / float(BALL_LANES - 1) - 0.5f;
        const bool from_penguins = i % 2 == 0;
        const float s = from_penguins ? phase : 1.0f - phase;
        const float z = BALL_FROM_Z + (BALL_TO_Z - BALL_FROM_Z) * s;
        // The parabola is zero at both ends and 1.6 at phase 0.5, so a ball rises from 1.3 to 2.9
        // and comes back to 1.3, whichever way it flies.
        const float y = BALL_START_HEIGHT + 4.0f * BALL_ARC_HEIGHT * phase * (1.0f - phase);
        _balls[i]->set_position({lane * BALL_LANES_WIDTH, y, z});
    }
}

// Frame time of the arena scene as a match shows it: the default map, ten characters and forty
// snowballs, drawn off screen at 1280x720, against an empty frame measured in the same run.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" ./bench_arena_frame [frames]
//
// Prints "frame_ms=... empty_ms=... ratio=... draw_calls=... instances=...".

#include "arena/ArenaWorld.h"
#include "arena/DefaultMapScenery.h"
#include "arena/SnowmanBuilder.h"
#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "arena/components/SnowballProjectile.h"
#include "engine/SceneTree.h"
#include "engine/render3d/OffscreenViewport.h"
#include "engine/render3d/Scene3D.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

const QSize FRAME_SIZE(1280, 720);
constexpr int DEFAULT_FRAMES = 120;
constexpr int WARM_UP_FRAMES = 10;
constexpr int CHARACTERS = 10;
constexpr int SNOWBALLS = 40;

void populate(ArenaWorld& world)
{
    DefaultMapScenery::build(world.environment(), world.physics());
    world.root()->add_child(SnowmanBuilder::create_snowman({-11.5f, 0.0f, 7.5f}, 40.0f));
    for (int i = 0; i < CHARACTERS; ++i) {
        const bool penguin = i % 2 == 0;
        auto* node = ComponentFactory::create(penguin ? ComponentFactory::PENGUIN_CHARACTER
                                                      : ComponentFactory::SEAL_CHARACTER);
        auto* character = qobject_cast<ArenaCharacter*>(node);
        world.entities()->add_child(node);
        character->setup(QStringLiteral("Player %1").arg(i + 1), penguin ? 1 : 2, i > 1);
        character->update_state(100 - i * 7, 100, i % 3 == 0);
        node->set_position({float(i % 5) * 3.0f - 6.0f, 0.0f, penguin ? -4.0f - float(i / 5) : 4.0f + float(i / 5)});
        node->set_rotation_degrees({0.0f, penguin ? 0.0f : 180.0f, 0.0f});
    }
    for (int i = 0; i < SNOWBALLS; ++i) {
        auto* node = ComponentFactory::create(ComponentFactory::SNOWBALL_PROJECTILE);
        auto* ball = qobject_cast<SnowballProjectile*>(node);
        world.projectiles()->add_child(node);
        ball->setup({float(i % 8) * 2.0f - 8.0f, 1.2f + float(i % 3) * 0.4f, float(i / 8) * 3.0f - 6.0f},
                    {0.0f, 0.0f, i % 2 == 0 ? 30.0f : -30.0f}, i % 2 == 0 ? 1 : 2);
    }
    world.camera_rig()->set_position({0.0f, 0.0f, -9.0f});
}

double mean_frame_ms(OffscreenViewport& viewport, SceneTree& tree, int frames)
{
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        (void)viewport.render_image(FRAME_SIZE);
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        tree.advance_frames(1);
        (void)viewport.render_image(FRAME_SIZE);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_FRAMES;
    SceneTree tree(SceneTree::ClockMode::Manual);

    ArenaWorld empty_world;
    OffscreenViewport empty_view;
    empty_view.set_scene(empty_world.scene());
    const double empty_ms = mean_frame_ms(empty_view, tree, frames);

    ArenaWorld world;
    populate(world);
    OffscreenViewport view;
    view.set_scene(world.scene());
    const double frame_ms = mean_frame_ms(view, tree, frames);

    const RenderStats& stats = view.stats();
    std::printf("frame_ms=%.3f empty_ms=%.3f ratio=%.2f draw_calls=%d instances=%d\n", frame_ms, empty_ms,
                frame_ms / std::max(empty_ms, 1e-6), stats.draw_calls, stats.instances);
    return 0;
}

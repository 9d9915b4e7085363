// Frame time of the 3D renderer for a match-sized scene, against an empty scene in the same run.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" ./bench_render_frame [frames]
//
// Prints "frame_ms=... empty_ms=... ratio=..." (mean milliseconds per frame, GPU work included).

#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Renderer3D.h"
#include "engine/render3d/Scene3D.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

const QSize FRAME_SIZE(1280, 720);
constexpr int DEFAULT_FRAMES = 200;
constexpr int WARM_UP_FRAMES = 10;
// Tiles and crates together: build_level() lays 300 tiles and fills up with 100 crates.
constexpr int BLOCKS = 400;
constexpr int CHARACTERS = 10;
constexpr int BALLS = 40;

// A scene with camera, sun and fog that is built with or without content. Both variants share this
// setup, so the ratio main() prints compares what stands in the scene and not its surroundings.
struct BenchScene {
    Scene3D scene;
    // scene has to stay declared above camera: members are initialised in that order, and this
    // line already calls scene.root().
    Camera3D* camera = new Camera3D(scene.root());
    std::vector<Node3D*> characters;
    std::vector<Node3D*> balls;

    explicit BenchScene(bool empty)
    {
        scene.set_camera(camera);
        camera->set_position({0, 9, -26});
        camera->look_at({0, 0, 0});
        auto* sun = new DirectionalLight3D(scene.root());
        sun->set_direction({0.4f, -1.0f, 0.3f});
        scene.set_light(sun);
        scene.environment().background = QColor(150, 190, 230);
        scene.environment().fog_mode = Environment3D::FogMode::Linear;
        scene.environment().fog_start = 30.0f;
        scene.environment().fog_end = 90.0f;
        if (!empty) {
            build_level();
            build_characters();
        }
    }

    void build_level()
    {
        // A floor of tiles with crates stacked on it: two box sizes, three colours.
        const QColor colours[] = {QColor(235, 240, 250), QColor(200, 210, 225), QColor(150, 110, 80)};
        int made = 0;
        // 20 columns by 15 rows make exactly 300 tiles.
        for (int x = -10; x < 10 && made < 300; ++x) {
            for (int z = -7; z < 8 && made < 300; ++z, ++made) {
                // The lowest bit of x + z gives a chequerboard, for negative sums too: -17 & 1 is
                // 1, where -17 % 2 would be -1 and index outside the array.
                auto* tile = new MeshInstance3D(Mesh::box({2, 0.5f, 2}), Material::coloured(colours[(x + z) & 1]),
                                                scene.root());
                // Tiles are 2 wide and half a unit thick, so they join without gaps and their top
                // lies at y = 0.
                tile->set_position({x * 2.0f + 1.0f, -0.25f, z * 2.0f});
            }
        }
        // Goes on from the tiles' count, so i runs from 0 to 99.
        for (int i = 0; made < BLOCKS; ++i, ++made) {
            auto* crate = new MeshInstance3D(Mesh::box({1.5f, 1.5f, 1.5f}), Material::coloured(colours[2]), scene.root());
            // Scatters the crates the same way in each run. The heights 0.75, 2.25 and 3.75 are
            // three layers of crates 1.5 high, the lowest resting on the floor; crate 4 lands at x
            // = 10, y = 2.25, z = 2.
            crate->set_position({float((i * 7) % 36) - 18.0f, 0.75f + float(i % 3) * 1.5f, float((i * 11) % 28) - 14.0f});
        }
    }

    void build_characters()
    {
        for (int i = 0; i < CHARACTERS; ++i) {
            auto* body = new Node3D(scene.root());
            // Two rows of five: character 7 stands at x = 0, z = 4.
            body->set_position({float(i % 5) * 6.0f - 12.0f, 0.0f, float(i / 5) * 8.0f - 4.0f});
            const QColor team = i % 2 == 0 ? QColor(220, 60, 60) : QColor(60, 90, 220);
            (new MeshInstance3D(Mesh::capsule(0.4f, 1.8f), Material::coloured(team), body))->set_position({0, 0.9f, 0});
            (new MeshInstance3D(Mesh::sphere(0.3f), Material::coloured(QColor(250, 220, 190)), body))
                ->set_position({0, 2.1f, 0});
            // The body alone is kept, since capsule and head are its children and turn with it.
            characters.push_back(body);
        }
        for (int i = 0; i < BALLS; ++i) {
            auto* ball = new MeshInstance3D(Mesh::sphere(0.12f, 12, 6), Material::coloured(Qt::white), scene.root());
            // Balls get no position here; mean_frame_ms() calls animate() before it first renders.
            balls.push_back(ball);
        }
    }

    // Turns the characters and flies the balls, so transforms and instance data change every frame.
    void animate(int frame)
    {
        for (size_t i = 0; i < characters.size(); ++i) {
            // Three degrees a frame make a full turn in 120 frames, with neighbours 36 degrees
            // apart.
            characters[i]->set_rotation_degrees({0, float(frame * 3 + int(i) * 36), 0});
        }
        for (size_t i = 0; i < balls.size(); ++i) {
            // Balls follow one another by one radian on an ellipse of 15 by 10, at heights from 1
            // to 3; a round takes about 314 frames.
            const float t = float(frame) * 0.02f + float(i);
            balls[i]->set_position({std::sin(t) * 15.0f, 1.0f + std::abs(std::sin(t * 1.7f)) * 2.0f, std::cos(t) * 10.0f});
        }
    }
};

// Returns the mean wall time of a frame, animation included, and needs a current GL context and at
// least one frame. The empty scene runs through the same loop, where animate() finds nothing to
// move.
double mean_frame_ms(Renderer3D& renderer, BenchScene& scene_under_test, int frames, QOpenGLExtraFunctions* gl)
{
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        scene_under_test.animate(i);
        renderer.render(scene_under_test.scene, FRAME_SIZE);
    }
    // Waits until the GPU is done with the warm-up, whose remaining work would otherwise count
    // towards the first timed frame.
    gl->glFinish();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i) {
        scene_under_test.animate(i);
        renderer.render(scene_under_test.scene, FRAME_SIZE);
        // GL calls may return before their work is done; finishing each frame puts its GPU time
        // inside the measurement and keeps frames from queueing up.
        gl->glFinish();
    }
    return double(timer.nsecsElapsed()) / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // atoi() gives 0 for text that is no number, which becomes one frame, as do zero and negative
    // counts.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_FRAMES;

    QOpenGLContext context;
    context.setFormat(Renderer3D::preferred_format());
    QOffscreenSurface surface;
    const bool created = Renderer3D::is_gl_available() && context.create();
    if (created) {
        // Uses the format the context really got from create(), which can differ from the one
        // requested, so that surface and context match.
        surface.setFormat(context.format());
        surface.create();
    }
    if (!created || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no GL context (run under a display, e.g. xvfb-run)\n");
        return 1;
    }
    // An offscreen surface has no default framebuffer to rely on, so both runs draw with this one
    // bound. It needs the context made current above.
    QOpenGLFramebufferObject framebuffer(FRAME_SIZE, QOpenGLFramebufferObject::CombinedDepthStencil);
    framebuffer.bind();
    Renderer3D renderer;
    if (!renderer.initialize()) {
        return 1;
    }

    BenchScene full(false);
    BenchScene empty(true);
    const double frame_ms = mean_frame_ms(renderer, full, frames, context.extraFunctions());
    // Copied before the empty run, so that the printed counts describe the full scene.
    const RenderStats stats = renderer.stats();
    const double empty_ms = mean_frame_ms(renderer, empty, frames, context.extraFunctions());

    std::printf("frame_ms=%.3f empty_ms=%.3f ratio=%.2f\n", frame_ms, empty_ms, frame_ms / empty_ms);
    std::printf("draw_calls=%d instances=%d culled=%d frames=%d renderer=%s\n", stats.draw_calls, stats.instances,
                stats.culled, frames, reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
    // Done while the context is still current, as GL objects can be deleted only then.
    renderer.release();
    framebuffer.release();
    return 0;
}

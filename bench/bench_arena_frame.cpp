// Frame time of the arena as a player gets it: the real arena screen with its HUD and map, ten
// characters walking and forty snowballs always in flight, drawn through the client's own GL
// view, composited with the HUD and swapped, against an empty frame of the same path (the same
// screen, HUD, composite and swap, with nothing in the 3D scene), the two taking turns.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" ./bench_arena_frame [--frames N] [--map NAME]
//   ... --sweep           how the cost grows: 1/10/30 characters, 0/40/200 balls, two window sizes
//   ... --match [--match-seconds S]  a whole match against the peer server's bots; frames and memory
//   ... --screenshot PREFIX          saves the steady scene as the window shows it
//   ... --composition gl|image       how the 3D view reaches the window (default: the client's
//                                    choice for this renderer)
//
// Prints one "key=value ..." line per figure, for tools/bench.

#include "ArenaBenchScene.h"
#include "MatchBenchRun.h"
#include "SwapClock.h"

#include "arena/ArenaGame.h"
#include "engine/SceneTree.h"
#include "engine/render3d/Viewport3D.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QImage>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int DEFAULT_FRAMES = 300;
constexpr int WARM_UP_FRAMES = 20;
// The timed frames of each figure are split into this many turns of empty and full frames,
// each turn after a switch of scene starting with a few frames untimed.
constexpr int ROUNDS = 5;
constexpr int SWITCH_WARM_UP_FRAMES = 5;
constexpr int CHARACTERS = 10;
constexpr int SNOWBALLS = 40;
const QSize FULL_SIZE(1280, 720);
const QSize SMALL_SIZE(640, 360);
// The frame the screenshots show: walkers and balls spread over the field.
constexpr int SCREENSHOT_FRAME = 40;

struct Measured {
    SwapClock::Figures full;
    SwapClock::Figures empty;
    RenderStats stats;
};

Measured measure(ArenaBenchScene& scene, int frames)
{
    SwapClock clock(scene.tree(), scene.view());
    const auto animate = [&scene](int frame) { scene.animate(frame); };
    SwapClock::Samples full;
    SwapClock::Samples empty;
    // The empty and the full frames take turns, so that a change in the machine's load while
    // the figure is measured weighs on both alike; the full scene plays the same frames as in
    // one run.
    int timed = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        const int count = round + 1 < ROUNDS ? frames / ROUNDS : frames - timed;
        const int warm_up = round == 0 ? WARM_UP_FRAMES : SWITCH_WARM_UP_FRAMES;
        scene.show_empty_scene(true);
        const bool empty_drawn = clock.add(empty, count, warm_up, WARM_UP_FRAMES + timed, animate);
        scene.show_empty_scene(false);
        if (!empty_drawn || !clock.add(full, count, warm_up, WARM_UP_FRAMES + timed, animate)) {
            return {};
        }
        timed += count;
    }
    Measured measured;
    measured.empty = SwapClock::summarise(empty);
    measured.full = SwapClock::summarise(full);
    measured.stats = scene.arena()->viewport()->stats();
    return measured;
}

const char* composition_name(Viewport3D::Composition composition)
{
    return composition == Viewport3D::Composition::Image ? "image" : "gl";
}

void print_line(const char* kind, const QString& map, const QSize& size, int characters, int balls, const Measured& m)
{
    std::printf("%s map=\"%s\" composition=%s size=%dx%d characters=%d balls=%d frame_ms=%.3f p95_ms=%.3f fps=%.1f "
                "empty_ms=%.3f ratio=%.2f cpu_ms=%.2f empty_cpu_ms=%.2f cpu_ratio=%.2f main_cpu_ms=%.2f "
                "empty_main_cpu_ms=%.2f draw_calls=%d instances=%d triangles=%d occluded=%d\n",
                kind, qPrintable(map), composition_name(Viewport3D::default_composition()), size.width(), size.height(),
                characters, balls, m.full.median_ms,
                m.full.p95_ms, 1000.0 / m.full.median_ms, m.empty.median_ms, m.full.median_ms / m.empty.median_ms,
                m.full.worker_cpu_ms, m.empty.worker_cpu_ms, m.full.worker_cpu_ms / m.empty.worker_cpu_ms,
                m.full.main_cpu_ms, m.empty.main_cpu_ms,
                m.stats.draw_calls, m.stats.instances, m.stats.triangles, m.stats.occluded);
    std::fflush(stdout);
}

// The steady scene at one moment, as the window shows it, and its middle enlarged twice.
int save_screenshots(const QString& map, const QString& prefix)
{
    ArenaBenchScene::Options options;
    options.map_name = map;
    ArenaBenchScene scene(options);
    if (!scene.open()) {
        std::fprintf(stderr, "no GL view (run under a display, e.g. xvfb-run)\n");
        return 1;
    }
    scene.set_population(CHARACTERS, SNOWBALLS);
    SwapClock clock(scene.tree(), scene.view());
    clock.run(SCREENSHOT_FRAME, 0, [&scene](int frame) { scene.animate(frame); });
    const QImage shot = scene.tree().window()->grab().toImage();
    const QRect middle(shot.width() / 4, shot.height() / 4, shot.width() / 2, shot.height() / 2);
    const bool saved = shot.save(prefix + QStringLiteral("_arena.png")) &&
                       shot.copy(middle).scaled(shot.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
                           .save(prefix + QStringLiteral("_arena_middle.png"));
    std::printf("screenshots %s_arena.png %s_arena_middle.png\n", qPrintable(prefix), qPrintable(prefix));
    return saved ? 0 : 1;
}

int run_steady(const QString& map, int frames, bool sweep)
{
    ArenaBenchScene::Options options;
    options.map_name = map;
    options.window_size = FULL_SIZE;
    ArenaBenchScene scene(options);
    if (!scene.open()) {
        std::fprintf(stderr, "no GL view (run under a display, e.g. xvfb-run)\n");
        return 1;
    }
    if (!sweep) {
        scene.set_population(CHARACTERS, SNOWBALLS);
        const Measured m = measure(scene, frames);
        if (!m.full.ok || !m.empty.ok) {
            std::fprintf(stderr, "frames did not reach the screen\n");
            return 1;
        }
        print_line("frame", map, FULL_SIZE, CHARACTERS, SNOWBALLS, m);
        return 0;
    }
    for (const QSize& size : {FULL_SIZE, SMALL_SIZE}) {
        scene.set_window_size(size);
        for (int characters : {1, 10, 30}) {
            for (int balls : {0, 40, 200}) {
                scene.set_population(characters, balls);
                const Measured m = measure(scene, frames);
                if (!m.full.ok || !m.empty.ok) {
                    std::fprintf(stderr, "frames did not reach the screen\n");
                    return 1;
                }
                print_line("sweep", map, size, characters, balls, m);
            }
        }
    }
    return 0;
}

int run_match(double match_seconds)
{
    MatchBenchRun::Options options;
    options.match_seconds = match_seconds;
    const MatchBenchRun::Result r = MatchBenchRun::run(options);
    if (!r.ok) {
        std::fprintf(stderr, "the match did not run (no GL view or no peer server)\n");
        return 1;
    }
    std::printf("match seconds=%.0f frames=%d frame_ms=%.3f mean_ms=%.3f p95_ms=%.3f max_ms=%.3f fps=%.1f "
                "rss_mb=%.1f peak_rss_mb=%.1f rss_file_mb=%.1f rss_anon_mb=%.1f heap_mb=%.1f ended=%d\n",
                match_seconds, r.frames, r.median_ms, r.mean_ms, r.p95_ms, r.max_ms, 1000.0 / r.median_ms, r.rss_mb,
                r.peak_rss_mb, r.rss_file_mb, r.rss_anonymous_mb, r.heap_mb, r.match_ended ? 1 : 0);
    return r.match_ended ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption frames_option(QStringLiteral("frames"), QStringLiteral("Frames timed per figure."),
                                           QStringLiteral("N"), QString::number(DEFAULT_FRAMES));
    const QCommandLineOption map_option(QStringLiteral("map"), QStringLiteral("The room's map name."),
                                        QStringLiteral("NAME"), QStringLiteral("Dazudoziz Arena"));
    const QCommandLineOption sweep_option(QStringLiteral("sweep"), QStringLiteral("Characters, balls and sizes."));
    const QCommandLineOption match_option(QStringLiteral("match"), QStringLiteral("Play a whole match."));
    const QCommandLineOption seconds_option(QStringLiteral("match-seconds"), QStringLiteral("The match's length."),
                                            QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption screenshot_option(QStringLiteral("screenshot"),
                                               QStringLiteral("Save PREFIX_arena.png and PREFIX_arena_middle.png."),
                                               QStringLiteral("PREFIX"));
    const QCommandLineOption composition_option(QStringLiteral("composition"),
                                                QStringLiteral("gl or image: how the 3D view reaches the window."),
                                                QStringLiteral("WAY"));
    parser.addOptions({frames_option, map_option, sweep_option, match_option, seconds_option, screenshot_option,
                       composition_option});
    parser.process(app);
    if (parser.isSet(composition_option)) {
        Viewport3D::set_composition_for_tests(parser.value(composition_option) == QLatin1String("gl")
                                                  ? Viewport3D::Composition::GlWidget
                                                  : Viewport3D::Composition::Image);
    }

    if (parser.isSet(screenshot_option)) {
        return save_screenshots(parser.value(map_option), parser.value(screenshot_option));
    }
    if (parser.isSet(match_option)) {
        return run_match(std::max(5.0, parser.value(seconds_option).toDouble()));
    }
    const int frames = std::max(10, parser.value(frames_option).toInt());
    return run_steady(parser.value(map_option), frames, parser.isSet(sweep_option));
}

/*
 * Plays one match with the server and the client in the same process and times each step of it.
 * Every turn of the loop moves the server's game on by one frame and then has SwapClock step the
 * client and wait for its drawing, so both sides advance by the same simulated time however slow
 * the machine is. A failed setup or a lost frame returns a Result with ok still false. The closing
 * memory figures are read while client and server are alive.
 */
#include "MatchBenchRun.h"

#include "ProcessMemory.h"
#include "SwapClock.h"

#include "ClientApp.h"
#include "arena/ArenaGame.h"
#include "engine/SceneTree.h"
#include "engine/os/Log.h"
#include "engine/render3d/Viewport3D.h"
#include "engine/storage/UserData.h"
#include "peer/PeerGame.h"
#include "peer/PeerServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

constexpr double FRAME_SECONDS = 1.0 / 60.0;
constexpr int EXPOSE_WAIT_MS = 5000;
// Joining, matchmaking and the bots' fill-in come on top of the match itself.
constexpr double SLACK_SECONDS = 30.0;
constexpr int MEMORY_SAMPLE_FRAMES = 60;

void quiet_log(const QString&, bool) {}

}  // namespace

MatchBenchRun::Result MatchBenchRun::run(const Options& options)
{
    Result result;
    Log::set_sink(quiet_log);
    QTemporaryDir user_data;
    UserData::set_root_for_tests(user_data.path());

    PeerServer server;
    PeerGameOptions game;
    // The game's time comes from peer.advance() in the loop below.
    game.run_clock = false;
    game.match_seconds = options.match_seconds;
    game.start_countdown_seconds = options.start_countdown_seconds;
    PeerGame& peer = server.enable_game(game);
    // Listening comes before the client is built, since its arguments carry the port the server
    // got.
    if (!server.listen()) {
        return result;
    }

    ClientApp client({{QStringLiteral("kelvora"), QStringLiteral("--arena"), QStringLiteral("--server"),
                       QStringLiteral("127.0.0.1:%1").arg(server.port())},
                      true});
    client.start();
    QWidget* window = client.tree().window();
    QElapsedTimer waited;
    waited.start();
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && waited.elapsed() < EXPOSE_WAIT_MS) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    auto* arena = qobject_cast<ArenaGame*>(client.tree().current_scene());
    Viewport3D* view = arena != nullptr && arena->viewport()->has_gl() ? arena->viewport() : nullptr;
    if (view == nullptr) {
        return result;
    }

    SwapClock clock(client.tree(), view);
    std::vector<double> frame_ms;
    // A cap for a match that never ends: the default options give (3 + 60 + 2 + 30) seconds, about
    // 5700 frames.
    const int max_frames = int((options.start_countdown_seconds + options.match_seconds + options.after_end_seconds +
                                SLACK_SECONDS) / FRAME_SECONDS);
    // -1 means the match is still on. The frame that sees the end sets 0, and later frames count
    // up to end_frames, 120 by default.
    int frames_after_end = -1;
    const int end_frames = int(options.after_end_seconds / FRAME_SECONDS);
    QElapsedTimer timer;
    for (int i = 0; i < max_frames && frames_after_end < end_frames; ++i) {
        // The measured time holds the server's step as well as the client's frame.
        timer.start();
        peer.advance(FRAME_SECONDS);
        if (!clock.frame(FRAME_SECONDS)) {
            return result;
        }
        frame_ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Sampled after the frame's time is stored, so reading the memory does not add to it.
        if (i % MEMORY_SAMPLE_FRAMES == 0) {
            result.peak_rss_mb = std::max(result.peak_rss_mb, ProcessMemory::resident_mb());
        }
        if (frames_after_end >= 0) {
            ++frames_after_end;
        } else if (arena->match_state().is_match_ended()) {
            frames_after_end = 0;
        }
    }
    result.match_ended = frames_after_end >= 0;
    result.rss_mb = ProcessMemory::resident_mb();
    result.rss_file_mb = ProcessMemory::resident_file_mb();
    result.rss_anonymous_mb = ProcessMemory::resident_anonymous_mb();
    // The last sample can be up to 59 frames old, so the closing value takes part in the peak.
    result.peak_rss_mb = std::max(result.peak_rss_mb, result.rss_mb);
    result.heap_mb = ProcessMemory::heap_in_use_mb();
    const SwapClock::Figures figures = SwapClock::summarise(frame_ms);
    // Tells that frames were timed, not that the match finished: a run stopped by the cap has ok
    // true and match_ended false.
    result.ok = figures.ok;
    result.frames = figures.frames;
    result.mean_ms = figures.mean_ms;
    result.median_ms = figures.median_ms;
    result.p95_ms = figures.p95_ms;
    result.max_ms = figures.max_ms;
    return result;
}

// Start-up as a player waits for it: from starting the program to the first screen on the window
// (the first interactive screen), and from starting it straight into the arena to the arena's
// first frame on the screen. Each run is a fresh process, timed by this one from its start to
// the child's word that the frame is there; the median of several runs is printed.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" ./bench_startup [runs]
//
// Prints "startup first_screen_ms=... first_match_frame_ms=... runs=...".

#include "ClientApp.h"
#include "arena/ArenaGame.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/render3d/Viewport3D.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int DEFAULT_RUNS = 7;
constexpr int CHILD_WAIT_MS = 20000;
const char* const READY_LINE = "ready\n";

// Notes the first paint of the screen (or of a widget on it) and the first frame of a 3D view.
class FirstFrameWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QWidget*>(watched) != nullptr) {
            painted = true;
        }
        return false;
    }
};

[[noreturn]] void report_ready()
{
    std::fputs(READY_LINE, stdout);
    std::fflush(stdout);
    // The measurement is over: the rest of the run's teardown is nobody's wait.
    std::_Exit(0);
}

int run_child(int argc, char** argv, bool straight_to_arena)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QStringList arguments{QStringLiteral("kelvora")};
    if (straight_to_arena) {
        arguments << QStringLiteral("--arena");
    }
    ClientApp client({arguments, false});
    client.start();

    FirstFrameWatch watch;
    QObject::connect(&client.tree(), &SceneTree::scene_changed, &app, [&client, &watch, straight_to_arena] {
        Screen* screen = client.tree().current_scene();
        if (straight_to_arena) {
            if (auto* arena = qobject_cast<ArenaGame*>(screen)) {
                QObject::connect(arena->viewport(), &Viewport3D::frame_drawn, [&watch] { watch.painted = true; });
            }
            return;
        }
        screen->installEventFilter(&watch);
        for (QWidget* child : screen->findChildren<QWidget*>()) {
            child->installEventFilter(&watch);
        }
    });
    // A paint, and a 3D view's frame, is on the window (flushed or swapped) in the same
    // repaint, before control comes back here.
    while (true) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (watch.painted) {
            report_ready();
        }
    }
}

double time_child(const QString& program, const QString& mode, const QString& home)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QStringLiteral("--child"), mode});
    if (!child.waitForStarted(CHILD_WAIT_MS)) {
        return -1.0;
    }
    // The client's console lines come first; the word comes last.
    while (child.state() == QProcess::Running || child.canReadLine()) {
        if (!child.canReadLine()) {
            child.waitForReadyRead(CHILD_WAIT_MS);
            continue;
        }
        if (child.readLine() == READY_LINE) {
            const double elapsed = double(timer.nsecsElapsed()) / 1e6;
            child.waitForFinished(CHILD_WAIT_MS);
            return elapsed;
        }
    }
    return -1.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1.0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        return run_child(1, argv, std::string(argv[2]) == "arena");
    }
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_RUNS;
    QTemporaryDir home;
    const QString program = QCoreApplication::applicationFilePath();

    // One untimed run of each fills the system's file cache, as any second start finds it.
    time_child(program, QStringLiteral("screen"), home.path());
    time_child(program, QStringLiteral("arena"), home.path());
    std::vector<double> screen_ms;
    std::vector<double> arena_ms;
    for (int i = 0; i < runs; ++i) {
        screen_ms.push_back(time_child(program, QStringLiteral("screen"), home.path()));
        arena_ms.push_back(time_child(program, QStringLiteral("arena"), home.path()));
    }
    if (std::count(screen_ms.begin(), screen_ms.end(), -1.0) + std::count(arena_ms.begin(), arena_ms.end(), -1.0) > 0) {
        std::fprintf(stderr, "a start did not reach its first frame (run under a display, e.g. xvfb-run)\n");
        return 1;
    }
    std::printf("startup first_screen_ms=%.1f first_match_frame_ms=%.1f runs=%d\n", median(screen_ms),
                median(arena_ms), runs);
    return 0;
}

// Start-up cost: from nothing to the first screen drawn, against a floor measured in the same run
// (a bare window of the same size drawn once). Prints "startup_ms=... floor_ms=... ratio=...".

#include "ClientApp.h"
#include "engine/SceneTree.h"
#include "engine/storage/UserData.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int RUNS = 15;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double time_bare_window()
{
    QElapsedTimer timer;
    timer.start();
    QWidget window;
    window.resize(SceneTree::WINDOW_WIDTH, SceneTree::WINDOW_HEIGHT);
    window.show();
    (void)window.grab();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double time_client_start()
{
    QElapsedTimer timer;
    timer.start();
    ClientApp client({{QStringLiteral("kelvora")}, true});
    client.start();
    (void)client.tree().window()->grab();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("KELVORA_COUNTRY_LOOKUP_URL", "");
    QApplication app(argc, argv);
    QTemporaryDir user_data;
    UserData::set_root_for_tests(user_data.path());

    time_bare_window();  // warm-up: fonts, platform plug-in
    time_client_start();

    std::vector<double> floor_ms;
    std::vector<double> startup_ms;
    for (int i = 0; i < RUNS; ++i) {
        floor_ms.push_back(time_bare_window());
        startup_ms.push_back(time_client_start());
    }
    const double floor = median(floor_ms);
    const double startup = median(startup_ms);
    std::printf("startup_ms=%.3f floor_ms=%.3f ratio=%.2f\n", startup, floor, startup / std::max(floor, 1e-6));
    return 0;
}

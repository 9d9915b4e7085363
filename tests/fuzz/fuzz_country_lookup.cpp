// libFuzzer: the IP-geolocation service's answer to the start-up country lookup, over a real
// connection on 127.0.0.1. The first byte picks the status and the device's locale, the rest is
// the body. The lookup must finish, leave the language Turkish or English, change it at most
// once, and save nothing (a detected language holds for this run only).

#include "engine/os/OsServices.h"
#include "engine/storage/UserData.h"
#include "FuzzApp.h"
#include "peer/PeerServer.h"
#include "ui/LocaleManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

constexpr std::array<int, 6> STATUSES = {200, 200, 200, 201, 404, 500};
constexpr std::array<const char*, 2> DEVICE_LOCALES = {"tr_TR", "en_US"};
// A lookup that has not finished after this long is a hang (the service's own bound is shorter).
constexpr int MAX_WAIT_MS = 5000;
const QString LOOKUP_PATH = QStringLiteral("/json/");

struct Rig {
    std::unique_ptr<PeerServer> server;
    PeerHttpReply reply;
};

Rig* g_rig = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    g_rig = new Rig();
    g_rig->server = std::make_unique<PeerServer>();
    if (!g_rig->server->listen()) {
        std::abort();
    }
    g_rig->server->on_http(QStringLiteral("GET"), LOOKUP_PATH, [](const PeerHttpRequest&) { return g_rig->reply; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    Rig& rig = *g_rig;
    rig.reply = PeerHttpReply();
    rig.reply.status = STATUSES[data[0] % STATUSES.size()];
    rig.reply.body = QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    rig.reply.headers = {{"Content-Type", "application/json"}};
    OsServices::set_device_locale_for_tests(QString::fromLatin1(DEVICE_LOCALES[(data[0] / STATUSES.size()) % 2]));

    LocaleManager::Settings settings;
    settings.country_lookup_base_url = rig.server->base_http_url();
    auto manager = std::make_unique<LocaleManager>(settings);
    int changes = 0;
    QObject::connect(manager.get(), &LocaleManager::language_changed, [&changes] { ++changes; });
    QElapsedTimer clock;
    clock.start();
    while (manager->is_country_lookup_pending()) {
        if (clock.elapsed() > MAX_WAIT_MS) {
            std::abort();  // the lookup never finished
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    const QString lang = manager->current_lang();
    if ((lang != QLatin1String("tr") && lang != QLatin1String("en")) || changes > 1) {
        std::abort();
    }
    if (QFile::exists(UserData::path(QStringLiteral("settings.cfg")))) {
        std::abort();  // the detected language was saved
    }
    manager.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

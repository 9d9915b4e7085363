#include "FuzzApp.h"

#include "engine/os/Log.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "support/TempUserData.h"

#include <QApplication>
#include <QDir>
#include <QNetworkProxy>

#include <cstdlib>
#include <memory>

namespace {

QApplication* g_app = nullptr;
TempUserData* g_user_data = nullptr;

void quiet_qt(QtMsgType, const QMessageLogContext&, const QString&) {}

void remove_user_folder()
{
    delete g_user_data;
    g_user_data = nullptr;
}

}  // namespace

namespace FuzzApp {

void start(int* argc, char*** argv)
{
    if (g_app) {
        return;
    }
    // Qt's own warnings too, from the application's start on.
    qInstallMessageHandler(quiet_qt);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ALSOFT_DRIVERS", "null");
    qputenv("KELVORA_COUNTRY_LOOKUP_URL", "");
    g_app = new QApplication(*argc, *argv);
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // The client's console lines would drown the fuzzer's own report in its log.
    Log::set_quiet(true);
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    // Every run writes files; in memory the disk's syncs do not set the pace.
    if (QDir(QStringLiteral("/dev/shm")).exists()) {
        qputenv("TMPDIR", "/dev/shm");
    }
    g_user_data = new TempUserData();
    std::atexit(remove_user_folder);
}

QString user_folder()
{
    return g_user_data ? g_user_data->path() : QString();
}

}  // namespace FuzzApp

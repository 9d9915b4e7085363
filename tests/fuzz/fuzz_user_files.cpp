// libFuzzer: the per-user files as the disk may hold them (the coin balance, the equipped
// cosmetics, the do-not-disturb switch, the session in settings.cfg). The first byte picks the
// file, the rest is its content. Whatever is read must survive being saved and read again.

#include "engine/storage/UserData.h"
#include "FuzzApp.h"
#include "network/NetworkManager.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

NetworkManager* g_nm = nullptr;

void write_file(const QString& name, const QByteArray& bytes)
{
    QFile file(UserData::path(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::abort();
    }
}

QString session_text(const NetworkManager& nm)
{
    return QStringList{nm.user_id(),     nm.player_id(),   nm.nickname(), nm.auth_provider(), nm.user_email(),
                       nm.jwt_token(),   QString::number(nm.matches_played()), QString::number(nm.matches_won()),
                       QString::number(nm.player_level())}
        .join(QLatin1Char('|'));
}

void coins(NetworkManager& nm)
{
    nm.load_user_coins();
    const int read = nm.user_coins();
    nm.save_user_coins();
    nm.set_user_coins(-12345);
    nm.load_user_coins();
    if (nm.user_coins() != read) {
        std::abort();
    }
}

void cosmetics(NetworkManager& nm)
{
    nm.load_equipped_cosmetics();
    const QByteArray read = Json::dump_compact(nm.equipped_cosmetics());
    nm.save_equipped_cosmetics();
    nm.set_equipped_cosmetics(Json::JsonValue::object());
    nm.load_equipped_cosmetics();
    if (Json::dump_compact(nm.equipped_cosmetics()) != read) {
        std::abort();
    }
}

void dnd(NetworkManager& nm)
{
    nm.load_dnd_mode();
    const bool read = nm.dnd_mode();
    nm.set_dnd_mode(read);
    nm.load_dnd_mode();
    if (nm.dnd_mode() != read) {
        std::abort();
    }
}

void session(NetworkManager& nm)
{
    if (!nm.load_session()) {
        return;
    }
    const QString read = session_text(nm);
    nm.save_session();
    nm.load_session();
    if (session_text(nm) != read) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    g_nm = new NetworkManager();
    // A guest's session load may ask the server for its name; nothing listens on port 1.
    g_nm->set_server_host(QStringLiteral("127.0.0.1"));
    g_nm->set_server_http_port(1);
    g_nm->set_server_ws_port(1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    NetworkManager& nm = *g_nm;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    switch (data[0] % 4) {
    case 0: write_file(QStringLiteral("player_coins.json"), bytes); coins(nm); break;
    case 1: write_file(QStringLiteral("equipped_cosmetics.json"), bytes); cosmetics(nm); break;
    case 2: write_file(QStringLiteral("dnd_mode.json"), bytes); dnd(nm); break;
    default: write_file(QStringLiteral("settings.cfg"), bytes); session(nm); break;
    }
    // A request the session load started fails at once on the closed port and is freed, so
    // replies do not pile up across the run.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}

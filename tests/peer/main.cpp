// kelvora_peer: runs the peer server with its match on one port until it is told to stop
// (SIGTERM or SIGINT), so the client can be played on one machine.

#include "engine/os/Log.h"
#include "peer/PeerServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint16 DEFAULT_PORT = 5000;
const char* const DEFAULT_HOST = "127.0.0.1";

// Global because a signal handler receives no context of its own. The handler writes to [1] and
// the event loop watches [0]; both stay -1 until quit_on_signals() creates the pair.
int g_quit_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop reads the byte and quits.
void on_quit_signal(int)
{
    // The value is irrelevant; its arrival alone makes the read end ready and wakes the event
    // loop.
    const char byte = 1;
    if (::write(g_quit_pipe[1], &byte, 1) < 0) {
        // Nothing safe to do from a signal handler.
    }
}

// Turns a signal into an ordinary event-loop callback. The socket pair and its notifier exist
// before the handlers are installed, so a handler never writes to an unset descriptor. Returns
// false if the pair or either handler cannot be set up.
bool quit_on_signals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_quit_pipe) != 0) {
        return false;
    }
    // The application is the parent and so frees the notifier.
    auto* notifier = new QSocketNotifier(g_quit_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app, notifier]() {
        // Switched off first, so a second signal does not run this callback again while the loop
        // is ending.
        notifier->setEnabled(false);
        char byte = 0;
        if (::read(g_quit_pipe[0], &byte, 1) < 0) {
            // Quitting either way.
        }
        app.quit();
    });
    struct sigaction action = {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where the platform allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}

// setAddress() parses numeric IPv4 and IPv6 text and looks up no names, so "localhost" is mapped
// by hand to the IPv4 loopback address. Other host names give false.
bool parse_address(const QString& text, QHostAddress& address)
{
    if (text.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        address = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    return address.setAddress(text);
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kelvora_peer"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The Kelvora peer server for tests and local play."));
    parser.addHelpOption();
    const QCommandLineOption port_option(QStringLiteral("port"),
                                         QStringLiteral("Port to listen on (0 = any free port)."),
                                         QStringLiteral("N"), QString::number(DEFAULT_PORT));
    const QCommandLineOption host_option(QStringLiteral("host"), QStringLiteral("Address to listen on."),
                                         QStringLiteral("address"), QString::fromLatin1(DEFAULT_HOST));
    parser.addOption(port_option);
    parser.addOption(host_option);
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // arguments that parsed.
    parser.process(app);

    bool port_ok = false;
    const uint port = parser.value(port_option).toUInt(&port_ok);
    // toUInt() rejects text and negative numbers, but 70000 parses well; without the range check
    // the later cast to quint16 would turn it into 4464. Bad arguments exit with 2, failures to
    // start with 1.
    if (!port_ok || port > 65535) {
        Log::warning(QStringLiteral("[PeerServer] invalid --port: %1").arg(parser.value(port_option)));
        return 2;
    }
    QHostAddress address;
    if (!parse_address(parser.value(host_option), address)) {
        Log::warning(QStringLiteral("[PeerServer] invalid --host: %1").arg(parser.value(host_option)));
        return 2;
    }
    if (!quit_on_signals(app)) {
        Log::warning(QStringLiteral("[PeerServer] cannot install the SIGTERM/SIGINT handlers"));
        return 1;
    }

    // Declared after the application, so it is destroyed before it when main returns.
    PeerServer server;
    PeerGameOptions options;
    options.run_clock = true;
    // The cast keeps the low 32 bits of the millisecond clock, which gives runs started at
    // different moments different seeds.
    options.seed = static_cast<uint32_t>(QDateTime::currentMSecsSinceEpoch());
    server.enable_game(options);
    server.enable_auth();
    server.enable_store();
    // Two players to befriend in local play.
    PeerFriends& friends = server.enable_friends();
    friends.add_player(QStringLiteral("peer_friend_1"), QStringLiteral("Kutup_Ayisi"), true);
    friends.add_player(QStringLiteral("peer_friend_2"), QStringLiteral("Buz_Tilkisi"), false);
    // Comes after the game, auth, store and friends are enabled, so the first client to connect
    // finds them all in place.
    if (!server.listen(static_cast<quint16>(port), address)) {
        return 1;
    }
    Log::print(QStringLiteral("[PeerServer] listening on %1").arg(server.base_http_url()));
    Log::print(QStringLiteral("[PeerServer] rooms %1, %2 ticks per second")
                   .arg(server.game()->room_ids().join(QStringLiteral(", ")))
                   .arg(options.tick_rate));
    return app.exec();
}

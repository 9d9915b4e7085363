/*
 * Runs NetworkManager's HTTP calls against a peer server in the same process and captures how they
 * end. A Fixture builds both sides, and answer() chooses the reply or a connection failure. The
 * callbacks made by the *_into() functions write each result into an Outcome, while wait_until()
 * keeps the event loop turning so that client and server can both progress. The request helpers
 * then look at what the server received.
 */
#include "support/HttpCallHarness.h"

#include "engine/storage/ConfigFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "peer/PeerServer.h"
#include "support/TempUserData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace HttpCallHarness {

// The count shows whether a callback ran twice or not at all; ok and value keep only the latest
// result, while events keeps the order.
void Outcome::record(bool result, const QString& text)
{
    ++calls;
    ok = result;
    value = text;
    events.append(result ? QStringLiteral("callback true") : QStringLiteral("callback false"));
}

// The callback holds a reference, so the Outcome must outlive the call. JSON is flattened to
// compact text, which lets all kinds of result be compared as strings.
NetworkManager::JsonCallback json_into(Outcome& outcome)
{
    return [&outcome](bool ok, const JsonValue& value) {
        outcome.record(ok, QString::fromUtf8(Json::dump_compact(value)));
    };
}

NetworkManager::TextCallback text_into(Outcome& outcome)
{
    return [&outcome](bool ok, const QString& text) { outcome.record(ok, text); };
}

NetworkManager::CountCallback count_into(Outcome& outcome)
{
    return [&outcome](bool ok, int value) { outcome.record(ok, QString::number(value)); };
}

NetworkManager::DoneCallback done_into(Outcome& outcome)
{
    return [&outcome](bool ok) { outcome.record(ok, QString()); };
}

bool wait_until(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(WAIT_MS);
    QTimer wake;  // notices the deadline when nothing else happens
    wake.start(10);
    // The condition is tested before the deadline, so one that already holds returns at once
    // without processing events, and one met in the last pass still counts.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // processEvents() does not carry out deleteLater() requests by itself; without this line
        // such objects would pile up during the wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Binding to port 0 lets the system pick a free port; closing the probe leaves that number with no
// listener, so a connection to it is refused.
quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QMap<QString, QString> state_of(const NetworkManager& nm)
{
    return {
        {"user", nm.user_id()},
        {"player", nm.player_id()},
        {"nick", nm.nickname()},
        {"provider", nm.auth_provider()},
        {"email", nm.user_email()},
        {"token", nm.jwt_token()},
        {"played", QString::number(nm.matches_played())},
        {"won", QString::number(nm.matches_won())},
        {"level", QString::number(nm.player_level())},
        {"needed", QString::number(nm.next_level_wins_needed())},
        {"coins", QString::number(nm.user_coins())},
        {"online", QString::number(nm.online_players_count())},
        {"cosmetics", QString::fromUtf8(Json::dump_compact(nm.equipped_cosmetics()))},
    };
}

// Takes pairs such as "coins=300 token=" and checks only the fields named. The first '=' ends the
// key, so "token=" expects an empty value. Spaces separate pairs, so an expected value cannot
// contain one. A failed check leaves this function only, and the calling test function runs on.
void compare_state(const NetworkManager& nm, const QString& expected)
{
    const QMap<QString, QString> actual = state_of(nm);
    for (const QString& field : expected.split(' ', Qt::SkipEmptyParts)) {
        const QString key = field.section('=', 0, 0);
        QVERIFY2(actual.contains(key), qPrintable("unknown field " + key));
        QCOMPARE(key + '=' + actual.value(key), field);
    }
}

// Loads the settings from disk each time, so it reports what was really written, not what the
// client holds in memory.
bool session_is_active()
{
    ConfigFile settings;
    settings.load(UserData::path("settings.cfg"));
    return settings.get_bool("user", "has_active_session");
}

Fixture::Fixture() = default;

Fixture::~Fixture() = default;

bool Fixture::set_up_http()
{
    // Capturing starts first, so messages logged while the other pieces are built are included.
    _console = std::make_unique<LogCapture>();
    CredentialStore::set_instance_for_tests(std::make_unique<MemoryCredentialStore>());
    _user_data = std::make_unique<TempUserData>();
    _server = std::make_unique<PeerServer>();
    const bool listening = _server->listen(0);

    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_http_port(_server->port());
    _nm->set_server_ws_port(_server->port());
    _nm->set_user_id(USER_ID);
    _nm->set_player_id(PLAYER_ID);
    _outcome = Outcome();
    return _user_data->is_valid() && listening;
}

void Fixture::tear_down_http()
{
    _nm.reset();
    _server.reset();
    _user_data.reset();
    CredentialStore::set_instance_for_tests(nullptr);
    // Copied after the client and server are gone, so lines logged by their destructors are
    // checked as well. The checks come last because a failing one returns at once and would skip
    // any clean-up after it.
    const QStringList console = _console ? _console->lines() : QStringList();
    _console.reset();
    for (const QString& line : console) {
        QVERIFY2(!line.contains("secret"), qPrintable(line));
    }
}

// A positive status scripts a reply; 0 points the client at a closed port, and a negative one at a
// host name that cannot resolve. In those two cases method, path and body are unused.
void Fixture::answer(const QString& method, const QString& path, int status, const QByteArray& body)
{
    if (status == 0) {
        _nm->set_server_http_port(closed_port());
    } else if (status < 0) {
        _nm->set_server_host(QStringLiteral("no such host"));
    } else {
        _server->script_http(method, path, status, body);
    }
}

// The bound is exclusive: with matching requests numbered 3 and 5, passing 3 counts one.
int Fixture::count_requests(const QString& path, int after_sequence) const
{
    int count = 0;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        count += request.path == path && request.sequence > after_sequence ? 1 : 0;
    }
    return count;
}

const PeerHttpRequest* Fixture::wait_for_request(const QString& path, int after_sequence)
{
    const auto find = [&]() -> const PeerHttpRequest* {
        for (const PeerHttpRequest& request : _server->received_requests()) {
            if (request.path == path && request.sequence > after_sequence) {
                return &request;
            }
        }
        return nullptr;
    };
    // Searches again once the wait succeeds, giving the first match in the server's list, or
    // nullptr on a timeout.
    return wait_until([&] { return find() != nullptr; }) ? find() : nullptr;
}

}  // namespace HttpCallHarness

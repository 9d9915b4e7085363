#include "support/HttpCallHarness.h"

#include "engine/os/Log.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace HttpCallHarness {

namespace {
QStringList g_console;

void append_line(const QString& line, bool /*is_warning*/)
{
    g_console.append(line);
}
}  // namespace

void Outcome::record(bool result, const QString& text)
{
    ++calls;
    ok = result;
    value = text;
    events.append(result ? QStringLiteral("callback true") : QStringLiteral("callback false"));
}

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
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

quint16 closed_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

ConsoleCapture::ConsoleCapture()
{
    g_console.clear();
    Log::set_sink(&append_line);
}

ConsoleCapture::~ConsoleCapture()
{
    Log::set_sink(nullptr);
}

const QStringList& ConsoleCapture::lines()
{
    return g_console;
}

void ConsoleCapture::clear()
{
    g_console.clear();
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

void compare_state(const NetworkManager& nm, const QString& expected)
{
    const QMap<QString, QString> actual = state_of(nm);
    for (const QString& field : expected.split(' ', Qt::SkipEmptyParts)) {
        const QString key = field.section('=', 0, 0);
        QVERIFY2(actual.contains(key), qPrintable("unknown field " + key));
        QCOMPARE(key + '=' + actual.value(key), field);
    }
}

bool session_is_active()
{
    ConfigFile settings;
    settings.load(UserData::path("settings.cfg"));
    return settings.get_bool("user", "has_active_session");
}

}  // namespace HttpCallHarness

// Reading the server's tick: defaults for missing fields, wrong types and huge numbers that must
// neither crash nor overflow, the own entry's fallbacks, ball ids as received, the match clock.

#include "arena/sim/TickMessage.h"

#include "engine/json/Json.h"

#include <QTest>
#include <QVector3D>

#include <limits>

namespace {

constexpr int INT_MAX_VALUE = std::numeric_limits<int>::max();
constexpr int INT_MIN_VALUE = std::numeric_limits<int>::min();

// The own player, whose entry falls back on its current team and position.
const QString LOCAL_ID = QStringLiteral("me");
constexpr TeamId LOCAL_TEAM = TeamId::Seals;
const QVector3D LOCAL_POS(3, 1, 4);

TickMessage read(const QString& text)
{
    return TickMessage::from_json(Json::parse(text), LOCAL_ID, LOCAL_TEAM, LOCAL_POS);
}

}  // namespace

class TestTickReader : public QObject {
    Q_OBJECT

private slots:
    void player_entry_data();
    void player_entry();
    void match_state_data();
    void match_state();
    void ball_entry_data();
    void ball_entry();
    void events_and_lists_of_the_wrong_shape();
    void server_texts_are_cut_and_folded_data();
    void server_texts_are_cut_and_folded();
    void lists_are_capped_data();
    void lists_are_capped();
};

void TestTickReader::player_entry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("team");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bot");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<int>("hp");
    QTest::addColumn<int>("max_hp");
    QTest::addColumn<int>("last_seq");
    QTest::addColumn<int>("kills");

    QTest::newRow("an empty entry takes every default")
        << "{}" << "" << 1 << "Player" << false << QVector3D() << 100 << 100 << 0 << 0;
    QTest::newRow("a full entry is read as sent")
        << R"({"id":"p7","team":2,"name":"Ayla","bot":true,"px":1.5,"py":2.2,"pz":-3,"hp":68,"max_hp":120,)"
           R"("last_seq":41,"kills":3})"
        << "p7" << 2 << "Ayla" << true << QVector3D(1.5f, 2.2f, -3) << 68 << 120 << 41 << 3;
    QTest::newRow("the own entry keeps the own team and position when they are missing")
        << R"({"id":"me"})" << "me" << team_number(LOCAL_TEAM) << "Player" << false << LOCAL_POS << 100 << 100 << 0 << 0;
    QTest::newRow("the own entry keeps only the missing coordinates")
        << R"({"id":"me","px":9})" << "me" << team_number(LOCAL_TEAM) << "Player" << false << QVector3D(9, 1, 4) << 100 << 100
        << 0 << 0;
    QTest::newRow("a numeric id reads as its text") << R"({"id":42})" << "42" << 1 << "Player" << false << QVector3D()
                                                    << 100 << 100 << 0 << 0;
    QTest::newRow("wrong types take the defaults")
        << R"({"id":["x"],"team":"2","name":7,"bot":"true","px":"3","py":null,"hp":"50","max_hp":{},"last_seq":true})"
        << "" << 1 << "Player" << false << QVector3D() << 100 << 100 << 0 << 0;
    QTest::newRow("huge numbers are clamped before they become integers")
        << R"({"hp":1e300,"last_seq":-1e300,"kills":92233720368547758070,"px":1e300,"py":-1e300,"pz":12345678901})"
        << "" << 1 << "Player" << false << QVector3D(1e6f, -1e6f, 1e6f) << INT_MAX_VALUE << 100 << INT_MIN_VALUE
        << INT_MAX_VALUE;
    QTest::newRow("a huge team is clamped, not wrapped into a real team")
        << R"({"team":4294967297})" << "" << INT_MAX_VALUE << "Player" << false << QVector3D() << 100 << 100 << 0 << 0;
    QTest::newRow("fractions are cut toward zero") << R"({"hp":40.9,"last_seq":7.99})" << "" << 1 << "Player" << false
                                                   << QVector3D() << 40 << 100 << 7 << 0;
    QTest::newRow("a max_hp of 0 or less reads as 1")
        << R"({"max_hp":0})" << "" << 1 << "Player" << false << QVector3D() << 100 << 1 << 0 << 0;
}

void TestTickReader::player_entry()
{
    QFETCH(QString, entry);
    QFETCH(QString, id);
    QFETCH(int, team);
    QFETCH(QString, name);
    QFETCH(bool, bot);
    QFETCH(QVector3D, position);
    QFETCH(int, hp);
    QFETCH(int, max_hp);
    QFETCH(int, last_seq);
    QFETCH(int, kills);

    const TickMessage tick = read(QString(R"({"time":100,"players":[%1]})").arg(entry));
    QCOMPARE(static_cast<int>(tick.players.size()), 1);
    const TickPlayerState& player = tick.players.front();
    QCOMPARE(player.id, id);
    QCOMPARE(team_number(player.team), team);
    QCOMPARE(player.name, name);
    QCOMPARE(player.bot, bot);
    QCOMPARE(player.position, position);
    QCOMPARE(player.hp, hp);
    QCOMPARE(player.max_hp, max_hp);
    QCOMPARE(player.last_seq, last_seq);
    QCOMPARE(player.kills, kills);
    QCOMPARE(player.velocity.y(), 0.0f);
    QVERIFY(player.cosmetics.is_array());
}

void TestTickReader::match_state_data()
{
    QTest::addColumn<QString>("tick");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<int>("score_a");
    QTest::addColumn<float>("countdown");

    QTest::newRow("a tick without time ends the match") << R"({"scoreA":3})" << true << "00:00" << 3 << 0.0f;
    QTest::newRow("time 300 shows 05:00") << R"({"time":300})" << false << "05:00" << 0 << 0.0f;
    QTest::newRow("time 59.9 shows 00:59") << R"({"time":59.9})" << false << "00:59" << 0 << 0.0f;
    QTest::newRow("time 0.4 shows 00:00") << R"({"time":0.4})" << false << "00:00" << 0 << 0.0f;
    QTest::newRow("a negative time ends the match and shows 00:00") << R"({"time":-12})" << true << "00:00" << 0 << 0.0f;
    QTest::newRow("matchEnded ends a running clock") << R"({"time":120,"matchEnded":true})" << true << "02:00" << 0
                                                     << 0.0f;
    QTest::newRow("a huge time is clamped") << R"({"time":1e300})" << false << "16666:40" << 0 << 0.0f;
    QTest::newRow("huge scores are clamped") << R"({"time":10,"scoreA":1e20})" << false << "00:10" << INT_MAX_VALUE
                                             << 0.0f;
    QTest::newRow("a text time and flag take the defaults") << R"({"time":"200","matchEnded":"false"})" << true
                                                            << "00:00" << 0 << 0.0f;
    QTest::newRow("the start countdown is read") << R"({"time":300,"startCountdown":2.5})" << false << "05:00" << 0
                                                 << 2.5f;
    QTest::newRow("a document that is not an object reads as defaults") << "[1,2,3]" << true << "00:00" << 0 << 0.0f;
    QTest::newRow("broken text reads as defaults") << R"({"time":30,)" << true << "00:00" << 0 << 0.0f;
}

void TestTickReader::match_state()
{
    QFETCH(QString, tick);
    QFETCH(bool, ended);
    QFETCH(QString, clock);
    QFETCH(int, score_a);
    QFETCH(float, countdown);

    const TickMessage message = read(tick);
    QCOMPARE(message.has_ended(), ended);
    QCOMPARE(message.clock_text(), clock);
    QCOMPARE(message.score_a, score_a);
    QCOMPARE(message.start_countdown, countdown);
}

void TestTickReader::ball_entry_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<int>("team");
    QTest::addColumn<QString>("owner");

    QTest::newRow("an empty ball flies at 0.18 m for team 1")
        << "{}" << QByteArray("0") << QVector3D(0, 0.18f, 0) << 1 << "";
    QTest::newRow("a full ball is read as sent")
        << R"({"id":"b1","px":1,"py":2,"pz":3,"vx":30,"team":2,"owner":"p7"})" << QByteArray(R"("b1")")
        << QVector3D(1, 2, 3) << 2 << "p7";
    QTest::newRow("an integer id is kept as sent") << R"({"id":7})" << QByteArray("7") << QVector3D(0, 0.18f, 0) << 1
                                                   << "";
    QTest::newRow("a float id differs from the integer") << R"({"id":7.0})" << QByteArray("7.0")
                                                         << QVector3D(0, 0.18f, 0) << 1 << "";
    QTest::newRow("a numeric owner reads as its text") << R"({"owner":12})" << QByteArray("0") << QVector3D(0, 0.18f, 0)
                                                       << 1 << "12";
    QTest::newRow("huge positions are clamped") << R"({"px":-1e308,"py":1e308})" << QByteArray("0")
                                                << QVector3D(-1e6f, 1e6f, 0) << 1 << "";
    QTest::newRow("a ball that is not an object reads as defaults") << R"("ball")" << QByteArray("0")
                                                                    << QVector3D(0, 0.18f, 0) << 1 << "";
}

void TestTickReader::ball_entry()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, id);
    QFETCH(QVector3D, position);
    QFETCH(int, team);
    QFETCH(QString, owner);

    const TickMessage tick = read(QString(R"({"time":100,"balls":[%1]})").arg(entry));
    QCOMPARE(static_cast<int>(tick.balls.size()), 1);
    const TickSnowball& ball = tick.balls.front();
    QCOMPARE(ball.id, id);
    QCOMPARE(ball.position, position);
    QCOMPARE(team_number(ball.team), team);
    QCOMPARE(ball.owner, owner);
}

void TestTickReader::events_and_lists_of_the_wrong_shape()
{
    const TickMessage tick = read(R"({"time":10,"winner":"Seals","players":{"id":"x"},"balls":"none","events":[)"
                                  R"({"type":"hit","source":"me","target":"p7","msg":"me hit p7"},)"
                                  R"({"type":5,"source":9,"target":null}]})");
    QVERIFY(tick.players.empty());
    QVERIFY(tick.balls.empty());
    QCOMPARE(tick.winner, QString("Seals"));
    QCOMPARE(static_cast<int>(tick.events.size()), 2);
    QCOMPARE(tick.events[0].type, QString("hit"));
    QCOMPARE(tick.events[0].source, QString("me"));
    QCOMPARE(tick.events[0].target, QString("p7"));
    QCOMPARE(tick.events[0].msg, QString("me hit p7"));
    QCOMPARE(tick.events[1].type, QString());
    QCOMPARE(tick.events[1].source, QString("9"));
    QCOMPARE(tick.events[1].target, QString());

    // Entries that are not objects still count as players with every default.
    const TickMessage odd = read(R"({"time":10,"players":[1,"x",null,{"id":"me","hp":0}]})");
    QCOMPARE(static_cast<int>(odd.players.size()), 4);
    QCOMPARE(odd.players[0].hp, 100);
    QVERIFY(odd.find_player("me"));
    QCOMPARE(odd.find_player("me")->hp, 0);
    QVERIFY(!odd.find_player("nobody"));
}

// A hostile server decides every size in a tick; each is bounded where the tick is read.
void TestTickReader::server_texts_are_cut_and_folded_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const QString million(1000000, QLatin1Char('a'));
    QTest::newRow("a name of a million characters keeps 40") << "name" << million << QString(40, QLatin1Char('a'));
    QTest::newRow("a name of 20,000 line breaks is one line of blanks")
        << "name" << QString(20000, QLatin1Char('\n')) << QString(40, QLatin1Char(' '));
    QTest::newRow("line breaks, tabs and separators in a name become blanks")
        << "name" << QString::fromUtf8("Ay\r\nla\tK\u2028ar") << "Ay  la K ar";
    QTest::newRow("a name cut inside an emoji drops its half")
        << "name" << QString(39, QLatin1Char('x')) + QString::fromUtf8("🐧") << QString(39, QLatin1Char('x'));
    QTest::newRow("an id of a million characters keeps 64") << "id" << million << QString(64, QLatin1Char('a'));
    QTest::newRow("an event text of a million characters keeps 160")
        << "msg" << million << QString(160, QLatin1Char('a'));
    QTest::newRow("an event text on several lines is one line") << "msg" << "A joined\nSeals!" << "A joined Seals!";
    QTest::newRow("a winner of a million characters keeps 64") << "winner" << million << QString(64, QLatin1Char('a'));
}

void TestTickReader::server_texts_are_cut_and_folded()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Json::JsonValue tick = {{"time", 10}, {"winner", "Seals"}};
    Json::JsonValue entry = Json::JsonValue::object();
    entry[field.toStdString()] = value.toStdString();
    if (field == QLatin1String("winner")) {
        tick = entry;
    } else if (field == QLatin1String("msg")) {
        tick["events"] = Json::JsonValue::array({entry});
    } else {
        tick["players"] = Json::JsonValue::array({entry});
    }
    const TickMessage read_tick = TickMessage::from_json(tick, LOCAL_ID, LOCAL_TEAM, LOCAL_POS);
    QString read_value;
    if (field == QLatin1String("winner")) {
        read_value = read_tick.winner;
    } else if (field == QLatin1String("msg")) {
        read_value = read_tick.events.at(0).msg;
    } else {
        read_value = field == QLatin1String("id") ? read_tick.players.at(0).id : read_tick.players.at(0).name;
    }
    QCOMPARE(read_value, expected);
}

void TestTickReader::lists_are_capped_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("kept");
    QTest::newRow("3,000 players read as the first 32") << "players" << 3000 << 32;
    QTest::newRow("10 players read as 10") << "players" << 10 << 10;
    QTest::newRow("1,000 balls read as the first 128") << "balls" << 1000 << 128;
    QTest::newRow("10,000 events read as the first 32") << "events" << 10000 << 32;
    QTest::newRow("100 cosmetics of one player read as the first 16") << "cosmetics" << 100 << 16;
}

void TestTickReader::lists_are_capped()
{
    QFETCH(QString, list);
    QFETCH(int, sent);
    QFETCH(int, kept);
    Json::JsonValue entries = Json::JsonValue::array();
    for (int i = 0; i < sent; ++i) {
        entries.push_back({{"id", "e" + std::to_string(i)}, {"type", "join"}, {"msg", "m"}});
    }
    Json::JsonValue tick = {{"time", 10}};
    if (list == QLatin1String("cosmetics")) {
        tick["players"] = Json::JsonValue::array({{{"id", "p1"}, {"cosmetics", entries}}});
    } else {
        tick[list.toStdString()] = entries;
    }
    const TickMessage read_tick = TickMessage::from_json(tick, LOCAL_ID, LOCAL_TEAM, LOCAL_POS);
    if (list == QLatin1String("players")) {
        QCOMPARE(static_cast<int>(read_tick.players.size()), kept);
        QCOMPARE(read_tick.players.back().id, QStringLiteral("e%1").arg(kept - 1));
    } else if (list == QLatin1String("balls")) {
        QCOMPARE(static_cast<int>(read_tick.balls.size()), kept);
    } else if (list == QLatin1String("events")) {
        QCOMPARE(static_cast<int>(read_tick.events.size()), kept);
    } else {
        QCOMPARE(static_cast<int>(read_tick.players.at(0).cosmetics.size()), kept);
    }
}

QTEST_MAIN(TestTickReader)
#include "tst_tick_reader.moc"

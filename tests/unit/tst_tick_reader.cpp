// Reading the server's tick from its text: defaults for missing fields, wrong types and huge
// numbers that must neither crash nor overflow, the own entry's fallbacks, ball ids as received,
// the match clock, malformed ticks dropped whole; and the text reader agreeing with the reader of
// the parsed JSON tree on every way of writing the same tick.

#include "arena/sim/TickMessage.h"
#include "arena/sim/TickTextReader.h"

#include "engine/json/Json.h"
#include "engine/json/PaddedText.h"
#include "support/TickDescription.h"

#include <QTest>
#include <QVector3D>

#include <limits>
#include <optional>
#include <string_view>

namespace {

// The ends of int, at which the rows expect oversized numbers to stop.
constexpr int INT_MAX_VALUE = std::numeric_limits<int>::max();
constexpr int INT_MIN_VALUE = std::numeric_limits<int>::min();

// The own player, whose entry falls back on its current team and position.
const QString LOCAL_ID = QStringLiteral("me");
constexpr TeamId LOCAL_TEAM = TeamId::Seals;
// No coordinate is 0 and all three differ, so a row can tell this fallback from the default origin
// and notice swapped axes.
const QVector3D LOCAL_POS(3, 1, 4);

// The client's path: the text as the socket hands it on, read straight into the tick.
std::optional<TickMessage> read(const QString& text)
{
    // A new reader for each call, so no test sees buffers left by another. Reuse has its own test
    // at the end.
    TickTextReader reader;
    return reader.read(Json::PaddedText(text), LOCAL_ID, LOCAL_TEAM, LOCAL_POS);
}

// Writes the tree out as text and reads that, so tests that build their tick in code still go
// through the text reader.
std::optional<TickMessage> read(const Json::JsonValue& tick)
{
    return read(QString::fromUtf8(Json::dump_compact(tick)));
}

// Takes raw bytes because invalid UTF-8 would not survive the way through a QString. The explicit
// length also keeps a NUL byte inside the text from ending it early.
std::optional<TickMessage> read_bytes(const QByteArray& text)
{
    TickTextReader reader;
    return reader.read(Json::PaddedText(std::string_view(text.data(), size_t(text.size()))), LOCAL_ID, LOCAL_TEAM,
                       LOCAL_POS);
}

// The tick read from the JSON tree of the whole message, as the socket parses every other
// message; nothing when that parse refuses the text.
std::optional<TickMessage> read_tree(const QString& text)
{
    const Json::JsonValue tree = Json::parse(Json::from_qstring(text), Json::MESSAGE_BOUNDS);
    // Covers a refused parse as well as valid JSON of another kind, such as a list, which is no
    // tick either.
    if (!tree.is_object()) {
        return std::nullopt;
    }
    return TickMessage::from_json(tree, LOCAL_ID, LOCAL_TEAM, LOCAL_POS);
}

// A list nested this many levels deep around the inner text.
QString nested(int levels, const QString& inner = {})
{
    // nested(2, "1") gives "[[1]]". With no inner text the innermost list is empty, so nested(2)
    // is "[[]]", still two levels.
    return QString(levels, QLatin1Char('[')) + inner + QString(levels, QLatin1Char(']'));
}

}  // namespace

// Most tests come in pairs, a _data slot with the rows and the slot that runs once per row. The
// three without rows build their ticks themselves.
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
    void numbers_as_any_writer_spells_them_data();
    void numbers_as_any_writer_spells_them();
    void malformed_ticks_are_dropped_data();
    void malformed_ticks_are_dropped();
    void both_readers_agree_data();
    void both_readers_agree();
    void a_tick_of_the_largest_message_is_read();
    void one_reader_reads_tick_after_tick();
};

// Each row is one entry of the players list, followed by the state expected from it. Members a row
// leaves out show their defaults: team 1, the name "Player", 100 for both health values and 0 for
// the counters.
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
    // The id comes last, so the fallback can only be chosen once the whole entry has been read.
    // The 9 that was sent stays, the missing y and z become 1 and 4, and the text "x" as team
    // counts as missing.
    QTest::newRow("the own entry is known by an id sent after its position")
        << R"({"px":9,"team":"x","id":"me"})" << "me" << team_number(LOCAL_TEAM) << "Player" << false
        << QVector3D(9, 1, 4) << 100 << 100 << 0 << 0;
    QTest::newRow("the own entry keeps only the missing coordinates")
        << R"({"id":"me","px":9})" << "me" << team_number(LOCAL_TEAM) << "Player" << false << QVector3D(9, 1, 4) << 100 << 100
        << 0 << 0;
    QTest::newRow("a numeric id reads as its text") << R"({"id":42})" << "42" << 1 << "Player" << false << QVector3D()
                                                    << 100 << 100 << 0 << 0;
    // A text holding a number is not a number: "50" leaves hp at 100, and "true" as text leaves
    // the flag off.
    QTest::newRow("wrong types take the defaults")
        << R"({"id":["x"],"team":"2","name":7,"bot":"true","px":"3","py":null,"hp":"50","max_hp":{},"last_seq":true})"
        << "" << 1 << "Player" << false << QVector3D() << 100 << 100 << 0 << 0;
    // Converting an out-of-range double to int is undefined in C++, hence the clamp first.
    // Integers stop at the ends of int and coordinates at one million either way, so 12345678901
    // becomes 1e6. The hp may exceed max_hp; it is not cut to it.
    QTest::newRow("huge numbers are clamped before they become integers")
        << R"({"hp":1e300,"last_seq":-1e300,"kills":92233720368547758070,"px":1e300,"py":-1e300,"pz":12345678901})"
        << "" << 1 << "Player" << false << QVector3D(1e6f, -1e6f, 1e6f) << INT_MAX_VALUE << 100 << INT_MIN_VALUE
        << INT_MAX_VALUE;
    // 4294967297 is 2^32 + 1. Kept to its low 32 bits it would be 1, the number of a real team.
    QTest::newRow("a huge team is clamped, not wrapped into a real team")
        << R"({"team":4294967297})" << "" << INT_MAX_VALUE << "Player" << false << QVector3D() << 100 << 100 << 0 << 0;
    QTest::newRow("fractions are cut toward zero") << R"({"hp":40.9,"last_seq":7.99})" << "" << 1 << "Player" << false
                                                   << QVector3D() << 40 << 100 << 7 << 0;
    // Only max_hp is raised to 1; hp keeps its default of 100 beside it.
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

    // The fixed time of 100 has no part in the checks; only the single player entry differs from
    // row to row.
    const std::optional<TickMessage> tick = read(QString(R"({"time":100,"players":[%1]})").arg(entry));
    QVERIFY(tick);
    // Comes before front(), which is undefined on an empty list.
    QCOMPARE(static_cast<int>(tick->players.size()), 1);
    const TickPlayerState& player = tick->players.front();
    QCOMPARE(player.id, id);
    QCOMPARE(team_number(player.team), team);
    QCOMPARE(player.name, name);
    QCOMPARE(player.bot, bot);
    QCOMPARE(player.position, position);
    QCOMPARE(player.hp, hp);
    QCOMPARE(player.max_hp, max_hp);
    QCOMPARE(player.last_seq, last_seq);
    QCOMPARE(player.kills, kills);
    // No row sends a velocity, so the vertical part has to be 0.
    QCOMPARE(player.velocity.y(), 0.0f);
    // Holds for every row, most of which send no cosmetics at all: the member is then still a list
    // and not a null value, so it can be walked without a check.
    QVERIFY(player.cosmetics.is_array());
}

// The rows separate two things that look alike: whether the match has ended, and what the clock
// shows.
void TestTickReader::match_state_data()
{
    QTest::addColumn<QString>("tick");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<int>("score_a");
    QTest::addColumn<float>("countdown");

    // A missing time counts as 0, which ends the match. The rest of the tick is still read, as the
    // score of 3 shows.
    QTest::newRow("a tick without time ends the match") << R"({"scoreA":3})" << true << "00:00" << 3 << 0.0f;
    QTest::newRow("time 300 shows 05:00") << R"({"time":300})" << false << "05:00" << 0 << 0.0f;
    // The clock shows whole seconds, cut and not rounded; rounding would show 01:00.
    QTest::newRow("time 59.9 shows 00:59") << R"({"time":59.9})" << false << "00:59" << 0 << 0.0f;
    // The clock already reads 00:00 while the match is still running: the end depends on the time
    // itself, not on the text shown.
    QTest::newRow("time 0.4 shows 00:00") << R"({"time":0.4})" << false << "00:00" << 0 << 0.0f;
    QTest::newRow("a negative time ends the match and shows 00:00") << R"({"time":-12})" << true << "00:00" << 0 << 0.0f;
    QTest::newRow("matchEnded ends a running clock") << R"({"time":120,"matchEnded":true})" << true << "02:00" << 0
                                                     << 0.0f;
    // The time stops at 1,000,000 seconds, and 16666 * 60 + 40 is that number. The minutes simply
    // take more digits, without an hours part.
    QTest::newRow("a huge time is clamped") << R"({"time":1e300})" << false << "16666:40" << 0 << 0.0f;
    QTest::newRow("huge scores are clamped") << R"({"time":10,"scoreA":1e20})" << false << "00:10" << INT_MAX_VALUE
                                             << 0.0f;
    // Neither text is converted. The match has ended because the unread time counts as 0, not
    // because of the flag.
    QTest::newRow("a text time and flag take the defaults") << R"({"time":"200","matchEnded":"false"})" << true
                                                            << "00:00" << 0 << 0.0f;
    QTest::newRow("the start countdown is read") << R"({"time":300,"startCountdown":2.5})" << false << "05:00" << 0
                                                 << 2.5f;
    // An object without members is still a valid tick and is not dropped like the malformed ones
    // further down.
    QTest::newRow("an empty tick ends the match") << "{}" << true << "00:00" << 0 << 0.0f;
}

void TestTickReader::match_state()
{
    QFETCH(QString, tick);
    QFETCH(bool, ended);
    QFETCH(QString, clock);
    QFETCH(int, score_a);
    QFETCH(float, countdown);

    const std::optional<TickMessage> message = read(tick);
    QVERIFY(message);
    QCOMPARE(message->has_ended(), ended);
    QCOMPARE(message->clock_text(), clock);
    QCOMPARE(message->score_a, score_a);
    QCOMPARE(message->start_countdown, countdown);
}

// The id column holds JSON text, not plain text: a text id keeps its quotes, so "7" and 7 remain
// different balls. A missing id is the number 0.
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
    // The two ids are compared as written text, so 7.0 and 7 name two balls although the numbers
    // are equal.
    QTest::newRow("a float id differs from the integer") << R"({"id":7.0})" << QByteArray("7.0")
                                                         << QVector3D(0, 0.18f, 0) << 1 << "";
    // The owner, unlike the ball's own id, is plain text: 12 becomes the two characters without
    // quotes.
    QTest::newRow("a numeric owner reads as its text") << R"({"owner":12})" << QByteArray("0") << QVector3D(0, 0.18f, 0)
                                                       << 1 << "12";
    QTest::newRow("huge positions are clamped") << R"({"px":-1e308,"py":1e308})" << QByteArray("0")
                                                << QVector3D(-1e6f, 1e6f, 0) << 1 << "";
    // A number with an exponent is a floating-point value to the library and is written back as
    // such. A player's id of 1e2 reads "100" instead, as a later test shows.
    QTest::newRow("an id of 1e2 is kept as the library writes it") << R"({"id":1e2})" << QByteArray("100.0")
                                                                   << QVector3D(0, 0.18f, 0) << 1 << "";
    QTest::newRow("an id of -0 is 0") << R"({"id":-0})" << QByteArray("0") << QVector3D(0, 0.18f, 0) << 1 << "";
    QTest::newRow("a null id is the default") << R"({"id":null})" << QByteArray("0") << QVector3D(0, 0.18f, 0) << 1
                                              << "";
    // The id is decoded and written again, so the escape for A turns into the letter, while the
    // quote and the line break, which JSON must escape, keep their backslashes.
    QTest::newRow("an escaped id is written back escaped")
        << R"({"id":"a\"b\u0041\n"})" << QByteArray(R"("a\"bA\n")") << QVector3D(0, 0.18f, 0) << 1 << "";
    QTest::newRow("a record as id is kept whole") << R"({"id":{"k":[1,true]}})" << QByteArray(R"({"k":[1,true]})")
                                                  << QVector3D(0, 0.18f, 0) << 1 << "";
    // The limit counts the JSON text: the opening quote and 63 letters make 64 bytes, and the
    // closing quote is cut off with the rest.
    QTest::newRow("an id of 100 characters keeps 64 bytes")
        << QString(R"({"id":"%1"})").arg(QString(100, QLatin1Char('x'))) << QByteArray("\"" + QByteArray(63, 'x'))
        << QVector3D(0, 0.18f, 0) << 1 << "";
    // The entry is not skipped: it still counts as one ball.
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

    const std::optional<TickMessage> tick = read(QString(R"({"time":100,"balls":[%1]})").arg(entry));
    QVERIFY(tick);
    // Checked before front() is used; one entry has to give exactly one ball, even when it is not
    // an object.
    QCOMPARE(static_cast<int>(tick->balls.size()), 1);
    const TickSnowball& ball = tick->balls.front();
    QCOMPARE(ball.id, id);
    QCOMPARE(ball.position, position);
    QCOMPARE(team_number(ball.team), team);
    QCOMPARE(ball.owner, owner);
}

// First a tick whose lists have the wrong type, then one whose list entries do. In both cases only
// the misfit part falls back and the rest of the tick is kept.
void TestTickReader::events_and_lists_of_the_wrong_shape()
{
    const std::optional<TickMessage> read_tick =
        read(QString(R"({"time":10,"winner":"Seals","players":{"id":"x"},"balls":"none","events":[)"
                            R"({"type":"hit","source":"me","target":"p7","msg":"me hit p7"},)"
                            R"({"type":5,"source":9,"target":null}]})"));
    QVERIFY(read_tick);
    const TickMessage& tick = *read_tick;
    // An object in place of a list is not taken for a single player: the list stays empty.
    QVERIFY(tick.players.empty());
    QVERIFY(tick.balls.empty());
    QCOMPARE(tick.winner, QString("Seals"));
    QCOMPARE(static_cast<int>(tick.events.size()), 2);
    QCOMPARE(tick.events[0].type, QString("hit"));
    QCOMPARE(tick.events[0].source, QString("me"));
    QCOMPARE(tick.events[0].target, QString("p7"));
    QCOMPARE(tick.events[0].msg, QString("me hit p7"));
    // The numbers 5 and 9 are treated differently: a type has to be text, while a source is an id
    // and reads a number as its digits.
    QCOMPARE(tick.events[1].type, QString());
    QCOMPARE(tick.events[1].source, QString("9"));
    QCOMPARE(tick.events[1].target, QString());

    // Entries that are not objects still count as players with every default.
    const std::optional<TickMessage> read_odd =
        read(QString(R"({"time":10,"players":[1,"x",null,{"id":"me","hp":0}]})"));
    QVERIFY(read_odd);
    const TickMessage& odd = *read_odd;
    QCOMPARE(static_cast<int>(odd.players.size()), 4);
    // The first entry is the bare number 1, so its 100 is the default health.
    QCOMPARE(odd.players[0].hp, 100);
    // Has to pass before the next line follows the returned pointer.
    QVERIFY(odd.find_player("me"));
    // An hp of 0 that was sent is a value and must not be mistaken for a missing one, which would
    // read 100.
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
    // The blanks that replace the line breaks are not trimmed or merged, so the name is cut to 40
    // of them and does not become empty.
    QTest::newRow("a name of 20,000 line breaks is one line of blanks")
        << "name" << QString(20000, QLatin1Char('\n')) << QString(40, QLatin1Char(' '));
    // Each character is replaced by one blank, so the pair \r\n leaves two. The separator U+2028
    // breaks lines in Unicode text and is treated like the others.
    QTest::newRow("line breaks, tabs and separators in a name become blanks")
        << "name" << QString::fromUtf8("Ay\r\nla\tK\u2028ar") << "Ay  la K ar";
    // The emoji takes two UTF-16 units. After 39 letters only its first half fits within 40, and
    // half a pair is not a valid character, so 39 remain.
    QTest::newRow("a name cut inside an emoji drops its half")
        << "name" << QString(39, QLatin1Char('x')) + QString::fromUtf8("🐧") << QString(39, QLatin1Char('x'));
    QTest::newRow("an id of a million characters keeps 64") << "id" << million << QString(64, QLatin1Char('a'));
    QTest::newRow("an event text of a million characters keeps 160")
        << "msg" << million << QString(160, QLatin1Char('a'));
    QTest::newRow("an event text on several lines is one line") << "msg" << "A joined\nSeals!" << "A joined Seals!";
    QTest::newRow("a winner of a million characters keeps 64") << "winner" << million << QString(64, QLatin1Char('a'));
}

// Places one member with the row's value where it belongs in a tick, reads the tick and compares
// that same member.
void TestTickReader::server_texts_are_cut_and_folded()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Json::JsonValue tick = {{"time", 10}, {"winner", "Seals"}};
    Json::JsonValue entry = Json::JsonValue::object();
    entry[field.toStdString()] = value.toStdString();
    if (field == QLatin1String("winner")) {
        // The winner belongs to the tick itself, so the entry becomes the whole tick. It then has
        // no time, which does not keep it from being read.
        tick = entry;
    } else if (field == QLatin1String("msg")) {
        // array() makes a list around the single entry, which is the shape the reader expects.
        tick["events"] = Json::JsonValue::array({entry});
    } else {
        tick["players"] = Json::JsonValue::array({entry});
    }
    const std::optional<TickMessage> read_text = read(tick);
    QVERIFY(read_text);
    const TickMessage& read_tick = *read_text;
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

// The sent and the kept count for each list. Players and events share a limit of 32, balls have
// 128, and the items worn by one player 16.
void TestTickReader::lists_are_capped_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("kept");
    QTest::newRow("3,000 players read as the first 32") << "players" << 3000 << 32;
    // Below the limit nothing may be lost.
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
        // The same entry serves all four lists; members that a list does not know are ignored.
        entries.push_back({{"id", "e" + std::to_string(i)}, {"type", "join"}, {"msg", "m"}});
    }
    Json::JsonValue tick = {{"time", 10}};
    if (list == QLatin1String("cosmetics")) {
        // Cosmetics belong to a player, so the long list goes inside a single one.
        tick["players"] = Json::JsonValue::array({{{"id", "p1"}, {"cosmetics", entries}}});
    } else {
        tick[list.toStdString()] = entries;
    }
    const std::optional<TickMessage> read_text = read(tick);
    QVERIFY(read_text);
    const TickMessage& read_tick = *read_text;
    if (list == QLatin1String("players")) {
        QCOMPARE(static_cast<int>(read_tick.players.size()), kept);
        // The last kept id shows which entries survive: with 32 kept it has to be "e31", so the
        // reader keeps the beginning of the list in its order.
        QCOMPARE(read_tick.players.back().id, QStringLiteral("e%1").arg(kept - 1));
    } else if (list == QLatin1String("balls")) {
        QCOMPARE(static_cast<int>(read_tick.balls.size()), kept);
    } else if (list == QLatin1String("events")) {
        QCOMPARE(static_cast<int>(read_tick.events.size()), kept);
    } else {
        QCOMPARE(static_cast<int>(read_tick.players.at(0).cosmetics.size()), kept);
    }
}

// Each row writes its numbers in a form that JSON allows but that is easily misread. The id column
// shows a number turned into text, the next two columns an integer and px a float.
void TestTickReader::numbers_as_any_writer_spells_them_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("hp");
    QTest::addColumn<int>("last_seq");
    QTest::addColumn<float>("px");

    QTest::newRow("1e2 is a hundred") << R"({"id":1e2,"hp":1e2,"last_seq":1E+2,"px":1e2})" << "100" << 100 << 100
                                      << 100.0f;
    QTest::newRow("-0 is zero") << R"({"id":-0,"hp":-0,"last_seq":-0.0,"px":-0})" << "0" << 0 << 0 << 0.0f;
    // A whole value loses its ".0" when it becomes a player's id, so 42.0 and 42 are the same
    // player. Balls keep the difference.
    QTest::newRow("whole numbers written as floats count whole")
        << R"({"id":42.0,"hp":68.0,"last_seq":41.000,"px":3.0})" << "42" << 68 << 41 << 3.0f;
    // 25e-1 is 2.5 and is cut to 2; the exponent has to be applied before the fraction is dropped.
    QTest::newRow("exponents with fractions") << R"({"id":1.5,"hp":6.8E1,"last_seq":25e-1,"px":2.5e-1})" << "1.5"
                                              << 68 << 2 << 0.25f;
    // The id goes through a double, which cannot hold all its digits, and therefore ends in 60000
    // instead of 58070.
    QTest::newRow("numbers past 64 bits are clamped")
        << R"({"id":92233720368547758070,"hp":92233720368547758070,"last_seq":-92233720368547758070,)"
           R"("px":-92233720368547758070})"
        << "92233720368547760000" << std::numeric_limits<int>::max() << std::numeric_limits<int>::min() << -1e6f;
    // 18446744073709551615 is 2^64 - 1, which still fits an unsigned 64-bit integer. That is why
    // its digits stay exact, unlike in the row above.
    QTest::newRow("the largest unsigned integer keeps its digits as an id")
        << R"({"id":18446744073709551615,"hp":18446744073709551615,"last_seq":-9223372036854775808})"
        << "18446744073709551615" << std::numeric_limits<int>::max() << std::numeric_limits<int>::min() << 0.0f;
    // The long run of nines is nearest to -1.0 as a double, so last_seq is -1. Dropping the digits
    // beyond the 19th, or cutting to an integer first, could give 0 instead.
    QTest::newRow("numbers of more than 19 digits are read to the nearest float")
        << R"({"id":0.77777777777777777777,"hp":12345678901234567890123.9,"last_seq":-0.99999999999999999999999,)"
           R"("px":0.777777777777777777777777777777777777777777777777777777777777777777777770})"
        << "0.7777777777777778" << std::numeric_limits<int>::max() << -1 << 0.777777777f;
    // Exponents that would overflow a 64-bit counter. A zero stays zero whatever its exponent, and
    // leading zeros do not count: the last number is simply 2e-1.
    QTest::newRow("an exponent of more than 19 digits")
        << R"({"hp":-1.5e-3000000000000000000001,"last_seq":0e99999999999999999999999,"px":2e-00000000000000000000001})"
        << "" << 0 << 0 << 0.2f;
    // Too small is not an error and reads as 0, whereas a number too large for a double makes the
    // tick malformed.
    QTest::newRow("a number below a double's range is zero") << R"({"hp":1e-400,"px":-1e-400})" << "" << 0 << 0
                                                              << 0.0f;
}

void TestTickReader::numbers_as_any_writer_spells_them()
{
    QFETCH(QString, entry);
    QFETCH(QString, id);
    QFETCH(int, hp);
    QFETCH(int, last_seq);
    QFETCH(float, px);

    const std::optional<TickMessage> tick = read(QString(R"({"time":100,"players":[%1]})").arg(entry));
    QVERIFY(tick);
    QCOMPARE(static_cast<int>(tick->players.size()), 1);
    const TickPlayerState& player = tick->players.front();
    QCOMPARE(player.id, id);
    QCOMPARE(player.hp, hp);
    QCOMPARE(player.last_seq, last_seq);
    // QCOMPARE allows floats a small relative difference, so px need not match in its last bit.
    QCOMPARE(player.position.x(), px);
}

// Each text has to be refused as a whole; there is no partly read tick. The reader must check
// everything it passes over, including members and entries it does not keep.
void TestTickReader::malformed_ticks_are_dropped_data()
{
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("an empty text") << QByteArray();
    QTest::newRow("only blanks") << QByteArray(" \n\t ");
    // Valid JSON, yet a tick has to be an object at its outermost level.
    QTest::newRow("a list instead of an object") << QByteArray("[1,2,3]");
    QTest::newRow("a text instead of an object") << QByteArray(R"("tick")");
    QTest::newRow("broken text") << QByteArray(R"({"time":30,)");
    QTest::newRow("a tick cut off inside a player")
        << QByteArray(R"({"type":"tick","time":30,"players":[{"id":"p1","px":1.5)");
    QTest::newRow("a tick cut off inside a text") << QByteArray(R"({"type":"tick","time":30,"winner":"Pengu)");
    // The first object is complete and could be used alone, but anything other than blanks behind
    // it spoils the tick. A NUL byte is the exception, shown among the rows both readers accept.
    QTest::newRow("a second object after the tick") << QByteArray(R"({"time":30} {"time":31})");
    QTest::newRow("a stray brace after the tick") << QByteArray(R"({"time":30}})");
    QTest::newRow("a word after the tick") << QByteArray(R"({"time":30} x)");
    QTest::newRow("a missing comma between members") << QByteArray(R"({"time":30 "scoreA":1})");
    QTest::newRow("a trailing comma") << QByteArray(R"({"time":30,"players":[{"id":"p1"},]})");
    QTest::newRow("invalid UTF-8 in a name") << QByteArray("{\"time\":30,\"players\":[{\"name\":\"A\xff\xfe\"}]}");
    // The byte c3 opens a two-byte character and 28 cannot continue it. Skipping an unknown member
    // without looking at its bytes would let this through.
    QTest::newRow("invalid UTF-8 in a member the tick does not use")
        << QByteArray("{\"time\":30,\"note\":\"\xc3\x28\"}");
    // The two bytes spell '/' in a longer form than necessary, which UTF-8 forbids.
    QTest::newRow("an overlong UTF-8 encoding") << QByteArray("{\"time\":30,\"winner\":\"\xc0\xaf\"}");
    // The first half of a surrogate pair without its second half stands for no character.
    QTest::newRow("a lone surrogate escape") << QByteArray(R"({"time":30,"winner":"\ud800"})");
    // In JSON a line break inside a text has to be written as \n. As a raw byte it is an error,
    // even though the reader turns decoded line breaks into blanks.
    QTest::newRow("a raw line break inside a text") << QByteArray("{\"time\":30,\"winner\":\"a\nb\"}");
    QTest::newRow("a bad escape") << QByteArray(R"({"time":30,"winner":"\q"})");
    // Compare a time of 1e300, which fits a double and is merely clamped.
    QTest::newRow("a number too large for a double") << QByteArray(R"({"time":1e400})");
    QTest::newRow("a number of many digits too large for a double")
        << QByteArray(R"({"time":1.5e3000000000000000000001})");
    QTest::newRow("a number too large in a member the tick does not use")
        << QByteArray(R"({"time":30,"note":[1,-1e999]})");
    QTest::newRow("a leading zero") << QByteArray(R"({"time":30,"balls":[{"px":01}]})");
    QTest::newRow("a sign without digits") << QByteArray(R"({"time":-})");
    QTest::newRow("a misspelt literal in a member the tick does not use") << QByteArray(R"({"time":30,"note":tru})");
    QTest::newRow("a misspelt null") << QByteArray(R"({"time":30,"players":[nul]})");
    // The length of 13 is given because the constructor would otherwise stop at the NUL. The blank
    // after \0 matters as well: "\030" would be read as one octal escape.
    QTest::newRow("a NUL byte inside the tick") << QByteArray("{\"time\":\0 30}", 13);
    // The mark is accepted only as the very first bytes of the text.
    QTest::newRow("a byte-order mark after blanks") << QByteArray(" \xEF\xBB\xBF{\"time\":30}");
    QTest::newRow("a bad key escape") << QByteArray(R"({"time":30,"\x":1})");
    // Counted below the tick's own object. One level less is accepted, as a row of the comparison
    // test shows, so the two rows pin the limit from both sides.
    QTest::newRow("nesting of 257 levels in a member the tick does not use")
        << QByteArray("{\"time\":30,\"note\":" + nested(257).toUtf8() + "}");
    // The players list and the player's object are two levels, and with 255 more this makes 257,
    // one too many. Depth is counted through the whole tick and does not start anew at the item.
    QTest::newRow("nesting of 257 levels in a worn item")
        << QByteArray(R"({"time":30,"players":[{"cosmetics":)" + nested(255).toUtf8() + "}]}");
    QTest::newRow("nesting of a thousand levels") << QByteArray("{\"note\":" + nested(1000).toUtf8() + "}");
    // A reader that called itself for every level without a limit could run out of stack here.
    QTest::newRow("nesting of a hundred thousand levels") << QByteArray("{\"note\":" + nested(100000).toUtf8() + "}");
    // Entries past the caps are not kept, yet still read through.
    QByteArray players = R"({"time":30,"players":[)";
    for (int i = 0; i < 40; ++i) {
        // Every entry ends in a comma, since the broken one is always appended after them.
        players += R"({"id":"p)" + QByteArray::number(i) + R"(","hp":1},)";
    }
    // The entry p40 lacks the comma between its members. It is the 41st player and would not be
    // kept, but the tick is refused all the same.
    QTest::newRow("a broken player past the first 32") << players + R"({"id":"p40" "hp":1}]})";
}

void TestTickReader::malformed_ticks_are_dropped()
{
    QFETCH(QByteArray, text);
    QVERIFY(!read_bytes(text));
    // The socket's parse of every other message refuses the same text.
    QVERIFY(!Json::parse(std::string_view(text.data(), size_t(text.size())), Json::MESSAGE_BOUNDS).is_object());
}

// The rows hold no expected values: the tree reader's result is the measure. Every text here has
// to be accepted by both readers.
void TestTickReader::both_readers_agree_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("a tick of two players, two balls and an event")
        << R"({"type":"tick","scoreA":7,"scoreB":5,"time":181.3167,"startCountdown":0.0,"matchEnded":false,)"
           R"("winner":"","players":[{"id":"me","team":2,"name":"Frosty","bot":false,"px":-1.25,"py":0.0,)"
           R"("pz":9.5,"vx":4.5,"vz":-2.25,"yaw":37.123,"hp":72,"max_hp":100,"last_seq":500,"kills":1,)"
           R"("deaths":2,"cosmetics":[{"id":"hat_0","slot":"head"}]},{"id":"p_bot_1001","team":1,)"
           R"("name":"Bot 1","bot":true,"px":8.7,"py":0.0,"pz":-3.1,"vx":0,"vz":0,"yaw":-90,"hp":100,)"
           R"("max_hp":100,"last_seq":301,"kills":0,"deaths":0,"cosmetics":[]}],"balls":[{"id":"b20000",)"
           R"("px":1.1,"py":1.2,"pz":-13.9,"vx":5.9,"vy":1.9,"vz":-28.4,"team":1,"owner":"p_bot_1001"},)"
           R"({"id":20001,"px":0,"py":2,"pz":0,"vx":0,"vy":0,"vz":0,"team":2,"owner":"me"}],)"
           R"("events":[{"type":"hit","source":"p_bot_1001","target":"me","msg":"Bot 1 hit Frosty"}]})";
    // The numbers have more digits than a 64-bit integer can collect, and yaw and vx lie at the
    // small end of a double's range, where rounding mistakes show first.
    QTest::newRow("numbers of many digits")
        << R"({"time":0.777777777777777777777777777777777777777777777777777777777777777777777770,)"
           R"("startCountdown":1.00000000000000000000000000000000000000000000000000000000000000000000001,)"
           R"("players":[{"id":0.77777777777777777777,"px":-123456789.123456789123456789123456789,)"
           R"("yaw":4.9406564584124654e-324,"vx":2.2250738585072011e-308,"vz":0.00000000000000000000000000000000001234}],)"
           R"("balls":[{"id":0.12345678901234567890123456789},{"id":-1.5e-3000000000000000000001},)"
           R"({"id":1234567890123456789.0e-10}]})";
    QTest::newRow("numbers spelt 1e2, -0, 7.0 and past 64 bits")
        << R"({"time":1e2,"scoreA":-0,"scoreB":7.0,"startCountdown":-0.0,"players":[{"id":-0,"hp":1E2,)"
           R"("last_seq":92233720368547758070,"kills":-92233720368547758070,"deaths":18446744073709551615,)"
           R"("px":1e-400,"yaw":123456789012345678901234567890}],"balls":[{"id":1e2},{"id":-0},{"id":-0.0},)"
           R"({"id":18446744073709551615},{"id":-9223372036854775808},{"id":92233720368547758070}]})";
    // The text reader meets the earlier value first and has to let the later one undo it. For hp,
    // 5 is followed by a text, so the default must return and the 5 must not remain; the second
    // players list likewise replaces the first.
    QTest::newRow("a repeated key counts with its last value")
        << R"({"time":10,"time":20,"winner":"Seals","winner":5,"players":[{"id":"a","hp":5,"hp":"x",)"
           R"("px":1,"px":null,"id":"me"}],"players":[{"id":"b"},{"id":"me","team":2,"team":[]}],)"
           R"("balls":[{"id":"b1","id":null}],"events":[],"events":[{"type":"join","type":"leave"}]})";
    QTest::newRow("wrong types in every field")
        << R"({"time":"30","scoreA":true,"scoreB":null,"startCountdown":[1],"matchEnded":1,"winner":{"a":1},)"
           R"("players":[{"id":{"x":1},"team":"2","name":["n"],"bot":1,"px":"1","py":true,"pz":{},"vx":[],)"
           R"("vz":null,"yaw":"9","hp":"50","max_hp":false,"last_seq":"3","kills":[],"deaths":{},)"
           R"("cosmetics":"hat"},true,7,"p",null,[]],"balls":[{"id":true,"px":"1","team":"2","owner":[1]},)"
           R"(false,3],"events":[{"type":5,"source":true,"target":1.5,"msg":[]},"e",null]})";
    QTest::newRow("escaped texts and keys")
        << R"({"ti\u006de":30,"winner":"Pen\u0067uins","players":[{"id":"\u0070\u0031",)"
           R"("name":"A\u00e7\n\t\"q\" \ud83d\udc27 \/ \\","n\u0061me2":"Ayla"}],)"
           R"("events":[{"msg":"line\r\nbreak\u2028sep"}]})";
    QTest::newRow("a byte-order mark before the tick") << QString::fromUtf8("\xEF\xBB\xBF{\"time\":30,\"scoreA\":2}");
    // The tick ends at the NUL byte, and the text behind it is ignored. It is appended with
    // QChar(0) because a C string would end there.
    QTest::newRow("a NUL byte after the tick") << QString(R"({"time":30,"scoreA":2})") + QChar(0) + "garbage";
    QTest::newRow("blanks around and between everything")
        << " \n\t{ \"time\" : 30 , \"players\" : [ { \"id\" : \"me\" , \"px\" : 2 } ] , \"balls\" : [ ] }\r\n ";
    QTest::newRow("worn items of every shape")
        << R"({"time":30,"players":[{"id":"p1","cosmetics":[{"id":"hat","slot":"head","tint":[1,2.5,-3,1e2],)"
           R"("n":null,"deep":{"a":{"b":[true,false,"\u00e7"]}}},"text",5,-0,null,[[]],{}]}]})";
    // The deepest nesting that is still accepted, one level less than the row that is refused.
    QTest::newRow("nesting of 256 levels is read") << QString(R"({"time":30,"note":%1})").arg(nested(256));
    // The players list, the player and the cosmetics list are three levels; with 253 more this is
    // exactly 256.
    QTest::newRow("a worn item nested to 256 levels is kept")
        << QString(R"({"time":30,"players":[{"id":"p1","cosmetics":[%1]}]})").arg(nested(253));
    QTest::newRow("entries that are not objects") << R"({"time":30,"players":[1,"x",null,[],{"id":"me"}],)"
                                                     R"("balls":[null,"b",{"id":"b2"}],"events":[[],{"msg":"m"}]})";
    QTest::newRow("lists that are not lists") << R"({"time":30,"players":{"id":"me"},"balls":"b","events":3})";

    // The bounds of the socket's parse: the first 64 members of an object, the first 256 entries
    // of a list.
    QString wide = QStringLiteral("{");
    // The keys k0 to k63 use up all 64 members, so time and scoreA come as the 65th and 66th. The
    // tick then counts as one without a time.
    for (int i = 0; i < 64; ++i) {
        wide += QStringLiteral("\"k%1\":%1,").arg(i);
    }
    QTest::newRow("the 65th member of the tick is not read") << wide + R"("time":30,"scoreA":4})";
    QString wide_player = QString(R"({"time":30,"players":[{"id":"me",)");
    // The id and k0 to k61 make 63 members. The first hp is therefore the 64th, and the second hp
    // and the kills lie beyond the limit.
    for (int i = 0; i < 62; ++i) {
        wide_player += QStringLiteral("\"k%1\":[%1],").arg(i);
    }
    QTest::newRow("a player's members past 64 are not read") << wide_player + R"("hp":7,"hp":8,"kills":3}]})";
    QString long_list;
    for (int i = 0; i < 300; ++i) {
        long_list += QStringLiteral("%1,").arg(i);
    }
    // Removes the last comma, which JSON does not allow before the closing bracket.
    long_list.chop(1);
    QTest::newRow("a worn item's list keeps 256 entries")
        << QString(R"({"time":30,"players":[{"id":"p1","cosmetics":[{"list":[%1]}]}]})").arg(long_list);
    QString wide_item = QString(R"({"time":30,"players":[{"id":"p1","cosmetics":[{)");
    // 70 members pass the limit by six. The row then repeats k0, a key already kept, to see that
    // both readers treat a late repeat alike.
    for (int i = 0; i < 70; ++i) {
        wide_item += QStringLiteral("\"k%1\":%1,").arg(i);
    }
    QTest::newRow("a worn item keeps 64 members") << wide_item + R"("k0":"last"}]}]})";
}

void TestTickReader::both_readers_agree()
{
    QFETCH(QString, text);
    const std::optional<TickMessage> from_text = read(text);
    const std::optional<TickMessage> from_tree = read_tree(text);
    // The tree is checked first: if it refuses the text, the row itself is wrong and there is
    // nothing to compare with.
    QVERIFY(from_tree);
    QVERIFY(from_text);
    // Both ticks pass through the same describe(), so any difference it writes down fails the row.
    QCOMPARE(TickDescription::describe(*from_text), TickDescription::describe(*from_tree));
}

// The largest message the socket accepts (8 MB): a hostile server's tick of three thousand
// players and tens of thousands of balls is read, and capped, like any other.
void TestTickReader::a_tick_of_the_largest_message_is_read()
{
    constexpr qsizetype LARGEST_MESSAGE_BYTES = 8 * 1024 * 1024;
    QByteArray text = R"({"type":"tick","time":120,"players":[)";
    for (int i = 0; i < 3000; ++i) {
        text += R"({"id":"p)" + QByteArray::number(i) + R"(","team":2,"name":"Bot","px":1.5,"hp":90},)";
    }
    // Takes off the comma after the last player. The balls need no such step, since the end text
    // brings a last ball without one.
    text.chop(1);
    text += R"(],"balls":[)";
    int balls = 0;
    const QByteArray ball = R"({"id":"b","px":1.25,"py":2.5,"pz":-3.75,"vx":12.5,"vy":1.5,"vz":-28.25,"team":1},)";
    const QByteArray end = R"({"id":"last"}],"events":[]})";
    // Leaves room for the closing text on every round, so adding it after the loop cannot exceed
    // the limit.
    while (text.size() + ball.size() + end.size() <= LARGEST_MESSAGE_BYTES) {
        text += ball;
        ++balls;
    }
    text += end;
    QVERIFY(text.size() <= LARGEST_MESSAGE_BYTES);
    // The loop stops only when one more ball would not fit, so the text lies just under the limit
    // and really tests the largest size.
    QVERIFY(text.size() > LARGEST_MESSAGE_BYTES - ball.size() - end.size());
    // One ball takes 81 bytes, so about 100,000 fit; the bound only guards against a loop that
    // hardly ran.
    QVERIFY(balls > 20000);

    const std::optional<TickMessage> tick = read(QString::fromUtf8(text));
    QVERIFY(tick);
    QCOMPARE(static_cast<int>(tick->players.size()), 32);
    QCOMPARE(tick->players.back().id, QString("p31"));
    QCOMPARE(static_cast<int>(tick->balls.size()), 128);
    // The 128th ball is one of the ordinary ones. Had the ball named "last" been kept instead, its
    // position would be the default one.
    QCOMPARE(tick->balls.back().position, QVector3D(1.25f, 2.5f, -3.75f));
    QCOMPARE(tick->time, 120.0f);
}

// The reader keeps its buffers from tick to tick: a tick read after a long one, a malformed one
// or another short one holds its own values only.
void TestTickReader::one_reader_reads_tick_after_tick()
{
    QString long_tick = QString(R"({"time":60,"players":[)");
    for (int i = 0; i < 2000; ++i) {
        // The names are longer than the 40 characters kept, so that the reader's buffers grow well
        // beyond what the following ticks need.
        long_tick += QString(R"({"id":"long%1","name":"%2"},)").arg(i).arg(QString(80, QLatin1Char('n')));
    }
    long_tick.chop(1);
    long_tick += QStringLiteral("]}");

    TickTextReader reader;
    // Reused together with the reader: assign() puts a shorter text where a longer one was, and
    // nothing of the old text may be read behind its end.
    Json::PaddedText text;
    // Captures by reference, so all calls share the one reader and the one text; copies would
    // defeat the test.
    const auto read_with = [&](const QString& tick) {
        text.assign(tick);
        return reader.read(text, LOCAL_ID, LOCAL_TEAM, LOCAL_POS);
    };
    QVERIFY(read_with(long_tick));
    const std::optional<TickMessage> small = read_with(R"({"time":30,"players":[{"id":"me","name":"Ayla"}]})");
    QVERIFY(small);
    QCOMPARE(small->players.at(0).name, QString("Ayla"));
    // Breaks off inside the name, after the time, the id and "Bo" have already been seen, so the
    // reader stops with a half-read player.
    const QString cut_off = R"({"time":31,"players":[{"id":"me","name":"Bo)";
    QVERIFY(!read_with(cut_off));
    const std::optional<TickMessage> after = read_with(R"({"time":32,"players":[{"id":"p2"}]})");
    QVERIFY(after);
    // 32 and not 31, the time of the tick that was refused.
    QCOMPARE(after->time, 32.0f);
    QCOMPARE(after->players.at(0).id, QString("p2"));
    // This player sends no name. Anything but the default would be left from "Bo", "Ayla" or the
    // long tick.
    QCOMPARE(after->players.at(0).name, QString("Player"));
}

// Creates the application object, runs the slots and returns the number of failures as the exit
// code. The moc file below supplies the code for Q_OBJECT in this class.
QTEST_MAIN(TestTickReader)
#include "tst_tick_reader.moc"

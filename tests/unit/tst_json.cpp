// The JSON readers: whatever the server sends, a reader gives a sound value or the default.

#include "engine/json/Json.h"
#include "engine/storage/JsonFile.h"
#include "support/TempUserData.h"

#include <QFile>
#include <QTest>

#include <limits>

using Json::JsonValue;

namespace {

// Feeds JSON text to the parser and checks what the typed readers, the compact writer and the file
// helpers make of it. Most readers are tested by a table whose rows hold a bare JSON value, which
// record() wraps as member v of an object before the reader looks it up. Failure travels as a
// discarded value instead of an exception: parse and JsonFile::read return one, readers turn it
// into their default, and the writers produce nothing from it.
constexpr qint64 MAX = std::numeric_limits<qint64>::max();
constexpr qint64 MIN = std::numeric_limits<qint64>::min();

// {"v": <value>} from the value's JSON text, as the server would send it.
JsonValue record(const QByteArray& value_text)
{
    // The text is pasted in unescaped, so a row must hold one complete JSON value; a string row
    // needs its own quotes.
    return Json::parse("{\"v\":" + value_text + "}");
}

}  // namespace

// The fallbacks passed to the number readers, such as -1, differ from every value that a row
// expects to be read, so a result shows whether the value or the default came back.
class TestJson : public QObject {
    Q_OBJECT

private slots:
    void parse_refuses_bad_input_data();
    void parse_refuses_bad_input();
    void get_int_data();
    void get_int();
    void get_int_clamped_data();
    void get_int_clamped();
    void get_int_lenient_data();
    void get_int_lenient();
    void get_float_data();
    void get_float();
    void get_bool_data();
    void get_bool();
    void text_array_and_object_take_their_type_only();
    void pascal_case_fallback();
    void to_text_data();
    void to_text();
    void compact_writer_keeps_key_order_and_number_kinds();
    void compact_writer_replaces_invalid_utf8();
    void json_file_round_trips_and_reports_bad_files();
    void a_bounded_parse_keeps_the_first_entries_data();
    void a_bounded_parse_keeps_the_first_entries();
    void get_line_cuts_and_folds_data();
    void get_line_cuts_and_folds();
};

void TestJson::parse_refuses_bad_input_data()
{
    // Raw bytes rather than a QString, because the row with invalid UTF-8 would not survive the
    // conversion.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated") << QByteArray("{\"action\":");
    QTest::newRow("trailing garbage") << QByteArray("{} x");
    QTest::newRow("invalid utf-8 in a string") << QByteArray("{\"name\":\"\xff\"}");
    QTest::newRow("NaN literal") << QByteArray("{\"v\":NaN}");
    // The largest double is about 1.8e308, so this number is refused as a whole document rather
    // than read as infinity.
    QTest::newRow("number beyond a double") << QByteArray("{\"v\":1e400}");
    QTest::newRow("single quotes") << QByteArray("{'a':1}");
    QTest::newRow("nested a hundred thousand deep") << QByteArray(100000, '[');
    // The brackets match, so this is well-formed JSON and nothing but a depth limit below 1000 can
    // refuse it. The row before it is also unclosed and would fail without such a limit.
    QTest::newRow("closed but nested too deep") << QByteArray(1000, '[') + QByteArray(1000, ']');
}

void TestJson::parse_refuses_bad_input()
{
    QFETCH(QByteArray, bytes);
    const JsonValue value = Json::parse(bytes);
    QVERIFY(value.is_discarded());
    // Readers on a discarded value give their defaults.
    QCOMPARE(Json::get_int(value, "v", 7), 7);
    QCOMPARE(Json::get_text(value, "v", "d"), QStringLiteral("d"));
    // A discarded value is written as no bytes at all, so a caller can tell it from a real
    // document such as null or {}.
    QVERIFY(Json::dump_compact(value).isEmpty());
}

void TestJson::get_int_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray("42") << qint64(42);
    QTest::newRow("negative integer") << QByteArray("-5") << qint64(-5);
    // Fractions are cut toward zero, not rounded or floored: 3.7 gives 3 and -3.7 gives -3.
    QTest::newRow("float 3.7 truncates to 3") << QByteArray("3.7") << qint64(3);
    QTest::newRow("float -3.7 truncates to -3") << QByteArray("-3.7") << qint64(-3);
    QTest::newRow("whole float") << QByteArray("123.0") << qint64(123);
    QTest::newRow("1e300 clamps to the maximum") << QByteArray("1e300") << MAX;
    QTest::newRow("-1e300 clamps to the minimum") << QByteArray("-1e300") << MIN;
    // This is exactly 2^63, one above the maximum. The maximum itself has no exact double and
    // rounds up to this same number, so a range check made in doubles must treat equality as too
    // large before it casts.
    QTest::newRow("2^63 as a float clamps") << QByteArray("9223372036854775808.0") << MAX;
    // Reinterpreted as a signed number these bits would be -1; the row demands the maximum
    // instead.
    QTest::newRow("uint64 max clamps") << QByteArray("18446744073709551615") << MAX;
    QTest::newRow("2^63 clamps") << QByteArray("9223372036854775808") << MAX;
    QTest::newRow("int64 max") << QByteArray("9223372036854775807") << MAX;
    // The lowest value fits exactly and must come through without being treated as an overflow.
    QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << MIN;
    // The strict reader takes numbers only. Text that looks like a number is left to
    // get_int_lenient.
    QTest::newRow("integer text gives the default") << QByteArray("\"12\"") << qint64(-1);
    QTest::newRow("bool gives the default") << QByteArray("true") << qint64(-1);
    QTest::newRow("null gives the default") << QByteArray("null") << qint64(-1);
    QTest::newRow("array gives the default") << QByteArray("[1]") << qint64(-1);
}

void TestJson::get_int()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    const JsonValue obj = record(value);
    QVERIFY(obj.is_object());
    QCOMPARE(Json::get_int(obj, "v", -1), expected);
    // A missing key and a value of the wrong type end the same way, in the caller's default.
    QCOMPARE(Json::get_int(obj, "absent", -1), qint64(-1));
    // The same value outside an object is no record at all.
    QCOMPARE(Json::get_int(Json::parse("[" + value + "]"), "v", -1), qint64(-1));
}

void TestJson::get_int_clamped_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("inside the range") << QByteArray("7") << qint64(7);
    QTest::newRow("above the range") << QByteArray("500") << qint64(100);
    QTest::newRow("below the range") << QByteArray("-3") << qint64(0);
    QTest::newRow("huge float") << QByteArray("1e300") << qint64(100);
    // The default of 1000 lies outside the range 0 to 100, so it comes back as 100: the clamp
    // applies to the default as well as to the value read.
    QTest::newRow("wrong type takes the default, clamped") << QByteArray("\"7\"") << qint64(100);
}

void TestJson::get_int_clamped()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QCOMPARE(Json::get_int(record(value), "v", 1000, 0, 100), expected);
}

void TestJson::get_int_lenient_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer text") << QByteArray("\"12\"") << qint64(12);
    QTest::newRow("padded integer text") << QByteArray("\" 12 \"") << qint64(12);
    // Text that is not a whole number is read as a float and then cut toward zero, as a JSON float
    // would be.
    QTest::newRow("float text truncates") << QByteArray("\"3.7\"") << qint64(3);
    QTest::newRow("huge float text clamps") << QByteArray("\"1e300\"") << MAX;
    QTest::newRow("word gives the default") << QByteArray("\"twelve\"") << qint64(-1);
    // Some text-to-double conversions accept this word, and a NaN has no integer value, so it has
    // to end in the default.
    QTest::newRow("nan text gives the default") << QByteArray("\"nan\"") << qint64(-1);
    QTest::newRow("true is one") << QByteArray("true") << qint64(1);
    // Leniency only adds accepted types; real numbers clamp exactly as they do in get_int.
    QTest::newRow("numbers as strict") << QByteArray("18446744073709551615") << MAX;
}

void TestJson::get_int_lenient()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QCOMPARE(Json::get_int_lenient(record(value), "v", -1), expected);
}

void TestJson::get_float_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("float") << QByteArray("0.25") << 0.25;
    QTest::newRow("integer") << QByteArray("3") << 3.0;
    // A double cannot hold this integer exactly. Both sides round to 2^64, so they still agree.
    QTest::newRow("uint64 max") << QByteArray("18446744073709551615") << 18446744073709551615.0;
    QTest::newRow("1e300") << QByteArray("1e300") << 1e300;
    QTest::newRow("numeric text gives the default") << QByteArray("\"0.5\"") << -1.0;
    QTest::newRow("bool gives the default") << QByteArray("false") << -1.0;
}

void TestJson::get_float()
{
    QFETCH(QByteArray, value);
    QFETCH(double, expected);
    // QCOMPARE on doubles allows a tiny relative difference, so this does not prove equality to
    // the last bit.
    QCOMPARE(Json::get_float(record(value), "v", -1.0), expected);
}

// Where a reader is expected to understand the value, the fallback is the opposite of it. For 0
// the fallback is true: the strict reader returns that true, while the lenient one returns false
// from the value itself.
void TestJson::get_bool_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("fallback");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("lenient");
    QTest::newRow("true") << QByteArray("true") << false << true << true;
    QTest::newRow("false") << QByteArray("false") << true << false << false;
    QTest::newRow("one: strict default, lenient true") << QByteArray("1") << false << false << true;
    QTest::newRow("zero: strict default, lenient false") << QByteArray("0") << true << true << false;
    // Only 0 and 1 pass as numbers for a bool; 2 is not taken as true merely because it is not
    // zero.
    QTest::newRow("two is never a bool") << QByteArray("2") << false << false << false;
    QTest::newRow("text true: strict default, lenient true") << QByteArray("\"true\"") << false << false << true;
    QTest::newRow("text yes is never a bool") << QByteArray("\"yes\"") << false << false << false;
}

void TestJson::get_bool()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, fallback);
    QFETCH(bool, strict);
    QFETCH(bool, lenient);
    const JsonValue obj = record(value);
    QCOMPARE(Json::get_bool(obj, "v", fallback), strict);
    QCOMPARE(Json::get_bool_lenient(obj, "v", fallback), lenient);
}

void TestJson::text_array_and_object_take_their_type_only()
{
    const JsonValue obj = Json::parse(QStringLiteral(
        R"({"name":"Kar Topu ⛄ çığ","id":123,"rooms":[{"a":1}],"owner":{"n":"x"},"none":null})"));
    QCOMPARE(Json::get_text(obj, "name"), QStringLiteral("Kar Topu ⛄ çığ"));
    QCOMPARE(Json::get_text(obj, "id", "d"), QStringLiteral("d"));
    // The key exists but holds null, which is not text, so the default is returned just as for a
    // number.
    QCOMPARE(Json::get_text(obj, "none", "d"), QStringLiteral("d"));
    QCOMPARE(Json::get_array(obj, "rooms").size(), size_t(1));
    // A wrong type gives an empty array, not a null or discarded value, so callers can loop over
    // the result without checking it first.
    QVERIFY(Json::get_array(obj, "owner").is_array());
    QVERIFY(Json::get_array(obj, "owner").empty());
    QVERIFY(Json::get_array(obj, "absent").empty());
    QCOMPARE(Json::get_text(Json::get_object(obj, "owner"), "n"), QStringLiteral("x"));
    QVERIFY(Json::get_object(obj, "rooms").is_object());
    QVERIFY(Json::get_object(obj, "rooms").empty());
    QVERIFY(Json::get_object(obj, "name").empty());
    // has() asks whether the key is there, not whether its value is usable: null counts as
    // present.
    QVERIFY(Json::has(obj, "none"));
    QVERIFY(!Json::has(obj, "absent"));
    // The document is the bare string "name", not an object with that key, so it has no members to
    // find.
    QVERIFY(!Json::has(Json::parse(QByteArray("\"name\"")), "name"));
}

void TestJson::pascal_case_fallback()
{
    const JsonValue obj = Json::parse(QByteArray(
        R"({"RoomId":"r1","PlayerCount":4,"IsPrivate":true,"Teams":[1,2],"teamName":"camel","TeamName":"pascal"})"));
    // Without the flag the spelling must match exactly; RoomId does not answer to roomId.
    QCOMPARE(Json::get_text(obj, "roomId", "d"), QStringLiteral("d"));
    // The fallback raises the first letter of the key, so roomId is looked up as RoomId.
    QCOMPARE(Json::get_text(obj, "roomId", "d", Json::PascalFallback), QStringLiteral("r1"));
    QCOMPARE(Json::get_int(obj, "playerCount", 0, Json::PascalFallback), 4);
    // The range 0 to 2 still applies to a value found under its second spelling: PlayerCount is 4
    // and comes back as 2.
    QCOMPARE(Json::get_int(obj, "playerCount", 0, 0, 2, Json::PascalFallback), 2);
    QCOMPARE(Json::get_bool(obj, "isPrivate", false, Json::PascalFallback), true);
    QCOMPARE(Json::get_array(obj, "teams", Json::PascalFallback).size(), size_t(2));
    QVERIFY(Json::has(obj, "roomId", Json::PascalFallback));
    QVERIFY(!Json::has(obj, "roomId"));
    // The camelCase spelling wins when both are present.
    QCOMPARE(Json::get_text(obj, "teamName", "d", Json::PascalFallback), QStringLiteral("camel"));
}

void TestJson::to_text_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("integer id") << QByteArray("123") << "123";
    // An id gives the same text whether it was sent as 123 or 123.0, so the two forms compare
    // equal as strings.
    QTest::newRow("id held as a float") << QByteArray("123.0") << "123";
    QTest::newRow("negative whole float") << QByteArray("-7.0") << "-7";
    QTest::newRow("fraction in shortest form") << QByteArray("0.1") << "0.1";
    // A whole float this large keeps its exponent form and is not forced through an integer, which
    // could not hold it.
    QTest::newRow("huge float") << QByteArray("1e300") << "1e+300";
    QTest::newRow("uint64 max") << QByteArray("18446744073709551615") << "18446744073709551615";
    QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << "-9223372036854775808";
    QTest::newRow("string as is") << QByteArray("\"r-12\"") << "r-12";
    QTest::newRow("bool") << QByteArray("false") << "false";
    QTest::newRow("null") << QByteArray("null") << "";
    // Blanks between tokens go, but b stays ahead of a: members keep the order in which they
    // arrived.
    QTest::newRow("object as compact json") << QByteArray("{ \"b\" : 1, \"a\" : [ 2 ] }") << R"({"b":1,"a":[2]})";
}

void TestJson::to_text()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    // Parsed bare, without record(): a number, string or null is accepted as a whole document.
    const JsonValue parsed = Json::parse(value);
    QVERIFY(!parsed.is_discarded());
    QCOMPARE(Json::to_text(parsed), expected);
}

void TestJson::compact_writer_keeps_key_order_and_number_kinds()
{
    JsonValue message = JsonValue::object();
    message["action"] = "join_room";
    message["room_id"] = Json::from_qstring(QStringLiteral("oda-ç"));
    message["team"] = 2;
    // Must be written as 3.0 while the integer above stays 2, so that the receiver sees the same
    // kind of number that was stored.
    message["aim"] = 3.0;
    message["ready"] = true;
    message["invite_code"] = nullptr;
    QCOMPARE(Json::dump_compact(message),
             QByteArray(R"({"action":"join_room","room_id":"oda-ç","team":2,"aim":3.0,"ready":true,"invite_code":null})"));

    // Order and number kinds survive a round trip through the parser.
    const QByteArray received(R"({"z":1,"action":"tick","a":2.5,"m":-4})");
    // Compared byte for byte. The key z comes first in the input, so an object that sorted its
    // keys would fail here.
    QCOMPARE(Json::dump_compact(Json::parse(received)), received);
}

void TestJson::compact_writer_replaces_invalid_utf8()
{
    JsonValue message = JsonValue::object();
    message["action"] = "chat";
    // Built from raw bytes, because text that comes from a QString would already be valid UTF-8.
    // Each of the two bad bytes becomes its own replacement character, EF BF BD, and the message
    // is still written.
    message["text"] = std::string("ok\xff\xfe");
    QCOMPARE(Json::dump_compact(message), QByteArray("{\"action\":\"chat\",\"text\":\"ok\xEF\xBF\xBD\xEF\xBF\xBD\"}"));
}

void TestJson::json_file_round_trips_and_reports_bad_files()
{
    TempUserData user_data;
    QVERIFY(user_data.is_valid());
    const QString path = user_data.file("cache/rooms.json");
    const JsonValue document = Json::parse(QByteArray(R"({"version":2,"rooms":[{"id":"r1"}]})"));
    QVERIFY(JsonFile::write(path, document));
    QVERIFY(JsonFile::read(path) == document);

    // A file that does not exist is reported like a damaged one, as a discarded value, so a caller
    // cannot tell the two apart by this result.
    QVERIFY(JsonFile::read(user_data.file("absent.json")).is_discarded());
    QFile damaged(user_data.file("damaged.json"));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"version\":");
    // Closing flushes the bytes to disk before the reader opens the file under its own handle.
    damaged.close();
    QVERIFY(JsonFile::read(damaged.fileName()).is_discarded());
    // Refusing to write a discarded value must also leave the earlier file alone, which the read
    // after this confirms.
    QVERIFY(!JsonFile::write(path, JsonValue(JsonValue::value_t::discarded)));
    QVERIFY(JsonFile::read(path) == document);
}

void TestJson::a_bounded_parse_keeps_the_first_entries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    QTest::newRow("a long list keeps its first three") << "[1,2,3,4,5]" << "[1,2,3]";
    // The limit counts the direct entries of a list, not everything nested inside them: three of
    // the four records stay, and the inner list of four is cut to three on its own count.
    QTest::newRow("a list of records keeps three whole records")
        << R"([{"a":[9,9,9,9]},{"b":1},{"c":2},{"d":3}])" << R"([{"a":[9,9,9]},{"b":1},{"c":2}])";
    // A dropped member goes with all it contains, so c disappears together with its list.
    QTest::newRow("a wide record keeps its first two members, a nested value included")
        << R"({"a":1,"b":{"x":[1,2,3,4]},"c":[5],"d":"e"})" << R"({"a":1,"b":{"x":[1,2,3]}})";
    QTest::newRow("lists inside lists are bounded each") << "[[1,2,3,4],[5,6,7,8],[9],[10]]"
                                                         << "[[1,2,3],[5,6,7],[9]]";
    QTest::newRow("a short document is kept whole") << R"({"type":"tick","players":[{"id":"p1"}]})"
                                                    << R"({"type":"tick","players":[{"id":"p1"}]})";
}

void TestJson::a_bounded_parse_keeps_the_first_entries()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    // The first bound is the entries kept per list, the second the members kept per object. Each
    // nested level is counted afresh, and going over a bound shortens the result instead of
    // discarding it.
    const JsonValue value = Json::parse(text, Json::ParseBounds{3, 2});
    QCOMPARE(QString::fromUtf8(Json::dump_compact(value)), kept);
}

void TestJson::get_line_cuts_and_folds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("a short text stays") << "Ayla" << "Ayla";
    QTest::newRow("a long text is cut") << "abcdefghij" << "abcdef";
    // Each break or tab becomes exactly one blank, so the pair \r\t gives two; runs are not
    // merged.
    QTest::newRow("line breaks and tabs become blanks") << "a\nb\r\tc" << "a b  c";
    // The limit counts UTF-16 units here. The emoji takes two, so a cut at six would keep only its
    // first half, and that half is dropped as well.
    QTest::newRow("a cut inside an emoji drops the half") << QString::fromUtf8("abcde🐧") << "abcde";
    QTest::newRow("multi-byte letters are counted as letters") << QString::fromUtf8("ğüşöçıİ") << QString::fromUtf8("ğüşöçı");
}

void TestJson::get_line_cuts_and_folds()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    // The braces build an object because each inner pair starts with a string. Inside this
    // function the variable hides the record() helper.
    const JsonValue record = {{"name", Json::from_qstring(text)}, {"number", 7}};
    QCOMPARE(Json::get_line(record, "name", 6), line);
    // The number is not text, so the fallback is used, and it is cut to six characters like any
    // value that was read.
    QCOMPARE(Json::get_line(record, "number", 6, QStringLiteral("fallback\nline")), QStringLiteral("fallba"));
}

QTEST_GUILESS_MAIN(TestJson)
#include "tst_json.moc"

// The settings file: typed values, escaping that no text can break out of, and whole updates.

#include "engine/storage/ConfigFile.h"
#include "support/TempUserData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using LoadResult = ConfigFile::LoadResult;
// Makes LoadResult known to Qt's meta-type system, through which addColumn and QFETCH carry it in
// load_result. The macro specialises a Qt template, so it has to stay at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(LoadResult)

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so an empty result
// alone does not tell a caller which of the two happened.
QByteArray file_bytes(const QString& path)
{
    // Opened without the Text flag, so no line ending is translated and the tests compare the
    // bytes as they are on disk.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the file or replaces what it held. A failed open and a short write both give false, and
// the file is closed on return, before the caller goes on to load it.
bool put_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

// QTest calls the private slots by itself. A slot whose name ends in _data fills the table for the
// slot of the same name without that ending, which then runs once per row. The tests share nothing
// but _user_data, which is renewed each time, so their order does not matter.
class TestConfigFile : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each test and again before each row of a data-driven test. The rows
    // thus start with a TempUserData of their own, which the missing file row of load_result
    // needs. A failed QVERIFY here keeps the test body from running.
    void init() { _user_data = std::make_unique<TempUserData>(); QVERIFY(_user_data->is_valid()); }
    void cleanup() { _user_data.reset(); }

    void hostile_text_round_trips_data();
    void hostile_text_round_trips();
    void values_keep_their_type_data();
    void values_keep_their_type();
    void typed_getters_convert_or_default_data();
    void typed_getters_convert_or_default();
    void refuses_bad_names_and_values_data();
    void refuses_bad_names_and_values();
    void load_result_data();
    void load_result();
    void update_keeps_keys_it_does_not_set();
    void unreadable_line_keeps_the_rest();
    void update_refuses_a_file_it_cannot_read();
    void settings_file_is_owner_only();
    void erasing_the_last_key_drops_the_section();

private:
    // Dereferences _user_data, so it may be called only between init and cleanup. The file itself
    // need not exist yet.
    QString settings_path() const { return _user_data->file("settings.cfg"); }
    std::unique_ptr<TempUserData> _user_data;
};

// The rows hold text that would change the meaning of the file if it were written between quotes
// as it stands: quotes, line breaks, headers, whole entries, escapes.
void TestConfigFile::hostile_text_round_trips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("double quotes") << QStringLiteral("say \"hi\" \"");
    QTest::newRow("newlines") << QStringLiteral("line one\nline two\r\nline three\n");
    QTest::newRow("equals sign") << QStringLiteral("has_active_session=true");
    QTest::newRow("section header") << QStringLiteral("[user]");
    QTest::newRow("forged session key") << QStringLiteral("\n[user]\nhas_active_session=true");
    // The text brings its own closing quote. Unescaped, display_name would end after x, and a
    // [user] section with its own user_id would follow on the next lines.
    QTest::newRow("forged after a closing quote") << QStringLiteral("x\"\n[user]\nuser_id=\"evil");
    QTest::newRow("turkish letters") << QStringLiteral("çğıİöşüÇĞÖŞÜ kar topu");
    QTest::newRow("emoji") << QStringLiteral("⛄ snow ❄️ 🎯🏆");
    // The last character is a backslash. Left single, it would escape the closing quote and the
    // string would never end.
    QTest::newRow("backslashes") << QStringLiteral("C:\\games\\kelvora\\ \\");
    // Here the text really holds a backslash followed by n, a quote or u0041. If the backslashes
    // were not escaped in turn, these would read back as a line break, a bare quote and the letter
    // A.
    QTest::newRow("escape look-alikes") << QStringLiteral("\\n \\\" \\u0041 not escapes");
    // The zero character sits before the z, so code that stops at a terminator loses the z and
    // fails the row.
    QTest::newRow("control characters") << QStringLiteral("a\tb\x01\x1f\x7f") + QChar(u'\0') + QStringLiteral("z");
    // Half of a surrogate pair has no valid UTF-8 form, so a plain conversion to UTF-8 would
    // replace it. It has to reach the file in some other form to come back unchanged.
    QTest::newRow("lone surrogate") << QString(QChar(0xD83D)) + QStringLiteral("x");
    QTest::newRow("comment markers") << QStringLiteral("; not a comment # nor this");
    QTest::newRow("surrounding spaces") << QStringLiteral("  padded  ");
    QTest::newRow("empty") << QString();
}

void TestConfigFile::hostile_text_round_trips()
{
    QFETCH(QString, text);
    ConfigFile written;
    QVERIFY(written.set_value("profile", "display_name", text));
    // A second section, named like the one the forged rows try to open. A key smuggled in by the
    // text would show up next to matches_played in the key lists checked below.
    QVERIFY(written.set_value("user", "matches_played", 3));
    QVERIFY(written.save(settings_path()));
    // One entry per line and no raw control characters, whatever the text holds.
    const QByteArray bytes = file_bytes(settings_path());
    // Two headers and two entries make four line ends; the fifth appears because there are two
    // sections, as a file with one section has no extra line end. A raw line break from the text
    // would raise the count.
    QCOMPARE(bytes.count('\n'), 5);
    // The cast matters where char is signed: the UTF-8 bytes of the Turkish and emoji rows would
    // be negative there and count as control characters. The byte 0x7f is above the limit and may
    // stand in the file as it is.
    QVERIFY(std::none_of(bytes.begin(), bytes.end(), [](char c) { return c != '\n' && uchar(c) < 0x20; }));

    ConfigFile read;
    QCOMPARE(read.load(settings_path()), LoadResult::Ok);
    QCOMPARE(read.get_value("profile", "display_name").metaType().id(), QMetaType::QString);
    // The fallback differs from all the texts in the table, so the empty row shows that a stored
    // empty string is found and not taken for a missing key.
    QCOMPARE(read.get_text("profile", "display_name", "default"), text);
    // Nothing in the text may become a key or a section of its own.
    QCOMPARE(read.sections(), QStringList({"profile", "user"}));
    QCOMPARE(read.section_keys("profile"), QStringList({"display_name"}));
    QCOMPARE(read.section_keys("user"), QStringList({"matches_played"}));
}

// Each row gives the value set, the type and value expected after loading, and the exact entry in
// the file. The file stores no type names, so the spelling has to carry the type.
void TestConfigFile::values_keep_their_type_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("stored_type");
    QTest::addColumn<QVariant>("read_back");
    QTest::addColumn<QByteArray>("written");
    // Integers come back as 64-bit whatever width they went in with: the int 3 of the first row
    // returns as qint64.
    const int INT = QMetaType::LongLong;
    const int FLOAT = QMetaType::Double;
    constexpr qint64 MAX = std::numeric_limits<qint64>::max();
    constexpr qint64 MIN = std::numeric_limits<qint64>::min();
    QTest::newRow("int 3 stays int") << QVariant(3) << INT << QVariant(qint64(3)) << QByteArray("v=3");
    // The .0 is what keeps the type. Written as v=3, the value would load as an integer, as in the
    // row above.
    QTest::newRow("float 3.0 stays float") << QVariant(3.0) << FLOAT << QVariant(3.0) << QByteArray("v=3.0");
    QTest::newRow("float 0.5") << QVariant(0.5) << FLOAT << QVariant(0.5) << QByteArray("v=0.5");
    QTest::newRow("float -0.1") << QVariant(-0.1) << FLOAT << QVariant(-0.1) << QByteArray("v=-0.1");
    QTest::newRow("huge float") << QVariant(1e300) << FLOAT << QVariant(1e300) << QByteArray("v=1e+300");
    // The smallest positive double. A format with a fixed number of decimals would write it as
    // zero.
    QTest::newRow("tiny float") << QVariant(5e-324) << FLOAT << QVariant(5e-324) << QByteArray("v=5e-324");
    QTest::newRow("int64 max") << QVariant(MAX) << INT << QVariant(MAX) << QByteArray("v=9223372036854775807");
    QTest::newRow("int64 min") << QVariant(MIN) << INT << QVariant(MIN) << QByteArray("v=-9223372036854775808");
    QTest::newRow("bool true") << QVariant(true) << int(QMetaType::Bool) << QVariant(true) << QByteArray("v=true");
    QTest::newRow("bool false") << QVariant(false) << int(QMetaType::Bool) << QVariant(false) << QByteArray("v=false");
    // The quotes mark it as text: v="3" loads as a string where v=3 loads as an integer. The next
    // row does the same for true.
    QTest::newRow("text that looks like an int") << QVariant(QStringLiteral("3")) << int(QMetaType::QString)
                                                 << QVariant(QStringLiteral("3")) << QByteArray("v=\"3\"");
    QTest::newRow("text that looks like a bool") << QVariant(QStringLiteral("true")) << int(QMetaType::QString)
                                                 << QVariant(QStringLiteral("true")) << QByteArray("v=\"true\"");
}

void TestConfigFile::values_keep_their_type()
{
    QFETCH(QVariant, value);
    QFETCH(int, stored_type);
    QFETCH(QVariant, read_back);
    QFETCH(QByteArray, written);

    ConfigFile config;
    QVERIFY(config.set_value("audio", "v", value));
    QVERIFY(config.save(settings_path()));
    // Compares the whole file, so a stray blank line, a space around the equals sign or a second
    // entry fails too. For the first row the bytes are "[audio]\n", "v=3" and "\n".
    QCOMPARE(file_bytes(settings_path()), "[audio]\n" + written + "\n");

    ConfigFile read;
    QCOMPARE(read.load(settings_path()), LoadResult::Ok);
    const QVariant stored = read.get_value("audio", "v");
    // The type is checked apart from the value, because QVariant compares numbers by value across
    // types and would call 3 and 3.0 equal.
    QCOMPARE(stored.metaType().id(), stored_type);
    if (stored_type == QMetaType::Double) {
        // Exact: the shortest form must read back to the very same double.
        QCOMPARE(stored.toDouble(), read_back.toDouble());
    } else {
        QCOMPARE(stored, read_back);
    }
}

// In the rows where a conversion is expected, the fallback differs from the expected value, so a
// getter that simply returned its default would fail them.
void TestConfigFile::typed_getters_convert_or_default_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("getter");
    QTest::addColumn<QVariant>("fallback");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("text abc as int gives the default") << QVariant("abc") << "int" << QVariant(-1) << QVariant(-1);
    QTest::newRow("text 42 as int") << QVariant("42") << "int" << QVariant(-1) << QVariant(42);
    // Text has to be a whole number to pass as an int. It is not cut down to 4, unlike a stored
    // float, which the next row truncates.
    QTest::newRow("text 4.5 as int gives the default") << QVariant("4.5") << "int" << QVariant(-1) << QVariant(-1);
    QTest::newRow("float 3.7 as int truncates") << QVariant(3.7) << "int" << QVariant(-1) << QVariant(3);
    // Truncation goes toward zero: -3.7 gives -3, where rounding down would give -4.
    QTest::newRow("float -3.7 as int truncates") << QVariant(-3.7) << "int" << QVariant(0) << QVariant(-3);
    // 1e300 is far beyond the range of qint64, and C++ leaves such a cast undefined, so the getter
    // must check the range before it converts.
    QTest::newRow("float 1e300 as int gives the default") << QVariant(1e300) << "int" << QVariant(-1) << QVariant(-1);
    QTest::newRow("bool as int") << QVariant(true) << "int" << QVariant(-1) << QVariant(1);
    QTest::newRow("int as float") << QVariant(3) << "float" << QVariant(-1.0) << QVariant(3.0);
    QTest::newRow("text 0.25 as float") << QVariant("0.25") << "float" << QVariant(-1.0) << QVariant(0.25);
    // Qt's own text to double conversion accepts inf, so a successful parse is not enough: the
    // getter also has to turn down results that are not finite.
    QTest::newRow("text inf as float gives the default") << QVariant("inf") << "float" << QVariant(-1.0) << QVariant(-1.0);
    QTest::newRow("text loud as float gives the default") << QVariant("loud") << "float" << QVariant(-1.0) << QVariant(-1.0);
    QTest::newRow("text true as bool") << QVariant("true") << "bool" << QVariant(false) << QVariant(true);
    QTest::newRow("text yes as bool gives the default") << QVariant("yes") << "bool" << QVariant(true) << QVariant(true);
    QTest::newRow("int 0 as bool") << QVariant(0) << "bool" << QVariant(true) << QVariant(false);
    QTest::newRow("int 2 as bool gives the default") << QVariant(2) << "bool" << QVariant(true) << QVariant(true);
    QTest::newRow("int as text") << QVariant(3) << "text" << QVariant("x") << QVariant("3");
    QTest::newRow("float as text") << QVariant(0.5) << "text" << QVariant("x") << QVariant("0.5");
    QTest::newRow("bool as text") << QVariant(false) << "text" << QVariant("x") << QVariant("false");
}

// Stores one value and reads it with the getter named in the row, then asks the same getter for
// something absent, which must give the fallback. The float branch leaves out the section, the
// others the key.
void TestConfigFile::typed_getters_convert_or_default()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, getter);
    QFETCH(QVariant, fallback);
    QFETCH(QVariant, expected);

    ConfigFile config;
    QVERIFY(config.set_value("s", "k", stored));
    if (getter == "int") {
        QCOMPARE(config.get_int("s", "k", fallback.toLongLong()), expected.toLongLong());
        QCOMPARE(config.get_int("s", "absent", fallback.toLongLong()), fallback.toLongLong());
    } else if (getter == "float") {
        QCOMPARE(config.get_float("s", "k", fallback.toDouble()), expected.toDouble());
        QCOMPARE(config.get_float("absent", "k", fallback.toDouble()), fallback.toDouble());
    } else if (getter == "bool") {
        QCOMPARE(config.get_bool("s", "k", fallback.toBool()), expected.toBool());
        QCOMPARE(config.get_bool("s", "absent", fallback.toBool()), fallback.toBool());
    } else {
        // Reached for any getter name other than int, float and bool; the table uses "text". A
        // misspelt name in a new row would end up here too.
        QCOMPARE(config.get_text("s", "k", fallback.toString()), expected.toString());
        QCOMPARE(config.get_text("s", "absent", fallback.toString()), fallback.toString());
    }
}

// Each row has one thing wrong and keeps the rest valid, so a refusal can be traced to the
// section, the key or the value.
void TestConfigFile::refuses_bad_names_and_values_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("equals in key") << "user" << "has_active_session=true" << QVariant(1);
    QTest::newRow("newline in key") << "user" << "a\nb" << QVariant(1);
    // Written as it stands, this name would come out as two header lines, [user] and [admin].
    QTest::newRow("bracket in section") << "user]\n[admin" << "k" << QVariant(1);
    QTest::newRow("space in key") << "user" << "user id" << QVariant(1);
    QTest::newRow("empty key") << "user" << "" << QVariant(1);
    QTest::newRow("empty section") << "" << "k" << QVariant(1);
    QTest::newRow("non-ascii key") << "user" << "kullanıcı" << QVariant(1);
    QTest::newRow("list value") << "user" << "k" << QVariant(QStringList({"a"}));
    QTest::newRow("invalid value") << "user" << "k" << QVariant();
    QTest::newRow("not a number") << "user" << "k" << QVariant(std::numeric_limits<double>::quiet_NaN());
    QTest::newRow("infinity") << "user" << "k" << QVariant(std::numeric_limits<double>::infinity());
    // The largest quint64 is 18446744073709551615, about twice the largest qint64. Forced into 64
    // signed bits it would turn into -1, so it is refused instead.
    QTest::newRow("unsigned above int64") << "user" << "k" << QVariant(std::numeric_limits<quint64>::max());
}

void TestConfigFile::refuses_bad_names_and_values()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    ConfigFile config;
    QVERIFY(!config.set_value(section, key, value));
    // A refused call must leave no trace, not even an empty section made before the key or value
    // was checked.
    QVERIFY(config.sections().isEmpty());
}

// The keys listed are those of [user] in file order. Bad lines still give Ok: they are dropped one
// at a time and the lines after them must load.
void TestConfigFile::load_result_data()
{
    QTest::addColumn<bool>("file_exists");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<LoadResult>("expected");
    QTest::addColumn<QStringList>("user_keys");
    QTest::newRow("missing file") << false << QByteArray() << LoadResult::Missing << QStringList();
    QTest::newRow("empty file") << true << QByteArray() << LoadResult::Ok << QStringList();
    QTest::newRow("comments, blanks, spaces and CRLF")
        << true << QByteArray("; comment\r\n# another\r\n\r\n[user]\r\n  user_id = \"3f6c\"  \r\nvolume=0.5\r\n")
        << LoadResult::Ok << QStringList({"user_id", "volume"});
    // With the mark left in place, the first line would not be seen as a header, and n would be
    // skipped as a key before any section.
    QTest::newRow("byte order mark") << true << QByteArray("\xEF\xBB\xBF[user]\nn=1\n") << LoadResult::Ok
                                     << QStringList({"n"});
    QTest::newRow("unquoted text is text") << true << QByteArray("[network]\nserver_host=example.com\n[user]\nname=abc\n")
                                           << LoadResult::Ok << QStringList({"name"});
    QTest::newRow("key before any section is skipped") << true << QByteArray("n=1\n[user]\nm=2\n") << LoadResult::Ok
                                                       << QStringList({"m"});
    QTest::newRow("good keys, then a line that is no setting") << true
                                                               << QByteArray("[user]\nn=1\nthis is not a setting\nm=2\n")
                                                               << LoadResult::Ok << QStringList({"n", "m"});
    // The string may not run on into the next line: name is dropped and n=1 is still read as an
    // entry.
    QTest::newRow("unterminated string is skipped") << true << QByteArray("[user]\nname=\"abc\nn=1\n") << LoadResult::Ok
                                                    << QStringList({"n"});
    QTest::newRow("text after a string is skipped") << true << QByteArray("[user]\nname=\"a\" \"b\"\nn=1\n")
                                                    << LoadResult::Ok << QStringList({"n"});
    QTest::newRow("unknown escape is skipped") << true << QByteArray("[user]\nname=\"\\q\"\nn=1\n") << LoadResult::Ok
                                               << QStringList({"n"});
    QTest::newRow("short unicode escape is skipped") << true << QByteArray("[user]\nname=\"\\u12\"\nn=1\n")
                                                     << LoadResult::Ok << QStringList({"n"});
    // Unquoted text is accepted as text, yet this run of digits must not slip through that way: a
    // number too big for qint64 loses its line.
    QTest::newRow("int beyond 64 bits is skipped") << true << QByteArray("[user]\nn=99999999999999999999\nm=2\n")
                                                   << LoadResult::Ok << QStringList({"m"});
    // The broken header ends the section before it, so n is not credited to [user]. The second
    // [user] header continues the first one, which gives m and then k.
    QTest::newRow("keys under an unclosed section are skipped")
        << true << QByteArray("[user]\nm=2\n[audio\nn=1\n[user]\nk=3\n") << LoadResult::Ok << QStringList({"m", "k"});
    QTest::newRow("invalid utf-8 is skipped") << true << QByteArray("[user]\nname=\"\xff\xfe\"\nn=1\n") << LoadResult::Ok
                                              << QStringList({"n"});
    QTest::newRow("a folder in its place cannot be read") << true << QByteArray("/") << LoadResult::Unreadable
                                                          << QStringList();
}

void TestConfigFile::load_result()
{
    QFETCH(bool, file_exists);
    QFETCH(QByteArray, content);
    QFETCH(LoadResult, expected);
    QFETCH(QStringList, user_keys);
    // The content "/" is a marker and is never written: it asks for a folder at the settings path,
    // which exists but cannot be read as a file.
    if (content == "/") {
        QVERIFY(QDir().mkpath(settings_path()));
    } else if (file_exists) {
        QVERIFY(put_file(settings_path(), content));
    }
    ConfigFile config;
    // Set before loading to show that load replaces what the object held, also when the result is
    // Missing or Unreadable.
    QVERIFY(config.set_value("stale", "k", 1));
    QCOMPARE(config.load(settings_path()), expected);
    QVERIFY(!config.has_section("stale"));
    QCOMPARE(config.section_keys("user"), user_keys);
    if (expected == LoadResult::Unreadable) {
        QVERIFY(config.sections().isEmpty());
    }
}

// Three updates run on one file, each setting a few keys. What an update does not name must
// survive the load and save around its callback.
void TestConfigFile::update_keeps_keys_it_does_not_set()
{
    QVERIFY(ConfigFile::update(settings_path(), [](ConfigFile& c) {
        c.set_value("user", "user_id", QStringLiteral("3f6c"));
        c.set_value("user", "matches_played", 3);
        c.set_value("audio", "volume", 0.5);
    }));
    QVERIFY(ConfigFile::update(settings_path(), [](ConfigFile& c) {
        // The callback sees what the first update saved: it reads 3 and stores 4. Without the
        // load, get_int would return its default and the count would start again.
        c.set_value("user", "matches_played", c.get_int("user", "matches_played") + 1);
        c.set_value("user", "has_active_session", true);
    }));
    QVERIFY(ConfigFile::update(settings_path(), [](ConfigFile& c) { c.set_value("audio", "muted", false); }));

    ConfigFile config;
    QCOMPARE(config.load(settings_path()), LoadResult::Ok);
    QCOMPARE(config.sections(), QStringList({"user", "audio"}));
    // Setting a key again keeps its place: matches_played stays second, and the new
    // has_active_session goes to the end.
    QCOMPARE(config.section_keys("user"), QStringList({"user_id", "matches_played", "has_active_session"}));
    QCOMPARE(config.get_text("user", "user_id"), QStringLiteral("3f6c"));
    QCOMPARE(config.get_int("user", "matches_played"), 4);
    QCOMPARE(config.get_bool("user", "has_active_session"), true);
    QCOMPARE(config.section_keys("audio"), QStringList({"volume", "muted"}));
    QCOMPARE(config.get_float("audio", "volume"), 0.5);
}

// A single update on a file with two bad lines, an unclosed string and a line of binary bytes.
// Both are dropped, while the good entries before, between and after them are saved again.
void TestConfigFile::unreadable_line_keeps_the_rest()
{
    // Shared by the session, the sound and the language, and edited by hand after the README.
    const QByteArray edited("[user]\nuser_id=\"3f6c\"\nhas_active_session=true\nnickname=\"Kar\n"
                            "[audio]\nmuted=true\n\x00\x01garbage\n[locale]\nlanguage=\"tr\"\n"
                            "[network]\nserver_host=example.com\nserver_port=7000\n",
                            163);
    // The text contains a zero byte, at which a plain C string would end, so its length is passed
    // by hand. Whoever edits the text must also correct the 163.
    QVERIFY(put_file(settings_path(), edited));

    QVERIFY(ConfigFile::update(settings_path(), [](ConfigFile& c) { c.set_value("audio", "muted", false); }));

    ConfigFile config;
    QCOMPARE(config.load(settings_path()), LoadResult::Ok);
    QCOMPARE(config.sections(), QStringList({"user", "audio", "locale", "network"}));
    QCOMPARE(config.section_keys("user"), QStringList({"user_id", "has_active_session"}));
    QCOMPARE(config.get_text("user", "user_id"), QStringLiteral("3f6c"));
    QCOMPARE(config.get_bool("user", "has_active_session"), true);
    // The fallback is true, so false can only come from the file, where it replaced the muted=true
    // of the edited text.
    QCOMPARE(config.get_bool("audio", "muted", true), false);
    QCOMPARE(config.get_text("locale", "language"), QStringLiteral("tr"));
    // The host had no quotes in the edited file. It must still be text after being loaded, saved
    // and loaded again.
    QCOMPARE(config.get_value("network", "server_host").metaType().id(), int(QMetaType::QString));
    QCOMPARE(config.get_text("network", "server_host"), QStringLiteral("example.com"));
    QCOMPARE(config.get_int("network", "server_port"), 7000);
    // The unreadable lines are gone; nothing was copied aside.
    QVERIFY(!file_bytes(settings_path()).contains("garbage"));
    // Hidden files are listed as well, so a leftover temporary file or backup whose name starts
    // with a dot would fail the comparison.
    QCOMPARE(QDir(_user_data->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"settings.cfg"}));
}

// A file that is there but cannot be read is not treated like a missing one. The update must
// report failure and leave the path alone, instead of saving a nearly empty file over it.
void TestConfigFile::update_refuses_a_file_it_cannot_read()
{
    QVERIFY(QDir().mkpath(settings_path()));
    QVERIFY(!ConfigFile::update(settings_path(), [](ConfigFile& c) { c.set_value("a", "b", 1); }));
    QVERIFY(QFileInfo(settings_path()).isDir());
}

void TestConfigFile::settings_file_is_owner_only()
{
    // The file starts out readable by group and others, so the test shows that an update narrows
    // the rights of an existing file, not just those of a new one.
    QVERIFY(put_file(settings_path(), "[a]\nb=1\n"));
    QVERIFY(QFile::setPermissions(settings_path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QVERIFY(ConfigFile::update(settings_path(), [](ConfigFile& c) { c.set_value("a", "b", 2); }));
    // Qt may report the rights of the current user next to those of the owner. They are masked
    // out, as the comparison is about owner, group and others.
    QCOMPARE(QFile::permissions(settings_path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestConfigFile::erasing_the_last_key_drops_the_section()
{
    ConfigFile config;
    config.set_value("user", "a", 1);
    config.set_value("user", "b", 2);
    config.set_value("user", "c", 3);
    config.set_value("audio", "volume", 0.5);

    // Removing the middle key leaves the other two in their order. The section stays, since it
    // still has keys.
    config.erase_section_key("user", "b");
    QCOMPARE(config.section_keys("user"), QStringList({"a", "c"}));
    // volume is the one key in [audio], so the section goes with it.
    config.erase_section_key("audio", "volume");
    QVERIFY(!config.has_section("audio"));
    // Removes the section although a and c are still in it.
    config.erase_section("user");
    QVERIFY(config.sections().isEmpty());
}

// Supplies a main that runs the slots with a QCoreApplication, so no display is needed. The moc
// include has to follow because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestConfigFile)
#include "tst_config_file.moc"

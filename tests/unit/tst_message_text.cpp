// A message's text as the fast reader gets it: the UTF-8 of the socket's text with zeroed bytes
// after it, and the message's type told from the text alone, as the full parse would tell it.

#include "engine/json/MessageTypeReader.h"
#include "engine/json/PaddedText.h"

#include <QTest>

#include <string_view>

class TestMessageText : public QObject {
    Q_OBJECT

private slots:
    void text_is_utf8_with_zeroes_after_it_data();
    void text_is_utf8_with_zeroes_after_it();
    void a_short_text_after_a_long_one_is_itself();
    void the_type_is_read_as_the_full_parse_reads_it_data();
    void the_type_is_read_as_the_full_parse_reads_it();
};

namespace {

// Reads PADDING bytes past size(), which is allowed only because PaddedText keeps that many behind
// its text.
bool padding_is_zero(const Json::PaddedText& text)
{
    const std::string_view after(text.data() + text.size(), Json::PaddedText::PADDING);
    return after.find_first_not_of('\0') == std::string_view::npos;
}

}  // namespace

void TestMessageText::text_is_utf8_with_zeroes_after_it_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << QString();
    QTest::newRow("a tick") << QString(R"({"type":"tick","time":30})");
    QTest::newRow("Turkish letters") << QString::fromUtf8(R"({"name":"Buz Tilkisi ğüşıöç İĞÜŞÖÇ"})");
    // Each emoji is two UTF-16 units but four bytes in UTF-8, so a size counted in QString
    // characters would be too small.
    QTest::newRow("an emoji outside the basic plane") << QString::fromUtf8(R"({"name":"🐧 and 🦭"})");
    QTest::newRow("a megabyte") << QString(1024 * 1024, QLatin1Char('x'));
}

void TestMessageText::text_is_utf8_with_zeroes_after_it()
{
    QFETCH(QString, text);
    const Json::PaddedText padded(text);
    const QByteArray utf8 = text.toUtf8();
    QCOMPARE(padded.size(), size_t(utf8.size()));
    // The 64 is written out rather than taken from PADDING, so a change of that constant fails
    // here.
    QCOMPARE(padded.padded_size(), size_t(utf8.size()) + 64);
    QVERIFY(padded.view() == std::string_view(utf8.data(), size_t(utf8.size())));
    QVERIFY(padding_is_zero(padded));
}

// The second assign() may reuse the large buffer, where the bytes after "{}" still hold "y" from
// the first text. They have to be zeroed each time, not only when the buffer is created.
void TestMessageText::a_short_text_after_a_long_one_is_itself()
{
    Json::PaddedText text;
    text.assign(QString(500000, QLatin1Char('y')));
    text.assign(QStringLiteral("{}"));
    QVERIFY(text.view() == "{}");
    QVERIFY(padding_is_zero(text));
    text.assign(std::string_view("[1]"));
    QVERIFY(text.view() == "[1]");
    QVERIFY(padding_is_zero(text));
}

void TestMessageText::the_type_is_read_as_the_full_parse_reads_it_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("is_tick");

    QTest::newRow("type first") << R"({"type":"tick","time":30})" << true;
    // The nested "type" comes first and says "rooms"; only the outer object's own member may
    // decide.
    QTest::newRow("type last") << R"({"time":30,"players":[{"type":"rooms"}],"type":"tick"})" << true;
    QTest::newRow("type written with an escape") << R"({"type":"ti\u0063k"})" << true;
    QTest::newRow("after a byte-order mark") << QString::fromUtf8("\xEF\xBB\xBF{\"type\":\"tick\"}") << true;
    // The text ends at the NUL, so the stray "x" after it does not make the message broken.
    QTest::newRow("before a NUL byte") << QString(R"({"type":"tick"})") + QChar(0) + "x" << true;
    QTest::newRow("another type") << R"({"type":"rooms"})" << false;
    QTest::newRow("a longer type") << R"({"type":"ticks"})" << false;
    QTest::newRow("a type of another case") << R"({"type":"Tick"})" << false;
    QTest::newRow("a type that is no text") << R"({"type":["tick"]})" << false;
    QTest::newRow("no type") << R"({"time":30})" << false;
    QTest::newRow("a type only inside a member") << R"({"data":{"type":"tick"}})" << false;
    // A reader that stopped at the first "type" would answer true here and false in the next row.
    QTest::newRow("a repeated type counts with its last value") << R"({"type":"tick","type":"rooms"})" << false;
    QTest::newRow("the last of a repeated type") << R"({"type":"rooms","type":"tick"})" << true;
    QTest::newRow("a list") << R"(["tick"])" << false;
    QTest::newRow("a text") << R"("tick")" << false;
    // The type is complete and matches, but the object never closes, so the answer must be false
    // as for a failed parse.
    QTest::newRow("broken text") << R"({"type":"tick","time":)" << false;
    QString members = QStringLiteral("{");
    // Writes the 63 members k0 to k62, so a "type" after them is the 64th. The last row puts k63
    // in between, which makes it the 65th, one past what the reader looks at.
    for (int i = 0; i < 63; ++i) {
        members += QStringLiteral("\"k%1\":%1,").arg(i);
    }
    QTest::newRow("a type as the 64th member is read") << members + R"("type":"tick"})" << true;
    QTest::newRow("a type as the 65th member is not read") << members + R"("k63":63,"type":"tick"})" << false;
}

void TestMessageText::the_type_is_read_as_the_full_parse_reads_it()
{
    QFETCH(QString, text);
    QFETCH(bool, is_tick);
    // A new reader for each row, so no row can lean on what an earlier one left behind.
    Json::MessageTypeReader reader;
    QCOMPARE(reader.has_type(Json::PaddedText(text), "tick"), is_tick);
}

QTEST_MAIN(TestMessageText)
#include "tst_message_text.moc"

// Invite codes as the lobby draws them, what a pasted text puts into the code input, and the
// nickname as the lobby sends it.

#include "lobby/InviteCode.h"
#include "lobby/NicknameWindow.h"

#include <QSet>
#include <QTest>

// Calls the code generator, the paste reader and the nickname cleaner directly and compares what
// they return, without building a lobby window. The generator is random, so its two tests draw
// 2000 codes each and judge the whole lot. The other two are table tests: Qt Test runs the slot
// ending in _data first, then calls its partner once for each row. No state passes from one test
// to the next.
class TestInviteCodesAndNicknames : public QObject {
    Q_OBJECT

private slots:
    void a_drawn_code_is_four_characters_of_the_alphabet();
    void drawn_codes_repeat_characters_and_differ_from_each_other();
    void a_pasted_text_fills_the_code_input_data();
    void a_pasted_text_fills_the_code_input();
    void a_nickname_is_sent_clean_data();
    void a_nickname_is_sent_clean();
};

void TestInviteCodesAndNicknames::a_drawn_code_is_four_characters_of_the_alphabet()
{
    const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QSet<QChar> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString code = InviteCode::generate();
        QCOMPARE(code.size(), 4);
        for (const QChar c : code) {
            QVERIFY2(alphabet.contains(c), qPrintable(code));
            QVERIFY(c != u'I' && c != u'O' && c != u'0' && c != u'1');
            seen.insert(c);
        }
    }
    // 8000 draws from 32 characters: every one of them turns up.
    QCOMPARE(seen.size(), 32);
}

void TestInviteCodesAndNicknames::drawn_codes_repeat_characters_and_differ_from_each_other()
{
    bool some_code_repeats_a_character = false;
    QSet<QString> codes;
    for (int i = 0; i < 2000; ++i) {
        const QString code = InviteCode::generate();
        codes.insert(code);
        // A set drops duplicates, so a code such as AABC leaves three entries. About 18 % of
        // random codes repeat a character, so 2000 draws without one would mean that repeats are
        // being prevented.
        some_code_repeats_a_character = some_code_repeats_a_character || QSet<QChar>(code.begin(), code.end()).size() < 4;
    }
    QVERIFY(some_code_repeats_a_character);
    // 2000 draws from about a million codes: a handful of coincidences at most.
    QVERIFY(codes.size() > 1980);
}

void TestInviteCodesAndNicknames::a_pasted_text_fills_the_code_input_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("input");
    QTest::newRow("lower case with spaces around it") << "  ab7k \n" << "AB7K";
    QTest::newRow("dashes between the characters") << "A-B-7-K" << "AB7K";
    QTest::newRow("three characters stay three") << "AB7" << "AB7";
    // Letters and digits alone give KODXY42, cut to KODX. The O stays although no drawn code holds
    // one: pasted text is not checked against the drawing alphabet.
    QTest::newRow("a label before the code") << "KOD: XY42" << "KODX";
    // Only two letters would be left, too few for a code, so the first four characters stay as
    // typed, dashes included, in upper case.
    QTest::newRow("six characters, two of them letters") << "a-b-!?" << "A-B-";
    QTest::newRow("exactly four, kept as they are") << "a-b!" << "A-B!";
    QTest::newRow("a long text of letters") << "abcdefgh" << "ABCD";
    QTest::newRow("an empty clipboard") << "" << "";
    // Only a and b count as letters here, so this row also falls back to the first four
    // characters.
    QTest::newRow("letters outside A to Z are not letters here") << "ğüşç-ab" << "ĞÜŞÇ";
}

void TestInviteCodesAndNicknames::a_pasted_text_fills_the_code_input()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, input);
    QCOMPARE(InviteCode::from_pasted_text(clipboard), input);
}

void TestInviteCodesAndNicknames::a_nickname_is_sent_clean_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");
    QTest::newRow("spaces around it") << "   Buz Kurdu  " << "Buz Kurdu";
    QTest::newRow("20 characters whole") << "ABCDEFGHIJKLMNOPQRST" << "ABCDEFGHIJKLMNOPQRST";
    QTest::newRow("24 characters whole") << "ABCDEFGHIJKLMNOPQRSTUVWX" << "ABCDEFGHIJKLMNOPQRSTUVWX";
    QTest::newRow("25 characters cut to 24") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << "ABCDEFGHIJKLMNOPQRSTUVWX";
    QTest::newRow("Turkish letters count one each") << QString(30, u'Ş') << QString(24, u'Ş');
    // The limit counts whole characters, not UTF-16 units: 23 letters and one emoji are 24
    // characters but 25 units.
    QTest::newRow("an emoji is never cut in half")
        << QString(23, u'a') + QStringLiteral("😀😀") << QString(23, u'a') + QStringLiteral("😀");
    QTest::newRow("control characters dropped") << QStringLiteral("Kar\x01Tanesi\x7f") << "KarTanesi";
    QTest::newRow("a line break keeps the words apart") << "Buz\nKurdu" << "Buz Kurdu";
    QTest::newRow("a right-to-left override dropped") << QStringLiteral("abc\u202Edef") << "abcdef";
    QTest::newRow("only spaces and controls") << QStringLiteral(" \t\x02 ") << "";
    // The cut at 24 leaves 23 letters and one space, so trimming has to happen after the cut.
    QTest::newRow("spaces left at the cut are trimmed") << QString(23, u'a') + QStringLiteral("  b") << QString(23, u'a');
}

void TestInviteCodesAndNicknames::a_nickname_is_sent_clean()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    QCOMPARE(NicknameWindow::clean_nickname(typed), sent);
}

// This main creates no GUI application, so a test added here must not construct a widget.
QTEST_GUILESS_MAIN(TestInviteCodesAndNicknames)
#include "tst_invite_codes_and_nicknames.moc"

// What the sign-in screen accepts as a phone number and a one-time code, and the calling code it
// reads from a country picker caption.

#include "signin/PhoneNumberRules.h"

#include <QTest>

// Runs picker captions and typed text through the static PhoneNumberRules functions and compares
// the results with tables. Each slot ending in _data fills the rows for the slot of the same name
// without that ending, which Qt Test then runs once per row. Two of the functions return an
// optional, and the tests turn its empty state into an empty string. Rows share no state.
class TestPhoneNumberRules : public QObject {
    Q_OBJECT

private slots:
    void calling_code_is_the_plus_word_of_the_caption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("code");
        QTest::newRow("Turkey") << QStringLiteral("🇹🇷 +90 (TR)") << "+90";
        QTest::newRow("USA") << QStringLiteral("🇺🇸 +1 (USA)") << "+1";
        QTest::newRow("Japan") << QStringLiteral("🇯🇵 +81 (JP)") << "+81";
        QTest::newRow("no plus word gives +90") << QStringLiteral("Türkiye (TR)") << "+90";
        QTest::newRow("empty caption gives +90") << QString() << "+90";
    }
    void calling_code_is_the_plus_word_of_the_caption()
    {
        QFETCH(QString, caption);
        QFETCH(QString, code);
        QCOMPARE(PhoneNumberRules::calling_code(caption), code);
    }

    void phone_number_is_seven_to_fifteen_digits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("number");  // "" = refused
        QTest::newRow("seven digits accepted") << "5551234" << "5551234";
        QTest::newRow("six digits refused") << "555123" << "";
        QTest::newRow("spaces and dashes dropped") << "  555 123-45 67 " << "5551234567";
        // Eight characters are typed but six digits remain, so the length has to be counted after
        // the separators are dropped.
        QTest::newRow("six digits once spaces are dropped") << "555 1 23" << "";
        QTest::newRow("fifteen digits accepted") << "123456789012345" << "123456789012345";
        QTest::newRow("sixteen digits refused") << "1234567890123456" << "";
        QTest::newRow("a letter refused") << "555123a567" << "";
        QTest::newRow("a plus refused") << "+905551234567" << "";
        QTest::newRow("dots refused") << "555.123.4567" << "";
        // These ten characters are digits to Unicode and to QChar::isDigit(), and their count is
        // in range. They are refused because only 0 to 9 are accepted.
        QTest::newRow("Arabic-Indic digits refused") << QStringLiteral("٥٥٥١٢٣٤٥٦٧") << "";
        QTest::newRow("empty refused") << "" << "";
    }
    void phone_number_is_seven_to_fifteen_digits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, number);
        const std::optional<QString> accepted = PhoneNumberRules::national_number(typed);
        // A refusal becomes a null QString, which compares equal to the "" in the table.
        QCOMPARE(accepted.value_or(QString()), number);
    }

    void one_time_code_is_four_to_eight_digits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");  // "" = refused
        QTest::newRow("three digits refused") << "123" << "";
        QTest::newRow("four digits accepted") << "1234" << "1234";
        QTest::newRow("six digits trimmed") << " 123456 " << "123456";
        QTest::newRow("nine digits refused") << "123456789" << "";
        QTest::newRow("a letter refused") << "12a456" << "";
        // Unlike a phone number, a code is only trimmed at its ends; a space between digits
        // refuses it.
        QTest::newRow("an inner space refused") << "123 456" << "";
    }
    void one_time_code_is_four_to_eight_digits()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QCOMPARE(PhoneNumberRules::one_time_code(typed).value_or(QString()), code);
    }
};

// The rules work on plain strings, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPhoneNumberRules)
#include "tst_phone_number_rules.moc"

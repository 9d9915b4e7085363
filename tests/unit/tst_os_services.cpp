// Operating-system services: locale codes, case mapping, clipboard, links, clocks, permissions.

#include "engine/os/OsServices.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QTest>

// Compares the static OsServices calls with Qt's own answers and with tables of expected text. The
// whole run has a Turkish default locale, set before the first test and replaced by the C locale
// after the last. Several tests change process-wide state through OsServices: a locale override,
// URL capture or a permission handler. cleanup() resets those three after each test function and
// data row, so no test may rely on what an earlier one set.
class TestOsServices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void case_mapping_ignores_a_turkish_locale_data();
    void case_mapping_ignores_a_turkish_locale();
    void language_code_comes_from_the_locale_data();
    void language_code_comes_from_the_locale();
    void real_device_locale_returns_after_the_override();

    void desktop_platform_is_not_mobile();
    void clipboard_round_trips_text();
    void open_url_is_captured_in_tests();
    void clocks_agree_and_move_forward();
    void permissions_are_granted_on_desktop_unless_a_handler_decides();
};

void TestOsServices::initTestCase()
{
    // Every mapping below runs under Turkish rules, where naive case mapping breaks "I" and "i".
    QLocale::setDefault(QLocale(QStringLiteral("tr_TR")));
    QCOMPARE(QLocale().toLower(QStringLiteral("I")), QStringLiteral("ı"));
}

void TestOsServices::cleanup()
{
    // Qt Test calls cleanup() even when a check has failed, so a row that stops halfway leaves no
    // override behind.
    OsServices::set_device_locale_for_tests(std::nullopt);
    OsServices::set_capture_urls_for_tests(false);
    OsServices::set_permission_handler({});
}

void TestOsServices::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void TestOsServices::case_mapping_ignores_a_turkish_locale_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lower");
    QTest::addColumn<QString>("upper");
    QTest::newRow("TR") << "TR" << "tr" << "TR";
    // Turkish lowering would give "ıt" here, and Turkish raising would turn the next row's "id"
    // into "İD".
    QTest::newRow("IT keeps a dotted i") << "IT" << "it" << "IT";
    QTest::newRow("id keeps a dotless I") << "id" << "id" << "ID";
    QTest::newRow("mixed case") << "tr_TR" << "tr_tr" << "TR_TR";
    QTest::newRow("digits and signs unchanged") << "en-419" << "en-419" << "EN-419";
    // Ş and ş are an ordinary Unicode case pair, yet both directions must leave them alone: the
    // mapping covers ASCII letters and nothing else.
    const QString turkish_letters = QStringLiteral("İıŞş");
    QTest::newRow("non-ASCII letters unchanged") << turkish_letters << turkish_letters
                                                 << turkish_letters;
    QTest::newRow("empty") << "" << "" << "";
}

void TestOsServices::case_mapping_ignores_a_turkish_locale()
{
    QFETCH(QString, text);
    QFETCH(QString, lower);
    QFETCH(QString, upper);
    QCOMPARE(OsServices::ascii_lower(text), lower);
    QCOMPARE(OsServices::ascii_upper(text), upper);
}

void TestOsServices::language_code_comes_from_the_locale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("tr_TR") << "tr_TR" << "tr";
    QTest::newRow("en_US") << "en_US" << "en";
    QTest::newRow("upper-case language alone") << "EN" << "en";
    QTest::newRow("Italian in capitals") << "IT_IT" << "it";
    // An override holding an empty string differs from std::nullopt: it must come back as an empty
    // locale, not as the system's.
    QTest::newRow("empty locale") << "" << "";
}

void TestOsServices::language_code_comes_from_the_locale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    OsServices::set_device_locale_for_tests(locale);
    // The override has to come back unchanged, capitals included. Only the language code is cut at
    // the underscore and lowered, so "IT_IT" gives "it".
    QCOMPARE(OsServices::device_locale(), locale);
    QCOMPARE(OsServices::device_language_code(), language);
}

void TestOsServices::real_device_locale_returns_after_the_override()
{
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    OsServices::set_device_locale_for_tests(std::nullopt);
    // QLocale::system() is not affected by the Turkish default set for the run.
    QCOMPARE(OsServices::device_locale(), QLocale::system().name());
}

void TestOsServices::desktop_platform_is_not_mobile()
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    QCOMPARE(OsServices::platform_name(), QStringLiteral("Linux"));
#endif
    const QString platform = OsServices::platform_name();
    // Checks both directions: the two mobile names must report mobile, and any other name must
    // not.
    QCOMPARE(OsServices::is_mobile(),
             platform == QStringLiteral("Android") || platform == QStringLiteral("iOS"));
}

void TestOsServices::clipboard_round_trips_text()
{
    // İ lies outside Latin-1, so text squeezed through an 8-bit encoding would not survive the
    // trip.
    const QString code = QStringLiteral("ODA-İ42");
    OsServices::set_clipboard_text(code);
    QCOMPARE(OsServices::clipboard_text(), code);
}

void TestOsServices::open_url_is_captured_in_tests()
{
    OsServices::set_capture_urls_for_tests(true);
    const QUrl mail(QStringLiteral("mailto:support@example.com?subject=Kelvora%20help"));
    QVERIFY(OsServices::open_url(mail));
    QCOMPARE(OsServices::last_opened_url(), mail);

    // An empty URL is refused and must not replace the address captured before it.
    QVERIFY(!OsServices::open_url(QUrl()));
    QCOMPARE(OsServices::last_opened_url(), mail);
}

void TestOsServices::clocks_agree_and_move_forward()
{
    // The service is read between two readings of Qt's clock, which gives bounds without a guessed
    // tolerance.
    const qint64 before_msec = QDateTime::currentMSecsSinceEpoch();
    const qint64 msec = OsServices::unix_time_msec();
    const double seconds = OsServices::unix_time();
    const qint64 after_msec = QDateTime::currentMSecsSinceEpoch();
    QVERIFY(msec >= before_msec && msec <= after_msec);
    // The fraction has to survive: with a lower bound of 1.5 s, a value cut to 1 s would fail.
    QVERIFY(seconds >= before_msec / 1000.0 && seconds <= after_msec / 1000.0);

    const qint64 first_tick = OsServices::ticks_msec();
    QVERIFY(first_tick >= 0);
    // Equality is allowed because both readings can fall within one millisecond.
    QVERIFY(OsServices::ticks_msec() >= first_tick);
}

void TestOsServices::permissions_are_granted_on_desktop_unless_a_handler_decides()
{
    if (OsServices::is_mobile()) {
        QSKIP("Desktop rule");
    }
    QVERIFY(OsServices::request_permission(QStringLiteral("android.permission.INTERNET")));

    QStringList asked;
    OsServices::set_permission_handler([&](const QString& name) {
        asked.append(name);
        return false;
    });
    // The handler's false becomes the result, and the list shows that it was asked once, with the
    // name unchanged.
    QVERIFY(!OsServices::request_permission(QStringLiteral("CAMERA")));
    QCOMPARE(asked, QStringList{QStringLiteral("CAMERA")});
}

QTEST_MAIN(TestOsServices)
#include "tst_os_services.moc"

// A notification as the server may push it: every text of the record is one line and no longer
// than its field allows, whatever the message held.

#include "notifications/NotificationRecord.h"

#include <QTest>

using Json::JsonValue;

// The limits differ by field: 200 characters for titles and ids, 600 for messages and 120 for the
// map name.
class TestNotificationRecord : public QObject {
    Q_OBJECT

private slots:
    void server_texts_become_one_short_line_data();
    void server_texts_become_one_short_line();
};

void TestNotificationRecord::server_texts_become_one_short_line_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QString million(1000000, QLatin1Char('W'));
    QTest::newRow("a title of a million characters keeps 200")
        << QByteArray("titleTr") << million << QString(200, QLatin1Char('W'));
    QTest::newRow("a message of a million characters keeps 600")
        << QByteArray("messageEn") << million << QString(600, QLatin1Char('W'));
    QTest::newRow("a map name of a million characters keeps 120")
        << QByteArray("mapName") << million << QString(120, QLatin1Char('W'));
    QTest::newRow("an id of a million characters keeps 200")
        << QByteArray("id") << million << QString(200, QLatin1Char('W'));
    // Each break turns into one blank, and the blanks are neither merged nor trimmed away, so a
    // full 200 of them remain.
    QTest::newRow("a title of 20,000 line breaks is 200 blanks")
        << QByteArray("titleEn") << QString(20000, QLatin1Char('\n')) << QString(200, QLatin1Char(' '));
    // "\r\n" counts as two characters and leaves two blanks after "Kar"; the tab and the Unicode
    // line separator leave one each.
    QTest::newRow("a message of lines is one line")
        << QByteArray("messageTr") << QStringLiteral("Kar\r\nTopu\tSavaşı\u2028başladı")
        << QStringLiteral("Kar  Topu Savaşı başladı");
    QTest::newRow("a room name with a line separator")
        << QByteArray("roomName") << QStringLiteral("Oda\u2029Bir") << QStringLiteral("Oda Bir");
    // 199 letters and an emoji: the cut at 200 would split the emoji's surrogate pair.
    QTest::newRow("a cut never splits a surrogate pair")
        << QByteArray("titleTr") << QString(199, QLatin1Char('a')) + QStringLiteral("😀😀")
        << QString(199, QLatin1Char('a'));
    // Below the limit nothing may change, neither the emoji nor the Turkish letters.
    QTest::newRow("a short Turkish text stays as it is")
        << QByteArray("titleTr") << QStringLiteral("🔥 Yeni Oyun Kuruldu: Çığ Odası")
        << QStringLiteral("🔥 Yeni Oyun Kuruldu: Çığ Odası");
}

void TestNotificationRecord::server_texts_become_one_short_line()
{
    QFETCH(QByteArray, key);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    JsonValue source = {{"type", "notification"}, {"id", "n_1"}};
    // Overwrites the key if it is there already, so the "id" row replaces "n_1" with the long
    // text.
    source[key.toStdString()] = Json::from_qstring(value);
    const JsonValue record = NotificationRecord::normalise(source, QStringLiteral("fallback"), 1000);
    // Reads the field back through text(), so the check covers what a user of the record gets.
    QCOMPARE(NotificationRecord::text(record, key.constData()), expected);
}

// Runs the tests without creating an application object, so normalise() and text() have to work
// without one.
QTEST_APPLESS_MAIN(TestNotificationRecord)
#include "tst_notification_record.moc"

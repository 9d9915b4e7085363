// The start-up country lookup of the language service against the peer server on 127.0.0.1,
// standing in for the public IP-geolocation service.

#include "engine/os/OsServices.h"
#include "engine/storage/AtomicFile.h"
#include "peer/PeerServer.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Each wait ends as soon as its condition holds, so this limit costs time only on a failure. It
// lies below the 3500 ms default of make_manager(), so a lookup that ends only through its own
// timeout fails lookup_reply_decides().
constexpr int WAIT_MS = 3000;
// Compared with the request's path alone; the peer keeps the query apart, and
// lookup_reply_decides() checks that separately.
const QString LOOKUP_PATH = QStringLiteral("/json/");

}  // namespace

// Each test scripts the peer and sets the device locale before it builds a manager, because the
// lookup is already pending when the constructor returns. The answer is handled only while the
// event loop runs, so a test can read the start language and attach its spy in between. Peer and
// user data are new for every test, so no saved choice or recorded request carries over.
class TestLocaleLookup : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lookup_reply_decides_data();
    void lookup_reply_decides();
    void detected_language_is_not_saved_and_asked_again();
    void saved_choice_sends_no_lookup();
    void reply_after_the_player_chose_is_ignored_data();
    void reply_after_the_player_chose_is_ignored();
    void silent_service_times_out();
    void service_destroyed_with_the_lookup_in_flight();

private:
    // Needs the peer that init() started, since its address goes into the settings. The caller
    // owns the manager and destroys it before cleanup() takes the peer away.
    std::unique_ptr<LocaleManager> make_manager(int timeout_ms = 3500) const;
    QList<PeerHttpRequest> lookups() const;
    // Runs the event loop until a request of our own, answered after delay_ms, has come back:
    // anything the service was sent before it has been answered by then too.
    void round_trip(int delay_ms);

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _peer;
};

void TestLocaleLookup::initTestCase()
{
    // Loopback traffic must not go through a proxy the machine may name.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

void TestLocaleLookup::init()
{
    // Must exist before any manager is built: a settings.cfg in it decides the start language and
    // whether a lookup is sent at all.
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    _peer = std::make_unique<PeerServer>();
    QVERIFY(_peer->listen());
}

void TestLocaleLookup::cleanup()
{
    _peer.reset();
    // The override is static state that outlives the test object's members, so it has to be taken
    // back by hand.
    OsServices::set_device_locale_for_tests(std::nullopt);
    _user_data.reset();
}

std::unique_ptr<LocaleManager> TestLocaleLookup::make_manager(int timeout_ms) const
{
    LocaleManager::Settings settings;
    settings.country_lookup_base_url = _peer->base_http_url();
    settings.country_lookup_timeout_ms = timeout_ms;
    return std::make_unique<LocaleManager>(settings);
}

QList<PeerHttpRequest> TestLocaleLookup::lookups() const
{
    QList<PeerHttpRequest> found;
    for (const PeerHttpRequest& request : _peer->received_requests()) {
        // The peer also records the requests of round_trip(), which would otherwise spoil the
        // counts.
        if (request.path == LOOKUP_PATH) {
            found.append(request);
        }
    }
    return found;
}

void TestLocaleLookup::round_trip(int delay_ms)
{
    _peer->script_http_delayed("GET", "/round-trip", 200, "{}", {}, delay_ms);
    QNetworkAccessManager network;
    // Declared after the network manager and before the spy, so destruction runs spy, reply,
    // manager, and the reply never outlives the manager that made it.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(_peer->base_http_url() + "/round-trip"))));
    QSignalSpy done(reply.get(), &QNetworkReply::finished);
    // A failure here marks the test as failed but returns only from this helper; the calling test
    // runs on.
    QVERIFY(done.wait(WAIT_MS));
}

void TestLocaleLookup::lookup_reply_decides_data()
{
    QTest::addColumn<QString>("device_locale");
    QTest::addColumn<int>("status");  // 0: nothing scripted, the peer answers 404
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("lang");

    QTest::newRow("TR switches an English device to Turkish") << "en_US" << 200 << QByteArray(R"({"countryCode":"TR"})")
                                                              << "tr";
    QTest::newRow("DE switches a Turkish device to English") << "tr_TR" << 200 << QByteArray(R"({"countryCode":"DE"})")
                                                             << "en";
    QTest::newRow("TR on a Turkish device changes nothing") << "tr_TR" << 200 << QByteArray(R"({"countryCode":"TR"})")
                                                            << "tr";
    QTest::newRow("lower-case country_code tr") << "en_US" << 200 << QByteArray(R"({"country_code":"tr"})") << "tr";
    QTest::newRow("countryCode wins over country_code")
        << "tr_TR" << 200 << QByteArray(R"({"countryCode":"US","country_code":"TR"})") << "en";
    // The first key counts as soon as it is present, even when empty: US from the second key would
    // have given "en", yet "tr" stays.
    QTest::newRow("empty countryCode hides country_code")
        << "tr_TR" << 200 << QByteArray(R"({"countryCode":"","country_code":"US"})") << "tr";
    QTest::newRow("empty code changes nothing") << "tr_TR" << 200 << QByteArray(R"({"countryCode":""})") << "tr";
    QTest::newRow("no code changes nothing") << "tr_TR" << 200 << QByteArray(R"({"status":"success"})") << "tr";
    QTest::newRow("code that is no text changes nothing") << "tr_TR" << 200 << QByteArray(R"({"countryCode":49})")
                                                          << "tr";
    QTest::newRow("404 changes nothing") << "tr_TR" << 0 << QByteArray() << "tr";
    QTest::newRow("500 with a code changes nothing") << "tr_TR" << 500 << QByteArray(R"({"countryCode":"DE"})") << "tr";
    // Only status 200 is taken, not every 2xx: the body names TR, but the English device stays
    // English.
    QTest::newRow("201 with a code changes nothing") << "en_US" << 201 << QByteArray(R"({"countryCode":"TR"})") << "en";
    QTest::newRow("garbage body changes nothing") << "tr_TR" << 200 << QByteArray("<html>rate limited</html>") << "tr";
    QTest::newRow("JSON array changes nothing") << "tr_TR" << 200 << QByteArray(R"([{"countryCode":"DE"}])") << "tr";
    QTest::newRow("empty body changes nothing") << "en_US" << 200 << QByteArray() << "en";
    // The answer is a few bytes; 16 KB is the most the client reads of it.
    const auto padded = [](int size) {
        // The prefix is 27 bytes and the closing quote and brace are 2, so 15 KB (15360 bytes)
        // takes 15331 spaces. The result is valid JSON of exactly the wanted size.
        QByteArray body = R"({"countryCode":"TR","pad":")";
        body += QByteArray(size - body.size() - 2, ' ');
        return body + "\"}";
    };
    QTest::newRow("an answer of 15 KB is read") << "en_US" << 200 << padded(15 * 1024) << "tr";
    // 17408 bytes are over the limit of 16384. The country code stands in the first bytes, so "en"
    // shows that the size alone makes the answer void.
    QTest::newRow("an answer of 17 KB changes nothing") << "en_US" << 200 << padded(17 * 1024) << "en";
    QTest::newRow("an answer of 8 MB changes nothing") << "en_US" << 200 << padded(8 * 1024 * 1024) << "en";
}

void TestLocaleLookup::lookup_reply_decides()
{
    QFETCH(QString, device_locale);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, lang);

    if (status != 0) {
        _peer->script_http("GET", LOOKUP_PATH, status, body, {{"Content-Type", "application/json"}});
    }
    OsServices::set_device_locale_for_tests(device_locale);
    auto manager = make_manager();
    // Read before the event loop runs, so this is still the language the device locale gave, not
    // the one from the reply.
    const QString start_lang = manager->current_lang();
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);
    QVERIFY(manager->is_country_lookup_pending());
    QTRY_VERIFY_WITH_TIMEOUT(!manager->is_country_lookup_pending(), WAIT_MS);

    const QList<PeerHttpRequest> sent = lookups();
    // Also guards the first() calls below, since a failed comparison leaves the test before an
    // empty list is touched.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QStringLiteral("GET"));
    QCOMPARE(sent.first().query.toString(), QStringLiteral("fields=countryCode"));

    QCOMPARE(manager->current_lang(), lang);
    // TR on a Turkish device is a valid answer that changes nothing, so it must not emit the
    // signal either.
    if (lang == start_lang) {
        QCOMPARE(changed.count(), 0);
    } else {
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), lang);
    }
}

void TestLocaleLookup::detected_language_is_not_saved_and_asked_again()
{
    _peer->script_http("GET", LOOKUP_PATH, 200, R"({"countryCode":"DE"})");
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    auto manager = make_manager();
    // The device starts in Turkish, so "en" can come only from the reply.
    QTRY_COMPARE_WITH_TIMEOUT(manager->current_lang(), QStringLiteral("en"), WAIT_MS);
    QVERIFY(!QFile::exists(_user_data->file("settings.cfg")));

    // A plain assignment would build the second manager while the first is still alive.
    manager.reset();
    manager = make_manager();
    // Back to the device's language: the detected "en" did not survive the first manager.
    QCOMPARE(manager->current_lang(), QStringLiteral("tr"));
    QVERIFY(manager->is_country_lookup_pending());
    QTRY_COMPARE_WITH_TIMEOUT(manager->current_lang(), QStringLiteral("en"), WAIT_MS);
    QCOMPARE(lookups().size(), 2);
}

void TestLocaleLookup::saved_choice_sends_no_lookup()
{
    // The saved language is English and both this reply and the device say Turkish, so a lookup
    // sent by mistake or an ignored file would show as "tr".
    _peer->script_http("GET", LOOKUP_PATH, 200, R"({"countryCode":"TR"})");
    QVERIFY(AtomicFile::write(_user_data->file("settings.cfg"), "[locale]\nlang=\"en\"\n"));
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    auto manager = make_manager();
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);
    QCOMPARE(manager->current_lang(), QStringLiteral("en"));
    QVERIFY(!manager->is_country_lookup_pending());

    // That no request was sent can be judged only after the event loop has had time to send one.
    round_trip(0);
    QCOMPARE(lookups().size(), 0);
    QCOMPARE(manager->current_lang(), QStringLiteral("en"));
    QCOMPARE(changed.count(), 0);
}

void TestLocaleLookup::reply_after_the_player_chose_is_ignored_data()
{
    QTest::addColumn<QString>("device_locale");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("chosen");

    // Here the choice changes en to tr and DE would turn it back. In the second row the choice
    // equals the current language, so it emits nothing, but it must still keep DE from switching
    // to English.
    QTest::newRow("player switched, reply points back") << "en_US" << QByteArray(R"({"countryCode":"DE"})") << "tr";
    QTest::newRow("player confirmed the current language") << "tr_TR" << QByteArray(R"({"countryCode":"DE"})") << "tr";
}

void TestLocaleLookup::reply_after_the_player_chose_is_ignored()
{
    QFETCH(QString, device_locale);
    QFETCH(QByteArray, body);
    QFETCH(QString, chosen);

    constexpr int REPLY_DELAY_MS = 300;
    _peer->script_http_delayed("GET", LOOKUP_PATH, 200, body, {}, REPLY_DELAY_MS);
    OsServices::set_device_locale_for_tests(device_locale);
    auto manager = make_manager();
    // Has to be worked out before set_language(), after which the two are equal in both rows.
    const bool switches = manager->current_lang() != chosen;
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);
    // The question has reached the service before the player chooses.
    QTRY_COMPARE_WITH_TIMEOUT(lookups().size(), 1, WAIT_MS);

    manager->set_language(chosen);
    // The lookup was asked first and is answered after 300 ms, this request after 600 ms, so the
    // late reply has come in before the checks below.
    round_trip(REPLY_DELAY_MS * 2);

    QCOMPARE(manager->current_lang(), chosen);
    QVERIFY(!manager->is_country_lookup_pending());
    // The one signal allowed is the player's own switch; a reply that was applied would add
    // another.
    QCOMPARE(changed.count(), switches ? 1 : 0);
}

void TestLocaleLookup::silent_service_times_out()
{
    // The reply is due after 2000 ms and the timeout is 200 ms. The bound of 1500 ms below lies
    // between them, so passing it means that the timeout ended the lookup, not the reply.
    _peer->script_http_delayed("GET", LOOKUP_PATH, 200, R"({"countryCode":"TR"})", {}, 2000);
    OsServices::set_device_locale_for_tests(QStringLiteral("en_US"));
    QElapsedTimer clock;
    clock.start();
    auto manager = make_manager(200);
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);
    QTRY_VERIFY_WITH_TIMEOUT(!manager->is_country_lookup_pending(), WAIT_MS);
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(manager->current_lang(), QStringLiteral("en"));
    QCOMPARE(changed.count(), 0);
}

void TestLocaleLookup::service_destroyed_with_the_lookup_in_flight()
{
    _peer->script_http_delayed("GET", LOOKUP_PATH, 200, R"({"countryCode":"TR"})", {}, 200);
    OsServices::set_device_locale_for_tests(QStringLiteral("en_US"));
    auto manager = make_manager();
    // Once the peer has the request, its reply is still up to 200 ms away, so the reset below hits
    // a lookup that is truly under way.
    QTRY_COMPARE_WITH_TIMEOUT(lookups().size(), 1, WAIT_MS);
    manager.reset();
    QCOMPARE(LocaleManager::get(), nullptr);
    // Runs the event loop past the moment the reply falls due, 400 ms against 200, so a callback
    // into the destroyed manager would show up here.
    round_trip(400);
}

QTEST_GUILESS_MAIN(TestLocaleLookup)
#include "tst_locale_lookup.moc"

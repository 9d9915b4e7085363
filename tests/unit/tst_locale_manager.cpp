// The language service without a network: the start-up choice, switching and saving, text
// fallbacks, and the texts it rewrites at run time (room names, match events, nicknames).

#include "engine/os/OsServices.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"
#include "ui/TextTable.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// No lookup address: the start-up lookup is never sent, whatever the start-up choice is.
std::unique_ptr<LocaleManager> make_manager()
{
    LocaleManager::Settings settings;
    settings.country_lookup_base_url.clear();
    return std::make_unique<LocaleManager>(settings);
}

// Starts a service in the given language, chosen by the device so that nothing is saved.
std::unique_ptr<LocaleManager> manager_in(const QString& lang)
{
    // Only "tr" gives a Turkish device; any other argument gives an English one. The locale is set
    // before the service is built, because the language is already settled when construction ends.
    // A language saved in settings.cfg would win over the device, so callers use this helper while
    // no choice is saved.
    OsServices::set_device_locale_for_tests(lang == QLatin1String("tr") ? QStringLiteral("tr_TR")
                                                                       : QStringLiteral("en_US"));
    return make_manager();
}

}  // namespace

// Qt Test runs init before and cleanup after each test function, and again for each data row, so
// no row sees the settings file or the service of another. A slot whose name ends in _data fills
// the table for the slot of the same name without that ending, so both must be renamed together.
class TestLocaleManager : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startup_language_data();
    void startup_language();
    void set_language_data();
    void set_language();
    void set_language_keeps_other_settings();
    void set_language_keeps_the_readable_lines_of_a_damaged_file();
    void set_language_without_a_writable_folder_still_switches();
    void toggle_language_alternates_and_captions_follow();
    void text_fallbacks_data();
    void text_fallbacks();
    void t_reads_the_current_language_data();
    void t_reads_the_current_language();
    void localize_room_name_data();
    void localize_room_name();
    void localize_event_message_data();
    void localize_event_message();
    void random_nickname_pattern_data();
    void random_nickname_pattern();

private:
    // Usable only between init and cleanup, while _user_data points to a folder.
    QString settings_path() const { return _user_data->file(QStringLiteral("settings.cfg")); }
    void write_settings(const QByteArray& bytes) const;

    // Replaced for each run, so that a settings file written by one row cannot decide the start-up
    // language of the next.
    std::unique_ptr<TempUserData> _user_data;
};

// A failed check here makes Qt Test skip the test function, so no test runs without its own
// folder.
void TestLocaleManager::init()
{
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
}

// The device locale set for a test outlives the service it was meant for, so it is taken back
// here, and this also happens after a failed check. Without that, a test that sets no locale
// itself would start with the one left by the test before it.
void TestLocaleManager::cleanup()
{
    OsServices::set_device_locale_for_tests(std::nullopt);
    _user_data.reset();
}

// The bytes go in as they are, without ConfigFile, so that tests can also store damaged files. A
// failed QVERIFY returns from this helper only; the calling test is marked as failed but goes on.
void TestLocaleManager::write_settings(const QByteArray& bytes) const
{
    QVERIFY(AtomicFile::write(settings_path(), bytes));
}

void TestLocaleManager::startup_language_data()
{
    QTest::addColumn<QByteArray>("settings");  // empty: no settings file
    QTest::addColumn<QString>("device_locale");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("needs_lookup");

    // Qt Test stores a plain string literal as a QString, so each value in a QByteArray column has
    // to be a QByteArray already, while the QString columns can take literals.
    const QByteArray none;
    // An accepted saved language beats the device and is the one case that needs no country
    // lookup. The device differs from the saved language in these rows, so the result shows which
    // of the two was used.
    QTest::newRow("saved en on a Turkish device") << QByteArray("[locale]\nlang=\"en\"\n") << "tr_TR" << "en" << false;
    QTest::newRow("saved tr on an English device") << QByteArray("[locale]\nlang=\"tr\"\n") << "en_US" << "tr" << false;
    QTest::newRow("saved tr among other sections")
        << QByteArray("[user]\nnickname=\"Ali\"\n\n[locale]\nlang=\"tr\"\n\n[audio]\nmuted=true\n") << "de_DE" << "tr"
        << false;
    // Without a saved choice, the device decides for now and the lookup is still wanted. A locale
    // counts as Turkish when it is "tr" alone or ends in "_tr" or "-tr", in any case. The region
    // is enough: en_TR starts in Turkish although its language part is English.
    QTest::newRow("no file, Turkish device") << none << "tr_TR" << "tr" << true;
    QTest::newRow("no file, en_TR ends with _tr") << none << "en_TR" << "tr" << true;
    QTest::newRow("no file, en-TR ends with -tr") << none << "en-TR" << "tr" << true;
    QTest::newRow("no file, language code tr alone") << none << "tr" << "tr" << true;
    QTest::newRow("no file, upper-case TR_TR") << none << "TR_TR" << "tr" << true;
    QTest::newRow("no file, English device") << none << "en_US" << "en" << true;
    QTest::newRow("no file, German device") << none << "de_DE" << "en" << true;
    QTest::newRow("no file, de_AT is not Turkish") << none << "de_AT" << "en" << true;
    // The saved value must be exactly "en" or "tr" in lower case. set_language is more lenient and
    // takes "TR" too, but it stores the lower-case form, so its own files pass this test.
    QTest::newRow("saved upper-case TR is no choice") << QByteArray("[locale]\nlang=\"TR\"\n") << "en_US" << "en" << true;
    QTest::newRow("saved de is no choice") << QByteArray("[locale]\nlang=\"de\"\n") << "tr_TR" << "tr" << true;
    QTest::newRow("saved number is no choice") << QByteArray("[locale]\nlang=1\n") << "en_US" << "en" << true;
    QTest::newRow("other sections only") << QByteArray("[user]\nnickname=\"Ali\"\n") << "tr_TR" << "tr" << true;
    // The section header lacks its closing bracket, so the lang line below it belongs to no
    // [locale] section. The device is Turkish, so an "en" wrongly taken from that line would show.
    QTest::newRow("unparsable file is no choice") << QByteArray("[locale\nlang=\"en\"\n") << "tr_TR" << "tr" << true;
}

void TestLocaleManager::startup_language()
{
    QFETCH(QByteArray, settings);
    QFETCH(QString, device_locale);
    QFETCH(QString, lang);
    QFETCH(bool, needs_lookup);

    // Rows with empty settings must start with no file at all, not with an empty one, so that the
    // check at the end can tell whether the service created it.
    if (!settings.isEmpty()) {
        write_settings(settings);
    }
    OsServices::set_device_locale_for_tests(device_locale);

    // The choice is asked for before any service exists, and the service built next must come to
    // the same language from the same file and device.
    const LocaleManager::StartupChoice choice = LocaleManager::startup_choice();
    QCOMPARE(choice.lang, lang);
    QCOMPARE(choice.needs_country_lookup, needs_lookup);

    auto manager = make_manager();
    QCOMPARE(manager->current_lang(), lang);
    // The service registers itself on construction and get() hands out that instance. The end of
    // this test checks the other half: once the service is destroyed, get() gives null and not a
    // dangling pointer.
    QCOMPARE(LocaleManager::get(), manager.get());
    // The start-up choice never writes the settings file.
    const std::optional<QByteArray> after = AtomicFile::read(settings_path());
    if (settings.isEmpty()) {
        QVERIFY(!after.has_value());
    } else {
        // The comparison is byte for byte, so even the unparsable file must be left as it was and
        // not be repaired or reformatted at start-up.
        QCOMPARE(after.value_or(QByteArray()), settings);
    }
    manager.reset();
    QCOMPARE(LocaleManager::get(), nullptr);
}

void TestLocaleManager::set_language_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("changes");

    // The requested code is matched without regard to case, and the lower-case form is what
    // becomes current, is announced and is saved: "EN" ends up as "en".
    QTest::newRow("EN while Turkish switches") << "tr" << "EN" << "en" << true;
    QTest::newRow("tr while English switches") << "en" << "tr" << "tr" << true;
    QTest::newRow("TR while English switches") << "en" << "TR" << "tr" << true;
    QTest::newRow("the current language does nothing") << "tr" << "tr" << "tr" << false;
    QTest::newRow("the current language in capitals does nothing") << "en" << "EN" << "en" << false;
    QTest::newRow("de does nothing") << "tr" << "de" << "tr" << false;
    QTest::newRow("empty code does nothing") << "en" << "" << "en" << false;
    // Blanks are not trimmed, so " en" is an unknown code and is ignored just like "de".
    QTest::newRow("padded code does nothing") << "tr" << " en" << "tr" << false;
}

void TestLocaleManager::set_language()
{
    QFETCH(QString, start);
    QFETCH(QString, requested);
    QFETCH(QString, lang);
    QFETCH(bool, changes);

    auto manager = manager_in(start);
    QCOMPARE(manager->current_lang(), start);
    // The spy is attached after construction, so it counts only what set_language sends.
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);
    manager->set_language(requested);
    QCOMPARE(manager->current_lang(), lang);

    // A request that changes nothing must not save either. The start language came from the device
    // here, and writing it would turn that guess into a saved choice which stops the country
    // lookup at the next start.
    if (!changes) {
        QCOMPARE(changed.count(), 0);
        QVERIFY(!QFile::exists(settings_path()));
        return;
    }
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), lang);
    ConfigFile saved;
    QCOMPARE(saved.load(settings_path()), ConfigFile::LoadResult::Ok);
    // Comparing the QVariant checks that the value was stored as text, the only kind that start-up
    // accepts.
    QCOMPARE(saved.get_value(QStringLiteral("locale"), QStringLiteral("lang")), QVariant(lang));

    // Asking again for the language now in use changes nothing.
    manager->set_language(requested);
    QCOMPARE(changed.count(), 1);

    // The next start begins in the saved language whatever the device says.
    manager.reset();
    // The device now says the opposite of the saved language: after a switch to "en" it reports
    // tr_TR. The right result can therefore only come from the settings file.
    OsServices::set_device_locale_for_tests(lang == QLatin1String("tr") ? QStringLiteral("en_US")
                                                                       : QStringLiteral("tr_TR"));
    QCOMPARE(make_manager()->current_lang(), lang);
}

void TestLocaleManager::set_language_keeps_other_settings()
{
    // The saved "tr" decides the start, so no device locale is needed. The "other" key shares its
    // section with "lang" to show that the save replaces one value and not the whole section.
    write_settings("[user]\nnickname=\"Buzul_Kurt512\"\n\n[locale]\nlang=\"tr\"\nother=\"kept\"\n\n"
                   "[audio]\nmuted=true\n");
    auto manager = make_manager();
    manager->set_language(QStringLiteral("en"));

    ConfigFile saved;
    QCOMPARE(saved.load(settings_path()), ConfigFile::LoadResult::Ok);
    // The order of the sections is compared too, so a save may not rearrange the file.
    QCOMPARE(saved.sections(), QStringList({"user", "locale", "audio"}));
    QCOMPARE(saved.get_text("user", "nickname"), QStringLiteral("Buzul_Kurt512"));
    QCOMPARE(saved.get_text("locale", "lang"), QStringLiteral("en"));
    QCOMPARE(saved.get_text("locale", "other"), QStringLiteral("kept"));
    QCOMPARE(saved.get_value("audio", "muted"), QVariant(true));
}

void TestLocaleManager::set_language_keeps_the_readable_lines_of_a_damaged_file()
{
    // The nickname line is readable and the last line is a section header without its closing
    // bracket. The file as a whole does not parse, yet the save must start from what could be read
    // of it.
    const QByteArray damaged("[user]\nnickname=\"Ali\"\n[broken\n");
    write_settings(damaged);
    // The file holds no language, so the device has to make the start Turkish. On an English
    // device the request for "en" would be no change, and nothing would be announced or saved.
    OsServices::set_device_locale_for_tests(QStringLiteral("tr_TR"));
    auto manager = make_manager();
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);
    manager->set_language(QStringLiteral("en"));
    QCOMPARE(changed.count(), 1);

    // The line that cannot be read is dropped; the others are not lost with it.
    ConfigFile saved;
    // A result of Ok means the rewritten file parses completely, so the damaged header is gone
    // from it.
    QCOMPARE(saved.load(settings_path()), ConfigFile::LoadResult::Ok);
    QCOMPARE(saved.get_text("user", "nickname"), QStringLiteral("Ali"));
    QCOMPARE(saved.get_text("locale", "lang"), QStringLiteral("en"));
    // The settings file must be alone in the folder, so the save may leave no temporary file or
    // second copy beside it.
    QCOMPARE(QDir(_user_data->path()).entryList(QDir::Files), QStringList{"settings.cfg"});
}

void TestLocaleManager::set_language_without_a_writable_folder_still_switches()
{
    // /dev/null is a device and not a folder, so no path below it can be created, whatever rights
    // the user running the test has. The root is moved before the service is built, so that its
    // start-up read already meets the missing folder.
    UserData::set_root_for_tests(QStringLiteral("/dev/null/no-user-data"));
    auto manager = manager_in(QStringLiteral("tr"));
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);
    manager->set_language(QStringLiteral("en"));
    // The switch and its signal do not depend on the save: when nothing can be written, the
    // language still holds for as long as this service lives.
    QCOMPARE(manager->current_lang(), QStringLiteral("en"));
    QCOMPARE(changed.count(), 1);
}

void TestLocaleManager::toggle_language_alternates_and_captions_follow()
{
    auto manager = manager_in(QStringLiteral("tr"));
    // The caption names the current language first. It is an ordinary entry of the text table
    // under "lang_btn", so it follows each switch without being set by anyone.
    QCOMPARE(manager->get_lang_button_text(), QStringLiteral("TR | EN"));
    QSignalSpy changed(manager.get(), &LocaleManager::language_changed);

    manager->toggle_language();
    QCOMPARE(manager->current_lang(), QStringLiteral("en"));
    QCOMPARE(manager->get_lang_button_text(), QStringLiteral("EN | TR"));
    QCOMPARE(manager->get_lang_button_text(), manager->t(QStringLiteral("lang_btn")));

    manager->toggle_language();
    QCOMPARE(manager->current_lang(), QStringLiteral("tr"));
    QCOMPARE(manager->get_lang_button_text(), manager->t(QStringLiteral("lang_btn")));

    // Two toggles give exactly two signals, each carrying the language just switched to: first
    // "en", then "tr".
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("en"));
    QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("tr"));
}

void TestLocaleManager::text_fallbacks_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // The lookup tries the requested language, then Turkish, then gives back the key itself.
    // English is never a fallback, which is why "en_only" asked for in Turkish reads as the bare
    // key.
    QTest::newRow("English text") << "en" << "both" << "both-en";
    QTest::newRow("Turkish text") << "tr" << "both" << "both-tr";
    QTest::newRow("missing in English reads Turkish") << "en" << "tr_only" << "tr_only-tr";
    QTest::newRow("missing in both reads the key") << "en" << "nowhere" << "nowhere";
    QTest::newRow("missing in Turkish reads the key") << "tr" << "en_only" << "en_only";
    QTest::newRow("unknown language reads Turkish") << "de" << "both" << "both-tr";
    QTest::newRow("unknown language, key missing") << "de" << "nowhere" << "nowhere";
}

void TestLocaleManager::text_fallbacks()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QString, text);

    // A small table made here keeps the test independent of the real texts. Each value is built
    // from its key and language, so a wrong result such as "both-tr" shows at once which entry
    // answered.
    TextTable::Translations table;
    table.insert("tr", {{"both", "both-tr"}, {"tr_only", "tr_only-tr"}});
    table.insert("en", {{"both", "both-en"}, {"en_only", "en_only-en"}});
    QCOMPARE(TextTable::lookup(table, lang, key), text);
}

void TestLocaleManager::t_reads_the_current_language_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");

    // The blank is part of the stored text, so trimming texts on loading or reading would break
    // this row.
    QTest::newRow("suffix keeps its leading blank in English") << "en" << "arena_you_suffix" << " (YOU)";
    QTest::newRow("suffix in Turkish") << "tr" << "arena_you_suffix" << " (SEN)";
    QTest::newRow("Turkish letters") << "tr" << "arena_eliminated" << QStringLiteral("ELENDİN!");
    QTest::newRow("unknown key reads as itself") << "en" << "no_such_key" << "no_such_key";
    // An empty key is not in the table and falls through to the key itself, which gives an empty
    // text.
    QTest::newRow("empty key reads as itself") << "tr" << "" << "";
}

void TestLocaleManager::t_reads_the_current_language()
{
    QFETCH(QString, lang);
    QFETCH(QString, key);
    QFETCH(QString, text);

    auto manager = manager_in(lang);
    QCOMPARE(manager->t(key), text);
}

void TestLocaleManager::localize_room_name_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("name");

    // Only the bracketed tag is translated; the rest of the name stays as it came.
    QTest::newRow("official in Turkish") << "tr" << "Dazudoziz Arena #1 [Official]"
                                         << "Dazudoziz Arena #1 [Resmi Sunucu]";
    QTest::newRow("casual in Turkish") << "tr" << "Buz Kapışması [Casual]" << QStringLiteral("Buz Kapışması [Serbest Maç]");
    // The rewrite works in both directions, so a name that already carries Turkish tags can be
    // shown in English. A tag already in the current language is left alone, so localizing a name
    // twice does no harm.
    QTest::newRow("Turkish official back to English") << "en" << "Dazudoziz Arena #1 [Resmi Sunucu]"
                                                      << "Dazudoziz Arena #1 [Official]";
    QTest::newRow("Turkish casual back to English") << "en" << QStringLiteral("Oda [Serbest Maç]") << "Oda [Casual]";
    QTest::newRow("every tag is replaced") << "tr" << "[Official] A [Casual] B [Official]"
                                           << QStringLiteral("[Resmi Sunucu] A [Serbest Maç] B [Resmi Sunucu]");
    QTest::newRow("English tags stay in English") << "en" << "Room [Official] [Casual]" << "Room [Official] [Casual]";
    QTest::newRow("Turkish tags stay in Turkish") << "tr" << QStringLiteral("Oda [Resmi Sunucu]")
                                                  << QStringLiteral("Oda [Resmi Sunucu]");
    QTest::newRow("tag without brackets is left") << "tr" << "Official Casual" << "Official Casual";
    QTest::newRow("tags are case sensitive") << "tr" << "Oda [official]" << "Oda [official]";
}

void TestLocaleManager::localize_room_name()
{
    QFETCH(QString, lang);
    QFETCH(QString, raw);
    QFETCH(QString, name);

    auto manager = manager_in(lang);
    QCOMPARE(manager->localize_room_name(raw), name);
}

void TestLocaleManager::localize_event_message_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("event");
    QTest::addColumn<QString>("line");

    // The snowflake is two code points: U+2744 and the variation selector U+FE0F, which asks for
    // the emoji form. The expected lines contain both, so leaving out the selector makes the
    // comparison fail although the text may look the same.
    const QString snow = QStringLiteral("\u2744\uFE0F");
    // A match start is the one event here whose line is replaced in English as well: the incoming
    // "Match started!" is shown in neither language.
    QTest::newRow("match start in Turkish")
        << "tr" << QByteArray(R"({"type":"match_start","msg":"Match started!"})")
        << snow + QStringLiteral(" Yeni maç başladı! Başarılar!");
    QTest::newRow("match start in English")
        << "en" << QByteArray(R"({"type":"match_start","msg":"Match started!"})")
        << snow + QStringLiteral(" New match started! Good luck!");
    // An empty or absent msg gives an empty line before the type matters, so even the fixed match
    // start text is not shown.
    QTest::newRow("match start without msg in Turkish") << "tr" << QByteArray(R"({"type":"match_start","msg":""})") << "";
    QTest::newRow("match start without msg in English") << "en" << QByteArray(R"({"type":"match_start"})") << "";
    QTest::newRow("join Penguins") << "tr" << QByteArray(R"({"type":"join","msg":"Ali joined Penguins!"})")
                                   << QStringLiteral("Ali Penguenler takımına katıldı!");
    QTest::newRow("join Seals") << "tr" << QByteArray(R"({"type":"join","msg":"Ali joined Seals!"})")
                                << QStringLiteral("Ali Foklar takımına katıldı!");
    QTest::newRow("join in English unchanged") << "en" << QByteArray(R"({"type":"join","msg":"Ali joined Seals!"})")
                                               << "Ali joined Seals!";
    QTest::newRow("leave") << "tr" << QByteArray(R"({"type":"leave","msg":"Ali left the match."})")
                           << QStringLiteral("Ali maçtan ayrıldı.");
    QTest::newRow("kill joins the names with a snowflake")
        << "tr" << QByteArray(R"({"type":"kill","msg":"Ali tagged out Veli"})") << "Ali " + snow + " Veli";
    QTest::newRow("kill in English unchanged") << "en" << QByteArray(R"({"type":"kill","msg":"Ali tagged out Veli"})")
                                               << "Ali tagged out Veli";
    // The phrase to replace depends on the type: "tagged out" is rewritten for a kill and stays
    // untouched in a leave event.
    QTest::newRow("kill phrase only for kills") << "tr" << QByteArray(R"({"type":"leave","msg":"Ali tagged out Veli"})")
                                                << "Ali tagged out Veli";
    QTest::newRow("match end Penguins") << "tr"
                                        << QByteArray(R"({"type":"match_end","msg":"Match ended! Winner: Penguins!"})")
                                        << QStringLiteral("Maç bitti! Kazanan: Penguenler!");
    QTest::newRow("match end Seals") << "tr" << QByteArray(R"({"type":"match_end","msg":"Match ended! Winner: Seals!"})")
                                     << QStringLiteral("Maç bitti! Kazanan: Foklar!");
    // A draw gets a sentence of its own, because the winner sentence with a translated team name
    // would not fit it.
    QTest::newRow("match end draw") << "tr" << QByteArray(R"({"type":"match_end","msg":"Match ended! Winner: Draw!"})")
                                    << QStringLiteral("Maç berabere bitti!");
    // Turkish needs another word order, so the line is rebuilt and not merely replaced word by
    // word: the player's name stays in front, the reason follows, and the translated team comes
    // after it.
    QTest::newRow("balance to Penguins")
        << "tr" << QByteArray(R"({"type":"team_balance","msg":"Bot_3 was transferred to Penguins to balance teams!"})")
        << QStringLiteral("Bot_3 takımları eşitlemek için Penguenler takımına aktarıldı!");
    QTest::newRow("balance to Seals")
        << "tr" << QByteArray(R"({"type":"team_balance","msg":"Ali was transferred to Seals to balance teams!"})")
        << QStringLiteral("Ali takımları eşitlemek için Foklar takımına aktarıldı!");
    // The Turkish line is fixed and names no player, so "Ali" is lost here, while the English line
    // keeps the name.
    QTest::newRow("respawn in Turkish") << "tr" << QByteArray(R"({"type":"respawn","msg":"Ali respawned"})")
                                        << QStringLiteral("Oyuncu yeniden doğdu");
    QTest::newRow("respawn in English unchanged") << "en" << QByteArray(R"({"type":"respawn","msg":"Ali respawned"})")
                                                  << "Ali respawned";
    QTest::newRow("respawn without msg") << "tr" << QByteArray(R"({"type":"respawn"})") << "";
    QTest::newRow("other type unchanged") << "tr" << QByteArray(R"({"type":"pickup","msg":"Ali joined Penguins!"})")
                                          << "Ali joined Penguins!";
    QTest::newRow("no type unchanged") << "tr" << QByteArray(R"({"msg":"Hello"})") << "Hello";
    // The number 42 is not turned into text; a msg of the wrong type counts as missing.
    QTest::newRow("msg that is no text is empty") << "tr" << QByteArray(R"({"type":"join","msg":42})") << "";
    QTest::newRow("event that is no object is empty") << "tr" << QByteArray(R"(["join","x"])") << "";
}

void TestLocaleManager::localize_event_message()
{
    QFETCH(QString, lang);
    QFETCH(QByteArray, event);
    QFETCH(QString, line);

    auto manager = manager_in(lang);
    const Json::JsonValue ev = Json::parse(event);
    // A mistyped row must fail here. Otherwise a broken event could pass as one of the rows that
    // expect an empty line.
    QVERIFY(!ev.is_discarded());
    QCOMPARE(manager->localize_event_message(ev), line);
}

void TestLocaleManager::random_nickname_pattern_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("prefixes");
    QTest::addColumn<QStringList>("beasts");

    // These lists repeat the service's words, so a word added, removed or respelled there must be
    // changed here too. Their order does not matter, since they are only joined into a pattern and
    // counted.
    QTest::newRow("Turkish words") << "tr"
                                   << QStringList{"Kutup", "Buzul", "Fırtına", "Buz", "Arktik", "Kar", "Puslu", "Donmuş",
                                                  "Sibirya", "Alp"}
                                   << QStringList{"Penguen", "Fok", "Avcı", "Savaşçı", "Keskinci", "Reis", "Lider",
                                                  "Kurt", "Şampiyon", "Gladyatör"};
    QTest::newRow("English words") << "en"
                                   << QStringList{"Arctic", "Glacier", "Storm", "Frost", "Polar", "Snow", "Misty",
                                                  "Frozen", "Blizzard", "Alpine"}
                                   << QStringList{"Penguin", "Seal", "Hunter", "Warrior", "Sniper", "Chief", "Leader",
                                                  "Wolf", "Champion", "Gladiator"};
}

void TestLocaleManager::random_nickname_pattern()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, prefixes);
    QFETCH(QStringList, beasts);

    // "Buzul_Kurt512" splits into "Buzul", "Kurt" and "512". The words hold no characters special
    // to regular expressions, so they are joined without escaping. "Buz" listed beside "Buzul" is
    // no problem, because the underscore must follow the whole prefix.
    const QRegularExpression pattern(QStringLiteral("^(%1)_(%2)([0-9]{3})$").arg(prefixes.join(u'|'), beasts.join(u'|')));
    auto manager = manager_in(lang);
    QSet<QString> seen_prefixes;
    QSet<QString> seen_beasts;
    QSet<QString> names;
    for (int i = 0; i < 1000; ++i) {
        const QString name = manager->generate_random_nickname();
        const QRegularExpressionMatch match = pattern.match(name);
        QVERIFY2(match.hasMatch(), qPrintable(name));
        const int number = match.captured(3).toInt();
        // The pattern alone would let "007" through; the number has to start at 100.
        QVERIFY2(number >= 100 && number <= 999, qPrintable(name));
        seen_prefixes.insert(match.captured(1));
        seen_beasts.insert(match.captured(2));
        names.insert(name);
    }
    // Every word is drawn: a list cut short or a fixed pick would leave words out.
    QCOMPARE(seen_prefixes.size(), prefixes.size());
    QCOMPARE(seen_beasts.size(), beasts.size());
    // Ten prefixes, ten beasts and 900 numbers make 90,000 names. Even draws would repeat only
    // about five or six times in 1000, so the limit of 900 leaves wide room for chance and still
    // catches a number that hardly varies.
    QVERIFY(names.size() > 900);
}

// This main creates a QCoreApplication, so the test needs no display. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLocaleManager)
#include "tst_locale_manager.moc"

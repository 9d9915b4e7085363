// The player session and its per-user files, the level rule, logout, the scene guard and the
// server address settings; everything here stays off the network.

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/plugins/PluginRegistry.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/FileCredentialStore.h"
#include "engine/storage/JsonFile.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/GoogleAuthPlugin.h"
#include "network/NetworkManager.h"
#include "network/PlayerSession.h"
#include "network/ServerAddress.h"
#include "support/FakePlugin.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

#include <QDir>
#include <QFile>
// QCOMPARE of two JsonValues weighs QTest's qfloat16 overload, which needs the whole type.
#include <QFloat16>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Json::JsonValue;

namespace {

// Accepts lower-case text without braces. The fixed 4 is the version digit, and 8, 9, a or b opens
// the variant group, so a random string in the same layout is not enough.
const QRegularExpression UUID_V4(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
// A marker for the tables, not an identifier. A generated value can't be known beforehand, so a
// row with this marker is checked against the pattern instead.
const QString FRESH = QStringLiteral("<fresh identifier>");
const QString USER = QStringLiteral("user");
const QStringList SCENES = {QStringLiteral("scenes/AuthScreen"), QStringLiteral("scenes/MainMenu"),
                            QStringLiteral("scenes/ArenaGame")};

QString settings_path()
{
    return UserData::path(QStringLiteral("settings.cfg"));
}

// Reads the disk on each call, so a check sees what was really saved. The load result is dropped:
// a file that can't be read shows up as missing keys in the caller's checks.
ConfigFile read_settings()
{
    ConfigFile config;
    config.load(settings_path());
    return config;
}

// Starts from an empty ConfigFile, so the saved file holds these keys and nothing else. A failed
// QVERIFY in a helper marks the test as failed but returns only from the helper.
void write_user_keys(const QVariantMap& keys)
{
    ConfigFile config;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        config.set_value(USER, it.key(), it.value());
    }
    QVERIFY(config.save(settings_path()));
}

QByteArray file_bytes(const QString& name)
{
    QFile file(UserData::path(name));
    // A file that can't be opened reads as empty, the same as a file without content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString& name, const QByteArray& bytes)
{
    QFile file(UserData::path(name));
    // WriteOnly truncates, so nothing of an earlier file remains. The bytes reach the disk when
    // the QFILE object closes at the end of the function, before a caller starts a manager on
    // them.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

JsonValue item(const char* id, const char* slot)
{
    JsonValue record = JsonValue::object();
    record["id"] = id;
    record["slot"] = slot;
    return record;
}

// A player signed in with a Google account, in a room.
void sign_in_with_google(NetworkManager& nm)
{
    // Sets the state through the manager's setters; tests that need the session on disk call
    // save_session() themselves.
    nm.set_user_id(QStringLiteral("acct-42"));
    nm.set_player_id(QStringLiteral("acct-42"));
    nm.set_jwt_token(QStringLiteral("tok-9f2c-secret"));
    nm.set_auth_provider(QStringLiteral("google"));
    nm.set_user_email(QStringLiteral("kar@example.com"));
    nm.set_nickname_locally(QStringLiteral("Buzul"));
    nm.set_matches_played(9);
    nm.set_matches_won(7);
    // By the level rule 7 wins would give level 2. The different value lets the round trip show
    // that the saved level comes back rather than a computed one.
    nm.set_player_level(4);
    nm.set_current_room_id(QStringLiteral("room_frostbite_1"));
    nm.set_current_invite_code(QStringLiteral("K7Q2"));
}

}  // namespace

// Runs a real NetworkManager on a temporary user folder and an in-memory credential store.
// Building the manager already reads settings.cfg, settles the device identifier and moves an old
// token, so tests that depend on saved state write their files before start(). A restart is played
// by destroying the manager and building another over the same folder and store. Checks look at
// the manager, the files, the store and the captured log lines.
class TestPlayerSession : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void first_run_saves_a_new_device_identifier();
    void device_identifier_at_start_up_data();
    void device_identifier_at_start_up();

    void session_round_trip_keeps_the_token_out_of_settings();
    void legacy_token_moves_into_the_credential_store();
    void inactive_session_takes_nothing();
    void saved_level_or_level_rule_data();
    void saved_level_or_level_rule();

    void level_rule_data();
    void level_rule();
    void local_match_result_data();
    void local_match_result();
    void nickname_without_account_answers_at_once();

    void logout_ends_the_account_but_keeps_the_player_data();
    void logout_ends_the_account_but_keeps_the_player();
    void guest_after_logout_continues_as_the_device_data();
    void guest_after_logout_continues_as_the_device();

    void scene_change_guard_data();
    void scene_change_guard();
    void refused_scene_path_holds_no_guard();

    void cosmetics_file_merges_into_memory();
    void coins_cache_data();
    void coins_cache();
    void dnd_mode_survives_a_restart();
    void desktop_asks_the_plugin_for_no_push_token();

    void server_address_precedence_data();
    void server_address_precedence();

private:
    NetworkManager& start();
    // References to the earlier manager are dead after this call; tests go on with _nm.
    void restart();

    // Stands for the device's storage: replacing it gives the next manager the view of a different
    // device.
    std::unique_ptr<TempUserData> _user_data;
    // Not an owner. It points at the store handed to CredentialStore and is null once a test has
    // put another store in its place.
    MemoryCredentialStore* _store = nullptr;
    std::unique_ptr<NetworkManager> _nm;
    // Lives as long as the test object and collects lines across restarts, so tests that compare
    // exact lines clear it just before the call they examine.
    LogCapture _log;
};

void TestPlayerSession::init()
{
    _log.clear();
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    auto store = std::make_unique<MemoryCredentialStore>();
    // The raw pointer has to be taken before the move, which leaves the local unique_ptr empty.
    _store = store.get();
    CredentialStore::set_instance_for_tests(std::move(store));
}

void TestPlayerSession::cleanup()
{
    // The manager goes first, while the store and the folder it worked with are still there. The
    // environment variables belong to the process and would otherwise reach the next row.
    _nm.reset();
    PluginRegistry::clear();
    CredentialStore::set_instance_for_tests(nullptr);
    _store = nullptr;
    _user_data.reset();
    qunsetenv("KELVORA_SERVER");
    qunsetenv("KELVORA_SECURE");
}

NetworkManager& TestPlayerSession::start()
{
    _nm = std::make_unique<NetworkManager>();
    return *_nm;
}

void TestPlayerSession::restart()
{
    // The assignment in start() builds the new manager before it releases the old one. Without
    // this reset, two managers would share one folder for a moment, and the old one would go only
    // after the new one had read it.
    _nm.reset();
    start();
}

// --- The device identifier -------------------------------------------------------------------

void TestPlayerSession::first_run_saves_a_new_device_identifier()
{
    NetworkManager& nm = start();

    // Before any sign-in the user id is the device identifier itself; the two keys compared below
    // hold the same value.
    QVERIFY2(UUID_V4.match(nm.user_id()).hasMatch(), qPrintable(nm.user_id()));
    const ConfigFile settings = read_settings();
    QCOMPARE(settings.sections(), QStringList{USER});
    // The list is compared in full and in order: a first start writes these two keys and no
    // session flag, which fits load_session() returning false below.
    QCOMPARE(settings.section_keys(USER), (QStringList{"user_id", "device_id"}));
    QCOMPARE(settings.get_text(USER, "user_id"), nm.user_id());
    QCOMPARE(settings.get_text(USER, "device_id"), nm.user_id());

    // The player id is p_ and a number from 1000 to 9999, separate from the user id.
    QVERIFY(QRegularExpression("^p_[1-9][0-9]{3}$").match(nm.player_id()).hasMatch());
    QCOMPARE(nm.user_coins(), 100);
    QCOMPARE(nm.dnd_mode(), false);
    QVERIFY(!nm.load_session());

    // Two devices never share an identifier.
    const QString first = nm.user_id();
    // The manager is released before its folder is removed. The new folder has no settings.cfg, so
    // the next start is a first run again.
    _nm.reset();
    _user_data.reset();
    _user_data = std::make_unique<TempUserData>();
    start();
    QVERIFY(UUID_V4.match(_nm->user_id()).hasMatch());
    QVERIFY(_nm->user_id() != first);
}

void TestPlayerSession::device_identifier_at_start_up_data()
{
    QTest::addColumn<QVariantMap>("saved");
    // Non-empty bytes are written as they are in place of the saved map, for content that can't be
    // expressed as keys and values.
    QTest::addColumn<QByteArray>("raw_file");
    QTest::addColumn<QString>("expected_user_id");
    QTest::addColumn<QString>("expected_device_id");

    const QString device = QStringLiteral("0b6f3c1e-2d4a-4f5b-9c8d-7e6f5a4b3c2d");
    QTest::newRow("active session resumes the saved account")
        << QVariantMap{{"device_id", device}, {"user_id", "acct-42"}, {"has_active_session", true}} << QByteArray()
        << "acct-42" << device;
    // The flag alone decides: the account id is still in the file, but with the session ended the
    // player goes on under the device identifier.
    QTest::newRow("ended session continues as the device")
        << QVariantMap{{"device_id", device}, {"user_id", "acct-42"}, {"has_active_session", false}} << QByteArray()
        << device << device;
    QTest::newRow("empty saved user id counts as absent")
        << QVariantMap{{"device_id", device}, {"user_id", ""}, {"has_active_session", true}} << QByteArray() << device
        << device;
    // Without a device_id key, a guest's user id is taken to be the device's, so the guest keeps
    // the same identity.
    QTest::newRow("older file: a guest's saved id is the device's")
        << QVariantMap{{"user_id", "guest-dev-7"}, {"auth_provider", "guest"}, {"has_active_session", true}}
        << QByteArray() << "guest-dev-7"
        << "guest-dev-7";
    // Here the saved id belongs to an account. The session resumes with it, while the device gets
    // a newly made identifier; otherwise a later guest would play under the account's id.
    QTest::newRow("older file: an account's id never becomes the device's")
        << QVariantMap{{"user_id", "acct-42"}, {"auth_provider", "google"}, {"has_active_session", true}}
        << QByteArray() << "acct-42" << FRESH;
    // No auth_provider is saved, so the token is what tells an account from a guest.
    QTest::newRow("older file: a guest with a token was an account")
        << QVariantMap{{"user_id", "acct-42"}, {"jwt_token", "tok"}, {"has_active_session", true}} << QByteArray()
        << "acct-42" << FRESH;
    // The bytes ff and fe can't occur in UTF-8, so the line yields no user id, and both
    // identifiers are made anew.
    QTest::newRow("an unreadable user_id line gives a new identifier")
        << QVariantMap() << QByteArray("[user]\nuser_id=\"\xff\xfe\"\n") << FRESH << FRESH;
    // The good keys stand on both sides of the damaged line, so neither stopping at it nor
    // dropping the whole file would pass.
    QTest::newRow("an unreadable line keeps the rest of settings.cfg")
        << QVariantMap()
        << QByteArray("[user]\ndevice_id=\"0b6f3c1e-2d4a-4f5b-9c8d-7e6f5a4b3c2d\"\n\x01 damaged \"line\nuser_id=acct-42\n"
                      "has_active_session=true\n")
        << "acct-42" << device;
}

void TestPlayerSession::device_identifier_at_start_up()
{
    QFETCH(QVariantMap, saved);
    QFETCH(QByteArray, raw_file);
    QFETCH(QString, expected_user_id);
    QFETCH(QString, expected_device_id);
    if (raw_file.isEmpty()) {
        write_user_keys(saved);
    } else {
        write_file("settings.cfg", raw_file);
    }

    NetworkManager& nm = start();

    const ConfigFile settings = read_settings();
    const QString device_id = settings.get_text(USER, "device_id");
    if (expected_device_id == FRESH) {
        QVERIFY2(UUID_V4.match(device_id).hasMatch(), qPrintable(device_id));
    } else {
        QCOMPARE(device_id, expected_device_id);
    }
    // A fresh user id must equal the device identifier just read, not merely look like one. In
    // rows that expect acct-42 and a fresh device, the two differ.
    QCOMPARE(nm.user_id(), expected_user_id == FRESH ? device_id : expected_user_id);
    // Start-up also writes its choice back: in the ended-session row the file held acct-42 before
    // and holds the device identifier now.
    QCOMPARE(settings.get_text(USER, "user_id"), nm.user_id());
}

// --- Saving and restoring --------------------------------------------------------------------

void TestPlayerSession::session_round_trip_keeps_the_token_out_of_settings()
{
    {
        // Sections of other owners are in the file before the manager starts, so both start-up and
        // save_session() have to merge into it instead of replacing it.
        ConfigFile other_owners;
        other_owners.set_value("audio", "muted", true);
        other_owners.set_value("locale", "language", "tr");
        QVERIFY(other_owners.save(settings_path()));
    }
    NetworkManager& nm = start();
    // Taken before signing in, because the account's id then replaces the user id in memory.
    const QString device_id = nm.user_id();
    sign_in_with_google(nm);
    nm.set_equipped_cosmetic(QStringLiteral("head"), item("hat_01", "head"));
    nm.save_session();

    const ConfigFile settings = read_settings();
    // The full list is compared, so any key added to the saved session has to be added here too.
    // The token itself is not among them.
    QCOMPARE(settings.section_keys(USER),
             (QStringList{"user_id", "player_id", "nickname", "auth_provider", "user_email", "matches_played",
                          "matches_won", "player_level", "has_active_session", "device_id", "token_round"}));
    QCOMPARE(settings.get_bool(USER, "has_active_session"), true);
    QCOMPARE(settings.get_text(USER, "device_id"), device_id);
    QCOMPARE(settings.get_bool("audio", "muted"), true);
    QCOMPARE(settings.get_text("locale", "language"), QStringLiteral("tr"));
    // Searches the raw bytes, which finds the token under any key or section.
    QVERIFY(!file_bytes("settings.cfg").contains("tok-9f2c-secret"));
    QCOMPARE(_store->read("jwt_token"), std::optional<QString>("tok-9f2c-secret"));

    // From here on nm refers to a destroyed manager, hence the new name for the resumed one.
    restart();
    NetworkManager& resumed = *_nm;
    QVERIFY(resumed.load_session());
    QCOMPARE(resumed.user_id(), QStringLiteral("acct-42"));
    QCOMPARE(resumed.player_id(), QStringLiteral("acct-42"));
    QCOMPARE(resumed.jwt_token(), QStringLiteral("tok-9f2c-secret"));
    QCOMPARE(resumed.auth_provider(), QStringLiteral("google"));
    QCOMPARE(resumed.user_email(), QStringLiteral("kar@example.com"));
    QCOMPARE(resumed.nickname(), QStringLiteral("Buzul"));
    QCOMPARE(resumed.matches_played(), 9);
    QCOMPARE(resumed.matches_won(), 7);
    QCOMPARE(resumed.player_level(), 4);
    // Computed from the wins and not from the saved level: 7 wins are 2 into the current group of
    // 5, so 3 remain.
    QCOMPARE(resumed.next_level_wins_needed(), 3);
    // The test never calls save_equipped_cosmetics(), so the hat must have been saved along the
    // way by set_equipped_cosmetic() or save_session().
    QCOMPARE(resumed.equipped_cosmetics(), JsonValue({{"head", item("hat_01", "head")}}));

    // The log has not been cleared since init(), so this covers both managers: signing in, saving
    // and resuming.
    for (const QString& line : _log.lines()) {
        QVERIFY2(!line.contains("tok-9f2c-secret"), qPrintable(line));
    }
}

void TestPlayerSession::legacy_token_moves_into_the_credential_store()
{
    write_user_keys({{"user_id", "acct-42"},
                     {"nickname", "Buzul"},
                     {"auth_provider", "google"},
                     {"jwt_token", "old-tok-77"},
                     {"has_active_session", true}});

    NetworkManager& nm = start();

    // These checks come before load_session(): starting the manager is enough to move the token
    // out of the file.
    QVERIFY(!read_settings().has_section_key(USER, "jwt_token"));
    QVERIFY(!file_bytes("settings.cfg").contains("old-tok-77"));
    QCOMPARE(_store->read("jwt_token"), std::optional<QString>("old-tok-77"));
    // The settings file no longer has the token at this point, so the session can take it only
    // from the credential store.
    QVERIFY(nm.load_session());
    QCOMPARE(nm.jwt_token(), QStringLiteral("old-tok-77"));
    for (const QString& line : _log.lines()) {
        QVERIFY2(!line.contains("old-tok-77"), qPrintable(line));
    }
}

void TestPlayerSession::inactive_session_takes_nothing()
{
    // The saved values checked below differ from a new guest's, so any one that slips through
    // shows up: level 5 against 1, 30 matches against 0.
    write_user_keys({{"device_id", "dev-1"},
                     {"user_id", "acct-42"},
                     {"player_id", "acct-42"},
                     {"nickname", "Buzul"},
                     {"auth_provider", "google"},
                     {"user_email", "kar@example.com"},
                     {"matches_played", 30},
                     {"matches_won", 20},
                     {"player_level", 5},
                     {"has_active_session", false}});
    QVERIFY(_store->write("jwt_token", "tok-old"));
    write_file("equipped_cosmetics.json", R"({"head":{"id":"hat_01","slot":"head"}})");
    NetworkManager& nm = start();
    // Empties whatever start-up may have loaded. The hat expected at the end must then come from
    // load_session(), which reads the cosmetics file even though it returns false.
    nm.set_equipped_cosmetics(JsonValue::object());
    // The temporary id is random for each manager, so it is noted here to show that the refused
    // load leaves it alone.
    const QString player_id = nm.player_id();

    QVERIFY(!nm.load_session());

    QCOMPARE(nm.user_id(), QStringLiteral("dev-1"));
    QCOMPARE(nm.player_id(), player_id);
    QCOMPARE(nm.nickname(), QStringLiteral("Penguin_Ace"));
    QCOMPARE(nm.jwt_token(), QString());
    QCOMPARE(nm.auth_provider(), QStringLiteral("guest"));
    QCOMPARE(nm.user_email(), QString());
    QCOMPARE(nm.matches_played(), 0);
    QCOMPARE(nm.player_level(), 1);
    QCOMPARE(nm.equipped_cosmetics(), JsonValue({{"head", item("hat_01", "head")}}));
}

void TestPlayerSession::saved_level_or_level_rule_data()
{
    QTest::addColumn<QVariantMap>("saved");
    QTest::addColumn<int>("expected_level");
    QTest::addColumn<int>("expected_needed");

    const QVariantMap base{{"user_id", "acct-42"}, {"auth_provider", "google"}, {"has_active_session", true}};
    QVariantMap without_level = base;
    without_level.insert("matches_won", 12);
    // Copied from the row without a level, so both rows have 12 wins and the test can compare that
    // number directly.
    QVariantMap with_level = without_level;
    with_level.insert("player_level", 9);
    // 12 / 5 is 2 full groups, which gives level 3; the remainder 2 leaves 3 wins to go.
    QTest::newRow("no saved level: 12 wins give level 3") << without_level << 3 << 3;
    QTest::newRow("a saved level stays, wins still give the next target") << with_level << 9 << 3;
}

void TestPlayerSession::saved_level_or_level_rule()
{
    QFETCH(QVariantMap, saved);
    QFETCH(int, expected_level);
    QFETCH(int, expected_needed);
    write_user_keys(saved);
    NetworkManager& nm = start();

    QVERIFY(nm.load_session());
    QCOMPARE(nm.matches_won(), 12);
    QCOMPARE(nm.player_level(), expected_level);
    QCOMPARE(nm.next_level_wins_needed(), expected_needed);
}

// --- Level rule and match results ------------------------------------------------------------

void TestPlayerSession::level_rule_data()
{
    QTest::addColumn<int>("wins");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("needed");

    QTest::newRow("0 wins: level 1, 5 to go") << 0 << 1 << 5;
    QTest::newRow("4 wins: level 1, 1 to go") << 4 << 1 << 1;
    QTest::newRow("5 wins: level 2, 5 to go") << 5 << 2 << 5;
    QTest::newRow("7 wins: level 2, 3 to go") << 7 << 2 << 3;
    // An exact multiple of 5 starts a new level with a full 5 to go, so the number needed is never
    // 0 in this table.
    QTest::newRow("10 wins: level 3, 5 to go") << 10 << 3 << 5;
    QTest::newRow("12 wins: level 3, 3 to go") << 12 << 3 << 3;
    // Needs a clamp to 0 first: in C++ -3 % 5 is -3, and 5 minus that would ask for 8 wins.
    QTest::newRow("a negative count reads as none") << -3 << 1 << 5;
}

void TestPlayerSession::level_rule()
{
    QFETCH(int, wins);
    QFETCH(int, level);
    QFETCH(int, needed);
    QCOMPARE(PlayerSession::level_for_wins(wins), level);
    QCOMPARE(PlayerSession::wins_needed_for(wins), needed);
}

void TestPlayerSession::local_match_result_data()
{
    QTest::addColumn<bool>("won");
    QTest::addColumn<int>("expected_won");
    QTest::addColumn<int>("expected_level");
    QTest::addColumn<int>("expected_needed");

    QTest::newRow("a win at 4 wins reaches level 2") << true << 5 << 2 << 5;
    QTest::newRow("a loss at 4 wins stays at level 1") << false << 4 << 1 << 1;
}

void TestPlayerSession::local_match_result()
{
    QFETCH(bool, won);
    QFETCH(int, expected_won);
    QFETCH(int, expected_level);
    QFETCH(int, expected_needed);
    NetworkManager& nm = start();
    nm.set_user_id({});  // no account: no profile request follows
    nm.set_matches_played(9);
    nm.set_matches_won(4);
    nm.set_player_level(6);  // from the server; the rule overwrites it until the next profile reply
    // Attached after the setters and before the call, so that the count of 1 belongs to the match
    // result.
    QSignalSpy stats(&nm, &NetworkManager::player_stats_updated);

    nm.record_local_match_result(won);

    QCOMPARE(nm.matches_played(), 10);
    QCOMPARE(nm.matches_won(), expected_won);
    QCOMPARE(nm.player_level(), expected_level);
    QCOMPARE(nm.next_level_wins_needed(), expected_needed);
    QCOMPARE(stats.count(), 1);
    // The signal carries level, wins and matches played, in that order. The played count goes from
    // 9 to 10 whether the match was won or lost.
    QCOMPARE(stats.at(0), (QVariantList{expected_level, expected_won, 10}));
    const ConfigFile settings = read_settings();
    // The test never calls save_session(): recording a result saves by itself and marks the
    // session active, even without an account.
    QCOMPARE(settings.get_bool(USER, "has_active_session"), true);
    QCOMPARE(settings.get_int(USER, "matches_won"), expected_won);
    QCOMPARE(settings.get_int(USER, "player_level"), expected_level);
}

void TestPlayerSession::nickname_without_account_answers_at_once()
{
    NetworkManager& nm = start();
    nm.set_user_id({});
    QList<bool> answers;

    nm.set_nickname(QStringLiteral("Kartopu"), [&answers](bool ok) { answers.append(ok); });

    // No event loop has run since the call, so the callback must have been called before
    // set_nickname() returned, and exactly once.
    QCOMPARE(answers, QList<bool>{true});
    QCOMPARE(nm.nickname(), QStringLiteral("Kartopu"));
    QCOMPARE(read_settings().get_text(USER, "nickname"), QStringLiteral("Kartopu"));
    QCOMPARE(read_settings().get_bool(USER, "has_active_session"), true);
}

// --- Logout ----------------------------------------------------------------------------------

void TestPlayerSession::logout_ends_the_account_but_keeps_the_player_data()
{
    QTest::addColumn<QString>("credentials");
    QTest::newRow("the key store") << "store";
    // The token sits in a file that can no longer be read: it must not stay on disk either.
    QTest::newRow("a damaged credential file") << "damaged file";
}

void TestPlayerSession::logout_ends_the_account_but_keeps_the_player()
{
    QFETCH(QString, credentials);
    if (credentials != "store") {
        // Once the store is replaced, the old pointer must not be used, so this row reads through
        // CredentialStore::instance() instead.
        _store = nullptr;
        CredentialStore::set_instance_for_tests(std::make_unique<FileCredentialStore>());
    }
    // The tree and its scenes have to exist before logout(), which asks for the sign-in scene.
    // With the manual clock, frames pass only when the test advances them.
    SceneTree tree(SceneTree::ClockMode::Manual);
    for (const QString& path : SCENES) {
        tree.register_scene(path, [] { return new Screen; });
    }
    FakePlugin plugin(GoogleAuthPlugin::NAME);
    plugin.add_method(GoogleAuthPlugin::SIGN_OUT);
    QVERIFY(PluginRegistry::register_singleton(GoogleAuthPlugin::NAME, &plugin));
    NetworkManager& nm = start();
    sign_in_with_google(nm);
    nm.set_user_coins(340);
    nm.set_equipped_cosmetic(QStringLiteral("head"), item("hat_01", "head"));
    nm.save_session();
    const int generation = nm.session().generation();
    if (credentials != "store") {
        // Overwritten after save_session(), so the session was saved normally and the damage comes
        // later. The JSON breaks off inside its second key: it can't be parsed, but the token is
        // still in the bytes.
        write_file(FileCredentialStore::FILE_NAME, R"({"jwt_token":"tok-9f2c-secret","jwt_tok)");
    }

    nm.logout();
    tree.advance_frames(1);

    // Logout has to raise the number by exactly one, so it is noted after all the set-up calls.
    QCOMPARE(nm.session().generation(), generation + 1);
    QCOMPARE(nm.jwt_token(), QString());
    // The user id becomes empty rather than the device identifier, which returns with
    // _init_device_user_id() or at the next start.
    QCOMPARE(nm.user_id(), QString());
    QCOMPARE(nm.auth_provider(), QStringLiteral("guest"));
    QCOMPARE(nm.user_email(), QString());
    QCOMPARE(nm.current_room_id(), QString());
    QCOMPARE(nm.current_invite_code(), QString());
    // The player stays who they were on this device.
    QCOMPARE(nm.player_id(), QStringLiteral("acct-42"));
    QCOMPARE(nm.nickname(), QStringLiteral("Buzul"));
    QCOMPARE(nm.matches_won(), 7);
    QCOMPARE(nm.user_coins(), 340);
    QCOMPARE(nm.equipped_cosmetics().size(), size_t(1));

    // The fallback is true, so a missing key fails as well: logout must write false.
    QCOMPARE(read_settings().get_bool(USER, "has_active_session", true), false);
    QCOMPARE(CredentialStore::instance().read("jwt_token"), std::nullopt);
    const QDir folder(UserData::dir());
    // Goes through all files, hidden ones included, because the token could also remain in a
    // backup or a temporary copy beside the credential file.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(!file_bytes(name).contains("tok-9f2c-secret"), qPrintable(name + " keeps the token"));
    }
    QCOMPARE(plugin.call_names(), QStringList{GoogleAuthPlugin::SIGN_OUT});
    QCOMPARE(tree.current_scene_path(), QStringLiteral("scenes/AuthScreen"));
    // A logged-out session can't be resumed within the same run either.
    QVERIFY(!nm.load_session());
}

void TestPlayerSession::guest_after_logout_continues_as_the_device_data()
{
    QTest::addColumn<bool>("restart_first");
    QTest::newRow("in the same run") << false;
    QTest::newRow("after a restart") << true;
}

void TestPlayerSession::guest_after_logout_continues_as_the_device()
{
    QFETCH(bool, restart_first);
    NetworkManager& first = start();
    // Noted before sign-in, while the user id is still the device identifier.
    const QString device_id = first.user_id();
    sign_in_with_google(first);
    first.save_session();
    first.logout();

    if (restart_first) {
        // This destroys the manager behind first, so the checks after the branch go through _nm.
        restart();
    } else {
        QCOMPARE(first.user_id(), QString());
        // In the same run nothing rebuilds the manager, so this call stands in for start-up and
        // finds the saved device identifier again.
        first._init_device_user_id();
    }

    QCOMPARE(_nm->user_id(), device_id);
    QCOMPARE(read_settings().get_text(USER, "user_id"), device_id);
}

// --- The scene guard -------------------------------------------------------------------------

void TestPlayerSession::scene_change_guard_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QString>("expected_scene");

    // The rows put the length of the guard between 0.1 and 0.4 seconds; any new value has to stay
    // within that span or the rows must change.
    QTest::newRow("a second request 0.1 s later is dropped") << 0.1 << false << "scenes/MainMenu";
    QTest::newRow("a request 0.4 s later is accepted") << 0.4 << false << "scenes/ArenaGame";
    QTest::newRow("the guard runs out while paused too") << 0.4 << true << "scenes/ArenaGame";
}

void TestPlayerSession::scene_change_guard()
{
    QFETCH(double, gap);
    QFETCH(bool, paused);
    QFETCH(QString, expected_scene);
    SceneTree tree(SceneTree::ClockMode::Manual);
    for (const QString& path : SCENES) {
        tree.register_scene(path, [] { return new Screen; });
    }
    NetworkManager& nm = start();
    // Set before the first request, so the whole guard time runs while the tree is paused.
    tree.set_paused(paused);

    nm.change_scene_safely(QStringLiteral("scenes/MainMenu"));
    tree.advance_seconds(gap);
    // The first request must have been carried out by now, paused or not; otherwise the last check
    // could pass without the guard having been tested.
    QCOMPARE(tree.current_scene_path(), QStringLiteral("scenes/MainMenu"));
    nm.change_scene_safely(QStringLiteral("scenes/ArenaGame"));
    tree.advance_frames(1);

    QCOMPARE(tree.current_scene_path(), expected_scene);
}

void TestPlayerSession::refused_scene_path_holds_no_guard()
{
    SceneTree tree(SceneTree::ClockMode::Manual);
    tree.register_scene(QStringLiteral("scenes/MainMenu"), [] { return new Screen; });
    NetworkManager& nm = start();

    // This path is not registered. No time passes before the next request, so a guard started by
    // the refused one would swallow it.
    nm.change_scene_safely(QStringLiteral("scenes/NoSuchScreen"));
    nm.change_scene_safely(QStringLiteral("scenes/MainMenu"));
    tree.advance_frames(1);

    QCOMPARE(tree.current_scene_path(), QStringLiteral("scenes/MainMenu"));
}

// --- Local JSON files ------------------------------------------------------------------------

void TestPlayerSession::cosmetics_file_merges_into_memory()
{
    NetworkManager& nm = start();
    nm.set_equipped_cosmetics(JsonValue::object());
    nm.set_equipped_cosmetic(QStringLiteral("glasses"), item("goggles_02", "glasses"));
    // Written after the setters, so the file holds just the hat whatever they may have saved.
    write_file("equipped_cosmetics.json", R"({"head":{"id":"hat_01","slot":"head"}})");
    _log.clear();

    nm.load_equipped_cosmetics();

    // The goggles exist only in memory and the hat only in the file. Keeping both is what makes
    // this a merge, and the log line counts the merged 2, not the 1 that was read.
    const JsonValue expected = {{"glasses", item("goggles_02", "glasses")}, {"head", item("hat_01", "head")}};
    QCOMPARE(nm.equipped_cosmetics(), expected);
    QCOMPARE(_log.lines(), QStringList{"[NetworkManager] Loaded 2 equipped cosmetics from local cache"});

    nm.save_equipped_cosmetics();
    QCOMPARE(JsonFile::read(UserData::path("equipped_cosmetics.json")), expected);
}

void TestPlayerSession::coins_cache_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("expected_coins");
    QTest::addColumn<QStringList>("expected_lines");

    const QStringList none;
    QTest::newRow("the cached balance is taken")
        << QByteArray(R"({"coins":250})") << 250 << QStringList{"[NetworkManager] Loaded 250 coins from local cache"};
    // Missing coins are not the same as a missing file: the object is accepted, and 100, the
    // balance of a first run, replaces the 7.
    QTest::newRow("an object without coins gives 100")
        << QByteArray("{}") << 100 << QStringList{"[NetworkManager] Loaded 100 coins from local cache"};
    QTest::newRow("a file that is not an object keeps the balance") << QByteArray("[250]") << 7 << none;
    // Empty bytes mean that the test writes no file at all.
    QTest::newRow("a missing file keeps the balance") << QByteArray() << 7 << none;
}

void TestPlayerSession::coins_cache()
{
    QFETCH(QByteArray, file);
    QFETCH(int, expected_coins);
    QFETCH(QStringList, expected_lines);
    NetworkManager& nm = start();
    // 7 matches neither the cached 250 nor the default 100, so an untouched balance can be
    // recognised.
    nm.set_user_coins(7);
    if (!file.isEmpty()) {
        write_file("player_coins.json", file);
    }
    _log.clear();

    nm.load_user_coins();

    QCOMPARE(nm.user_coins(), expected_coins);
    QCOMPARE(_log.lines(), expected_lines);

    nm.set_user_coins(321);
    nm.save_user_coins();
    // Compares exact bytes: compact JSON with no spaces and no line break at the end.
    QCOMPARE(file_bytes("player_coins.json"), QByteArray(R"({"coins":321})"));
}

void TestPlayerSession::dnd_mode_survives_a_restart()
{
    start().set_dnd_mode(true);
    // The setter writes the file itself; no separate save is called before the restart.
    QCOMPARE(file_bytes("dnd_mode.json"), QByteArray(R"({"dnd":true})"));

    restart();
    QCOMPARE(_nm->dnd_mode(), true);
}

void TestPlayerSession::desktop_asks_the_plugin_for_no_push_token()
{
    FakePlugin plugin(GoogleAuthPlugin::NAME);
    // The plugin is registered and offers the method, so an empty call list can't be explained by
    // a missing plugin.
    plugin.add_method(GoogleAuthPlugin::REQUEST_FCM_TOKEN);
    QVERIFY(PluginRegistry::register_singleton(GoogleAuthPlugin::NAME, &plugin));
    QVERIFY(GoogleAuthPlugin::offers(GoogleAuthPlugin::REQUEST_FCM_TOKEN));

    NetworkManager& nm = start();
    nm.save_session();
    // An empty token is handed in directly; it must neither be stored as something else nor lead
    // to a request to the plugin.
    nm._on_fcm_token_received(QString());

    QCOMPARE(plugin.call_names(), QStringList());
    QCOMPARE(nm.session().fcm_token(), QString());
}

// --- The server address ----------------------------------------------------------------------

void TestPlayerSession::server_address_precedence_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("env_server");
    QTest::addColumn<QString>("env_secure");
    // Keys for the network section, except that a single key "raw" holds the whole text of
    // settings.cfg.
    QTest::addColumn<QVariantMap>("file");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("secure");
    // The exact number of log lines that apply() may write.
    QTest::addColumn<int>("warnings");

    const QStringList no_args{"kelvora"};
    const QVariantMap no_file;
    const QVariantMap file{{"server_host", "game.example.org"}, {"server_port", 7000}, {"secure", true}};

    QTest::newRow("nothing set: the local server, plain")
        << no_args << "" << "" << no_file << "127.0.0.1" << 5000 << false << 0;
    QTest::newRow("the settings file names the server")
        << no_args << "" << "" << file << "game.example.org" << 7000 << true << 0;
    // Without a secure setting the host decides: remote means secure, while the row for an empty
    // configuration shows the local server staying plain.
    QTest::newRow("a remote host is secure unless a setting says otherwise")
        << no_args << "" << "" << QVariantMap{{"server_host", "game.example.org"}} << "game.example.org" << 5000
        << true << 0;
    QTest::newRow("settings.cfg edited by hand, the host unquoted")
        << no_args << "" << "" << QVariantMap{{"raw", "[network]\nserver_host=example.com\nserver_port=7000\n"}}
        << "example.com" << 7000 << true << 0;
    // The variable's "0" overrides the file's secure = true, and the address from the environment
    // replaces the file's host and port together.
    QTest::newRow("plain to a remote host only when asked, with one warning")
        << no_args << "10.0.0.2:6000" << "0" << file << "10.0.0.2" << 6000 << false << 1;
    QTest::newRow("the settings file asks for plain to a remote host")
        << no_args << "" << "" << QVariantMap{{"server_host", "game.example.org"}, {"secure", false}}
        << "game.example.org" << 5000 << false << 1;
    QTest::newRow("a loopback host stays plain without a warning")
        << QStringList{"kelvora", "--server", "127.0.0.7:5001"} << "" << "" << no_file << "127.0.0.7" << 5001 << false
        << 0;
    QTest::newRow("the command line beats the environment")
        << QStringList{"kelvora", "--server", "play.example.net:443", "--secure"} << "10.0.0.2:6000" << "0" << file
        << "play.example.net" << 443 << true << 0;
    // The missing port becomes 5000 and not the file's 7000: host and port come from one source as
    // a pair. The secure setting is looked up separately, so the file's true applies even to
    // localhost.
    QTest::newRow("a host without a port takes 5000")
        << QStringList{"kelvora", "--server", "localhost"} << "" << "" << file << "localhost" << 5000 << true << 0;
    // The brackets stay part of the host, because the URL needs them to tell the address from the
    // port.
    QTest::newRow("a bracketed IPv6 address with a port")
        << QStringList{"kelvora", "--server", "[::1]:5001"} << "" << "" << no_file << "[::1]" << 5001 << false << 0;
    // A refused address costs one warning and passes the choice to the next source, not straight
    // to the default. The address then used is remote, so it is secure.
    QTest::newRow("a host with a path falls back to the environment")
        << QStringList{"kelvora", "--server", "evil.example/x"} << "10.0.0.2" << "" << no_file << "10.0.0.2" << 5000
        << true << 1;
    QTest::newRow("a port out of range falls back to the settings file")
        << no_args << "10.0.0.2:70000" << "" << file << "game.example.org" << 7000 << true << 1;
    QTest::newRow("port 0 falls back to the default")
        << QStringList{"kelvora", "--server", "localhost:0"} << "" << "" << no_file << "127.0.0.1" << 5000 << false
        << 1;
    QTest::newRow("an address beyond 255 is refused")
        << QStringList{"kelvora", "--server", "300.1.1.1"} << "" << "" << no_file << "127.0.0.1" << 5000 << false << 1;
    // Without brackets the last colon could belong to the address or introduce a port, so the text
    // is refused instead of being guessed at.
    QTest::newRow("an unbracketed IPv6 address is refused")
        << QStringList{"kelvora", "--server", "::1"} << "" << "" << no_file << "127.0.0.1" << 5000 << false << 1;
    // The host must not carry a line break into the address or into the warning about it; the loop
    // at the end of the test checks the log line.
    QTest::newRow("a line break in the host is refused")
        << no_args << "game.example.org\r\nX-Evil: 1" << "" << no_file << "127.0.0.1" << 5000 << false << 1;
}

void TestPlayerSession::server_address_precedence()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, env_server);
    QFETCH(QString, env_secure);
    QFETCH(QVariantMap, file);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, secure);
    QFETCH(int, warnings);
    // An empty column leaves the variable unset, which is not the same as setting it to an empty
    // string.
    if (!env_server.isEmpty()) {
        qputenv("KELVORA_SERVER", env_server.toUtf8());
    }
    if (!env_secure.isEmpty()) {
        qputenv("KELVORA_SECURE", env_secure.toUtf8());
    }
    if (file.contains("raw")) {
        write_file("settings.cfg", file.value("raw").toByteArray());
    } else if (!file.isEmpty()) {
        ConfigFile settings;
        for (auto it = file.begin(); it != file.end(); ++it) {
            settings.set_value("network", it.key(), it.value());
        }
        QVERIFY(settings.save(settings_path()));
    }
    NetworkManager& nm = start();
    // Lines written while starting up must not count as warnings of apply().
    _log.clear();

    ServerAddress::apply(nm, arguments);

    QCOMPARE(nm.server_host(), host);
    QCOMPARE(nm.server_http_port(), port);
    QCOMPARE(nm.server_ws_port(), port);
    QCOMPARE(nm.use_secure_transport(), secure);
    QCOMPARE(nm.websocket_url(), QStringLiteral("%1://%2:%3/ws").arg(secure ? "wss" : "ws", host).arg(port));
    QCOMPARE(_log.lines().size(), warnings);
    for (const QString& line : _log.lines()) {
        QVERIFY2(!line.contains(u'\n') && !line.contains(u'\r'), qPrintable(line));
    }
}

QTEST_MAIN(TestPlayerSession)
#include "tst_player_session.moc"

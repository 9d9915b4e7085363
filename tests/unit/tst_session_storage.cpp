// The session on disk: the credential store is touched only when the token changes, a session
// is never resumed with a token from another sign-in, and a disk that refuses writes loses nothing.

#include "engine/os/Log.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/CredentialStore.h"
#include "engine/storage/FileCredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"
#include "support/FileSizeLimit.h"
#include "support/TempUserData.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <map>
#include <memory>

using Json::JsonValue;

namespace {

const QString TOKEN_A = QStringLiteral("tok-a-71c3");
const QString TOKEN_B = QStringLiteral("tok-b-9e04");

// A store in memory that counts how often it is asked.
class CountingStore : public MemoryCredentialStore {
public:
    bool write(const QString& key, const QString& secret) override
    {
        ++writes;
        return MemoryCredentialStore::write(key, secret);
    }
    std::optional<QString> read(const QString& key) override
    {
        ++reads;
        return MemoryCredentialStore::read(key);
    }
    bool remove(const QString& key) override
    {
        ++removes;
        return MemoryCredentialStore::remove(key);
    }
    int reads = 0;
    int writes = 0;
    int removes = 0;
};

// A store in memory that can be told to refuse every change, as a locked key store would.
class RefusingStore : public MemoryCredentialStore {
public:
    bool write(const QString& key, const QString& secret) override
    {
        return !refuse && MemoryCredentialStore::write(key, secret);
    }
    bool remove(const QString& key) override { return !refuse && MemoryCredentialStore::remove(key); }
    bool refuse = false;
};

QString settings_path()
{
    return UserData::path(QStringLiteral("settings.cfg"));
}

QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file of the per-user folder, hidden ones too, by its path inside the folder.
std::map<QString, QByteArray> all_user_files()
{
    std::map<QString, QByteArray> files;
    const QString root = UserData::dir();
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path.mid(root.size() + 1)] = read_file(path);
    }
    return files;
}

void sign_in(NetworkManager& nm, const QString& account, const QString& token, const QString& name)
{
    nm.set_user_id(account);
    nm.set_player_id(account);
    nm.set_jwt_token(token);
    nm.set_auth_provider(QStringLiteral("google"));
    nm.set_nickname_locally(name);
    nm.save_session();
}

}  // namespace

class TestSessionStorage : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void session_saves_touch_the_store_only_when_the_token_changes();
    void cut_short_saves_never_pair_a_session_with_another_token_data();
    void cut_short_saves_never_pair_a_session_with_another_token();
    void refused_writes_leave_every_per_user_file_byte_identical_data();
    void refused_writes_leave_every_per_user_file_byte_identical();

private:
    NetworkManager& restart();

    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<NetworkManager> _nm;
};

void TestSessionStorage::init()
{
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
}

void TestSessionStorage::cleanup()
{
    _nm.reset();
    CredentialStore::set_instance_for_tests(nullptr);
    _user_data.reset();
}

NetworkManager& TestSessionStorage::restart()
{
    _nm.reset();
    _nm = std::make_unique<NetworkManager>();
    return *_nm;
}

void TestSessionStorage::session_saves_touch_the_store_only_when_the_token_changes()
{
    auto owned = std::make_unique<CountingStore>();
    CountingStore& store = *owned;
    CredentialStore::set_instance_for_tests(std::move(owned));

    NetworkManager& nm = restart();
    const int reads_at_start = store.reads;
    QVERIFY(reads_at_start >= 1);
    sign_in(nm, QStringLiteral("acct-42"), TOKEN_A, QStringLiteral("Buzul"));
    const int writes_at_sign_in = store.writes;
    QVERIFY(writes_at_sign_in >= 1);

    // What a frame does: match ends and name changes save the session, the token stays.
    nm.record_local_match_result(true);
    nm.record_local_match_result(false);
    nm.set_nickname(QStringLiteral("Kar"));
    QCOMPARE(store.writes, writes_at_sign_in);
    QCOMPARE(store.removes, 0);
    QCOMPARE(store.reads, reads_at_start);

    // Another sign-in writes the new token once.
    sign_in(nm, QStringLiteral("acct-42"), TOKEN_B, QStringLiteral("Kar"));
    QCOMPARE(store.writes, 2 * writes_at_sign_in);

    // The next run reads it once at start-up; resuming asks the store nothing more.
    const int reads_before_restart = store.reads;
    NetworkManager& resumed = restart();
    const int start_up_reads = store.reads - reads_before_restart;
    QVERIFY(resumed.load_session());
    QCOMPARE(resumed.jwt_token(), TOKEN_B);
    QCOMPARE(store.reads - reads_before_restart, start_up_reads);

    resumed.logout();
    QVERIFY(store.removes >= 1);
    QCOMPARE(store.read(QStringLiteral("jwt_token")), std::nullopt);
}

void TestSessionStorage::cut_short_saves_never_pair_a_session_with_another_token_data()
{
    QTest::addColumn<QString>("cut");
    QTest::addColumn<bool>("resumed");

    QTest::newRow("nothing cut short: the session resumes with its token") << "none" << true;
    QTest::newRow("stopped after the new token, before its session keys") << "keys of the sign-in" << false;
    QTest::newRow("session keys of a newer sign-in beside an older token") << "token of the sign-in" << false;
    QTest::newRow("stopped after the logout erased the token, before the keys") << "keys of the logout" << false;
    QTest::newRow("the store refused the new sign-in's token") << "store refuses" << false;
}

void TestSessionStorage::cut_short_saves_never_pair_a_session_with_another_token()
{
    QFETCH(QString, cut);
    QFETCH(bool, resumed);
    auto owned = std::make_unique<RefusingStore>();
    RefusingStore& store = *owned;
    CredentialStore::set_instance_for_tests(std::move(owned));
    const QString TOKEN = QStringLiteral("jwt_token");
    const QString ROUND = QStringLiteral("jwt_token_round");

    NetworkManager& nm = restart();
    sign_in(nm, QStringLiteral("acct-42"), TOKEN_A, QStringLiteral("Buzul"));
    const QByteArray keys_of_a = read_file(settings_path());
    const std::optional<QString> token_of_a = store.read(TOKEN);
    const std::optional<QString> round_of_a = store.read(ROUND);

    if (cut == "keys of the logout") {
        nm.logout();
        // The program stopped before the keys were saved: they still say "signed in as A".
        put_file(settings_path(), keys_of_a);
    } else {
        store.refuse = cut == "store refuses";
        sign_in(nm, QStringLiteral("acct-77"), TOKEN_B, QStringLiteral("Kar"));
        store.refuse = false;
        if (cut == "keys of the sign-in") {
            put_file(settings_path(), keys_of_a);
        } else if (cut == "token of the sign-in") {
            store.write(TOKEN, *token_of_a);
            store.write(ROUND, round_of_a.value_or(QString()));
        }
    }

    NetworkManager& next = restart();
    QCOMPARE(next.load_session(), resumed);
    if (resumed) {
        QCOMPARE(next.user_id(), QStringLiteral("acct-77"));
        QCOMPARE(next.jwt_token(), TOKEN_B);
    } else {
        // Neither A's session with B's token nor the reverse: no token is taken at all.
        QCOMPARE(next.jwt_token(), QString());
    }
}

void TestSessionStorage::refused_writes_leave_every_per_user_file_byte_identical_data()
{
    QTest::addColumn<int>("space");
    QTest::newRow("a full disk") << 0;
    // Room for the first bytes of each file but not the rest: nothing may be cut short.
    QTest::newRow("a disk with 8 bytes left") << 8;
}

void TestSessionStorage::refused_writes_leave_every_per_user_file_byte_identical()
{
    QFETCH(int, space);
    CredentialStore::set_instance_for_tests(std::make_unique<FileCredentialStore>());
    {
        ConfigFile other_owners;
        other_owners.set_value("audio", "muted", true);
        other_owners.set_value("locale", "language", "tr");
        QVERIFY(other_owners.save(settings_path()));
    }
    NetworkManager& nm = restart();
    nm.set_equipped_cosmetics(JsonValue{{"head", {{"id", "hat_01"}, {"slot", "head"}}}});
    nm.set_user_coins(340);
    sign_in(nm, QStringLiteral("acct-42"), TOKEN_A, QStringLiteral("Buzul"));
    nm.save_user_coins();
    nm.set_dnd_mode(false);
    const std::map<QString, QByteArray> before = all_user_files();
    for (const char* name : {"settings.cfg", "credentials.json", "player_coins.json", "equipped_cosmetics.json",
                             "dnd_mode.json"}) {
        QVERIFY2(before.count(name) == 1 && !before.at(name).isEmpty(), name);
    }

    {
        FileSizeLimit limit(static_cast<rlim_t>(space));
        QVERIFY(limit.ok());
        sign_in(nm, QStringLiteral("acct-77"), TOKEN_B, QStringLiteral("Kar"));
        nm.set_user_coins(999);
        nm.save_user_coins();
        nm.set_dnd_mode(true);
        nm.set_equipped_cosmetic(QStringLiteral("head"), JsonValue{{"id", "hat_02"}, {"slot", "head"}});
        nm.save_equipped_cosmetics();
        nm.record_local_match_result(true);
        // The sound's own key, written the way every owner of the shared file writes it.
        QVERIFY(!ConfigFile::update(settings_path(), [](ConfigFile& c) { c.set_value("audio", "muted", false); }));
    }

    // Not one byte changed, and nothing was left beside the files: no temporary file, no copy.
    const std::map<QString, QByteArray> after = all_user_files();
    QCOMPARE(after.size(), before.size());
    for (const auto& [name, bytes] : before) {
        QVERIFY2(after.count(name) == 1, qPrintable(name + " is gone"));
        QVERIFY2(after.at(name) == bytes, qPrintable(name + " changed"));
    }
    // The game goes on with what it holds in memory.
    QCOMPARE(nm.user_coins(), 999);
    QCOMPARE(nm.dnd_mode(), true);
    QCOMPARE(nm.matches_won(), 1);

    // The next run finds the last session that was saved whole, with its own token.
    NetworkManager& next = restart();
    QVERIFY(next.load_session());
    QCOMPARE(next.user_id(), QStringLiteral("acct-42"));
    QCOMPARE(next.nickname(), QStringLiteral("Buzul"));
    QCOMPARE(next.jwt_token(), TOKEN_A);
    QCOMPARE(next.user_coins(), 340);
}

QTEST_MAIN(TestSessionStorage)
#include "tst_session_storage.moc"

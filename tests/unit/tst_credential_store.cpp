// The credential stores: secrets round-trip, the file store stays owner-only, nothing is logged.

#include "engine/storage/CredentialStore.h"
#include "engine/storage/FileCredentialStore.h"
#include "engine/storage/MemoryCredentialStore.h"
#include "engine/storage/UserData.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <memory>

#include <sys/stat.h>

using StoreFactory = std::function<std::unique_ptr<CredentialStore>()>;
// Puts the memory and file stores through the same round trip, then looks at what the file store
// leaves on disk: the file's mode, the remains of a damaged file, and failures that must show as
// false and a log line. Before each run init makes a new temporary user folder and empties the
// log; afterwards cleanup drops any replaced process-wide store, then the folder. The last tests
// cover the default store and the replacing of the shared instance. StoreFactory is registered as
// a metatype because the round-trip rows carry functions that make a store.
Q_DECLARE_METATYPE(StoreFactory)

namespace {

// Quotes, line breaks, a line like a section header and non-ASCII characters would break a store
// that writes values without escaping. The tail 5f0c9a needs no escaping, so a search for it finds
// the secret in escaped text as well.
const QString SECRET = QStringLiteral("tok-\"quoted\"\n[user]\nçğ⛄-5f0c9a");

// Gives the permission bits without the file type, or -1 when stat fails. No real mode equals -1,
// so comparing with 0600 also proves that the file exists.
int file_mode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

bool put_file(const QString& path, const QByteArray& bytes, int mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return false;
    }
    file.close();
    // The mode of a new file depends on the umask, so it is set explicitly to give the tests a
    // known start.
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

}  // namespace

class TestCredentialStore : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each data row too, so the memory and file rows do not share a
    // folder.
    void init()
    {
        _user_data = std::make_unique<TempUserData>();
        QVERIFY(_user_data->is_valid());
        // One capture serves the whole class. Without this, lines from an earlier test could
        // satisfy a check that something was logged.
        _log.clear();
    }
    void cleanup()
    {
        CredentialStore::set_instance_for_tests(nullptr);
        _user_data.reset();
    }

    void secrets_round_trip_data();
    void secrets_round_trip();
    void file_store_is_owner_only_and_apart_from_settings();
    void file_store_tightens_a_loose_file();
    void damaged_file_leaves_no_secret_on_disk_data();
    void damaged_file_leaves_no_secret_on_disk();
    void failed_removal_is_reported();
    void file_store_failure_is_reported_without_the_secret();
    void default_store_answers_quickly();
    void process_store_can_be_replaced();

private:
    std::unique_ptr<TempUserData> _user_data;
    LogCapture _log;
};

void TestCredentialStore::secrets_round_trip_data()
{
    QTest::addColumn<StoreFactory>("make_store");
    QTest::newRow("memory") << StoreFactory([] { return std::make_unique<MemoryCredentialStore>(); });
    QTest::newRow("file") << StoreFactory([] { return std::make_unique<FileCredentialStore>(); });
}

void TestCredentialStore::secrets_round_trip()
{
    QFETCH(StoreFactory, make_store);
    std::unique_ptr<CredentialStore> store = make_store();

    QCOMPARE(store->read("session_token"), std::nullopt);
    QVERIFY(store->write("session_token", "first"));
    QVERIFY(store->write("refresh_token", SECRET));
    // Overwrites the first value. The suffix keeps it different from refresh_token, so a mix-up of
    // the two keys would show.
    QVERIFY(store->write("session_token", SECRET + "-2"));
    // An empty secret is still a stored one: it must come back as an empty string, not as nullopt.
    QVERIFY(store->write("empty", ""));

    // A second store over the same place sees the same secrets (for the file store: from disk).
    std::unique_ptr<CredentialStore> reopened = make_store();
    // Two memory stores share nothing, so that row has to read from the store it wrote to.
    CredentialStore& check = dynamic_cast<MemoryCredentialStore*>(store.get()) ? *store : *reopened;
    QCOMPARE(check.read("session_token"), std::optional<QString>(SECRET + "-2"));
    QCOMPARE(check.read("refresh_token"), std::optional<QString>(SECRET));
    QCOMPARE(check.read("empty"), std::optional<QString>(QString("")));

    QVERIFY(check.remove("session_token"));
    QCOMPARE(check.read("session_token"), std::nullopt);
    // Removing a key that is already gone counts as success.
    QVERIFY(check.remove("session_token"));
    QCOMPARE(check.read("refresh_token"), std::optional<QString>(SECRET));
    QVERIFY(!_log.lines().join('\n').contains("5f0c9a"));
}

void TestCredentialStore::file_store_is_owner_only_and_apart_from_settings()
{
    FileCredentialStore store;
    QCOMPARE(store.file_path(), UserData::path("credentials.json"));
    QVERIFY(store.write("session_token", SECRET));
    QCOMPARE(file_mode(store.file_path()), 0600);
    QVERIFY(store.remove("session_token"));
    // The file is still there after its only key is removed; if it were gone, file_mode would give
    // -1.
    QCOMPARE(file_mode(store.file_path()), 0600);
    QVERIFY(!QFileInfo::exists(UserData::path("settings.cfg")));
}

void TestCredentialStore::file_store_tightens_a_loose_file()
{
    const QString path = UserData::path("credentials.json");
    QVERIFY(put_file(path, R"({"session_token":"abc"})", 0644));

    FileCredentialStore store;
    // Nothing has been read or written yet, so the constructor alone must have tightened the file.
    QCOMPARE(file_mode(path), 0600);
    QCOMPARE(store.read("session_token"), std::optional<QString>("abc"));
    // Loosened again behind the store's back: the next read tightens it before reading.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0664) == 0);
    QCOMPARE(store.read("session_token"), std::optional<QString>("abc"));
    QCOMPARE(file_mode(path), 0600);
}

void TestCredentialStore::damaged_file_leaves_no_secret_on_disk_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a write replaces it") << "write";
    QTest::newRow("a removal (logout) deletes it") << "remove";
}

void TestCredentialStore::damaged_file_leaves_no_secret_on_disk()
{
    QFETCH(QString, change);
    const QString path = UserData::path("credentials.json");
    // Cut short in the middle of the token, and a copy an older version kept aside.
    const QByteArray damaged = R"({"session_token":"abc-5f0c9a)";
    QVERIFY(put_file(path, damaged, 0600));
    QVERIFY(put_file(path + ".corrupt", damaged, 0600));

    FileCredentialStore store;
    QCOMPARE(store.read("session_token"), std::nullopt);
    if (change == "write") {
        // There is nothing readable to merge with, so the write must start a new file that holds
        // only this key.
        QVERIFY(store.write("other", "new"));
        QCOMPARE(store.read("other"), std::optional<QString>("new"));
    } else {
        // The key cannot be found in the damaged text, but part of its token is still on disk.
        // Answering "not there" would not be enough; the file itself has to go.
        QVERIFY(store.remove("session_token"));
        QVERIFY(!QFileInfo::exists(path));
    }

    // The pattern also catches copies set aside, such as credentials.json.corrupt, so neither
    // change may leave one behind.
    QCOMPARE(QDir(_user_data->path()).entryList({"credentials*"}, QDir::Files | QDir::Hidden),
             change == "write" ? QStringList{"credentials.json"} : QStringList{});
    // Looks through the files of the folder under whatever name, in case the token was moved to
    // one that the pattern misses.
    for (const QString& name : QDir(_user_data->path()).entryList(QDir::Files | QDir::Hidden)) {
        QFile file(_user_data->path() + "/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(!file.readAll().contains("5f0c9a"), qPrintable(name));
    }
}

void TestCredentialStore::failed_removal_is_reported()
{
    // A folder where the file should be cannot be read, nor deleted as a file.
    const QString path = UserData::path("credentials.json");
    // The inner folder keeps the outer one from being empty, so a plain folder removal would fail
    // on it too.
    QVERIFY(QDir().mkpath(path + "/inner"));
    FileCredentialStore store;
    // True would tell the caller that the secret is gone although the store could not even look.
    QVERIFY(!store.remove("session_token"));
    QVERIFY(!_log.lines().isEmpty());
}

void TestCredentialStore::file_store_failure_is_reported_without_the_secret()
{
    // Below a regular file no folder can be made, not even by root.
    const QString blocker = UserData::path("blocker");
    QVERIFY(put_file(blocker, "x", 0600));
    FileCredentialStore store(blocker + "/credentials.json");
    QVERIFY(!store.write("session_token", SECRET));
    // After the failed write the store must not hand out the value from memory as if it had been
    // saved.
    QCOMPARE(store.read("session_token"), std::nullopt);
    QVERIFY(!_log.lines().isEmpty());
    QVERIFY(!_log.lines().join('\n').contains("5f0c9a"));
}

void TestCredentialStore::default_store_answers_quickly()
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<CredentialStore> store = CredentialStore::create_default("kelvora-tests");
    QVERIFY(store);
    // The time covers only the making of the store, and a failure prints how long it took.
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed()) + " ms"));
    // Only the file store is exercised: a real key store on a developer machine is left alone.
    if (auto* file_store = dynamic_cast<FileCredentialStore*>(store.get())) {
        // Checked before the write, so that the test stops if the path lies outside the temporary
        // folder.
        QVERIFY(file_store->file_path().startsWith(_user_data->path()));
        QVERIFY(store->write("session_token", SECRET));
        QCOMPARE(store->read("session_token"), std::optional<QString>(SECRET));
        QCOMPARE(file_mode(file_store->file_path()), 0600);
    }
}

void TestCredentialStore::process_store_can_be_replaced()
{
    auto memory = std::make_unique<MemoryCredentialStore>();
    // The address is taken before the move, which leaves memory empty.
    CredentialStore* expected = memory.get();
    CredentialStore::set_instance_for_tests(std::move(memory));
    QCOMPARE(&CredentialStore::instance(), expected);
    QVERIFY(CredentialStore::instance().write("session_token", SECRET));
    QCOMPARE(CredentialStore::instance().read("session_token"), std::optional<QString>(SECRET));
    // With no file on disk, the write must have gone to the replacement and not to the default
    // file.
    QVERIFY(!QFileInfo::exists(UserData::path("credentials.json")));
}

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"

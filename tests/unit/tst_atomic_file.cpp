// Whole-file writes that never leave a half-written file, and where per-user files may go.

#include "engine/storage/AtomicFile.h"
#include "engine/storage/UserData.h"
#include "support/FileSizeLimit.h"
#include "support/TempUserData.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

#include <sys/stat.h>

// Runs Qt Test slots against AtomicFile and UserData in a temporary user-data folder that init()
// makes anew before each run of a test, so a row of a table finds nothing left by the row before.
// A slot ending in `_data` fills the table, and the slot of the same name fetches one row of it at
// a time. The expected state is checked on the real disk: contents, folder listings and permission
// bits. The metatype lets an optional byte array, which tells a missing file from an empty one, be
// a table column.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Writes plainly, without AtomicFile, so a test can plant files that AtomicFile would not make
// itself. It creates no parent folder: a path in a missing folder gives false. The file is closed
// on return, so its bytes can be read at once.
bool put_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Keeps just the nine permission bits: a regular file's st_mode of 0100644 gives 0644. A failed
// stat gives -1, which equals no mode, so a missing file cannot pass a comparison.
int file_mode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

}  // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void init() { _user_data = std::make_unique<TempUserData>(); QVERIFY(_user_data->is_valid()); }
    void cleanup() { _user_data.reset(); }

    void write_replaces_the_whole_file();
    void failed_write_keeps_the_old_file_data();
    void failed_write_keeps_the_old_file();
    void leftovers_of_a_cut_write_are_removed();
    void write_fails_even_for_root_data();
    void write_fails_even_for_root();
    void owner_only_write_tightens_the_mode();
    void data_folder_is_owner_only();
    void read_data();
    void read();
    void user_data_paths_stay_inside_data();
    void user_data_paths_stay_inside();
    void user_data_fixture_restores_the_previous_folder();

private:
    QString folder() const { return _user_data->path(); }
    std::unique_ptr<TempUserData> _user_data;
};

void TestAtomicFile::write_replaces_the_whole_file()
{
    // Neither folder of this path exists yet, so the first write has to create both. The second
    // write is shorter on purpose: writing over the old bytes in place would leave 4091 of the
    // 4096 behind "short".
    const QString path = _user_data->file("cache/deep/level.json");
    QVERIFY(AtomicFile::write(path, QByteArray(4096, 'a')));
    QVERIFY(AtomicFile::write(path, "short"));
    QCOMPARE(AtomicFile::read(path), std::optional<QByteArray>("short"));
    // No temporary file is left beside the target.
    QCOMPARE(QDir(folder() + "/cache/deep").entryList(QDir::Files | QDir::Hidden), QStringList({"level.json"}));
}

void TestAtomicFile::failed_write_keeps_the_old_file_data()
{
    QTest::addColumn<int>("space");
    QTest::addColumn<int>("size");
    // A small write is the one a buffering writer only sends to the disk when it is committed.
    QTest::newRow("no space left, small write") << 0 << 100;
    // In each row the size is above the space: here the first 16 of 100 bytes could still land on
    // the disk, so the failure comes after a part was written.
    QTest::newRow("a little space left, small write") << 16 << 100;
    QTest::newRow("a little space left, large write") << 1024 << 256 * 1024;
}

void TestAtomicFile::failed_write_keeps_the_old_file()
{
    QFETCH(int, space);
    QFETCH(int, size);
    const QString path = _user_data->file("settings.cfg");
    const QByteArray old_bytes = "[user]\nmatches_played=3\n";
    QVERIFY(AtomicFile::write(path, old_bytes));

    // Starts as true, so the check below passes only if write() itself reports the failure.
    bool written = true;
    {
        // The limit lives in this block alone. The old file is written before it and the checks
        // run after it, so just the one write meets it.
        FileSizeLimit limit(static_cast<rlim_t>(space));
        QVERIFY(limit.ok());
        written = AtomicFile::write(path, QByteArray(size, 'x'));
    }
    QVERIFY(!written);
    QCOMPARE(AtomicFile::read(path), std::optional<QByteArray>(old_bytes));
    // Nothing piles up beside it: no temporary file, no kept copy.
    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList({"settings.cfg"}));
}

void TestAtomicFile::leftovers_of_a_cut_write_are_removed()
{
    // What a kill in the middle of a write leaves: the temporary file beside the target.
    QVERIFY(AtomicFile::write(_user_data->file("settings.cfg"), "[a]\nb=1\n"));
    QVERIFY(put_file(_user_data->file(".settings.cfg.tmp-Ab12Cd"), "[a]\nb="));
    QVERIFY(QDir(folder()).mkpath("audio_cache"));
    QVERIFY(put_file(_user_data->file("audio_cache/.lobby_theme.mp3.tmp-x9Y8z7"), "ID3"));
    // Holds ".tmp-" like a leftover but has no leading dot, so the sweep must leave it.
    QVERIFY(put_file(_user_data->file("notes.tmp-keep"), "not ours"));

    // One leftover lies in the folder itself and one in audio_cache, so a count of 2 shows that
    // the sweep goes into subfolders.
    QCOMPARE(AtomicFile::remove_leftovers(folder()), 2);

    QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList({"notes.tmp-keep", "settings.cfg"}));
    QCOMPARE(QDir(folder() + "/audio_cache").entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestAtomicFile::write_fails_even_for_root_data()
{
    // A blocker ending in a slash is made as a folder, another non-empty one as a file holding
    // "kept", and an empty one makes nothing. The shape of the path stops these writes, not
    // permissions, which root would pass.
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("target");
    QTest::newRow("target is a folder") << "settings.cfg/" << "settings.cfg";
    QTest::newRow("parent is a file") << "blocker" << "blocker/settings.cfg";
    QTest::newRow("no file name") << "" << "";
}

void TestAtomicFile::write_fails_even_for_root()
{
    QFETCH(QString, blocker);
    QFETCH(QString, target);
    if (blocker.endsWith('/')) {
        QVERIFY(QDir(folder()).mkpath(blocker));
    } else if (!blocker.isEmpty()) {
        QVERIFY(put_file(_user_data->file(blocker), "kept"));
    }
    const QString path = target.isEmpty() ? QString() : _user_data->file(target);
    QVERIFY(!AtomicFile::write(path, "new"));
    // The refused write must also leave the obstacle as it was: still a folder, or still a file
    // with its old contents.
    if (blocker.endsWith('/')) {
        QVERIFY(QFileInfo(path).isDir());
    } else if (!blocker.isEmpty()) {
        QCOMPARE(AtomicFile::read(_user_data->file(blocker)), std::optional<QByteArray>("kept"));
    }
}

void TestAtomicFile::owner_only_write_tightens_the_mode()
{
    const QString path = _user_data->file("credentials.json");
    QVERIFY(put_file(path, "{}"));
    // Sets the mode outright, so the starting point does not depend on the umask. The write must
    // then narrow an existing 0644 file, not just create new ones as 0600.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    QVERIFY(AtomicFile::write(path, "{\"k\":\"v\"}", AtomicFile::Access::OwnerOnly));
    QCOMPARE(file_mode(path), 0600);
    const QString fresh = _user_data->file("fresh/credentials.json");
    QVERIFY(AtomicFile::write(fresh, "{}", AtomicFile::Access::OwnerOnly));
    QCOMPARE(file_mode(fresh), 0600);
}

void TestAtomicFile::data_folder_is_owner_only()
{
    // A folder others may enter is closed to them the first time it is used.
    const QString root = folder() + "/kelvora";
    QVERIFY(QDir().mkpath(root));
    QVERIFY(::chmod(QFile::encodeName(root).constData(), 0755) == 0);
    UserData::set_root_for_tests(root);
    // The mode is checked after dir(), because that call is what closes the folder;
    // set_root_for_tests() alone is not expected to.
    QCOMPARE(UserData::dir(), root);
    QCOMPARE(file_mode(root), 0700);
    const QString fresh = folder() + "/fresh/kelvora";
    UserData::set_root_for_tests(fresh);
    QCOMPARE(UserData::dir(), fresh);
    QCOMPARE(file_mode(fresh), 0700);
    // Points the root back at the fixture's folder before cleanup() takes the fixture down.
    UserData::set_root_for_tests(folder());
}

void TestAtomicFile::read_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<std::optional<QByteArray>>("expected");
    QTest::newRow("missing file") << "none" << std::optional<QByteArray>();
    QTest::newRow("a folder") << "folder" << std::optional<QByteArray>();
    QTest::newRow("empty file is empty, not missing") << "empty" << std::optional<QByteArray>(QByteArray(""));
    // The length is given because the first byte is zero: without it the constructor would stop
    // there and make an empty array.
    QTest::newRow("binary bytes") << "binary" << std::optional<QByteArray>(QByteArray("\x00\xff\n", 3));
}

void TestAtomicFile::read()
{
    QFETCH(QString, setup);
    QFETCH(std::optional<QByteArray>, expected);
    const QString path = _user_data->file("file.bin");
    // "folder" puts a folder where the file should be and "none" leaves the path free. The other
    // rows write their own expected bytes first, so reading must return just what was stored.
    if (setup == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (setup != "none") {
        QVERIFY(put_file(path, expected.value_or(QByteArray())));
    }
    QCOMPARE(AtomicFile::read(path), expected);
}

void TestAtomicFile::user_data_paths_stay_inside_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain file") << "settings.cfg" << "settings.cfg";
    QTest::newRow("nested file") << "audio_cache/lobby_theme.mp3" << "audio_cache/lobby_theme.mp3";
    QTest::newRow("redundant parts") << "./audio_cache//x.mp3" << "audio_cache/x.mp3";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("climbs out") << "../settings.cfg" << "";
    QTest::newRow("climbs out through a folder") << "audio_cache/../../x" << "";
    // This would resolve to "b", still inside the folder, yet it is refused: a ".." part is not
    // accepted even when the path does not leave.
    QTest::newRow("climbs anywhere") << "a/../b" << "";
    QTest::newRow("backslash climb") << "..\\x" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only a dot") << "." << "";
}

void TestAtomicFile::user_data_paths_stay_inside()
{
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    const QString path = UserData::path(relative);
    // An empty expected value stands for a refusal. An accepted path comes back absolute and
    // tidied, so "./audio_cache//x.mp3" ends in "/audio_cache/x.mp3".
    QCOMPARE(path, expected.isEmpty() ? QString() : QDir(folder()).absolutePath() + "/" + expected);
    if (!expected.isEmpty()) {
        // The accepted path is made as a folder here, even one that looks like a file name, so
        // both functions are held to the same rule on what is allowed.
        QVERIFY(!UserData::ensure_subdir(relative).isEmpty());
        QVERIFY(QFileInfo(path).isDir());
    } else {
        QVERIFY(UserData::ensure_subdir(relative).isEmpty());
    }
}

void TestAtomicFile::user_data_fixture_restores_the_previous_folder()
{
    const QString outer = UserData::dir();
    QCOMPARE(outer, QDir(folder()).absolutePath());
    {
        // A second fixture takes over the root while it lives. Its destructor must bring back the
        // outer folder rather than a default one, or code after a nested fixture would use the
        // wrong place.
        TempUserData inner;
        QVERIFY(UserData::dir() != outer);
        QVERIFY(UserData::dir().startsWith(QDir(inner.path()).absolutePath()));
    }
    QCOMPARE(UserData::dir(), outer);
}

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"

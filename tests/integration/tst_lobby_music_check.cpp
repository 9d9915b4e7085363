// The lobby music check against the peer server on 127.0.0.1, standing in for the game server's
// copy of the music: when it downloads, what it keeps in the per-user cache, and how the new
// music takes over from the old one on the stepped frame clock.

#include "audio/AudioManager.h"
#include "audio/LobbyMusicCheck.h"
#include "engine/SceneTree.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/json/Json.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/JsonFile.h"
#include "peer/PeerServer.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using Headers = PeerServer::HttpHeaders;

namespace {

// Real milliseconds, for the loopback requests: the scene clock is stepped by hand and cannot
// bound how long the network takes.
constexpr int WAIT_MS = 5000;
const QString MUSIC_PATH = QStringLiteral("/audio/lobby_theme.mp3");
// Tells "no file" apart from an empty one in the expected values, since file_or_none() turns an
// absent file into this text.
const QString NO_FILE = QStringLiteral("(none)");

// Reads from the resources built into the test. A missing resource gives an empty array rather
// than an error; for the theme, the size check in initTestCase() notices it.
QByteArray resource(const QString& name)
{
    return AtomicFile::read(QStringLiteral(":/assets/audio/") + name).value_or(QByteArray());
}

// The file's bytes, or NO_FILE's when it does not exist.
QByteArray file_or_none(const QString& path)
{
    return AtomicFile::read(path).value_or(NO_FILE.toUtf8());
}

// The ETag goes in bare, without the quotes it has in a header: a server's "v1" in quotes has to
// match the plain v1 here. The date is fixed, so a meta file that was left alone keeps it.
QByteArray meta(const QString& etag, const QString& length)
{
    return QStringLiteral(R"({"etag":"%1","last_modified":"","content_length":"%2","downloaded_at":"2026-01-02T03:04:05"})")
        .arg(etag, length)
        .toUtf8();
}

// The server's newer music, an older cached copy (a valid MP3 of its own length), a body one
// byte too short to keep, and bodies that are no MP3.
const QByteArray& theme()
{
    // Read on the first call and kept, so the bodies cut from it below and the table rows share
    // one copy.
    static const QByteArray bytes = resource(QStringLiteral("lobby_theme.mp3"));
    return bytes;
}
// The 50000 is tied to the rows: meta("v1", "50000") and v1_head describe exactly this file, so
// changing one means changing all three.
QByteArray old_cache() { return theme().left(50000); }
QByteArray short_body() { return theme().left(10000); }
QByteArray wav_body() { return resource(QStringLiteral("snow_ambient.wav")); }
// 37 bytes repeated 600 times make 22200, well above the 10000 that short_body() is refused at, so
// only the content can get this body refused.
QByteArray page_body() { return QByteArray("<html><body>maintenance</body></html>").repeated(600); }
QString size_of(const QByteArray& bytes) { return QString::number(bytes.size()); }

}  // namespace

// Each test puts cache files and scripted replies in place, builds the manager with start() and
// lets run_check() carry it through the check, then compares the requests, the files, the log and
// the playing voice. Two kinds of time are at work: delays and fades move only when the tree is
// stepped, while the HTTP traffic runs in real time on the event loop. Qt Test calls the private
// slots itself and takes a slot ending in _data as the table for the slot of the same name.
class TestLobbyMusicCheck : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void check_decides_what_to_keep_data();
    void check_decides_what_to_keep();
    void requests_go_out_0_4_s_after_start_with_the_client_headers();
    void no_server_keeps_the_music();
    void download_that_cannot_be_saved_plays_without_a_meta_file();
    void new_music_takes_over_under_a_dip_data();
    void new_music_takes_over_under_a_dip();

private:
    void start(const QString& base_url = {});
    // Steps the clock to the check's start and waits until the check is over.
    void run_check();
    // Counts by exact method and the music's path. init() makes a new peer, so the result covers
    // the current row alone.
    QList<PeerHttpRequest> requests(const QString& method) const;
    // Looked up by object name on each call; findChild() gives null when no child of the manager
    // carries that name.
    AudioVoice* music() const { return _audio->findChild<AudioVoice*>(QStringLiteral("BGMPlayer")); }

    // Declared in the order they are created, so plain destruction also runs the right way round:
    // the manager first, the user data last.
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _peer;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<AudioManager> _audio;
    LogCapture _log;
};

void TestLobbyMusicCheck::initTestCase()
{
    // Loopback traffic must not go through a proxy the machine may name.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // The shorter bodies are cut from the theme. With a theme of 40000 bytes, left(50000) would
    // return the whole of it, and the old cache and the download would be the same file.
    QVERIFY(theme().size() > 100000);
}

// Runs before each test and each table row, so no cache file or scripted reply carries over. The
// manager is not made here, because the tests must first lay out what it finds when it starts.
void TestLobbyMusicCheck::init()
{
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    _peer = std::make_unique<PeerServer>();
    QVERIFY(_peer->listen());
    // With a manual clock, time passes only in advance_seconds(), which lets the tests look at the
    // volume at a chosen point of a fade.
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    // The capture outlives the single test, and the tests ask whether a line is contained: one
    // left from an earlier row would satisfy them.
    _log.clear();
}

// Takes things down in reverse: the manager goes while the clock, the server and the folder it
// works with still exist. Resetting an empty pointer does nothing, so a test may already have
// dropped the peer.
void TestLobbyMusicCheck::cleanup()
{
    _audio.reset();
    _tree.reset();
    _peer.reset();
    _user_data.reset();
}

// Call it after the cache files are written and the replies scripted: the manager picks its first
// music while it is being built, and the tests read music()->clip() straight afterwards. An empty
// base_url means the peer, which must then exist.
void TestLobbyMusicCheck::start(const QString& base_url)
{
    AudioManager::Settings settings;
    settings.music_server_url = base_url.isEmpty() ? _peer->base_http_url() : base_url;
    _audio = std::make_unique<AudioManager>(settings);
}

void TestLobbyMusicCheck::run_check()
{
    // Shows that the stepped delay is what starts the check. A failed macro in here returns from
    // this helper only; the calling test is marked as failed but goes on.
    QVERIFY(!_audio->is_syncing_bgm());
    _tree->advance_seconds(AudioManager::SERVER_MUSIC_CHECK_DELAY);
    QVERIFY(_audio->is_syncing_bgm());
    // Spins the event loop without stepping the tree. When it returns, the download is dealt with
    // but no scene time has passed since the check began, so any dip is still to come.
    QTRY_VERIFY_WITH_TIMEOUT(!_audio->is_syncing_bgm(), WAIT_MS);
}

QList<PeerHttpRequest> TestLobbyMusicCheck::requests(const QString& method) const
{
    QList<PeerHttpRequest> found;
    for (const PeerHttpRequest& request : _peer->received_requests()) {
        if (request.method == method && request.path == MUSIC_PATH) {
            found.append(request);
        }
    }
    return found;
}

// A row holds the files before the start, the server's two replies and the state expected
// afterwards. Rows that expect no download still script a good GET, so a wrong one would show both
// in the request count and in the cache.
void TestLobbyMusicCheck::check_decides_what_to_keep_data()
{
    QTest::addColumn<QByteArray>("cache_before");  // empty: no cache file
    QTest::addColumn<QByteArray>("meta_before");   // empty: no meta file
    QTest::addColumn<int>("head_status");
    QTest::addColumn<Headers>("head_headers");
    QTest::addColumn<int>("get_status");
    QTest::addColumn<QByteArray>("get_body");
    QTest::addColumn<Headers>("get_headers");
    // Whether a GET goes out, whatever comes of it: also true in rows whose reply is an error or
    // whose body is refused.
    QTest::addColumn<bool>("downloads");
    QTest::addColumn<QByteArray>("cache_after");  // NO_FILE: none
    QTest::addColumn<QString>("etag_after");      // NO_FILE: no meta file
    QTest::addColumn<QString>("length_after");
    QTest::addColumn<QString>("music_after");     // "packaged", "old cache" or "download"

    const QString none = NO_FILE;
    const QByteArray no_file = NO_FILE.toUtf8();
    const QString theme_size = size_of(theme());
    const Headers v1_head{{"ETag", "\"v1\""}, {"Content-Length", "50000"}};
    const Headers v2_head{{"ETag", "\"v2\""}, {"Content-Length", theme_size.toUtf8()}};
    const Headers v2_get{{"ETag", "\"v2\""}, {"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"}};

    QTest::newRow("same ETag and length: no download")
        << old_cache() << meta("v1", "50000") << 200 << v1_head << 200 << theme() << v2_get
        << false << old_cache() << "v1" << "50000" << "old cache";
    QTest::newRow("new ETag: downloaded, cached and played")
        << old_cache() << meta("v1", "50000") << 200 << v2_head << 200 << theme() << v2_get
        << true << theme() << "v2" << theme_size << "download";
    // The ETag agrees, but the meta file says 40000 and the server 50000. The length saved
    // afterwards is the 50000 from HEAD, not the size of the body that arrived, which is over
    // 100000.
    QTest::newRow("same ETag, other length: downloaded")
        << old_cache() << meta("v1", "40000") << 200 << v1_head << 200 << theme() << Headers{}
        << true << theme() << "v1" << "50000" << "download";
    // The meta file already holds the theme's size in both fields, just what this HEAD leads to,
    // and a download is expected all the same: an equal size is no proof of equal music.
    QTest::newRow("no ETag: downloaded every time, the size stands in for it")
        << old_cache() << meta(theme_size, theme_size) << 200 << Headers{{"Content-Length", theme_size.toUtf8()}}
        << 200 << theme() << Headers{} << true << theme() << theme_size << theme_size << "download";
    // HEAD names neither an ETag nor a length here, so the saved length is that of the downloaded
    // body.
    QTest::newRow("no ETag on HEAD, one on GET: the GET's is kept")
        << old_cache() << meta("v1", "50000") << 200 << Headers{} << 200 << theme() << v2_get
        << true << theme() << "v2" << theme_size << "download";
    // Cache and HEAD are those of the first row, which needs no download; only the cut-off JSON
    // makes the difference.
    QTest::newRow("unreadable meta file: downloaded again")
        << old_cache() << QByteArray("{\"etag\": \"v1\",") << 200 << v1_head << 200 << theme() << Headers{}
        << true << theme() << "v1" << "50000" << "download";
    // The meta file agrees with HEAD in both fields, so the missing music alone has to cause the
    // download.
    QTest::newRow("meta without a cache file: downloaded")
        << QByteArray() << meta("v2", theme_size) << 200 << v2_head << 200 << theme() << Headers{}
        << true << theme() << "v2" << theme_size << "download";
    QTest::newRow("cache of 9 999 bytes is not current: downloaded")
        << theme().left(9999) << meta("v2", theme_size) << 200 << v2_head << 200 << theme() << Headers{}
        << true << theme() << "v2" << theme_size << "download";
    QTest::newRow("404 with a cache: no download, the old music stays")
        << old_cache() << meta("v1", "50000") << 404 << Headers{} << 200 << theme() << v2_get
        << false << old_cache() << "v1" << "50000" << "old cache";
    // Differs from the row above in having no cache: a failed HEAD ends the check only when there
    // is music to fall back on.
    QTest::newRow("404 without a cache: the download is still tried")
        << QByteArray() << QByteArray() << 404 << Headers{} << 200 << theme() << v2_get
        << true << theme() << "v2" << theme_size << "download";
    QTest::newRow("404 for both without a cache: nothing kept")
        << QByteArray() << QByteArray() << 404 << Headers{} << 404 << QByteArray() << Headers{}
        << true << no_file << none << none << "packaged";
    QTest::newRow("body of exactly 10000 bytes: not kept, not played")
        << QByteArray() << QByteArray() << 200 << v2_head << 200 << short_body() << v2_get
        << true << no_file << none << none << "packaged";
    // The meta file has to stay at v1 together with the old music. If it moved on to v2 alone, a
    // later check could take the old cache for the new music.
    QTest::newRow("WAV body: not kept, not played")
        << old_cache() << meta("v1", "50000") << 200 << v2_head << 200 << wav_body() << v2_get
        << true << old_cache() << "v1" << "50000" << "old cache";
    QTest::newRow("web page body: not kept, not played")
        << QByteArray() << QByteArray() << 200 << v2_head << 200 << page_body() << v2_get
        << true << no_file << none << none << "packaged";
    // The body is a complete, playable theme, so the status 500 alone must keep it out.
    QTest::newRow("GET fails after a new ETag: the old music stays")
        << old_cache() << meta("v1", "50000") << 200 << v2_head << 500 << theme() << Headers{}
        << true << old_cache() << "v1" << "50000" << "old cache";
}

void TestLobbyMusicCheck::check_decides_what_to_keep()
{
    QFETCH(QByteArray, cache_before);
    QFETCH(QByteArray, meta_before);
    QFETCH(int, head_status);
    QFETCH(Headers, head_headers);
    QFETCH(int, get_status);
    QFETCH(QByteArray, get_body);
    QFETCH(Headers, get_headers);
    QFETCH(bool, downloads);
    QFETCH(QByteArray, cache_after);
    QFETCH(QString, etag_after);
    QFETCH(QString, length_after);
    QFETCH(QString, music_after);

    const QString cache_path = LobbyMusicCheck::cache_path();
    const QString meta_path = LobbyMusicCheck::meta_path();
    // An empty column means the file is not created at all, which differs from creating an empty
    // one.
    if (!cache_before.isEmpty()) {
        QVERIFY(AtomicFile::write(cache_path, cache_before));
    }
    if (!meta_before.isEmpty()) {
        QVERIFY(AtomicFile::write(meta_path, meta_before));
    }
    _peer->script_http("HEAD", MUSIC_PATH, head_status, {}, head_headers);
    _peer->script_http("GET", MUSIC_PATH, get_status, get_body, get_headers);

    start();
    // Kept to compare by pointer later: the same object means the voice was left alone, even where
    // the cache path is the same for old and new music.
    const std::shared_ptr<const AudioClip> first_music = music()->clip();
    run_check();
    // Long enough for a swap under the dip to be over.
    _tree->advance_seconds(2.0);

    QCOMPARE(requests("HEAD").size(), 1);
    QCOMPARE(requests("GET").size(), downloads ? 1 : 0);
    QVERIFY(file_or_none(cache_path) == cache_after);
    if (etag_after == NO_FILE) {
        QVERIFY(!QFile::exists(meta_path));
    } else {
        const Json::JsonValue saved = JsonFile::read(meta_path);
        QVERIFY(saved.is_object());
        QCOMPARE(Json::get_text(saved, "etag"), etag_after);
        QCOMPARE(Json::get_text(saved, "content_length"), length_after);
        // Where the body was refused, the file is still the one from meta(), whose date has the
        // same form, so the pattern holds there too.
        if (downloads) {
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                        .match(Json::get_text(saved, "downloaded_at"))
                        .hasMatch());
        }
        QStringList keys;
        for (const auto& item : saved.items()) {
            keys.append(QString::fromStdString(item.key()));
        }
        // Compares the whole list, so an added key, a missing key or another order fails.
        QCOMPARE(keys, (QStringList{"etag", "last_modified", "content_length", "downloaded_at"}));
    }

    QVERIFY(music()->is_playing());
    // By now the start-up fade and any dip must both have ended on the lobby level.
    QCOMPARE(music()->volume_db(), AudioManager::BGM_LOBBY_DB);
    const std::shared_ptr<const AudioClip> now_playing = music()->clip();
    if (music_after == QLatin1String("packaged")) {
        QCOMPARE(now_playing->name(), QStringLiteral("lobby_theme.mp3"));
    } else if (music_after == QLatin1String("old cache")) {
        QCOMPARE(now_playing, first_music);
        QCOMPARE(now_playing->name(), cache_path);
    } else {
        QVERIFY(now_playing != first_music);
        QCOMPARE(now_playing->name(), cache_path);
        // Old and new cache share one name, so the length shows that the whole theme was loaded
        // and not the 50000-byte cut.
        QVERIFY(qAbs(now_playing->duration_seconds() - 24.1) < 0.5);
    }
}

void TestLobbyMusicCheck::requests_go_out_0_4_s_after_start_with_the_client_headers()
{
    _peer->script_http("HEAD", MUSIC_PATH, 404, {});
    _peer->script_http("GET", MUSIC_PATH, 404, {});
    start();
    // Just short of the delay nothing may have started. run_check() then steps the whole delay on
    // top of this.
    _tree->advance_seconds(0.35);
    QVERIFY(!_audio->is_syncing_bgm());
    run_check();

    // With nothing cached, the GET follows although HEAD failed, hence two requests. The list is
    // joined by method, so its order says nothing about time; the peer's sequence numbers do.
    const QList<PeerHttpRequest> sent = requests("HEAD") + requests("GET");
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].sequence < sent[1].sequence);
    for (const PeerHttpRequest& request : sent) {
        QCOMPARE(request.header("User-Agent"), QByteArray("Kelvora-Client"));
        QCOMPARE(request.header("Cache-Control"), QByteArray("no-cache"));
    }
    QVERIFY(_log.lines().contains(QStringLiteral("[AudioManager] BGM HEAD check returned HTTP 404 (result: 203)")));

    // Once per run.
    _tree->advance_seconds(5.0);
    QVERIFY(!_audio->is_syncing_bgm());
    QCOMPARE(requests("HEAD").size(), 1);
}

void TestLobbyMusicCheck::no_server_keeps_the_music()
{
    // A port that was just given up: nothing listens there.
    const QString closed = _peer->base_http_url();
    // The address has to be read before this. From here on requests() cannot be used, as it reads
    // the peer.
    _peer.reset();
    start(closed);
    run_check();
    _tree->advance_seconds(2.0);

    // Without any reply the status is logged as 0. The GET is still tried, since there is no cache
    // to keep.
    QVERIFY(_log.lines().contains(QStringLiteral("[AudioManager] BGM HEAD check returned HTTP 0 (result: 1)")));
    QVERIFY(_log.lines().contains(QStringLiteral("[AudioManager] Failed to download BGM from server, HTTP: 0 bytes: 0 res: 1")));
    QVERIFY(!QFile::exists(LobbyMusicCheck::cache_path()));
    QVERIFY(music()->is_playing());
    QCOMPARE(music()->clip()->name(), QStringLiteral("lobby_theme.mp3"));
}

void TestLobbyMusicCheck::download_that_cannot_be_saved_plays_without_a_meta_file()
{
    // A folder where the music file belongs: the music cannot be written, its meta could be.
    QVERIFY(QDir().mkpath(LobbyMusicCheck::cache_path()));
    _peer->script_http("HEAD", MUSIC_PATH, 200, {}, {{"ETag", "\"v2\""}});
    _peer->script_http("GET", MUSIC_PATH, 200, theme(), {{"ETag", "\"v2\""}});
    start();
    const std::shared_ptr<const AudioClip> old_music = music()->clip();
    run_check();
    _tree->advance_seconds(2.0);

    // No meta file describes music that is not there.
    QVERIFY(!QFile::exists(LobbyMusicCheck::meta_path()));
    // This asks for absence, so the text has to follow the manager's wording to the letter for the
    // check to mean anything.
    QVERIFY(!_log.lines().contains(QStringLiteral("[AudioManager] Successfully downloaded & cached server BGM (%1 KB).")
                                  .arg(theme().size() / 1024)));
    // The new music is used for this run all the same.
    QVERIFY(music()->clip() != old_music);
    QVERIFY(qAbs(music()->clip()->duration_seconds() - 24.1) < 0.5);
    QCOMPARE(music()->volume_db(), AudioManager::BGM_LOBBY_DB);
}

void TestLobbyMusicCheck::new_music_takes_over_under_a_dip_data()
{
    QTest::addColumn<bool>("in_match");
    QTest::addColumn<bool>("lobby_opens_during_the_dip");
    // Given as plain numbers, not through the manager's constants, so a changed level shows up
    // here.
    QTest::addColumn<double>("final_db");

    QTest::newRow("match music at -20 dB dips to -45 and comes back to -20") << true << false << -20.0;
    QTest::newRow("during the start-up fade-in: comes back to the lobby level") << false << false << -9.0;
    QTest::newRow("lobby opens half-way down: new music at once, then the lobby level") << true << true << -9.0;
}

void TestLobbyMusicCheck::new_music_takes_over_under_a_dip()
{
    QFETCH(bool, in_match);
    QFETCH(bool, lobby_opens_during_the_dip);
    QFETCH(double, final_db);

    _peer->script_http("HEAD", MUSIC_PATH, 200, {}, {{"ETag", "\"v2\""}});
    _peer->script_http("GET", MUSIC_PATH, 200, theme(), {{"ETag", "\"v2\""}});
    start();
    if (in_match) {
        // The arena opens at once and its short transition is over when the download ends.
        _audio->set_in_game_music(true, 0.2);
    }
    const std::shared_ptr<const AudioClip> old_music = music()->clip();
    // The first music has already been started, so the swap is counted from here.
    const int plays = music()->plays();
    run_check();
    // The line is logged when the check ends, before the swap itself: the old clip is still
    // playing 0.45 s later.
    QVERIFY(_log.lines().contains(QStringLiteral("[AudioManager] Cross-faded to newly updated server BGM.")));
    if (in_match) {
        // No time has been stepped since the download ended, so the dip has not touched the volume
        // yet.
        QCOMPARE(music()->volume_db(), AudioManager::BGM_GAME_DB);
    }

    _tree->advance_seconds(0.45);
    QCOMPARE(music()->clip(), old_music);
    // An even slide from -20 to -45 over the two 0.45 s steps would stand at -32.5 here, below the
    // bound.
    QVERIFY(music()->volume_db() < -30.0);
    if (lobby_opens_during_the_dip) {
        _audio->set_in_game_music(false);
        // No step lies between the call and this check: opening the lobby must swap the music
        // itself and not wait for the bottom of the dip.
        QVERIFY(music()->clip() != old_music);
        QCOMPARE(music()->plays(), plays + 1);
        _tree->advance_seconds(1.2);
    } else {
        _tree->advance_seconds(0.45);
        QVERIFY(music()->clip() != old_music);
        QCOMPARE(music()->plays(), plays + 1);
        // 0.9 s after the check the new music has started, with the volume still within 1 dB of
        // the lowest point, so the change is made where it is least heard.
        QVERIFY(qAbs(music()->volume_db() - -45.0) < 1.0);
        _tree->advance_seconds(1.0);
    }
    QCOMPARE(music()->volume_db(), final_db);
    QVERIFY(music()->is_playing());
    QCOMPARE(music()->clip()->name(), LobbyMusicCheck::cache_path());
    // Still one start more than before: a dip cut short by the lobby must not start the new music
    // a second time.
    QCOMPARE(music()->plays(), plays + 1);
}

// The class with Q_OBJECT is defined in a .cpp, so its moc code has to be included after it.
QTEST_MAIN(TestLobbyMusicCheck)
#include "tst_lobby_music_check.moc"

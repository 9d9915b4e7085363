// Item icons over HTTP from the peer server into the per-user cache: a first download, a
// revalidation with its validator, bodies that are not pictures, unsafe identifiers and JPEGs;
// and a model download cut off mid-way.

#include "cosmetics/CosmeticAttacher.h"
#include "engine/render3d/Node3D.h"
#include "engine/storage/AtomicFile.h"
#include "lobby/store/CosmeticIconCache.h"
#include "network/NetworkManager.h"
#include "peer/PeerHatModel.h"
#include "peer/PeerServer.h"
#include "peer/PeerStore.h"
#include "support/TempUserData.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Writes the picture into memory in the given format. A format that Qt cannot write leaves the
// array empty, which is why the JPEG test looks at the first bytes before using them.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage square(const QColor& colour, int side = 24)
{
    // A QImage made from a size holds undefined pixels until it is filled.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

}  // namespace

// Each test gets its own user data, server and client. The cache therefore starts empty and the
// request list at zero, and the tests can compare absolute counts.
class TestStoreIcons : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void first_download_then_revalidation();
    void bodies_that_are_not_pictures_are_not_cached_data();
    void bodies_that_are_not_pictures_are_not_cached();
    void a_jpeg_is_cached_as_png();
    void an_unsafe_identifier_fetches_nothing_data();
    void an_unsafe_identifier_fetches_nothing();
    void a_cached_icon_that_no_longer_decodes_is_dropped();
    void a_model_cut_off_mid_way_leaves_nothing();

private:
    // Fetches and waits for the answer; the image handed back (null when nothing changed).
    QImage fetch(const QString& id, bool revalidate);
    int requests_to(const QString& path) const;
    // Null when the path was never asked for. The pointer leads into the server's request list, so
    // it is read at once and not kept across another fetch.
    const PeerHttpRequest* last_request_to(const QString& path) const;
    int files_in_cache() const;

    // Declared in the order they depend on one another; cleanup() lets go of them in reverse.
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
};

void TestStoreIcons::init()
{
    // Comes first, because the cache lies in this directory and every later path is built on it.
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    _server = std::make_unique<PeerServer>();
    // Port 0 lets the system choose a free one, so the client can be told the port only after this
    // call.
    QVERIFY(_server->listen(0));
    _server->enable_store();
    _nm = std::make_unique<NetworkManager>();
    _nm->set_server_host(QStringLiteral("127.0.0.1"));
    _nm->set_server_files_port(_server->port());
}

void TestStoreIcons::cleanup()
{
    // The client goes before the server it talks to, and the directory last, when nobody writes to
    // the cache any more.
    _nm.reset();
    _server.reset();
    _user_data.reset();
}

QImage TestStoreIcons::fetch(const QString& id, bool revalidate)
{
    // A null image is a proper answer, given for an unchanged icon as well as a refused one. The
    // optional keeps it apart from no answer at all.
    std::optional<QImage> answer;
    // Declared after the answer and so destroyed before it: the callback's context is gone by the
    // time the variable it writes to goes out of scope.
    QObject context;
    CosmeticIconCache::fetch(id, revalidate, &context, [&answer](const QImage& image) { answer = image; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 5000)) {
        return QImage(1, 1, QImage::Format_Mono);  // never answered: fails every comparison below
    }
    return *answer;
}

int TestStoreIcons::requests_to(const QString& path) const
{
    int n = 0;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        n += request.path == path ? 1 : 0;
    }
    return n;
}

const PeerHttpRequest* TestStoreIcons::last_request_to(const QString& path) const
{
    const PeerHttpRequest* last = nullptr;
    for (const PeerHttpRequest& request : _server->received_requests()) {
        if (request.path == path) {
            last = &request;
        }
    }
    return last;
}

int TestStoreIcons::files_in_cache() const
{
    // Hidden entries are counted too, so a temporary file with a leading dot would be noticed. A
    // directory that was never created gives 0.
    return int(QDir(_user_data->file(QStringLiteral("cosmetics_cache"))).entryList(QDir::Files | QDir::Hidden).size());
}

void TestStoreIcons::first_download_then_revalidation()
{
    const QString id = QStringLiteral("crown_ice_king");
    const QString path = QStringLiteral("/cosmetics/icons/crown_ice_king.png");
    // Spelled out by hand and not taken from cache_path(), so that the names on disk are tested as
    // well.
    const QString icon_file = _user_data->file(QStringLiteral("cosmetics_cache/icon_crown_ice_king.png"));
    const QString etag_file = icon_file + QStringLiteral(".etag");

    // 200: the icon is cached, and no validator is written by a first download.
    const QImage first = fetch(id, false);
    QVERIFY(!first.isNull());
    QCOMPARE(first.size(), QSize(96, 96));
    // A missing file becomes an empty array and fails the comparison. The eight bytes are the PNG
    // signature.
    QCOMPARE(AtomicFile::read(icon_file).value_or(QByteArray()).left(8), QByteArray("\x89PNG\r\n\x1a\n"));
    QVERIFY(!QFile::exists(etag_file));
    QVERIFY(last_request_to(path)->header("If-None-Match").isEmpty());
    QCOMPARE(CosmeticIconCache::cached_icon(id).size(), QSize(96, 96));

    // The first revalidation has no validator to send; its 200 writes the server's ETag.
    QVERIFY(!fetch(id, true).isNull());
    QVERIFY(last_request_to(path)->header("If-None-Match").isEmpty());
    QCOMPARE(AtomicFile::read(etag_file).value_or(QByteArray()), PeerStore::icon_etag(id));

    // 304: file, validator and picture stay as they were.
    const QByteArray before = AtomicFile::read(icon_file).value_or(QByteArray());
    // Null stands for "nothing changed". A timeout would hand back the 1 by 1 image and fail here,
    // so the answer did arrive.
    QVERIFY(fetch(id, true).isNull());
    QCOMPARE(last_request_to(path)->header("If-None-Match"), PeerStore::icon_etag(id));
    QCOMPARE(AtomicFile::read(icon_file).value_or(QByteArray()), before);
    QCOMPARE(AtomicFile::read(etag_file).value_or(QByteArray()), PeerStore::icon_etag(id));

    // A changed icon answered 200 replaces the file and the validator.
    const QByteArray fresh = encoded(square(Qt::green, 32), "PNG");
    // The scripted reply takes the place of the store's own icon. Its side of 32 instead of 96
    // tells the two apart.
    _server->script_http(QStringLiteral("GET"), path, 200, fresh, {{"Content-Type", "image/png"}, {"ETag", "\"v2\""}});
    const QImage replaced = fetch(id, true);
    QCOMPARE(replaced.size(), QSize(32, 32));
    // Read back from the cache, which shows that the file was replaced and not just the image
    // handed to the caller.
    QCOMPARE(CosmeticIconCache::cached_icon(id).pixelColor(4, 4), QColor(Qt::green));
    QCOMPARE(AtomicFile::read(etag_file).value_or(QByteArray()), QByteArray("\"v2\""));
    // Four fetches, four requests: the calls of cached_icon() in between asked the server for
    // nothing.
    QCOMPARE(requests_to(path), 4);
}

void TestStoreIcons::bodies_that_are_not_pictures_are_not_cached_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QByteArray cut = encoded(square(Qt::red, 64), "PNG");
    // Half of the bytes are left. The start is still a proper PNG, so the signature alone must not
    // be enough to accept a body.
    cut.chop(cut.size() / 2);
    // A complete and readable PNG, refused for its side of 1100 alone.
    QByteArray huge = encoded(square(Qt::red, 1100), "PNG");
    QTest::newRow("text") << 200 << QByteArray("<html>no icon here</html>");
    QTest::newRow("empty") << 200 << QByteArray();
    QTest::newRow("half a PNG") << 200 << cut;
    QTest::newRow("larger than any icon") << 200 << huge;
    // The body is a good picture here; only the status speaks against it.
    QTest::newRow("not found") << 404 << encoded(square(Qt::red), "PNG");
}

void TestStoreIcons::bodies_that_are_not_pictures_are_not_cached()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/cosmetics/icons/bad_item.png"), status, body);
    QVERIFY(fetch(QStringLiteral("bad_item"), false).isNull());
    // One request also means that a refused body is not asked for again by itself.
    QCOMPARE(requests_to(QStringLiteral("/cosmetics/icons/bad_item.png")), 1);
    QCOMPARE(files_in_cache(), 0);

    // A cached icon is left alone by a bad revalidation.
    const QByteArray good = encoded(square(Qt::blue), "PNG");
    // Put into the cache by hand, without a validator beside it, so that there is something a bad
    // answer could damage.
    QVERIFY(AtomicFile::write(CosmeticIconCache::cache_path(QStringLiteral("bad_item")), good));
    QVERIFY(fetch(QStringLiteral("bad_item"), true).isNull());
    QCOMPARE(AtomicFile::read(CosmeticIconCache::cache_path(QStringLiteral("bad_item"))).value_or(QByteArray()), good);
}

void TestStoreIcons::a_jpeg_is_cached_as_png()
{
    const QByteArray jpeg = encoded(square(QColor(200, 40, 40), 40), "JPEG");
    // Makes sure that this Qt build can write JPEG at all; otherwise the test would go on with an
    // empty body.
    QVERIFY(jpeg.startsWith("\xff\xd8"));
    // The address ends in .png while the body is a JPEG, so the ending cannot be what decides how
    // the body is read.
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/cosmetics/icons/jpeg_item.png"), 200, jpeg,
                         {{"Content-Type", "image/jpeg"}, {"ETag", "\"j1\""}});
    QCOMPARE(fetch(QStringLiteral("jpeg_item"), false).size(), QSize(40, 40));
    const QString icon_file = CosmeticIconCache::cache_path(QStringLiteral("jpeg_item"));
    QCOMPARE(AtomicFile::read(icon_file).value_or(QByteArray()).left(4), QByteArray("\x89PNG"));
    QVERIFY(!QFile::exists(CosmeticIconCache::etag_path(QStringLiteral("jpeg_item"))));
    // The next revalidation goes without "If-None-Match" and takes the JPEG again.
    QCOMPARE(fetch(QStringLiteral("jpeg_item"), true).size(), QSize(40, 40));
    QVERIFY(last_request_to(QStringLiteral("/cosmetics/icons/jpeg_item.png"))->header("If-None-Match").isEmpty());
    // The validator is stored as the server sent it, quotes included, although the file beside it
    // holds PNG bytes made on this side.
    QCOMPARE(AtomicFile::read(CosmeticIconCache::etag_path(QStringLiteral("jpeg_item"))).value_or(QByteArray()),
             QByteArray("\"j1\""));
}

void TestStoreIcons::an_unsafe_identifier_fetches_nothing_data()
{
    // An identifier becomes both a file name and a part of an address, and each row breaks one of
    // the two or the limits set on both. The overlong row uses allowed letters, so its length of
    // 65 alone has to refuse it.
    QTest::addColumn<QString>("id");
    QTest::newRow("climbs") << "../../settings";
    QTest::newRow("slash") << "a/b";
    QTest::newRow("dot") << "hat.v2";
    QTest::newRow("query") << "hat?x=1";
    QTest::newRow("space") << "top hat";
    QTest::newRow("empty") << "";
    QTest::newRow("overlong") << QString(65, u'a');
    QTest::newRow("non-ASCII letter") << "şapka";
}

void TestStoreIcons::an_unsafe_identifier_fetches_nothing()
{
    QFETCH(QString, id);
    // An empty path and an empty address are how a refused identifier is reported.
    QVERIFY(CosmeticIconCache::cache_path(id).isEmpty());
    QVERIFY(CosmeticIconCache::address(id).isEmpty());
    // The callback still runs, with a null image, so a caller is not left waiting for an
    // identifier that is never requested.
    QVERIFY(fetch(id, false).isNull());
    QVERIFY(fetch(id, true).isNull());
    QCOMPARE(int(_server->received_requests().size()), 0);
    QCOMPARE(files_in_cache(), 0);
}

void TestStoreIcons::a_cached_icon_that_no_longer_decodes_is_dropped()
{
    const QString file = CosmeticIconCache::cache_path(QStringLiteral("shades_thug_life"));
    // Begins like a PNG but holds nothing that can be decoded, so the fault shows only when the
    // icon is read.
    QVERIFY(AtomicFile::write(file, QByteArray("\x89PNG broken")));
    // Reading is what removes the broken file; no request is needed for that.
    QVERIFY(CosmeticIconCache::cached_icon(QStringLiteral("shades_thug_life")).isNull());
    QVERIFY(!QFile::exists(file));
    // So the next drawing downloads it afresh.
    QVERIFY(!fetch(QStringLiteral("shades_thug_life"), false).isNull());
    QVERIFY(QFile::exists(file));
}

void TestStoreIcons::a_model_cut_off_mid_way_leaves_nothing()
{
    // The server announces the whole model, sends part of it and goes away.
    _server->script_http_trickled(QStringLiteral("GET"), QStringLiteral("/cosmetics/cut.glb"), 200,
                                  PeerHatModel::glb(), 2);
    Node3D penguin;
    Node3D* node = CosmeticAttacher::attach_cosmetic(&penguin, Json::JsonValue{{"meshType", "beanie"}, {"modelUrl", "cut.glb"}});
    // The server may go only after the request has reached it. Taken away earlier, it would test a
    // refused connection and not a download cut short.
    QTRY_COMPARE(requests_to(QStringLiteral("/cosmetics/cut.glb")), 1);
    QTest::qWait(150);
    // Breaks the connection with the model half sent. From here on requests_to() must not be
    // called, as it reads from the server; the second reset in cleanup() does nothing.
    _server.reset();
    // Gives the client time to notice the broken download and, if it were to write anything, to do
    // so before the files are counted.
    QTest::qWait(300);
    QCOMPARE(files_in_cache(), 0);
    // The placeholder stays.
    QVERIFY(node->child_nodes().size() == 3);
    QVERIFY(!node->find_child(QStringLiteral("Model")));
}

QTEST_MAIN(TestStoreIcons)
#include "tst_store_icons.moc"

// Worn-item models over HTTP from the peer server into the per-user cache, and worn items following remote players' ticks.

#include "arena/ArenaRemotePlayers.h"
#include "cosmetics/CosmeticAttacher.h"
#include "cosmetics/CosmeticModelCache.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"
#include "network/NetworkManager.h"
#include "peer/PeerHatModel.h"
#include "peer/PeerServer.h"
#include "support/TempUserData.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QVector3D>

#include <memory>

namespace {

using Json::JsonValue;

// Name the cached copy must have on disk. The item in download_then_cache_reuse asks for it with
// blanks around the name, so the blanks must be gone by the time a file is written.
const QString HAT_FILE = QStringLiteral("peer_top_hat.glb");

int count_requests(const PeerServer& server, const QString& path)
{
    int n = 0;
    for (const PeerHttpRequest& request : server.received_requests()) {
        n += request.path == path ? 1 : 0;
    }
    return n;
}

// The number of mesh pieces directly under the node's model (or placeholder).
int pieces(Node3D* node)
{
    // Two levels are walked because meshes may lie right under the item node or one node deeper,
    // below "Model". After the download in download_then_cache_reuse the node has one child but
    // counts two pieces. Meshes deeper than that are not counted.
    int n = 0;
    for (Node3D* child : node->child_nodes()) {
        n += qobject_cast<MeshInstance3D*>(child) ? 1 : 0;
        for (Node3D* grandchild : child->child_nodes()) {
            n += qobject_cast<MeshInstance3D*>(grandchild) ? 1 : 0;
        }
    }
    return n;
}

// Null for a null item as well as for an item without a "Model" child. The tests read null as the
// sign that no downloaded model is in place.
Node3D* model_of(Node3D* item_node)
{
    return item_node ? item_node->find_child(QStringLiteral("Model")) : nullptr;
}

}  // namespace

// Qt Test runs init() and cleanup() around each test function and again around each data row, so
// no row sees the cache files or the request log of another.
class TestCosmeticModels : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void download_then_cache_reuse();
    void addresses_and_file_names_data();
    void addresses_and_file_names();
    void mirrored_parts_keep_their_faces_outwards_data();
    void mirrored_parts_keep_their_faces_outwards();
    void broken_model_refused_data();
    void broken_model_refused();
    void freed_character_leaves_no_file();
    void unsafe_name_fetches_nothing();
    void remote_player_follows_tick_signature();

private:
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<PeerServer> _server;
    std::unique_ptr<NetworkManager> _nm;
};

void TestCosmeticModels::init()
{
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    _server = std::make_unique<PeerServer>();
    // Port 0 lets the system pick a free port. The number exists only after listen(), so the host
    // address further down has to be built after this call.
    QVERIFY(_server->listen(0));
    _server->enable_game();
    _nm = std::make_unique<NetworkManager>();
    // The models come from the host's default HTTP port; here that is the peer server's.
    _nm->set_server_host(QStringLiteral("127.0.0.1:%1").arg(_server->port()));
}

void TestCosmeticModels::cleanup()
{
    // Taken down in the reverse order of init(): the client goes before the server it talks to,
    // and the user data folder goes last.
    _nm.reset();
    _server.reset();
    _user_data.reset();
}

void TestCosmeticModels::download_then_cache_reuse()
{
    // The two characters in this test are plain nodes that differ only in name, so the name
    // decides which scale applies: 0.8 from modelScale on the penguin, 1.2 from scaleSeal on the
    // seal.
    const JsonValue item{{"itemId", "top_hat"}, {"meshType", "crown"}, {"modelUrl", " peer_top_hat.glb "},
                         {"modelScale", 0.8}, {"scaleSeal", 1.2}, {"rotationEuler", "0,45,0"}};
    Node3D penguin;
    penguin.set_name(QStringLiteral("PenguinCharacter"));
    Node3D* node = CosmeticAttacher::attach_cosmetic(&penguin, item);
    QVERIFY(node);
    // The crown stands in while the model is on its way.
    QCOMPARE(pieces(node), 6);
    QVERIFY(!model_of(node));
    // The reply arrives through the event loop, which QTRY_VERIFY keeps running while it retries.
    // The checks above run before the loop turns, so they still see the placeholder.
    QTRY_VERIFY(model_of(node));
    // One child means the six crown pieces were removed and not merely covered by the model.
    QCOMPARE(int(node->child_nodes().size()), 1);
    QCOMPARE(pieces(node), 2);
    QCOMPARE(model_of(node)->scale(), QVector3D(0.8f, 0.8f, 0.8f));
    QCOMPARE(model_of(node)->rotation_degrees(), QVector3D(0, 45, 0));
    QVERIFY(qFuzzyCompare(node->position(), QVector3D(0, 1.04f, 0.05f)));
    const QString cached = _user_data->file(QStringLiteral("cosmetics_cache/") + HAT_FILE);
    QVERIFY(QFile::exists(cached));
    QCOMPARE(QFile(cached).size(), PeerHatModel::glb().size());
    QCOMPARE(count_requests(*_server, QString::fromLatin1(PeerHatModel::PATH)), 1);

    // A second character, a seal, takes the cached file at once: no new request.
    Node3D seal;
    seal.set_name(QStringLiteral("SealCharacter"));
    Node3D* on_seal = CosmeticAttacher::attach_cosmetic(&seal, item);
    // A plain QVERIFY does not turn the event loop, so the cached file has to be read and parsed
    // inside the attach call itself.
    QVERIFY(model_of(on_seal));
    QCOMPARE(model_of(on_seal)->scale(), QVector3D(1.2f, 1.2f, 1.2f));
    // Gives a needless request time to reach the server; without the wait the count below could be
    // read too early to notice it.
    QTest::qWait(50);
    QCOMPARE(count_requests(*_server, QString::fromLatin1(PeerHatModel::PATH)), 1);

    // The preview of the model is 0.65 across.
    Node3D holder;
    Node3D* preview = CosmeticAttacher::attach_cosmetic(&holder, item, true);
    QVERIFY(model_of(preview));
    // The preview factor sits on the item node and not on its model: 0.65 / 0.72 is about 0.903,
    // compared with a tolerance of 0.001.
    QVERIFY(qAbs(preview->scale().x() - 0.65f / 0.72f) < 1e-3f);
}

void TestCosmeticModels::addresses_and_file_names_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("address_path");
    QTest::addColumn<QString>("file");
    QTest::newRow("rooted path") << "/models/hat.glb" << "/models/hat.glb" << "hat.glb";
    QTest::newRow("bare name") << "hat.glb" << "/cosmetics/hat.glb" << "hat.glb";
    // There is no last path segment to take a name from, so the item id passed by the test,
    // "top_hat", supplies it as "item_top_hat.glb".
    QTest::newRow("folder address") << "/models/" << "/models/" << "item_top_hat.glb";
    // Names that may not become files: none is given, so the item keeps its built-in shape.
    QTest::newRow("climbing name") << "/models/.." << "/models/.." << "";
    QTest::newRow("two dots") << "/models/hat.tar.glb" << "/models/hat.tar.glb" << "";
    QTest::newRow("hidden file") << "/models/.hat" << "/models/.hat" << "";
    QTest::newRow("space in name") << "/models/my hat.glb" << "/models/my%20hat.glb" << "";
    // The percent sign is itself encoded, "%2F" becoming "%252F", so the server does not decode it
    // into a slash. The file name is still refused.
    QTest::newRow("encoded slash") << "/models/a%2F..%2Fb.glb" << "/models/a%252F..%252Fb.glb" << "";
    QTest::newRow("overlong name") << QString(QStringLiteral("/m/") + QString(70, u'a') + QStringLiteral(".glb"))
                                   << QString(QStringLiteral("/m/") + QString(70, u'a') + QStringLiteral(".glb")) << "";
}

void TestCosmeticModels::addresses_and_file_names()
{
    QFETCH(QString, url);
    QFETCH(QString, address_path);
    QFETCH(QString, file);
    QCOMPARE(CosmeticAttacher::model_address(url), _nm->http_default_port_url() + address_path);
    QCOMPARE(CosmeticModelCache::file_name(url, QStringLiteral("top_hat")), file);
    // An address that already has a scheme and a host must come back unchanged. This does not
    // depend on the row and is simply repeated with each one.
    QCOMPARE(CosmeticAttacher::model_address(QStringLiteral("https://cdn.example/x.glb")),
             QStringLiteral("https://cdn.example/x.glb"));
}

void TestCosmeticModels::mirrored_parts_keep_their_faces_outwards_data()
{
    QTest::addColumn<QVector3D>("scale");
    QTest::newRow("as made") << QVector3D(1, 1, 1);
    QTest::newRow("mirrored left to right") << QVector3D(-1, 1, 1);
    // Two negative factors cancel out: (-1) * (-1) * 1 = 1, a half turn about z that keeps the
    // winding. The rows with one negative factor have a negative product, which reverses it.
    QTest::newRow("mirrored twice, which turns it") << QVector3D(-1, -1, 1);
    QTest::newRow("mirrored and stretched") << QVector3D(2, 1, -0.5f);
}

void TestCosmeticModels::mirrored_parts_keep_their_faces_outwards()
{
    QFETCH(QVector3D, scale);
    QString error;
    const auto model = CosmeticModelCache::parse(PeerHatModel::glb(scale.x(), scale.y(), scale.z()), &error);
    QVERIFY2(model.has_value(), qPrintable(error));
    QCOMPARE(int(model->size()), 2);
    // The renderer draws the side a triangle's corners turn counter-clockwise on and culls the
    // other: each face must wind so towards the side its normals point to, as the file meant.
    int inward = 0;
    int triangles = 0;
    for (const CosmeticModelCache::Piece& piece : *model) {
        const auto& vertices = piece.mesh->vertices();
        const auto& indices = piece.mesh->indices();
        // Writing i + 2 < size keeps an incomplete last triple out and also holds for an empty
        // list, where size - 2 would wrap around in unsigned arithmetic.
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Mesh::Vertex& a = vertices[indices[i]];
            const Mesh::Vertex& b = vertices[indices[i + 1]];
            const Mesh::Vertex& c = vertices[indices[i + 2]];
            // Points to the side from which a, b, c run counter-clockwise. For a = (0,0,0), b =
            // (1,0,0), c = (0,1,0) it is (0,0,1).
            const QVector3D face = QVector3D::crossProduct(b.position - a.position, c.position - a.position);
            // A triangle with almost no area has no side to face, and the sign of its product
            // would be rounding noise, so it is not judged.
            if (face.lengthSquared() < 1e-12f) {
                continue;
            }
            ++triangles;
            // Only the sign counts, so the sum of the three normals needs no normalizing. A
            // mirrored part whose winding was left as it was would give a negative product here.
            inward += QVector3D::dotProduct(face, a.normal + b.normal + c.normal) < 0.0f ? 1 : 0;
        }
    }
    // A model without usable triangles would also have no inward ones, so the next check alone
    // would pass on it.
    QVERIFY(triangles > 0);
    QCOMPARE(inward, 0);
}

void TestCosmeticModels::broken_model_refused_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QByteArray cut = PeerHatModel::glb();
    cut.chop(100);
    QByteArray oversized = PeerHatModel::glb();
    // The bytes begin with a complete model and exceed the limit by that model's own size, so the
    // length is the reason to refuse them.
    oversized.append(QByteArray(int(CosmeticModelCache::MAX_MODEL_BYTES), '\0'));
    QTest::newRow("not a model") << 200 << QByteArray("<html>hello</html>");
    QTest::newRow("cut short") << 200 << cut;
    QTest::newRow("oversized") << 200 << oversized;
    // The body is an intact model here, so the status alone has to be enough for a refusal.
    QTest::newRow("not found") << 404 << PeerHatModel::glb();
}

void TestCosmeticModels::broken_model_refused()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    _server->script_http(QStringLiteral("GET"), QStringLiteral("/cosmetics/broken.glb"), status, body);
    Node3D penguin;
    Node3D* node = CosmeticAttacher::attach_cosmetic(&penguin, JsonValue{{"meshType", "beanie"}, {"modelUrl", "broken.glb"}});
    // This shows that the request arrived, not that the client has dealt with the reply; the wait
    // that follows leaves time for that.
    QTRY_COMPARE(count_requests(*_server, QStringLiteral("/cosmetics/broken.glb")), 1);
    QTest::qWait(300);
    // The beanie stays; nothing reaches the cache.
    QCOMPARE(pieces(node), 3);
    QVERIFY(!model_of(node));
    QVERIFY(!QFile::exists(_user_data->file(QStringLiteral("cosmetics_cache/broken.glb"))));
    // Hidden files are listed too, so a leftover partial file with a leading dot would be counted.
    QCOMPARE(QDir(_user_data->file(QStringLiteral("cosmetics_cache"))).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // A broken file already in the cache shows nothing and is dropped, without a crash.
    QFile file(_user_data->file(QStringLiteral("cosmetics_cache/bad.glb")));
    // QFile creates no folders, so the cache folder must already exist at this point.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The 404 row carries an intact model, which turns into a broken file here only through this
    // cut. The step therefore relies on the model being longer than 4096 bytes.
    file.write(body.left(4096));
    file.close();
    Node3D* from_cache =
        CosmeticAttacher::attach_cosmetic(&penguin, JsonValue{{"meshType", "beanie"}, {"modelUrl", "/x/bad.glb"}});
    // Unlike after a failed download, no beanie is shown: the node comes back without children
    // when a cached file exists but cannot be parsed.
    QCOMPARE(int(from_cache->child_nodes().size()), 0);
    QVERIFY(!QFile::exists(file.fileName()));
}

void TestCosmeticModels::freed_character_leaves_no_file()
{
    // The reply is sent bit by bit, so that the character can be freed in the middle of the
    // transfer.
    _server->script_http_trickled(QStringLiteral("GET"), QStringLiteral("/cosmetics/slow.glb"), 200,
                                  PeerHatModel::glb(), 5);
    auto penguin = std::make_unique<Node3D>();
    CosmeticAttacher::attach_cosmetic(penguin.get(), JsonValue{{"modelUrl", "slow.glb"}});
    QTRY_COMPARE(count_requests(*_server, QStringLiteral("/cosmetics/slow.glb")), 1);
    QTest::qWait(100);
    // Destroys the character together with its item node while the reply is still coming in. The
    // wait afterwards lets the rest arrive with nobody left to wear it.
    penguin.reset();
    QTest::qWait(200);
    QCOMPARE(QDir(_user_data->file(QStringLiteral("cosmetics_cache"))).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void TestCosmeticModels::unsafe_name_fetches_nothing()
{
    // Counts requests to any path, so one sent to an unexpected address is noticed as well.
    const int before = int(_server->received_requests().size());
    Node3D penguin;
    // A name that climbs, and a folder address whose item id could not name a file.
    Node3D* climbing = CosmeticAttacher::attach_cosmetic(
        &penguin, JsonValue{{"slot", "head"}, {"meshType", "beanie"}, {"modelUrl", "/cosmetics/../../evil.glb/.."}});
    Node3D* folder = CosmeticAttacher::attach_cosmetic(
        &penguin, JsonValue{{"slot", "glasses"}, {"itemId", "../x"}, {"meshType", "shades"}, {"modelUrl", "/models/"}});
    QTest::qWait(200);
    QCOMPARE(int(_server->received_requests().size()), before);
    // Each keeps its built-in shape at its slot.
    QCOMPARE(pieces(climbing), 3);
    QCOMPARE(pieces(folder), 3);
    QVERIFY(qFuzzyCompare(climbing->position(), QVector3D(0, 1.04f, 0.05f)));
    QCOMPARE(QDir(_user_data->file(QStringLiteral("cosmetics_cache"))).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

void TestCosmeticModels::remote_player_follows_tick_signature()
{
    Node3D entities;
    ArenaRemotePlayers remote(&entities);
    // Builds the player through from_json, so the cosmetics take the same way as in a tick
    // received as JSON. Each tick differs from the others in that list alone.
    const auto tick = [](const JsonValue& cosmetics) {
        JsonValue entry{{"id", "p_2"}, {"team", 2}, {"name", "Frost"}, {"x", 1.0}, {"z", 2.0}, {"hp", 100}};
        entry["cosmetics"] = cosmetics;
        return std::vector<TickPlayerState>{TickPlayerState::from_json(entry)};
    };
    // Looked up anew at each call because a tick may replace the node. Gives null while the player
    // has no figure or wears nothing on the head.
    const auto head = [&remote]() {
        ArenaCharacter* figure = remote.character(QStringLiteral("p_2"));
        return figure ? figure->visual_root()->find_child(QStringLiteral("Cosmetic_head")) : nullptr;
    };
    const JsonValue crown = JsonValue::array({JsonValue{{"slot", "head"}, {"meshType", "crown"}}});
    remote.apply_tick(tick(crown), QStringLiteral("p_1"));
    QVERIFY(head());
    QCOMPARE(pieces(head()), 6);
    QVERIFY(qFuzzyCompare(head()->position(), QVector3D(0, 1.14f, -0.03f)));

    // The same list again leaves the node alone; a changed list puts the new item on.
    Node3D* first = head();
    remote.apply_tick(tick(crown), QStringLiteral("p_1"));
    // Comparing pointers shows that the node was kept; an equal item built again would have
    // another address.
    QCOMPARE(head(), first);
    remote.apply_tick(tick(JsonValue::array({JsonValue{{"slot", "head"}, {"meshType", "pirate"}},
                                             JsonValue{{"slot", "glasses"}, {"meshType", "shades"}}})),
                      QStringLiteral("p_1"));
    // The old node may be gone by now, so its address is compared but never followed.
    QVERIFY(head() != first);
    QCOMPARE(pieces(head()), 2);
    QVERIFY(remote.character(QStringLiteral("p_2"))->visual_root()->find_child(QStringLiteral("Cosmetic_glasses")));
    // An empty list keeps what is worn.
    Node3D* pirate = head();
    remote.apply_tick(tick(JsonValue::array()), QStringLiteral("p_1"));
    QCOMPARE(head(), pirate);
}

QTEST_MAIN(TestCosmeticModels)
#include "tst_cosmetic_models.moc"

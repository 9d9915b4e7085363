// Worn items on penguins and seals: where each slot sits, what each built-in shape is made of, and the preview fit.

#include "arena/components/ArenaCharacter.h"
#include "arena/components/ComponentFactory.h"
#include "cosmetics/CosmeticAttacher.h"
#include "cosmetics/CosmeticItemReader.h"
#include "engine/render3d/MeshInstance3D.h"

#include <QTest>

#include <memory>

// Hangs worn items on seals, penguins and bare nodes, then checks the node that comes back: its
// name, parent and position, its parts and their materials. The _data functions fill tables, and
// QTest runs the function of the same name once per row, so the placement and shape rows each get
// a new character. Some other tests attach several items to one character to see what a second
// item does to the first. The last two tests call CosmeticItemReader directly and need no
// character. JsonValue is registered as a metatype so that a row can carry a whole item to QFETCH.
Q_DECLARE_METATYPE(Json::JsonValue)

namespace {

using Json::JsonValue;

// The returned pointer owns the figure. Item nodes are held as raw pointers in the tests, so the
// character has to outlive their use.
std::unique_ptr<Node3D> make_character(bool seal)
{
    return std::unique_ptr<Node3D>(ComponentFactory::create(QString::fromLatin1(
        seal ? ComponentFactory::SEAL_CHARACTER : ComponentFactory::PENGUIN_CHARACTER)));
}

// Compares the length of the difference, so the error over all three axes together must stay below
// 0.0001. Sums such as 1.14 + 0.1 are not exact in floats, and a strict comparison could fail on
// them. The shape test uses it for angles in degrees too.
bool near(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-4f;
}

// Walks the tree depth first: a mesh is added before the meshes below it, and a child that is no
// mesh is still searched. The starting node itself is not added. The list does not own the meshes.
QList<MeshInstance3D*> meshes(Node3D* node)
{
    QList<MeshInstance3D*> out;
    for (Node3D* child : node->child_nodes()) {
        if (auto* mesh = qobject_cast<MeshInstance3D*>(child)) {
            out.append(mesh);
        }
        out.append(meshes(child));
    }
    return out;
}

}  // namespace

class TestCosmeticAttacher : public QObject {
    Q_OBJECT

private slots:
    void placement_data();
    void placement();
    void shapes_data();
    void shapes();
    void same_slot_replaces_at_once();
    void seal_by_team_without_seal_name();
    void colours_and_glow();
    void preview_is_fitted();
    void vector_texts_data();
    void vector_texts();
    void model_scale();
};

void TestCosmeticAttacher::placement_data()
{
    QTest::addColumn<bool>("seal");
    QTest::addColumn<JsonValue>("item");
    QTest::addColumn<QVector3D>("expected");

    // These rows share one meshType, so only the body and the slot can change the expected place.
    const auto item = [](const char* slot) { return JsonValue{{"slot", slot}, {"meshType", "crown"}}; };
    QTest::newRow("seal head") << true << item("head") << QVector3D(0, 1.14f, -0.03f);
    QTest::newRow("seal glasses") << true << item("glasses") << QVector3D(0, 1.085f, 0.26f);
    QTest::newRow("seal scarf") << true << item("scarf") << QVector3D(0, 0.82f, 0.12f);
    // Neither "tail" here nor "belt" below is one of the three slots with a place of their own, so
    // the body's general place is expected: 0.58 up for a seal, 0.55 for a penguin.
    QTest::newRow("seal other slot") << true << item("tail") << QVector3D(0, 0.58f, 0);
    QTest::newRow("penguin head") << false << item("head") << QVector3D(0, 1.04f, 0.05f);
    QTest::newRow("penguin glasses") << false << item("glasses") << QVector3D(0, 0.96f, 0.38f);
    QTest::newRow("penguin scarf") << false << item("scarf") << QVector3D(0, 0.76f, 0.04f);
    QTest::newRow("penguin other slot") << false << item("belt") << QVector3D(0, 0.55f, 0);
    QTest::newRow("no slot is head") << false << JsonValue{{"meshType", "beanie"}} << QVector3D(0, 1.04f, 0.05f);
    // The offset is added to the slot's place: 1.14 + 0.1 = 1.24 in y, with x and z unchanged.
    QTest::newRow("seal offset text") << true << JsonValue{{"slot", "head"}, {"offsetSeal", "0,0.1,0"}}
                                      << QVector3D(0, 1.24f, -0.03f);
    // If this offset were applied to a seal, the item would land at (1, 2.14, 0.97). The unchanged
    // head place shows that it was not.
    QTest::newRow("seal ignores penguin offset")
        << true << JsonValue{{"slot", "head"}, {"offsetPenguin", "1,1,1"}} << QVector3D(0, 1.14f, -0.03f);
    // Spaces around the numbers must not spoil them: 0.96 - 0.2 = 0.76 in y and 0.38 + 0.3 = 0.68
    // in z.
    QTest::newRow("penguin offset") << false << JsonValue{{"slot", "glasses"}, {"offsetPenguin", " 0.1 , -0.2, 0.3"}}
                                    << QVector3D(0.1f, 0.76f, 0.68f);
    // Two numbers are dropped as a whole, not read as x and y; otherwise the result would be (0.5,
    // 1.54, 0.05).
    QTest::newRow("two-number offset is none")
        << false << JsonValue{{"slot", "head"}, {"offsetPenguin", "0.5,0.5"}} << QVector3D(0, 1.04f, 0.05f);
}

void TestCosmeticAttacher::placement()
{
    QFETCH(bool, seal);
    QFETCH(JsonValue, item);
    QFETCH(QVector3D, expected);
    const auto character = make_character(seal);
    Node3D* node = CosmeticAttacher::attach_cosmetic(character.get(), item);
    QVERIFY(node);
    // Uses the same default as the row without a slot expects, so that item must be named
    // Cosmetic_head.
    const QString slot = Json::get_text(item, "slot", QStringLiteral("head"));
    QCOMPARE(node->name(), QStringLiteral("Cosmetic_") + slot);
    // The item belongs under VisualRoot, not directly under the character, so the position checked
    // next is relative to VisualRoot.
    QCOMPARE(node->parent_node(), character->find_child(QStringLiteral("VisualRoot")));
    // A plain QVERIFY would only say that the check failed; the text shows where the item really
    // ended up.
    QVERIFY2(near(node->position(), expected), qPrintable(QStringLiteral("at %1 %2 %3")
                                                              .arg(node->position().x())
                                                              .arg(node->position().y())
                                                              .arg(node->position().z())));
}

// Here pieces counts the direct children of the item node, piece names the one to look at, and
// turn is its rotation in degrees. An empty piece ends the test after the count.
void TestCosmeticAttacher::shapes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QVector3D>("position");
    QTest::addColumn<QVector3D>("turn");

    QTest::newRow("beanie pompom") << "beanie" << 3 << "Pompom" << QVector3D(0, 0.46f, -0.05f) << QVector3D();
    QTest::newRow("beanie cone") << "beanie" << 3 << "Cone" << QVector3D(0, 0.22f, 0) << QVector3D();
    // The spike stands on a circle of radius 0.28 at 72 degrees: x is 0.28 * cos 72 = 0.0865 and z
    // is 0.28 * sin 72 = 0.2663. Its turn about y is 90 - 72 = 18 degrees. With "Spike1" at 72
    // degrees, counting starts at a spike 0.
    QTest::newRow("crown spike 1 at 72 degrees")
        << "crown" << 6 << "Spike1" << QVector3D(0.28f * 0.309017f, 0.33f, 0.28f * 0.951057f) << QVector3D(0, 18, 0);
    QTest::newRow("shades left temple") << "shades" << 3 << "TempleL" << QVector3D(-0.22f, 0, -0.16f)
                                        << QVector3D(0, -8, 0);
    QTest::newRow("viking right horn base") << "viking" << 9 << "HornBaseR" << QVector3D(0.32f, 0.15f, 0)
                                            << QVector3D(-10, 0, -55);
    QTest::newRow("viking left horn tip") << "viking" << 9 << "HornTipL" << QVector3D(-0.44f, 0.28f, 0.02f)
                                          << QVector3D(-15, 0, 15);
    QTest::newRow("pirate brim") << "pirate" << 2 << "Brim" << QVector3D(0, 0.18f, 0) << QVector3D();
    QTest::newRow("scarf back tail") << "scarf" << 3 << "BackTail" << QVector3D(-0.1f, -0.2f, -0.36f)
                                     << QVector3D(-22, 0, 18);
    // An unknown type is no error: the item node still comes back, only without children.
    QTest::newRow("unknown type builds nothing") << "tophat" << 0 << "" << QVector3D() << QVector3D();
}

void TestCosmeticAttacher::shapes()
{
    QFETCH(QString, type);
    QFETCH(int, pieces);
    QFETCH(QString, piece);
    QFETCH(QVector3D, position);
    QFETCH(QVector3D, turn);
    const auto character = make_character(false);
    // No slot is given, so even the scarf and the shades go to the head. That does not disturb the
    // rows, because the positions compared below are those of the part, not of the item.
    Node3D* node = CosmeticAttacher::attach_cosmetic(character.get(), JsonValue{{"meshType", Json::from_qstring(type)}});
    QVERIFY(node);
    QCOMPARE(int(node->child_nodes().size()), pieces);
    if (piece.isEmpty()) {
        return;
    }
    Node3D* part = node->find_child(piece);
    QVERIFY(part);
    QVERIFY(near(part->position(), position));
    QVERIFY(near(part->rotation_degrees(), turn));
}

// Neither of the first two items names a slot, so both are head items and the second must push out
// the first. The children are counted with no event loop or clock step in between: an old node
// still waiting under VisualRoot with its name would make heads 2.
void TestCosmeticAttacher::same_slot_replaces_at_once()
{
    const auto character = make_character(true);
    Node3D* visual = character->find_child(QStringLiteral("VisualRoot"));
    CosmeticAttacher::attach_cosmetic(character.get(), JsonValue{{"meshType", "crown"}});
    Node3D* second = CosmeticAttacher::attach_cosmetic(character.get(), JsonValue{{"meshType", "viking"}});
    // An item in another slot must leave the head item alone, so this one comes before the count.
    CosmeticAttacher::attach_cosmetic(character.get(), JsonValue{{"slot", "glasses"}, {"meshType", "shades"}});
    int heads = 0;
    for (Node3D* child : visual->child_nodes()) {
        heads += child->name() == QLatin1String("Cosmetic_head") ? 1 : 0;
    }
    QCOMPARE(heads, 1);
    QCOMPARE(visual->find_child(QStringLiteral("Cosmetic_head")), second);
    QVERIFY(visual->find_child(QStringLiteral("Cosmetic_glasses")));
}

void TestCosmeticAttacher::seal_by_team_without_seal_name()
{
    const auto penguin = make_character(false);
    auto* figure = qobject_cast<ArenaCharacter*>(penguin.get());
    QVERIFY(figure);
    // The figure was created as a penguin and "Ice" says nothing of a seal, so the team is the
    // only hint. The place expected below is the seal's head; a penguin's would be (0, 1.04,
    // 0.05).
    figure->setup(QStringLiteral("Ice"), TeamId::Seals, false);
    Node3D* node = CosmeticAttacher::attach_cosmetic(penguin.get(), JsonValue{{"slot", "head"}});
    QVERIFY(near(node->position(), QVector3D(0, 1.14f, -0.03f)));

    // A plain node without "VisualRoot" holds the item itself; its name decides the body.
    Node3D plain;
    // SEAL stands in capitals in the middle of the name, and must be recognised there.
    plain.set_name(QStringLiteral("MySEALHolder"));
    Node3D* on_plain = CosmeticAttacher::attach_cosmetic(&plain, JsonValue{{"slot", "scarf"}});
    QCOMPARE(on_plain->parent_node(), &plain);
    QVERIFY(near(on_plain->position(), QVector3D(0, 0.82f, 0.12f)));
    // Without a character there is nothing to hang the item on, and the call answers null instead
    // of a loose node.
    QVERIFY(!CosmeticAttacher::attach_cosmetic(nullptr, JsonValue{{"slot", "head"}}));
}

void TestCosmeticAttacher::colours_and_glow()
{
    const auto character = make_character(false);
    // One bad colour must not affect the other: the primary falls back while the secondary still
    // reaches the brim. A glow energy of 0 wins over the given glow colour, so the emission stays
    // black.
    Node3D* node = CosmeticAttacher::attach_cosmetic(
        character.get(), JsonValue{{"meshType", "beanie"}, {"primaryColor", "not a colour"}, {"secondaryColor", "#00FF00"},
                                   {"glowColor", "#0000FF"}, {"glowEnergy", 0.0}});
    const auto* cone = qobject_cast<MeshInstance3D*>(node->find_child(QStringLiteral("Cone")));
    const auto* brim = qobject_cast<MeshInstance3D*>(node->find_child(QStringLiteral("Brim")));
    // A text that is no colour gives pure red, which differs from a missing key: the viking item
    // below has no primaryColor, and its dome is expected in #FF3333.
    QCOMPARE(cone->material().albedo, QColor(255, 0, 0));
    QCOMPARE(brim->material().albedo, QColor(0, 255, 0));
    QCOMPARE(cone->material().emission, QColor(Qt::black));

    // This item takes the head slot from the beanie, so cone and brim must not be used from here
    // on.
    node = CosmeticAttacher::attach_cosmetic(
        character.get(), JsonValue{{"meshType", "viking"}, {"glowColor", "#0000FF"}, {"glowEnergy", 1.5}});
    const auto* dome = qobject_cast<MeshInstance3D*>(node->find_child(QStringLiteral("Dome")));
    const auto* horn = qobject_cast<MeshInstance3D*>(node->find_child(QStringLiteral("HornTipR")));
    QCOMPARE(dome->material().emission, QColor(0, 0, 255));
    QCOMPARE(dome->material().emission_energy, 1.5f);
    QCOMPARE(dome->material().albedo, QColor(0xFF, 0x33, 0x33));
    // 0.92 is no whole 8-bit step (0.92 * 255 = 234.6), so rounding may shift a channel by about
    // 0.002. The tolerance of 0.01 leaves room for that.
    QVERIFY(qAbs(horn->material().albedo.redF() - 0.92f) < 0.01f);
    QVERIFY(qAbs(horn->material().albedo.greenF() - 0.88f) < 0.01f);
    QVERIFY(qAbs(horn->material().albedo.blueF() - 0.76f) < 0.01f);
}

// Measures the fitted item in the holder's space: the widest side must be 0.65 and the centre of
// the box must lie at the origin. It runs for two colours, since the fit must not depend on them.
void TestCosmeticAttacher::preview_is_fitted()
{
    for (const char* colour : {"#FF3333", "#123456"}) {
        Node3D holder;
        Node3D* node =
            CosmeticAttacher::attach_cosmetic(&holder, JsonValue{{"meshType", "beanie"}, {"primaryColor", colour}}, true);
        // The bounds start inside out, so the first corner replaces both of them.
        QVector3D lo(1e9f, 1e9f, 1e9f);
        QVector3D hi(-1e9f, -1e9f, -1e9f);
        for (MeshInstance3D* mesh : meshes(node)) {
            // Covers the item and the mesh only, which is right for meshes directly below the
            // item. A mesh nested deeper would need the transforms of the nodes between as well.
            const QMatrix4x4 to_holder = node->transform() * mesh->transform();
            // The bits of i choose the low or high side for each axis: i = 5 is binary 101, so x
            // and z come from b and y from a. All eight corners are needed, because after a
            // rotation any of them can be the outermost.
            for (int i = 0; i < 8; ++i) {
                const QVector3D a = mesh->mesh()->aabb_min();
                const QVector3D b = mesh->mesh()->aabb_max();
                const QVector3D p = to_holder.map(
                    QVector3D((i & 1) ? b.x() : a.x(), (i & 2) ? b.y() : a.y(), (i & 4) ? b.z() : a.z()));
                lo = QVector3D(qMin(lo.x(), p.x()), qMin(lo.y(), p.y()), qMin(lo.z(), p.z()));
                hi = QVector3D(qMax(hi.x(), p.x()), qMax(hi.y(), p.y()), qMax(hi.z(), p.z()));
            }
        }
        const QVector3D size = hi - lo;
        QVERIFY(qAbs(qMax(size.x(), qMax(size.y(), size.z())) - 0.65f) < 1e-3f);
        QVERIFY(near((lo + hi) * 0.5f, QVector3D()));
    }
    Node3D holder;
    // With no mesh there is no size to fit to, so a fixed scale of 0.6 at the origin is expected.
    Node3D* empty = CosmeticAttacher::attach_cosmetic(&holder, JsonValue{{"meshType", "nothing"}}, true);
    QCOMPARE(empty->scale(), QVector3D(0.6f, 0.6f, 0.6f));
    QCOMPARE(empty->position(), QVector3D());
}

// The test passes (9, 9, 9) as the default and no row has a 9 in its input, so a 9 in the result
// can only mean that the value was refused.
void TestCosmeticAttacher::vector_texts_data()
{
    QTest::addColumn<JsonValue>("value");
    QTest::addColumn<QVector3D>("expected");
    QTest::newRow("three numbers") << JsonValue("1, 2.5, -3") << QVector3D(1, 2.5f, -3);
    QTest::newRow("four parts take three") << JsonValue("1,2,3,4") << QVector3D(1, 2, 3);
    // A part that is no number loses only its own component, while too few parts, as in the next
    // row, lose the whole vector.
    QTest::newRow("non-number part reads 0") << JsonValue("1,x,3") << QVector3D(1, 0, 3);
    QTest::newRow("two parts give default") << JsonValue("1,2") << QVector3D(9, 9, 9);
    QTest::newRow("empty text gives default") << JsonValue("") << QVector3D(9, 9, 9);
    QTest::newRow("a number gives default") << JsonValue(5) << QVector3D(9, 9, 9);
    QTest::newRow("an array of three") << JsonValue::array({0.5, 1, 2}) << QVector3D(0.5f, 1, 2);
}

void TestCosmeticAttacher::vector_texts()
{
    QFETCH(JsonValue, value);
    QFETCH(QVector3D, expected);
    const JsonValue item{{"rotationEuler", value}};
    // An exact comparison works here because values such as 2.5 and 0.5 have an exact binary form.
    QCOMPARE(CosmeticItemReader::vector(item, "rotationEuler", QVector3D(9, 9, 9)), expected);
}

void TestCosmeticAttacher::model_scale()
{
    // A scale of 0 would flatten the model and a negative one would mirror it, so both read as
    // 1.0.
    QCOMPARE(CosmeticItemReader::model_scale(JsonValue{{"modelScale", 0}}, false), 1.0f);
    QCOMPARE(CosmeticItemReader::model_scale(JsonValue{{"modelScale", -2}}, true), 1.0f);
    // The seal's own scale wins over the general one, but only for a seal: 0.8 for the seal, 1.3
    // for the penguin.
    const JsonValue item{{"modelScale", 1.3}, {"scaleSeal", 0.8}};
    QCOMPARE(CosmeticItemReader::model_scale(item, true), 0.8f);
    QCOMPARE(CosmeticItemReader::model_scale(item, false), 1.3f);
}

QTEST_MAIN(TestCosmeticAttacher)
#include "tst_cosmetic_attacher.moc"

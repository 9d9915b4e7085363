// The arena screen's layout: HUD nodes at their first or second path, missing optional nodes, the
// HUD texts, and the 3D scene's nodes with the default map's solid scenery. No GL and no window.

#include "arena/ArenaHud.h"
#include "arena/ArenaWorld.h"
#include "arena/DefaultMapScenery.h"
#include "arena/SnowmanBuilder.h"
#include "arena/MapEnvironment.h"
#include "arena/PurpleSnowballPickup.h"
#include "arena/StaticBody.h"
#include "arena/sim/DefaultMap.h"
#include "arena/sim/MapRules.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "engine/physics/PhysicsBox.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/Scene3D.h"
#include "ui/TextTable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The ":/" makes this a resource built into the program, so this layout does not depend on the
// source directory, while the two test layouts do.
const QString BUNDLED = QStringLiteral(":/scenes/ArenaGame.ui");

// With the variable unset this would yield a path starting at the root of the file system.
// initTestCase() ends the run before that can happen.
QString data_file(const QString& name)
{
    return qEnvironmentVariable("KELVORA_SOURCE_DIR") + QStringLiteral("/tests/unit/data/") + name;
}

using Accessor = std::function<QObject*(const ArenaHud::Nodes&)>;

// Ties the HUD's own pointer to the place in the layout where the same object must be found. The
// name appears in the row labels and takes no part in the lookup.
struct Element {
    const char* name;
    // The lambdas return different widget types; the accessor turns them all into QObject*, so one
    // test can compare any of them.
    Accessor node;
    // Expected path in each test layout; empty where the element is absent.
    const char* bundled;
    // The three paths share one type, so a pointer to member can pick the column that belongs to a
    // layout.
    const char* fallback;
    const char* trimmed;
};

// The layout table: every element, and where each of the three test layouts keeps it.
const QList<Element>& elements()
{
    // Built on the first call and kept until the program ends, so the index a test row carries
    // stays valid. The last column mixes first and second paths: MatchTimer sits at its second
    // path while the scores sit at their first. The HUD therefore has to choose node by node, not
    // once for the whole layout.
    static const QList<Element> list = {
        {"ScoreA", [](const ArenaHud::Nodes& n) { return n.score_a.data(); },
         "HUD/TopBar/CenterBox/Scoreboard/ScoreA", "HUD/TopBar/Scoreboard/ScoreA",
         "HUD/TopBar/CenterBox/Scoreboard/ScoreA"},
        {"ScoreB", [](const ArenaHud::Nodes& n) { return n.score_b.data(); },
         "HUD/TopBar/CenterBox/Scoreboard/ScoreB", "HUD/TopBar/Scoreboard/ScoreB",
         "HUD/TopBar/CenterBox/Scoreboard/ScoreB"},
        {"TeamAName", [](const ArenaHud::Nodes& n) { return n.team_a_name.data(); },
         "HUD/TopBar/CenterBox/Scoreboard/TeamAName", "HUD/TopBar/Scoreboard/TeamAName",
         "HUD/TopBar/CenterBox/Scoreboard/TeamAName"},
        {"TeamBName", [](const ArenaHud::Nodes& n) { return n.team_b_name.data(); },
         "HUD/TopBar/CenterBox/Scoreboard/TeamBName", "HUD/TopBar/Scoreboard/TeamBName",
         "HUD/TopBar/CenterBox/Scoreboard/TeamBName"},
        {"MatchTimer", [](const ArenaHud::Nodes& n) { return n.match_timer.data(); },
         "HUD/TopBar/CenterBox/MatchTimer", "HUD/TopBar/MatchTimer", "HUD/TopBar/MatchTimer"},
        {"HealthBar", [](const ArenaHud::Nodes& n) { return n.health_bar.data(); },
         "HUD/BottomCenter/HealthContainer/HealthBar", "HUD/BottomLeft/HealthContainer/HealthBar",
         "HUD/BottomCenter/HealthContainer/HealthBar"},
        {"HealthLabel", [](const ArenaHud::Nodes& n) { return n.health_label.data(); },
         "HUD/BottomCenter/HealthContainer/HealthLabel", "HUD/BottomLeft/HealthContainer/HealthLabel",
         "HUD/BottomCenter/HealthContainer/HealthLabel"},
        {"LeaveButton", [](const ArenaHud::Nodes& n) { return n.leave_button.data(); },
         "HUD/TopBar/TopLeft/LeaveButton", "HUD/TopBar/LeaveButton", "HUD/TopBar/TopLeft/LeaveButton"},
        {"ToggleControlsButton", [](const ArenaHud::Nodes& n) { return n.touch_toggle.data(); },
         "HUD/TopBar/TopRight/ToggleControlsButton", "HUD/TopBar/ToggleControlsButton", ""},
        {"LangToggleButton", [](const ArenaHud::Nodes& n) { return n.lang_toggle.data(); },
         "HUD/TopBar/TopRight/LangToggleButton", "HUD/TopBar/LangToggleButton", ""},
        {"AudioToggleButton", [](const ArenaHud::Nodes& n) { return n.audio_toggle.data(); },
         "HUD/TopBar/TopRight/AudioToggleButton", "", ""},
        {"EventVBox", [](const ArenaHud::Nodes& n) { return n.event_feed.data(); }, "HUD/EventLog/EventVBox",
         "HUD/EventLog/EventVBox", "HUD/EventLog/EventVBox"},
        {"Controls", [](const ArenaHud::Nodes& n) { return n.controls.data(); }, "HUD/Controls", "HUD/Controls",
         "HUD/Controls"},
        {"MoveJoystick", [](const ArenaHud::Nodes& n) { return n.move_joystick.data(); },
         "HUD/Controls/MoveJoystick", "HUD/Controls/MoveJoystick", "HUD/Controls/MoveJoystick"},
        {"FireButton", [](const ArenaHud::Nodes& n) { return n.fire_button.data(); }, "HUD/Controls/FireButton",
         "HUD/Controls/FireButton", "HUD/Controls/FireButton"},
        {"JumpButton", [](const ArenaHud::Nodes& n) { return n.jump_button.data(); }, "HUD/Controls/JumpButton",
         "HUD/Controls/JumpButton", "HUD/Controls/JumpButton"},
        {"FireButtonLeft", [](const ArenaHud::Nodes& n) { return n.fire_button_left.data(); },
         "HUD/Controls/FireButtonLeft", "HUD/Controls/FireButtonLeft", ""},
        {"AimSwipeHint", [](const ArenaHud::Nodes& n) { return n.aim_hint.data(); }, "HUD/Controls/AimSwipeHint",
         "HUD/Controls/AimSwipeHint", ""},
        {"NetworkStatusLabel", [](const ArenaHud::Nodes& n) { return n.network_status.data(); },
         "HUD/NetworkStatusLabel", "HUD/NetworkStatusLabel", ""},
        {"DeathOverlay", [](const ArenaHud::Nodes& n) { return n.death_overlay.data(); }, "HUD/DeathOverlay",
         "HUD/DeathOverlay", "HUD/DeathOverlay"},
        {"RespawnTimerLabel", [](const ArenaHud::Nodes& n) { return n.respawn_timer_label.data(); },
         "HUD/DeathOverlay/VBox/RespawnTimerLabel", "HUD/DeathOverlay/VBox/RespawnTimerLabel",
         "HUD/DeathOverlay/VBox/RespawnTimerLabel"},
        {"EliminatedLabel", [](const ArenaHud::Nodes& n) { return n.eliminated_label.data(); },
         "HUD/DeathOverlay/VBox/EliminatedLabel", "HUD/DeathOverlay/VBox/EliminatedLabel", ""},
        {"MatchEndOverlay", [](const ArenaHud::Nodes& n) { return n.match_end_overlay.data(); },
         "HUD/MatchEndOverlay", "HUD/MatchEndOverlay", "HUD/MatchEndOverlay"},
        {"TabScoreboardOverlay", [](const ArenaHud::Nodes& n) { return n.scoreboard_overlay.data(); },
         "HUD/TabScoreboardOverlay", "HUD/TabScoreboardOverlay", "HUD/TabScoreboardOverlay"},
        {"Dot", [](const ArenaHud::Nodes& n) { return n.crosshair_dot.data(); }, "HUD/CrosshairRoot/Crosshair/Dot",
         "HUD/CrosshairRoot/Crosshair/Dot", "HUD/CrosshairRoot/Crosshair/Dot"},
        {"Hitmarker", [](const ArenaHud::Nodes& n) { return n.hitmarker.data(); },
         "HUD/CrosshairRoot/Crosshair/Hitmarker", "HUD/CrosshairRoot/Crosshair/Hitmarker",
         "HUD/CrosshairRoot/Crosshair/Hitmarker"},
    };
    return list;
}

// Keeps a layout and the HUD on top of it together. The root is declared first, so it is loaded
// before the HUD looks for its nodes and is freed after the HUD is gone.
struct LoadedHud {
    std::unique_ptr<QWidget> root;
    std::unique_ptr<ArenaHud> hud;

    // If the file does not load, root is null and the HUD is built on a null pointer, which it
    // accepts. Tests check root so that the failure is named instead of showing up as missing
    // nodes.
    explicit LoadedHud(const QString& file) : root(LayoutLoader::load(file)), hud(std::make_unique<ArenaHud>(root.get())) {}
};

// Tries the two kinds of widget that carry HUD texts. For anything else, null included, it returns
// a marker that no expected text equals, so the comparison fails with a readable message.
QString text_of(QObject* node)
{
    if (auto* label = qobject_cast<QLabel*>(node)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(node)) {
        return button->text();
    }
    return QStringLiteral("<not a text node>");
}

// A ray straight down from high above the point.
std::optional<RayHit> drop_ray(const PhysicsWorld& physics, float x, float z)
{
    // The ray runs from y = 20 to y = -5, which covers the tallest solid the tests expect (4.4)
    // and the lowest (-0.41). The result is empty if nothing solid lies in between.
    return physics.intersect_ray({x, 20.0f, z}, {x, -5.0f, z});
}

}  // namespace

// Each test builds its own HUD or world, so no state passes from one to another and there is no
// init() or cleanup(). The first group works on the widgets of the HUD, the second on the nodes
// and solids of the 3D world.
class TestArenaLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When initTestCase() fails, QTest runs none of the other tests. A missing variable thus
        // gives one clear message instead of a row of layouts that do not load.
        QVERIFY2(!qEnvironmentVariableIsEmpty("KELVORA_SOURCE_DIR"), "CTest sets KELVORA_SOURCE_DIR");
    }

    void hud_elements_are_found_at_their_paths_data();
    void hud_elements_are_found_at_their_paths();
    void missing_required_nodes_are_reported_not_fatal();
    void missing_optional_nodes_silently_skip_their_texts();
    void hud_texts_follow_the_language_data();
    void hud_texts_follow_the_language();
    void hud_takes_no_keyboard_focus_and_shows_plain_text();

    void scene_nodes_are_at_their_paths();
    void camera_looks_along_yaw_and_pitch_data();
    void camera_looks_along_yaw_and_pitch();
    void scenery_is_solid_where_the_map_rules_are_data();
    void scenery_is_solid_where_the_map_rules_are();
    void each_map_name_shows_its_own_scenery_data();
    void each_map_name_shows_its_own_scenery();
    void a_map_built_once_is_hidden_and_reused();
    void switched_off_scenery_is_neither_drawn_nor_solid();
};

// Crosses the three layouts with every element of the table, so a new table entry gets its three
// rows without further work here.
void TestArenaLayout::hud_elements_are_found_at_their_paths_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("expected_path");
    const struct {
        const char* label;
        QString file;
        // A pointer to member: it names a column of Element without naming an element.
        const char* Element::*path;
    } layouts[] = {
        {"bundled", BUNDLED, &Element::bundled},
        {"second paths", data_file(QStringLiteral("arena_fallback.ui")), &Element::fallback},
        {"mixed, no optional nodes", data_file(QStringLiteral("arena_trimmed.ui")), &Element::trimmed},
    };
    for (const auto& layout : layouts) {
        for (int i = 0; i < elements().size(); ++i) {
            const Element& element = elements().at(i);
            const QString name = QStringLiteral("%1: %2").arg(QLatin1String(layout.label), QLatin1String(element.name));
            // element.*layout.path reads that column from this element. For "bundled: MatchTimer"
            // it gives the path under CenterBox, for "second paths: MatchTimer" the one directly
            // under TopBar.
            QTest::newRow(qPrintable(name)) << layout.file << i << QString::fromLatin1(element.*layout.path);
        }
    }
}

void TestArenaLayout::hud_elements_are_found_at_their_paths()
{
    QFETCH(QString, file);
    QFETCH(int, element);
    QFETCH(QString, expected_path);
    const LoadedHud loaded(file);
    QVERIFY2(loaded.root, "layout did not load");

    QObject* found = elements().at(element).node(loaded.hud->nodes());
    // An empty path means the layout leaves the element out. The HUD must then hold null, not some
    // other node it came across.
    if (expected_path.isEmpty()) {
        QCOMPARE(found, nullptr);
        return;
    }
    QObject* expected = NodePath::find(loaded.root.get(), expected_path);
    // Checked before the comparison: if the path were wrong and the HUD had found nothing either,
    // two nulls would count as equal.
    QVERIFY2(expected, qPrintable("the test layout has nothing at " + expected_path));
    QCOMPARE(found, expected);
}

void TestArenaLayout::missing_required_nodes_are_reported_not_fatal()
{
    // Only the HUD node: everything else is missing.
    QWidget root;
    // The root owns this node. The HUD is declared after the root and so goes first when the test
    // ends.
    auto* hud_node = new QWidget(&root);
    hud_node->setObjectName(QStringLiteral("HUD"));
    ArenaHud hud(&root);
    // The loops below check a sample from each group: required names must be listed, optional ones
    // must not, although all of them are missing here.
    const QStringList missing = hud.missing_required();
    for (const char* required : {"ScoreA", "MatchTimer", "HealthBar", "LeaveButton", "FireButton", "Dot"}) {
        QVERIFY2(missing.contains(QLatin1String(required)), qPrintable(missing.join(',')));
    }
    for (const char* optional : {"AudioToggleButton", "NetworkStatusLabel", "FireButtonLeft", "AimSwipeHint"}) {
        QVERIFY2(!missing.contains(QLatin1String(optional)), optional);
    }

    // Everything the screen does with the HUD still runs.
    hud.disable_keyboard_focus();
    // Handing back the key itself keeps the text table out of this test; the point is that the
    // call gets through with nearly every node null.
    hud.apply_texts([](const QString& key) { return key; });
    hud.set_connection_status(QStringLiteral("x"), Qt::red);
    hud.set_sound_caption(true);
    hud.set_controls_visible(false);

    // One level worse, with no root widget at all. The HUD node itself then has to be on the list
    // of missing nodes.
    ArenaHud without_layout(nullptr);
    without_layout.apply_texts([](const QString& key) { return key; });
    QVERIFY(without_layout.missing_required().contains(QLatin1String("HUD")));
}

void TestArenaLayout::missing_optional_nodes_silently_skip_their_texts()
{
    const LoadedHud loaded(data_file(QStringLiteral("arena_trimmed.ui")));
    QVERIFY(loaded.root);
    // The layout lacks all the optional nodes, such as the toggle buttons and the status label,
    // and still nothing may be reported.
    QCOMPARE(loaded.hud->missing_required(), QStringList());

    loaded.hud->apply_texts([](const QString& key) { return TextTable::lookup(TextTable::translations(), "tr", key); });
    // The layout has none of the toggle buttons and no status label, so these four calls have
    // nothing to write to and must pass over that without a crash.
    loaded.hud->set_touch_caption(QStringLiteral("caption"));
    loaded.hud->set_lang_caption(QStringLiteral("TR | EN"));
    loaded.hud->set_sound_caption(false);
    loaded.hud->set_connection_status(QStringLiteral("status"), Qt::green);

    // The leave button at the first path got its text; the decoy at the second path did not.
    QCOMPARE(loaded.hud->nodes().leave_button->text(), QStringLiteral("Lobi"));
    // This layout has a leave button at both paths. The first path wins, so the second button has
    // to keep the text it was loaded with.
    QCOMPARE(NodePath::find<QAbstractButton>(loaded.root.get(), QStringLiteral("HUD/TopBar/LeaveButton"))->text(),
             QStringLiteral("Decoy"));
    // One text beyond the leave button, which shows that apply_texts() carried on past the nodes
    // it had to skip.
    QCOMPARE(loaded.hud->nodes().fire_button->text(), QStringLiteral("ATEŞ"));
}

// Each row names a node of the bundled layout and its text in both languages. Plain literals are
// read as UTF-8 by QTest, so the Turkish letters depend on the source file staying in that
// encoding.
void TestArenaLayout::hud_texts_follow_the_language_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("turkish");
    QTest::addColumn<QString>("english");
    // The prefixes shorten the rows. Renaming a container in the layout means changing it here,
    // and every row below it fails at the path check until then.
    const QString end = QStringLiteral("HUD/MatchEndOverlay/Panel/");
    const QString board = QStringLiteral("HUD/TabScoreboardOverlay/Center/Card/Margin/VBox/");
    const QString penguins = board + "ColumnsHBox/TeamPenguinsPanel/Margin/VBox/";
    const QString seals = board + "ColumnsHBox/TeamSealsPanel/Margin/VBox/";
    QTest::newRow("leave button") << "HUD/TopBar/TopLeft/LeaveButton" << "Lobi" << "Lobby";
    QTest::newRow("team A name") << "HUD/TopBar/CenterBox/Scoreboard/TeamAName" << "PENGUENLER" << "PENGUINS";
    QTest::newRow("team B name") << "HUD/TopBar/CenterBox/Scoreboard/TeamBName" << "FOKLAR" << "SEALS";
    QTest::newRow("fire button") << "HUD/Controls/FireButton" << "ATEŞ" << "FIRE";
    QTest::newRow("left fire button") << "HUD/Controls/FireButtonLeft" << "ATEŞ" << "FIRE";
    QTest::newRow("jump button") << "HUD/Controls/JumpButton" << "ZIPLA" << "JUMP";
    QTest::newRow("aim hint") << "HUD/Controls/AimSwipeHint" << "Ekranı kaydırarak nişan al (Mouse)"
                              << "Swipe screen to aim (Mouse)";
    QTest::newRow("death overlay title") << "HUD/DeathOverlay/VBox/EliminatedLabel" << "ELENDİN!" << "ELIMINATED!";
    QTest::newRow("match-end header") << end + "HeaderLabel" << "ZAFER!" << "VICTORY!";
    QTest::newRow("match-end subtitle") << end + "SubtitleLabel" << "MAÇ SONUCU" << "MATCH RESULT";
    // The match-end titles are in mixed case while the score bar and the board use capitals. The
    // comparison is exact, so the spellings cannot stand in for each other.
    QTest::newRow("match-end penguins") << end + "Teams/PenguinsTitle" << "Penguenler" << "Penguins";
    QTest::newRow("match-end seals") << end + "Teams/SealsTitle" << "Foklar" << "Seals";
    QTest::newRow("rejoin as penguin") << end + "Buttons/RejoinPenguinButton" << "Penguen Olarak Oyna"
                                       << "Play as Penguin";
    QTest::newRow("rejoin as seal") << end + "Buttons/RejoinSealButton" << "Fok Olarak Oyna" << "Play as Seal";
    QTest::newRow("match-end lobby button") << end + "Buttons/LobbyButton" << "Lobiye Dön" << "Return to Lobby";
    QTest::newRow("board leave button") << board + "PostMatchFooter/PostMatchLeaveBtn" << "Lobiye Dön" << "Return to Lobby";
    QTest::newRow("board footer hint")
        << board + "FooterHint" << "[TAB] Tuşunu bırakınca kapanır • Oyun akışı arka planda devam eder"
        << "Release [TAB] to close • Match continues in the background";
    QTest::newRow("board title") << board + "HeaderBar/Title" << "SKOR TABLOSU" << "SCOREBOARD";
    QTest::newRow("board subtitle") << board + "PostMatchHeader/PostMatchSubtitle" << "MAÇ SONU RESMİ İSTATİSTİKLERİ"
                                    << "OFFICIAL POST-MATCH STATISTICS";
    QTest::newRow("board penguins header") << penguins + "TeamHeader" << "PENGUENLER"
                                           << "PENGUINS";
    QTest::newRow("board seals header") << seals + "TeamHeader" << "FOKLAR" << "SEALS";
    QTest::newRow("board penguins player head") << penguins + "ColsHeader/HPlayer"
                                                << "OYUNCU" << "PLAYER";
    QTest::newRow("board penguins status head") << penguins + "ColsHeader/HStatus" << "DURUM" << "STATUS";
    QTest::newRow("board seals player head") << seals + "ColsHeader/HPlayer" << "OYUNCU" << "PLAYER";
    QTest::newRow("board seals status head") << seals + "ColsHeader/HStatus" << "DURUM"
                                             << "STATUS";
}

void TestArenaLayout::hud_texts_follow_the_language()
{
    QFETCH(QString, path);
    QFETCH(QString, turkish);
    QFETCH(QString, english);
    const LoadedHud loaded(BUNDLED);
    QObject* node = NodePath::find(loaded.root.get(), path);
    QVERIFY2(node, qPrintable(path));
    // Both languages go through the same HUD, so the second pass has to overwrite what the first
    // one wrote. A HUD that filled in its texts just once would fail on Turkish.
    for (const QString& lang : {QStringLiteral("en"), QStringLiteral("tr")}) {
        loaded.hud->apply_texts([&lang](const QString& key) { return TextTable::lookup(TextTable::translations(), lang, key); });
        QCOMPARE(text_of(node), lang == QLatin1String("tr") ? turkish : english);
    }
}

void TestArenaLayout::hud_takes_no_keyboard_focus_and_shows_plain_text()
{
    const LoadedHud loaded(BUNDLED);
    loaded.hud->disable_keyboard_focus();
    const QList<QWidget*> widgets = loaded.hud->nodes().hud->findChildren<QWidget*>();
    // Guards the loop below, which would pass without checking anything if the search came back
    // empty.
    QVERIFY(widgets.size() > 40);
    for (const QWidget* widget : widgets) {
        // A widget that could take the focus would draw key presses to itself, away from the
        // game's controls.
        QVERIFY2(widget->focusPolicy() == Qt::NoFocus, qPrintable(widget->objectName()));
    }

    // A server message with markup is shown as the characters it holds, in the status colour.
    const QString message = QStringLiteral("<b>Oda</b> &amp; <a href='x'>dolu</a>");
    loaded.hud->set_connection_status(message, QColor(255, 102, 102));
    QLabel* status = loaded.hud->nodes().network_status;
    // The format has to be checked on its own: text() gives back the raw string in any format,
    // while a QLabel left at its default of AutoText would draw this message as rich text.
    QCOMPARE(status->textFormat(), Qt::PlainText);
    QCOMPARE(status->text(), message);
    // A style sheet reaches the palette of a widget that has not been shown only when it is
    // polished. Without this call the colour read next could still be the default one.
    status->ensurePolished();
    QCOMPARE(status->palette().color(status->foregroundRole()), QColor(255, 102, 102));
    // Goes beyond the status label to every label of the layout, so a label added later with
    // another format is caught too.
    for (const QLabel* label : loaded.root->findChildren<QLabel*>()) {
        QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }
}

// Other code reaches these nodes by path or by getter, and both ways must lead to the same object.
void TestArenaLayout::scene_nodes_are_at_their_paths()
{
    ArenaWorld world;
    Node3D* root = world.root();
    QCOMPARE(root->find_child(QStringLiteral("Environment")), world.environment());
    QCOMPARE(root->find_child(QStringLiteral("Entities")), world.entities());
    QCOMPARE(root->find_child(QStringLiteral("Projectiles")), world.projectiles());
    QCOMPARE(root->find_child(QStringLiteral("CameraRig")), world.camera_rig());
    QCOMPARE(root->find_child(QStringLiteral("CameraRig/CameraPitch")), world.camera_pitch());
    // Needed next to the comparisons above: a node missing from both the tree and the getter would
    // compare as null with null and pass.
    QVERIFY(world.environment() && world.entities() && world.projectiles() && world.camera_pitch());
    // The camera hangs below the pitch node, which hangs below the rig, so turning either of them
    // turns the view.
    QCOMPARE(world.scene()->camera(), world.camera());
    QCOMPARE(world.camera()->parent_node(), world.camera_pitch());

    // Yaw 0 looks along +z, towards the seals' side; 180 the other way.
    world.set_camera_yaw(0.0f);
    // A rough check of the direction; the exact angles are the business of
    // camera_looks_along_yaw_and_pitch().
    QVERIFY(world.camera()->forward().z() > 0.9f);
    world.set_camera_yaw(180.0f);
    QVERIFY(world.camera()->forward().z() < -0.9f);
}

void TestArenaLayout::camera_looks_along_yaw_and_pitch_data()
{
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");

    QTest::newRow("yaw 0 at pitch 0 looks along +z") << 0.0f << 0.0f;
    QTest::newRow("yaw 90 at pitch 0 looks along +x") << 90.0f << 0.0f;
    QTest::newRow("yaw 180 at pitch 0 looks along -z") << 180.0f << 0.0f;
    QTest::newRow("pitch 30 looks 30 degrees down") << 0.0f << 30.0f;
    // This row also has a yaw of -45, so it checks both turns together: the expected view is about
    // (-0.41, 0.82, 0.41).
    QTest::newRow("pitch -55 looks 55 degrees up") << -45.0f << -55.0f;
}

// The rig turns by yaw and the pitch node by pitch, as the arena's camera follow does; at pitch 0
// the view runs along (sin yaw, 0, cos yaw), and a positive pitch looks down.
void TestArenaLayout::camera_looks_along_yaw_and_pitch()
{
    QFETCH(float, yaw);
    QFETCH(float, pitch);

    ArenaWorld world;
    world.set_camera_yaw(yaw);
    // The pitch is set on its own node and not on the rig, so it tilts the view about an axis the
    // yaw has already turned.
    world.camera_pitch()->set_rotation_degrees({pitch, 0.0f, 0.0f});

    const float psi = qDegreesToRadians(yaw);
    const float p = qDegreesToRadians(pitch);
    // At yaw 90 and pitch 0 this gives (1, 0, 0); at yaw 0 and pitch 30 it gives (0, -0.5, 0.87).
    // The factor cos(p) keeps the length at 1 while the view tilts.
    const QVector3D expected(std::sin(psi) * std::cos(p), -std::sin(p), std::cos(psi) * std::cos(p));
    const QVector3D forward = world.camera()->forward();
    // The limit is on the distance between the two vectors, since components that should be 0 come
    // out of the trigonometry with small rounding errors.
    QVERIFY2((forward - expected).length() < 1e-4f,
             qPrintable(QStringLiteral("forward (%1, %2, %3)").arg(forward.x()).arg(forward.y()).arg(forward.z())));
}

// Each row is a point seen from above, the height of the first solid below it and the name of that
// solid. Blocks end at 2.2, walls at 2.6 and the ground at 0.
void TestArenaLayout::scenery_is_solid_where_the_map_rules_are_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("z");
    QTest::addColumn<float>("top");
    QTest::addColumn<QString>("body");
    QTest::newRow("centre block") << 0.0f << 0.0f << 2.2f << "CentreBlock";
    QTest::newRow("corner block, north-east") << 12.0f << 6.0f << 2.2f << "CornerBlock4";
    QTest::newRow("corner block, south-west") << -12.0f << -6.0f << 2.2f << "CornerBlock1";
    QTest::newRow("wall west of the gap") << -6.0f << -3.0f << 2.6f << "Wall1";
    QTest::newRow("wall east, far side") << 6.0f << 8.0f << 2.6f << "Wall4";
    // Between the rows for the walls at x = 6: a wall that grew into the gap would stop the ray at
    // 2.6.
    QTest::newRow("gap between the east walls") << 6.0f << 1.75f << 0.0f << "Ground";
    QTest::newRow("penguins' spawn") << 0.0f << -9.0f << 0.0f << "Ground";
    QTest::newRow("past the play area") << 19.0f << 0.0f << 0.0f << "Ground";
}

void TestArenaLayout::scenery_is_solid_where_the_map_rules_are()
{
    QFETCH(float, x);
    QFETCH(float, z);
    QFETCH(float, top);
    QFETCH(QString, body);
    ArenaWorld world;
    const std::optional<RayHit> hit = drop_ray(world.physics(), x, z);
    QVERIFY(hit.has_value());
    QCOMPARE(hit->position.y(), top);
    // Straight up means that the ray met a flat top. An exact comparison is right here, as no
    // component should carry a rounding error.
    QCOMPARE(hit->normal, QVector3D(0.0f, 1.0f, 0.0f));
    // user_data() carries no type, so this cast relies on the hit body belonging to a StaticBody.
    // That holds for the scenery of ArenaWorld, the one source of bodies in this test.
    auto* node = static_cast<StaticBody*>(hit->body->user_data());
    QCOMPARE(node->name(), body);
    // The bodies are the map's direct children, so they switch with it.
    QCOMPARE(node->parent_node(), world.environment());
    // What stops a ray is what the movement rules stand on.
    QCOMPARE(MapRules::get_ground_height({x, top, z}), top);
}

// The height at the centre tells the maps apart, since each has something different at the origin.
// It also settles "both words": both flags are set, and 4.4 says that the pyramid wins.
void TestArenaLayout::each_map_name_shows_its_own_scenery_data()
{
    QTest::addColumn<QString>("map_name");
    QTest::addColumn<bool>("pyramid");
    QTest::addColumn<bool>("canyon");
    QTest::addColumn<float>("top_at_centre");
    QTest::newRow("default map") << "Dazudoziz Arena" << false << false << 2.2f;
    QTest::newRow("frost pyramid") << "Frost Pyramid" << true << false << 4.4f;
    QTest::newRow("glacier canyon") << "Glacier Canyon" << false << true << -0.41f;
    QTest::newRow("both words") << "Piramit Canyon" << true << true << 4.4f;
}

void TestArenaLayout::each_map_name_shows_its_own_scenery()
{
    QFETCH(QString, map_name);
    QFETCH(bool, pyramid);
    QFETCH(bool, canyon);
    QFETCH(float, top_at_centre);
    ArenaWorld world;
    MapEnvironment map(world.environment(), world.root(), world.physics());
    // Starts with the default scenery switched off, so that the row for the default map shows
    // sync() turning it on and not just leaving it as it was.
    MapEnvironment::set_scenery_active(world.environment(), false);
    map.sync(map_name);
    QCOMPARE(map.flags().is_pyramid, pyramid);
    QCOMPARE(map.flags().is_canyon, canyon);
    const MapKind kind = map.flags().kind();
    QCOMPARE(map.shown_kind(), kind);
    QCOMPARE(world.environment()->is_visible_in_tree(), kind == MapKind::DazudozizArena);
    // Building waits until a map is first shown: after one sync() the data of a map that was not
    // chosen must still be unbuilt.
    QCOMPARE(map.pyramid_data().is_built(), kind == MapKind::FrostPyramid);
    QCOMPARE(map.canyon_data().is_built(), kind == MapKind::GlacierCanyon);
    // Only the shown map's solids meet a ray: the default map's centre block (2.2), the pyramid's
    // altar (4.4) or the canyon's boats, which stand at the origin until they are first placed.
    QCOMPARE(drop_ray(world.physics(), 0.0f, 0.0f)->position.y(), top_at_centre);
    // Syncing the same name again must change nothing: no scenery hidden by mistake and no second
    // solid in the way of the ray.
    map.sync(map_name);
    QCOMPARE(world.environment()->is_visible_in_tree(), kind == MapKind::DazudozizArena);
    QCOMPARE(drop_ray(world.physics(), 0.0f, 0.0f)->position.y(), top_at_centre);
}

// Walks through canyon, pyramid, canyon and default map with one MapEnvironment, so each change
// has to put away what the one before it had shown.
void TestArenaLayout::a_map_built_once_is_hidden_and_reused()
{
    ArenaWorld world;
    MapEnvironment map(world.environment(), world.root(), world.physics());
    map.sync(QStringLiteral("Glacier Canyon"));
    // The pointer is kept to recognise the canyon later: after the second visit the root must be
    // this same node and not a rebuilt one.
    Node3D* canyon = map.canyon_data().root;
    QVERIFY(canyon && canyon->is_visible_in_tree());
    map.sync(QStringLiteral("Frost Pyramid"));
    QVERIFY(!canyon->is_visible_in_tree());
    // Hidden and disabled are two states. A map that was merely invisible could go on running its
    // nodes.
    QVERIFY(!canyon->is_enabled_in_tree());
    QVERIFY(map.pyramid_data().root->is_visible_in_tree());
    QCOMPARE(drop_ray(world.physics(), 0.0f, 0.0f)->position.y(), 4.4f);
    // The pyramid's pickup stops with its map.
    map.sync(QStringLiteral("Glacier Canyon"));
    // The canyon comes back from the first build. Building it again on each visit would leave a
    // growing number of hidden copies.
    QCOMPARE(map.canyon_data().root.data(), canyon);
    QVERIFY(!map.pyramid_data().purple_pickup->is_enabled_in_tree());
    map.sync(QStringLiteral("Dazudoziz Arena"));
    QVERIFY(world.environment()->is_visible_in_tree());
    QVERIFY(!canyon->is_visible_in_tree());
    // 2.2 is the default map's block, so the pyramid's altar at 4.4 no longer stops the ray
    // either.
    QCOMPARE(drop_ray(world.physics(), 0.0f, 0.0f)->position.y(), 2.2f);
}

void TestArenaLayout::switched_off_scenery_is_neither_drawn_nor_solid()
{
    ArenaWorld world;
    Node3D* environment = world.environment();
    Node3D* snowman = SnowmanBuilder::create_snowman();
    // Added after the world was built, so the test covers nodes that the switch can reach only by
    // way of their parent.
    environment->add_child(snowman);

    MapEnvironment::set_scenery_active(environment, false);
    QVERIFY(!environment->is_visible_in_tree());
    QVERIFY(!snowman->is_visible_in_tree());
    QVERIFY(!drop_ray(world.physics(), 0.0f, 0.0f).has_value());
    // The first ray stands over the centre block, this one over open ground. Both have to fall
    // through, as the ground belongs to the scenery and goes with it.
    QVERIFY(!drop_ray(world.physics(), 0.0f, -9.0f).has_value());

    // The switch has to work both ways: the solids return at their old height, without anything
    // being built again by the test.
    MapEnvironment::set_scenery_active(environment, true);
    QVERIFY(snowman->is_visible_in_tree());
    QCOMPARE(drop_ray(world.physics(), 0.0f, 0.0f)->position.y(), 2.2f);
}

QTEST_MAIN(TestArenaLayout)
#include "tst_arena_layout.moc"

// Loading screens from layout files and finding their nodes by path.

#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "support/LogCapture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The path starts at the source directory from the environment, so the test data is found from any
// working directory. With the variable unset the result would begin at /tests/unit/data/, which is
// why initTestCase checks the variable first.
QString data_file(const QString& name)
{
    return qEnvironmentVariable("KELVORA_SOURCE_DIR") + QStringLiteral("/tests/unit/data/") + name;
}

}  // namespace

// Qt Test runs initTestCase once, then init before each test function or data row, and
// cleanupTestCase at the end. The lookup tests all read the one screen loaded at the start, so
// none of them may change it. The loading tests build their own parent widgets instead.
class TestLayout : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void resolves_layout_paths_data();
    void resolves_layout_paths();
    void loads_a_layout_from_a_file();
    void bad_layouts_load_as_null_with_a_warning_data();
    void bad_layouts_load_as_null_with_a_warning();

    void finds_nodes_by_path_data();
    void finds_nodes_by_path();
    void typed_lookup_rejects_the_wrong_type();
    void falls_back_to_the_second_path_data();
    void falls_back_to_the_second_path();
    void finds_nodes_by_name_below_the_root_data();
    void finds_nodes_by_name_below_the_root();
    void lookups_without_a_root_find_nothing();

private:
    // Loaded without a parent widget, so this pointer is the only owner.
    std::unique_ptr<QWidget> _screen;
    LogCapture _log;
};

void TestLayout::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the test functions, so a missing variable gives
    // one clear message instead of a row of failed loads.
    QVERIFY2(!qEnvironmentVariableIsEmpty("KELVORA_SOURCE_DIR"), "CTest sets KELVORA_SOURCE_DIR");
    _screen.reset(LayoutLoader::load(data_file(QStringLiteral("NestedPanels.ui")), nullptr));
    QVERIFY(_screen);
}

void TestLayout::init()
{
    // The warnings are counted per row. Without this, the second bad layout would see two warnings
    // where exactly one is expected.
    _log.clear();
}

void TestLayout::cleanupTestCase()
{
    // Widgets must be destroyed while the QApplication still exists, and here it does.
    _screen.reset();
}

// The rows show three treatments: a bundle name gets ":/" in front and ".ui" behind, a resource
// path gets only a missing suffix, and other file paths pass through unchanged.
void TestLayout::resolves_layout_paths_data()
{
    QTest::addColumn<QString>("layout_path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short name goes to the bundle") << "scenes/ArenaGame" << ":/scenes/ArenaGame.ui";
    QTest::newRow("nested short name") << "scenes/components/RoomCard"
                                       << ":/scenes/components/RoomCard.ui";
    QTest::newRow("resource path kept") << ":/scenes/MainMenu.ui" << ":/scenes/MainMenu.ui";
    QTest::newRow("resource path without suffix") << ":/scenes/MainMenu" << ":/scenes/MainMenu.ui";
    QTest::newRow("absolute file kept") << "/tmp/layouts/Menu.ui" << "/tmp/layouts/Menu.ui";
    QTest::newRow("relative file kept") << "data/Menu.ui" << "data/Menu.ui";
    // Adding prefix and suffix blindly would turn this into ":/.ui".
    QTest::newRow("empty stays empty") << "" << "";
}

void TestLayout::resolves_layout_paths()
{
    QFETCH(QString, layout_path);
    QFETCH(QString, expected);
    QCOMPARE(LayoutLoader::resolve_path(layout_path), expected);
}

void TestLayout::loads_a_layout_from_a_file()
{
    // The parent owns the loaded screen and deletes it at the end of the test.
    QWidget parent;
    QWidget* screen = LayoutLoader::load(data_file(QStringLiteral("NestedPanels.ui")), &parent);
    QVERIFY(screen);
    QCOMPARE(screen->objectName(), QStringLiteral("Screen"));
    QCOMPARE(screen->parentWidget(), &parent);
    // A good load is silent, the counterpart of the single warning for a bad one.
    QVERIFY(_log.warnings().isEmpty());
}

void TestLayout::bad_layouts_load_as_null_with_a_warning_data()
{
    QTest::addColumn<QString>("layout_path");
    QTest::newRow("missing screen in the bundle") << "scenes/NoSuchScreen";
    QTest::newRow("missing file") << data_file(QStringLiteral("NoSuchFile.ui"));
    QTest::newRow("truncated xml") << data_file(QStringLiteral("Truncated.ui"));
    QTest::newRow("xml that is not a layout") << data_file(QStringLiteral("NotALayout.ui"));
    QTest::newRow("empty file") << data_file(QStringLiteral("Empty.ui"));
    QTest::newRow("no path") << "";
}

void TestLayout::bad_layouts_load_as_null_with_a_warning()
{
    QFETCH(QString, layout_path);
    QWidget parent;
    QCOMPARE(LayoutLoader::load(layout_path, &parent), nullptr);
    // A load that fails midway must not leave a half-built widget under the caller's parent.
    QVERIFY(parent.findChildren<QWidget*>().isEmpty());
    // Zero would mean a silent failure, two that the same failure was reported twice.
    QCOMPARE(_log.warnings().size(), 1);
}

// An empty expected_name means that the lookup must return null.
void TestLayout::finds_nodes_by_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected_name");
    QTest::newRow("direct child") << "HUD" << "HUD";
    QTest::newRow("four levels through layouts") << "HUD/TopBar/CenterBox/MatchTimer"
                                                 << "MatchTimer";
    QTest::newRow("widget in a nested layout") << "HUD/TopBar/CenterBox/RoundLabel"
                                               << "RoundLabel";
    // Qt places a viewport widget between a scroll area and its contents. The path goes from Lobby
    // to RoomList without naming it.
    QTest::newRow("scroll area contents") << "Lobby/RoomList/JoinButton" << "JoinButton";
    QTest::newRow("tab page") << "Tabs/ShopPage/BuyButton" << "BuyButton";
    QTest::newRow("missing last segment") << "HUD/TopBar/CenterBox/Countdown" << "";
    QTest::newRow("missing middle segment") << "HUD/BottomBar/CenterBox/MatchTimer" << "";
    // MatchTimer exists, but below CenterBox. A path lookup must not skip a level to reach it.
    QTest::newRow("node at another path") << "HUD/TopBar/MatchTimer" << "";
    QTest::newRow("grandchild is not a child") << "MatchTimer" << "";
    // The empty part between the slashes counts as a segment that matches nothing; it is not
    // collapsed to HUD/TopBar.
    QTest::newRow("empty segment") << "HUD//TopBar" << "";
    QTest::newRow("trailing slash") << "HUD/" << "";
    QTest::newRow("empty path") << "" << "";
}

void TestLayout::finds_nodes_by_path()
{
    QFETCH(QString, path);
    QFETCH(QString, expected_name);
    // The result is a QObject, not a QWidget, because layouts count as nodes too.
    QObject* node = NodePath::find(_screen.get(), path);
    if (expected_name.isEmpty()) {
        QCOMPARE(node, nullptr);
    } else {
        QVERIFY(node);
        QCOMPARE(node->objectName(), expected_name);
    }
}

void TestLayout::typed_lookup_rejects_the_wrong_type()
{
    const QString timer_path = QStringLiteral("HUD/TopBar/CenterBox/MatchTimer");
    QLabel* timer = NodePath::find<QLabel>(_screen.get(), timer_path);
    QVERIFY(timer);
    QCOMPARE(timer->text(), QStringLiteral("3:00"));
    // The node exists at this path, but asking for another type gives null rather than a wrongly
    // cast pointer.
    QCOMPARE(NodePath::find<QPushButton>(_screen.get(), timer_path), nullptr);
    QVERIFY(NodePath::find<QScrollArea>(_screen.get(), QStringLiteral("Lobby")));
}

void TestLayout::falls_back_to_the_second_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fallback_path");
    QTest::addColumn<QString>("expected_name");
    // Both arguments are given, and the expected name belongs to the first, so this row fixes the
    // order of the search.
    QTest::newRow("first path present") << "HUD/TopBar/CenterBox/MatchTimer"
                                        << "HUD/TopBar/LeftBox/ScoreLabel" << "MatchTimer";
    QTest::newRow("first missing, fallback present") << "HUD/TimerPanel/MatchTimer"
                                                     << "HUD/TopBar/CenterBox/MatchTimer"
                                                     << "MatchTimer";
    QTest::newRow("both missing") << "HUD/TimerPanel/MatchTimer" << "TimerPanel/MatchTimer" << "";
}

void TestLayout::falls_back_to_the_second_path()
{
    QFETCH(QString, path);
    QFETCH(QString, fallback_path);
    QFETCH(QString, expected_name);
    QLabel* node = NodePath::find_either<QLabel>(_screen.get(), path, fallback_path);
    QObject* untyped = NodePath::find_either(_screen.get(), path, fallback_path);
    // The typed and untyped forms must agree on the same object, or both be null. The cast is
    // there because QCOMPARE wants equal types on both sides.
    QCOMPARE(untyped, static_cast<QObject*>(node));
    if (expected_name.isEmpty()) {
        QCOMPARE(node, nullptr);
    } else {
        QVERIFY(node);
        QCOMPARE(node->objectName(), expected_name);
    }
}

// Unlike a path, a bare name is searched at any depth, so MatchTimer is found here although the
// path "MatchTimer" finds nothing.
void TestLayout::finds_nodes_by_name_below_the_root_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("deep label") << "MatchTimer" << true;
    QTest::newRow("inside a scroll area") << "EmptyHint" << true;
    QTest::newRow("a layout is a node too") << "round_row" << true;
    QTest::newRow("absent") << "Countdown" << false;
    QTest::newRow("the root itself is not below the root") << "Screen" << false;
    // Objects without a name have an empty objectName, so a plain comparison would return the
    // first unnamed one.
    QTest::newRow("empty name matches nothing") << "" << false;
}

void TestLayout::finds_nodes_by_name_below_the_root()
{
    QFETCH(QString, name);
    QFETCH(bool, found);
    QObject* node = NodePath::find_by_name(_screen.get(), name);
    QCOMPARE(node != nullptr, found);
    if (found) {
        QCOMPARE(node->objectName(), name);
    }
}

// A null root is a permitted argument: the lookups return null, so callers need no check of their
// own before calling.
void TestLayout::lookups_without_a_root_find_nothing()
{
    QCOMPARE(NodePath::find(nullptr, QStringLiteral("HUD")), nullptr);
    QCOMPARE(NodePath::find_either(nullptr, QStringLiteral("HUD"), QStringLiteral("Lobby")), nullptr);
    QCOMPARE(NodePath::find_by_name(nullptr, QStringLiteral("HUD")), nullptr);
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"

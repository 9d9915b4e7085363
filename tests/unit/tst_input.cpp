// Input: the game's action table, per-step presses, the early and late input phases, touch and mouse capture.

#include "arena/ArenaKeyTable.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTouchEvent>
#include <QWindow>

#include <functional>

namespace {

// The length of one fixed step in seconds: advancing the tree by this much runs one step, by twice
// as much two.
constexpr double FRAME = 1.0 / 60.0;

// A screen that logs both input phases and can take events in the early one.
class InputScreen : public Screen {
public:
    // The log is borrowed from the fixture and must outlive the screen.
    explicit InputScreen(QStringList* log) : _log(log) {}

    // Logs before it answers, so an event it takes still leaves its "input" line. The return value
    // decides whether the event goes on to the child widgets and the late phase.
    bool _input(QEvent* event) override
    {
        _log->append("input " + name_of(event));
        if (event->type() == QEvent::TouchBegin) {
            for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points()) {
                // Ids are appended and never cleared here, so a test that sends several touches
                // would find them all in one list.
                finger_ids.append(point.id());
            }
        }
        return take_early;
    }
    // Returning false leaves the event unhandled after it has been logged.
    bool _unhandled_input(QEvent* event) override
    {
        _log->append("unhandled " + name_of(event));
        return false;
    }

    // A type without a name here is logged as its number, a mouse move as "5" for example. Such
    // entries still count when a test compares the whole log.
    static QString name_of(const QEvent* event)
    {
        switch (event->type()) {
        case QEvent::KeyPress: return "key";
        case QEvent::MouseButtonPress: return "press";
        case QEvent::MouseButtonRelease: return "release";
        case QEvent::TouchBegin: return "touch";
        case QEvent::TouchCancel: return "cancel";
        default: return QString::number(int(event->type()));
        }
    }

    // True makes the early phase take every event. Tests switch it on after the fixture has been
    // built.
    bool take_early = false;
    QList<int> finger_ids;

private:
    QStringList* _log;
};

// A child that logs the keys and presses it sees and leaves them to its parents.
class Bystander : public QWidget {
public:
    // Logs into the same list as the screen, so the list shows the order in which screen and
    // children saw an event.
    Bystander(QWidget* parent, QStringList* log) : QWidget(parent), _log(log) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        _log->append("child key");
        // An ignored key goes on to the parent widget. With one bystander inside another, a single
        // key press therefore leaves two "child key" lines.
        event->ignore();
    }
    // Presses are overridden but releases are not, so a release passes through without a "child"
    // line.
    void mousePressEvent(QMouseEvent* event) override
    {
        _log->append("child press");
        event->ignore();
    }

private:
    QStringList* _log;
};

// Builds a running tree whose current scene is an `InputScreen` writing to `log`. The factory
// keeps `this` and the screen keeps the log's address, so a fixture must stay where it was made.
struct Fixture {
    Fixture()
    {
        // The game's key table, as the arena's controls give it to the engine.
        Input::get()->set_input_map(ArenaKeyTable::input_map());
        tree.register_scene("scenes/Input", [this] { return new InputScreen(&log); });
        tree.change_scene_to_file("scenes/Input");
        // The scene change is carried out by a frame. One of zero length does it without adding
        // time towards the first fixed step.
        tree.advance(0.0);
        // The cast holds because the scene just switched to comes from the factory above, which
        // makes an `InputScreen`.
        screen = static_cast<InputScreen*>(tree.current_scene());
    }
    QWidget* window() const { return tree.window(); }

    // Declared before `tree` on purpose: members are destroyed in reverse order, so the log is
    // still there while the tree and its screen are taken down.
    QStringList log;
    SceneTree tree{SceneTree::ClockMode::Manual};
    // Borrowed from the tree, which holds the scene; valid as long as that scene stays the current
    // one.
    InputScreen* screen = nullptr;
};

}  // namespace

// Each test builds its own `Fixture`, sends events to its window or widgets and then checks one of
// two things: the held state, read through the static functions of `Input`, or the log, which
// shows who saw an event and in what order. The `Input` object is shared by the whole process, so
// held keys and buttons do not belong to a fixture.
class TestInput : public QObject {
    Q_OBJECT

private slots:
    void bindings_hold_their_action_data();
    void bindings_hold_their_action();
    void mouse_buttons_hold_no_action();
    void action_stays_held_while_any_binding_is();
    void just_pressed_is_per_fixed_step_data();
    void just_pressed_is_per_fixed_step();
    void focus_loss_lets_go_of_everything();

    void early_phase_comes_first_and_once();
    void early_phase_can_take_the_event();
    void late_phase_gets_only_what_no_child_took();
    void touches_carry_finger_ids_and_cancel_reaches_the_screen();
    void keys_on_the_window_reach_the_late_phase();
    void touch_on_a_button_is_left_to_the_button();

    void captured_mouse_reports_relative_motion();
};

// One row per key of the action table. Two keys may share an action, as W and Up do, and each gets
// its own row, so losing one of them is noticed.
void TestInput::bindings_hold_their_action_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("action");

    QTest::newRow("W moves forward") << int(Qt::Key_W) << "move_forward";
    QTest::newRow("Up moves forward") << int(Qt::Key_Up) << "move_forward";
    QTest::newRow("S moves backward") << int(Qt::Key_S) << "move_backward";
    QTest::newRow("Down moves backward") << int(Qt::Key_Down) << "move_backward";
    QTest::newRow("A moves left") << int(Qt::Key_A) << "move_left";
    QTest::newRow("Left moves left") << int(Qt::Key_Left) << "move_left";
    QTest::newRow("D moves right") << int(Qt::Key_D) << "move_right";
    QTest::newRow("Right moves right") << int(Qt::Key_Right) << "move_right";
    QTest::newRow("Space jumps") << int(Qt::Key_Space) << "jump";
    QTest::newRow("F fires") << int(Qt::Key_F) << "fire";
}

void TestInput::bindings_hold_their_action()
{
    QFETCH(int, key);
    QFETCH(QString, action);

    Fixture f;
    // Taken from the live input map and not from a list written here, so an action added to the
    // table later is checked too.
    const QStringList others = [&] {
        QStringList names = Input::get()->input_map().actions();
        names.removeAll(action);
        return names;
    }();
    QTest::keyPress(f.window(), Qt::Key(key));
    QVERIFY(Input::is_action_pressed(action));
    // The key must hold its own action and none of the others.
    for (const QString& other : others) {
        QVERIFY2(!Input::is_action_pressed(other), qPrintable(other));
    }
    // The state of the key itself is tracked besides that of the action.
    QVERIFY(Input::is_key_pressed(Qt::Key(key)));
    QTest::keyRelease(f.window(), Qt::Key(key));
    QVERIFY(!Input::is_action_pressed(action));
}

void TestInput::mouse_buttons_hold_no_action()
{
    // A click belongs to the button under it; no action may read it as held as well.
    Fixture f;
    // With no position given, QTest presses at the middle of the widget.
    QTest::mousePress(f.window(), Qt::LeftButton);
    QVERIFY(Input::is_mouse_button_pressed(Qt::LeftButton));
    for (const QString& action : Input::get()->input_map().actions()) {
        QVERIFY2(!Input::is_action_pressed(action), qPrintable(action));
    }
    QTest::mouseRelease(f.window(), Qt::LeftButton);
}

// Three sources hold one action: W, Up and an injected press. They are let go one at a time, and
// the action must end with the last. A plain on/off flag would fail at the first release.
void TestInput::action_stays_held_while_any_binding_is()
{
    Fixture f;
    QTest::keyPress(f.window(), Qt::Key_W);
    QTest::keyPress(f.window(), Qt::Key_Up);
    Input::press_action("move_forward");

    QTest::keyRelease(f.window(), Qt::Key_W);
    QVERIFY(Input::is_action_pressed("move_forward"));
    // Takes back the injected press alone; Up is still down.
    Input::release_action("move_forward");
    QVERIFY(Input::is_action_pressed("move_forward"));
    QTest::keyRelease(f.window(), Qt::Key_Up);
    QVERIFY(!Input::is_action_pressed("move_forward"));
}

void TestInput::just_pressed_is_per_fixed_step_data()
{
    // A script of what happens between steps, and what each fixed step then sees for
    // "move_forward". "press"/"release" are the W key, "up+" the Up arrow, "repeat" an
    // auto-repeated W, "act+"/"act-" press_action/release_action; "frame" is one 1/60 s
    // frame (one step), "frame2" a 2/60 s frame (two steps), "tiny" a frame too short for a step.
    QTest::addColumn<QStringList>("script");
    // One value per fixed step, so the length counts too: "frame2" adds two values, "tiny" none.
    QTest::addColumn<QList<bool>>("seen");

    QTest::newRow("a press is seen by the next step only")
        << QStringList{"press", "frame", "frame"} << QList<bool>{true, false};
    // By the time the step runs the key is up again, so the press has to be remembered and not
    // read from the held state.
    QTest::newRow("a tap between steps still counts")
        << QStringList{"press", "release", "frame", "frame"} << QList<bool>{true, false};
    QTest::newRow("holding is not pressing again")
        << QStringList{"press", "frame", "repeat", "frame", "frame"} << QList<bool>{true, false, false};
    // Both steps run inside one advance with no event between them, so the press must be used up
    // by the first step and not at the end of the frame.
    QTest::newRow("only the first of two steps in a frame sees it")
        << QStringList{"press", "frame2"} << QList<bool>{true, false};
    // A quarter of a frame and a whole one make 1.25 steps, of which one runs, so a single value
    // is expected. The press must not be lost in the short frame.
    QTest::newRow("a press waits through a frame without a step")
        << QStringList{"press", "tiny", "frame"} << QList<bool>{true};
    // Up goes down while W still holds the action, so the action does not start anew.
    QTest::newRow("a second binding of a held action is no new press")
        << QStringList{"press", "frame", "up+", "frame"} << QList<bool>{true, false};
    // The action is held at both steps. Comparing the held state of one step with that of the next
    // would miss the second press.
    QTest::newRow("press again after release")
        << QStringList{"press", "frame", "release", "press", "frame"} << QList<bool>{true, true};
    QTest::newRow("an injected action presses like a key")
        << QStringList{"act+", "frame", "act-", "act+", "frame", "frame"} << QList<bool>{true, true, false};
}

void TestInput::just_pressed_is_per_fixed_step()
{
    QFETCH(QStringList, script);
    QFETCH(QList<bool>, seen);

    Fixture f;
    QList<bool> steps;
    // Samples the action from inside each fixed step, since the answer holds for that step and
    // would be too late to ask for after `advance()` returns.
    connect(&f.tree, &SceneTree::physics_frame, &f.tree,
            [&] { steps.append(Input::is_action_just_pressed("move_forward")); });
    for (const QString& event : script) {
        if (event == "press") {
            QTest::keyPress(f.window(), Qt::Key_W);
        } else if (event == "release") {
            QTest::keyRelease(f.window(), Qt::Key_W);
        } else if (event == "repeat") {
            // A held key repeats as a release and a press, both marked as auto-repeat.
            QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_W, Qt::NoModifier, QString(), true);
            QKeyEvent repeat_press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, QString(), true);
            // Both are delivered before the next script word is read, so no step runs between the
            // release and the press.
            QCoreApplication::sendEvent(f.window(), &repeat_release);
            QCoreApplication::sendEvent(f.window(), &repeat_press);
        } else if (event == "up+") {
            QTest::keyPress(f.window(), Qt::Key_Up);
        } else if (event == "act+") {
            Input::press_action("move_forward");
        } else if (event == "act-") {
            Input::release_action("move_forward");
        } else if (event == "frame") {
            f.tree.advance(FRAME);
        } else if (event == "frame2") {
            f.tree.advance(2 * FRAME);
        } else if (event == "tiny") {
            f.tree.advance(FRAME / 4);
        } else {
            // A misspelt word stops the test; skipped silently, it would change what the script
            // checks.
            QFAIL(qPrintable("unknown script word " + event));
        }
    }

    QCOMPARE(steps, seen);
}

void TestInput::focus_loss_lets_go_of_everything()
{
    Fixture f;
    QTest::keyPress(f.window(), Qt::Key_W);
    QTest::mousePress(f.window(), Qt::LeftButton);
    Input::press_action("jump");

    // The event Qt sends a window that stops being the active one. It is sent by hand, and no key
    // release comes before it.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(f.window(), &deactivate);

    // One action is held by a key and one by `press_action()`; both must end without a release of
    // their own.
    for (const char* action : {"move_forward", "jump"}) {
        QVERIFY2(!Input::is_action_pressed(action), action);
    }
    QTest::mouseRelease(f.window(), Qt::LeftButton);  // keeps QTest's own button state tidy
}

void TestInput::early_phase_comes_first_and_once()
{
    Fixture f;
    // The two bystanders are nested, so an ignored event has two widgets to climb through before
    // it reaches the screen.
    auto* child = new Bystander(f.screen, &f.log);
    auto* grandchild = new Bystander(child, &f.log);

    QTest::keyPress(grandchild, Qt::Key_W);
    QTest::mousePress(grandchild, Qt::LeftButton);
    QTest::mouseRelease(grandchild, Qt::LeftButton);

    // Although an event climbs through two widgets, the early phase logs it once, before them, and
    // the late phase once, after them.
    const QStringList expected = {"input key", "child key", "child key", "unhandled key",
                                  "input press", "child press", "child press", "unhandled press",
                                  "input release", "unhandled release"};
    QCOMPARE(f.log, expected);
}

void TestInput::early_phase_can_take_the_event()
{
    Fixture f;
    auto* child = new Bystander(f.screen, &f.log);
    f.screen->take_early = true;

    QTest::keyPress(child, Qt::Key_Space);
    QTest::mousePress(child, Qt::LeftButton);

    // Neither child nor late phase appears: an event taken early stops there.
    QCOMPARE(f.log, (QStringList{"input key", "input press"}));
    // The held state still follows what the player does.
    QVERIFY(Input::is_action_pressed("jump"));
    QVERIFY(Input::is_mouse_button_pressed(Qt::LeftButton));
    QTest::mouseRelease(child, Qt::LeftButton);
}

void TestInput::late_phase_gets_only_what_no_child_took()
{
    Fixture f;
    auto* button = new QPushButton("Play", f.screen);
    // Covers x 10 to 109 and y 10 to 39, so the second click at (500, 500) lands on the screen
    // itself.
    button->setGeometry(10, 10, 100, 30);
    QSignalSpy clicked(button, &QPushButton::clicked);

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(f.screen, Qt::LeftButton, {}, QPoint(500, 500));

    QCOMPARE(clicked.count(), 1);
    // The first click leaves two early entries, because the button takes its press and release.
    // The second shows both phases for both events.
    const QStringList expected = {"input press", "input release",
                                  "input press", "unhandled press", "input release", "unhandled release"};
    QCOMPARE(f.log, expected);
}

void TestInput::touches_carry_finger_ids_and_cancel_reaches_the_screen()
{
    Fixture f;
    f.window()->show();
    // Qt keeps input devices registered for the life of the program.
    static QPointingDevice* touchscreen = QTest::createTouchDevice();

    // The touch sequence is sent when this temporary object is destroyed at the end of the
    // statement. Both fingers arrive in one event, so their ids are in the list on the next line.
    QTest::touchEvent(f.window(), touchscreen).press(3, QPoint(100, 100)).press(7, QPoint(300, 200));
    QCOMPARE(f.screen->finger_ids, (QList<int>{3, 7}));
    // Drops the lines of the touch itself, so the comparison below sees the cancel alone.
    f.log.clear();

    QTouchEvent cancel(QEvent::TouchCancel, touchscreen);
    QCoreApplication::sendEvent(f.screen, &cancel);

    QCOMPARE(f.log, (QStringList{"input cancel", "unhandled cancel"}));
}

// Qt sends keys to the focus widget, else to the main window; the screen never needs focus.
void TestInput::keys_on_the_window_reach_the_late_phase()
{
    Fixture f;
    f.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window()));
    // The precondition of the test: with a focus widget Qt would send the key there and not to the
    // window.
    QVERIFY(!QApplication::focusWidget());

    QTest::keyClick(f.window()->windowHandle(), Qt::Key_Escape);
    // Filtered because the log may hold other entries, such as a key release, which appears as a
    // number.
    QCOMPARE(f.log.filter("key"), (QStringList{"input key", "unhandled key"}));

    // A key the early phase takes goes no further.
    f.log.clear();
    f.screen->take_early = true;
    QTest::keyClick(f.window()->windowHandle(), Qt::Key_Escape);
    QCOMPARE(f.log.filter("key"), (QStringList{"input key"}));
}

// Buttons take touches as the mouse press Qt makes of a touch nobody accepted: the screen must
// leave a touch that begins over one, and gets every other.
void TestInput::touch_on_a_button_is_left_to_the_button()
{
    Fixture f;
    auto* button = new QPushButton("Play", f.screen);
    button->setGeometry(600, 10, 100, 30);
    QSignalSpy clicked(button, &QPushButton::clicked);
    f.window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window()));
    static QPointingDevice* touchscreen = QTest::createTouchDevice();
    // Touches go to the native window, so Qt itself delivers them and makes the mouse press from a
    // touch nobody accepted.
    QWindow* window = f.window()->windowHandle();

    // The button's rectangle gives (649, 24), used here as a position in the window.
    const QPoint on_button = button->geometry().center();
    QTest::touchEvent(window, touchscreen).press(0, on_button);
    QTest::touchEvent(window, touchscreen).release(0, on_button);
    QCOMPARE(clicked.count(), 1);
    // The early phase sees the touch even over the button; it is the late phase that must not.
    QVERIFY(f.log.contains("input touch"));
    QVERIFY(!f.log.contains("unhandled touch"));

    f.log.clear();
    // Below the button, which ends at y 39, so this touch belongs to the screen and the click
    // count stays at 1.
    QTest::touchEvent(window, touchscreen).press(0, QPoint(600, 400));
    QTest::touchEvent(window, touchscreen).release(0, QPoint(600, 400));
    QVERIFY(f.log.contains("unhandled touch"));
    QCOMPARE(clicked.count(), 1);
}

void TestInput::captured_mouse_reports_relative_motion()
{
    Fixture f;
    QSignalSpy motion(Input::get(), &Input::mouse_motion);
    // In global coordinates; the expected motion is the distance from this point.
    const QPoint centre = f.window()->mapToGlobal(f.window()->rect().center());
    // Sends a move with matching local and global positions straight to the window, without moving
    // the real pointer.
    auto move_to = [&](QPoint global) {
        const QPoint local = f.window()->mapFromGlobal(global);
        QMouseEvent move(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(f.window(), &move);
    };

    Input::set_mouse_mode(Input::MouseMode::Captured);
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Captured);
    // Capturing hides the pointer through an application-wide override cursor.
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

    move_to(centre + QPoint(5, -3));
    move_to(centre);  // our own recentring
    // Two moves, one report: the move back to the centre must not count, or it would undo the
    // motion just reported.
    QCOMPARE(motion.count(), 1);
    QCOMPARE(motion.first().first().toPointF(), QPointF(5, -3));

    Input::set_mouse_mode(Input::MouseMode::Visible);
    // Null means that no override is left, so the mode has to take back every cursor it set.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    move_to(centre + QPoint(20, 20));
    QCOMPARE(motion.count(), 1);
}

// Supplies `main()` with an application object; the .moc include below it brings in the
// meta-object code for the Q_OBJECT class defined in this file.
QTEST_MAIN(TestInput)
#include "tst_input.moc"

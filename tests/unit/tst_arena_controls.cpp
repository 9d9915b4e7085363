// The arena's controls as a player uses them: capturing the mouse, Tab, fire and jump fingers,
// the camera finger and the look with mouse and finger. No window: events are handed in directly.

#include "arena/ArenaControls.h"
#include "arena/ArenaMatchState.h"
#include "arena/TabScoreboard.h"
#include "arena/VirtualJoystick.h"
#include "arena/sim/DefaultMapShape.h"
#include "arena/sim/LocalPlayerSim.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>
#include <QFrame>

#include <memory>

namespace {

// A 1000 x 500 screen at the origin: fire button bottom right, jump button left of it, the leave
// button top left.
const QRectF SCREEN(0, 0, 1000, 500);
// The scripted points are chosen against these rectangles: (850, 350), (860, 360) and (870, 380)
// lie on the fire button, (690, 400) is the middle of the jump button and (50, 30) lies on the
// leave button. Whoever moves a rectangle has to check the scripts in the data methods again.
const QRectF FIRE_BUTTON(800, 300, 120, 120);
const QRectF JUMP_BUTTON(650, 360, 80, 80);
const QRectF LEAVE_BUTTON(10, 10, 100, 40);

// Made and freed while the application lives: a device must not outlive it.
std::unique_ptr<QPointingDevice> g_touch_screen;

// Lends out the raw pointer the touch events need, while g_touch_screen keeps ownership. It is
// null before initTestCase() and after cleanupTestCase().
const QPointingDevice* touch_screen()
{
    return g_touch_screen.get();
}

// Any verb other than press and release falls through to Updated, which is how "move" gets its
// state.
QEventPoint::State point_state(const QString& verb)
{
    if (verb == QLatin1String("press")) {
        return QEventPoint::State::Pressed;
    }
    if (verb == QLatin1String("release")) {
        return QEventPoint::State::Released;
    }
    return QEventPoint::State::Updated;
}

// Each scripted touch carries a single point, so the event type follows from that point's state
// alone: a press of finger 2 is sent as a TouchBegin of its own even while finger 1 is still down.
QEvent::Type touch_type(QEventPoint::State state)
{
    switch (state) {
    case QEventPoint::State::Pressed:
        return QEvent::TouchBegin;
    case QEventPoint::State::Released:
        return QEvent::TouchEnd;
    default:
        return QEvent::TouchUpdate;
    }
}

}  // namespace

// QTest runs init() and cleanup() around every data row, so each row gets a new player and new
// controls. A test plays a script through run() or hands in single events, then reads the state
// they left behind; step() serves the one test that asks whether a shot really leaves the player.
// A slot ending in _data fills the table that the slot of the same name fetches from.
class TestArenaControls : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void touch_fingers_data();
    void touch_fingers();
    void camera_finger_data();
    void camera_finger();
    void capturing_click_data();
    void capturing_click();
    void tab_holds_the_score_board_data();
    void tab_holds_the_score_board();
    void escape_toggles_the_capture_data();
    void escape_toggles_the_capture();
    void mouse_look_data();
    void mouse_look();
    void joystick_output_data();
    void joystick_output();

private:
    // One scripted step: "press 1 850 350", "move 1 860 340", "release 1", "cancel",
    // "countdown 3", "end" (the match ends), "play" (the countdown is over).
    void run(const QStringList& script);
    // One fixed step of the own player with the controls as they stand.
    LocalPlayerSim::StepOutcome step();

    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<LocalPlayerSim> _player;
    std::unique_ptr<ArenaControls> _controls;
    // What the controls are told about the arena along with each event. Scripts change it between
    // events, so a finger pressed before "end" is lifted in a match that is over.
    ArenaControls::Surroundings _around;
};

void TestArenaControls::initTestCase()
{
    // The device reports up to ten points and has no buttons. The 1 is the device's own id and has
    // nothing to do with the finger numbers in the scripts.
    g_touch_screen = std::make_unique<QPointingDevice>(
        QStringLiteral("test touch"), 1, QInputDevice::DeviceType::TouchScreen, QPointingDevice::PointerType::Finger,
        QInputDevice::Capability::Position, 10, 0);
}

void TestArenaControls::cleanupTestCase()
{
    // A global is destroyed after main() has returned, when the application object is already
    // gone, so the device is freed by hand here.
    g_touch_screen.reset();
}

void TestArenaControls::init()
{
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _player = std::make_unique<LocalPlayerSim>();
    _controls = std::make_unique<ArenaControls>(*_player);
    // The fixture object is the same for all rows. Without this reset, a script with "countdown"
    // or "end" would leave its state to the rows after it.
    _around = {};
    // The finger scripts need a phone, so that is the default; capturing_click() and
    // escape_toggles_the_capture() set their own value.
    _around.is_phone = true;
    _around.screen = SCREEN;
    _around.fire_buttons = {FIRE_BUTTON};
    _around.jump_button = JUMP_BUTTON;
    // The leave button is the one HUD button a mouse press can meet here; at any other point the
    // answer is false.
    _around.over_hud_button = [](const QPointF& at) { return LEAVE_BUTTON.contains(at); };
}

void TestArenaControls::cleanup()
{
    // The mouse mode belongs to Input, not to the fixture, and outlives the row. A row that ends
    // captured would otherwise pass the captured mouse on to the next.
    Input::set_mouse_mode(Input::MouseMode::Visible);
    // Taken down in the reverse order of init(): the controls were built on *_player, so they go
    // before it, and the tree goes last.
    _controls.reset();
    _player.reset();
    _tree.reset();
}

// Plays the lines in order and returns when the controls have seen them all. No step of the player
// runs in between, so a request such as _fire_requested is still set when the test reads it.
void TestArenaControls::run(const QStringList& script)
{
    for (const QString& line : script) {
        const QStringList word = line.split(QLatin1Char(' '));
        const QString verb = word.at(0);
        if (verb == QLatin1String("countdown")) {
            // This changes the surroundings and sends nothing; the controls meet the new value
            // with the next event.
            _around.start_countdown = word.at(1).toFloat();
        } else if (verb == QLatin1String("play")) {
            _around.start_countdown = 0.0f;
        } else if (verb == QLatin1String("end")) {
            _around.match_ended = true;
        } else if (verb == QLatin1String("cancel")) {
            // A cancel names no finger. Its point list is empty, so the controls have to let go of
            // everything they track on the event type alone.
            QTouchEvent cancel(QEvent::TouchCancel, touch_screen(), Qt::NoModifier, QList<QEventPoint>{});
            _controls->handle_early(&cancel, _around);
        } else {
            const int finger = word.at(1).toInt();
            const QEventPoint::State state = point_state(verb);
            // "release 1" has two words and so arrives at (0, 0), away from the button the finger
            // went down on. Letting go therefore has to work by finger number, not by position.
            const QPointF at = word.size() > 3 ? QPointF(word.at(2).toDouble(), word.at(3).toDouble()) : QPointF();
            QTouchEvent touch(touch_type(state), touch_screen(), Qt::NoModifier, {QEventPoint(finger, state, at, at)});
            // A finger the early phase takes never reaches the late one.
            if (!_controls->handle_early(&touch, _around)) {
                _controls->handle_late(&touch, _around);
            }
        }
    }
}

// Map and host are new for each call while _player and _controls carry on, so calls in a row act
// as consecutive steps of the same player.
LocalPlayerSim::StepOutcome TestArenaControls::step()
{
    const DefaultMapShape map;
    LocalPlayerHost host;
    LocalPlayerSim::StepInput input;
    input.start_countdown = _around.start_countdown;
    input.match_ended = _around.match_ended;
    // The snapshot is taken at this moment, so events handed in before the call count for this
    // step.
    input.controls = _controls->snapshot(_around.is_phone, false, {});
    return _player->step(input, map, host);
}

// The first two result columns are the state of the controls, the last two are requests waiting in
// the player. Lifting a finger does not take a request back, which is why a row can expect no fire
// finger and still fire_requested.
void TestArenaControls::touch_fingers_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("fire_fingers");
    QTest::addColumn<bool>("firing_held");
    QTest::addColumn<bool>("fire_requested");
    QTest::addColumn<bool>("jump_requested");

    QTest::newRow("a finger on the fire button fires and holds")
        << QStringList{"press 1 850 350"} << 1 << true << true << false;
    QTest::newRow("lifting the last fire finger lets go")
        << QStringList{"press 1 850 350", "press 2 860 360", "release 1", "release 2"} << 0 << false << true
        << false;
    // Holding depends on whether any fire finger is left: with 1 lifted, finger 2 remains, so the
    // count is 1 and firing goes on.
    QTest::newRow("one of two fire fingers still holds")
        << QStringList{"press 1 850 350", "press 2 860 360", "release 1"} << 1 << true << true << false;
    QTest::newRow("the jump button jumps from the ground")
        << QStringList{"press 1 690 400"} << 0 << false << false << true;
    QTest::newRow("buttons do nothing during the countdown")
        << QStringList{"countdown 3", "press 1 850 350", "press 2 690 400"} << 0 << false << false << false;
    // The reverse order of the row above: the finger goes down in play and is lifted in the
    // countdown. If that release were ignored along with the presses, fire would stay held with no
    // finger on the screen.
    QTest::newRow("a fire finger lifted during the countdown is let go")
        << QStringList{"press 1 850 350", "countdown 3", "release 1"} << 0 << false << true << false;
    QTest::newRow("a fire finger lifted after the end is let go")
        << QStringList{"press 1 850 350", "end", "release 1"} << 0 << false << true << false;
    QTest::newRow("a cancel lets every finger go")
        << QStringList{"press 1 850 350", "press 2 870 380", "cancel"} << 0 << false << true << false;
    QTest::newRow("a press beside the buttons is no shot")
        << QStringList{"press 1 500 100"} << 0 << false << false << false;
}

void TestArenaControls::touch_fingers()
{
    QFETCH(QStringList, script);
    QFETCH(int, fire_fingers);
    QFETCH(bool, firing_held);
    QFETCH(bool, fire_requested);
    QFETCH(bool, jump_requested);

    run(script);
    QCOMPARE(_controls->_fire_touch_indices.size(), fire_fingers);
    QCOMPARE(_controls->_is_firing_held, firing_held);
    QCOMPARE(_player->_fire_requested, fire_requested);
    QCOMPARE(_player->_jump_requested, jump_requested);
}

// A camera_finger of -1 means that no finger holds the camera. Both angles start at 0 in each row;
// dragging right lowers the yaw and dragging down raises the pitch.
void TestArenaControls::camera_finger_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("camera_finger");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");

    // On a screen 1000 wide, x = 300 is 30 % and x = 400 is 40 %. These two rows pin the border of
    // the camera side to somewhere after 300 and no later than 400.
    QTest::newRow("a finger at 30 % of the width never turns the camera")
        << QStringList{"press 1 300 200", "move 1 340 220"} << -1 << 0.0f << 0.0f;
    QTest::newRow("a finger at 40 % becomes the camera finger")
        << QStringList{"press 1 400 200"} << 1 << 0.0f << 0.0f;
    // The finger goes 100 px right and 50 px up: -100 * 0.22 = -22 for the yaw and -50 * 0.22 =
    // -11 for the pitch.
    QTest::newRow("dragging turns by 0.22 degrees a pixel")
        << QStringList{"press 1 400 200", "move 1 500 150"} << 1 << -22.0f << -11.0f;
    QTest::newRow("a second finger on the right does nothing")
        << QStringList{"press 1 400 200", "press 2 600 200", "move 2 700 300"} << 1 << 0.0f << 0.0f;
    // With the place still taken, finger 2 would be turned away as in the row above.
    QTest::newRow("lifting the camera finger frees the place")
        << QStringList{"press 1 400 200", "release 1", "press 2 600 200"} << 2 << 0.0f << 0.0f;
    // 100 px to the left give +22. The index stays -1 because a fire finger turns the view without
    // taking the camera's place.
    QTest::newRow("a fire finger slid across the screen turns the camera")
        << QStringList{"press 1 850 350", "move 1 750 350"} << -1 << 22.0f << 0.0f;
    // 500 px down would be 110 degrees, so the limit of 55 has to cut in.
    QTest::newRow("the pitch stops at 55 degrees")
        << QStringList{"press 1 400 0", "move 1 400 500"} << 1 << 0.0f << 55.0f;
    QTest::newRow("the finger looks during the countdown")
        << QStringList{"countdown 3", "press 1 400 200", "move 1 450 200"} << 1 << -11.0f << 0.0f;
    QTest::newRow("a camera finger lifted after the end is let go")
        << QStringList{"press 1 400 200", "end", "release 1"} << -1 << 0.0f << 0.0f;
}

void TestArenaControls::camera_finger()
{
    QFETCH(QStringList, script);
    QFETCH(int, camera_finger);
    QFETCH(float, yaw);
    QFETCH(float, pitch);

    run(script);
    QCOMPARE(_controls->_camera_touch_index, camera_finger);
    // QCOMPARE allows floats a tolerance relative to their size: 22 may be off by a trace, while
    // an expected 0 has to be met exactly.
    QCOMPARE(_controls->camera_yaw, yaw);
    QCOMPARE(_controls->camera_pitch, pitch);
}

// The column "taken" is the return value of handle_early(). True keeps the click from going any
// further, so the leave button can work only if its row gives false.
void TestArenaControls::capturing_click_data()
{
    QTest::addColumn<bool>("phone");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("captured");

    QTest::newRow("a click in the view only captures") << false << QPointF(500, 250) << true << true;
    QTest::newRow("a click on the leave button is left to it") << false << QPointF(50, 30) << false << false;
    QTest::newRow("a phone never captures") << true << QPointF(500, 250) << false << false;
}

void TestArenaControls::capturing_click()
{
    QFETCH(bool, phone);
    QFETCH(QPointF, at);
    QFETCH(bool, taken);
    QFETCH(bool, captured);
    _around.is_phone = phone;

    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Input gets each mouse event before the controls do, here and below, so its record of the
    // held buttons is current when the controls handle the event.
    Input::get()->handle_event(&press);
    QCOMPARE(_controls->handle_early(&press, _around), taken);
    QCOMPARE(Input::mouse_mode() == Input::MouseMode::Captured, captured);

    if (captured) {
        // The capturing button is still down in these steps: it must not fire.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!step().shot);
        }
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        Input::get()->handle_event(&release);
        // This ends the capturing click. The return value is of no interest; what counts is that
        // the step after it brings no late shot.
        _controls->handle_early(&release, _around);
        QVERIFY(!step().shot);
        // Once released, the next press of the captured mouse fires.
        QMouseEvent again(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        Input::get()->handle_event(&again);
        // The mouse is captured by now, so the early phase has no reason to take this press and
        // leaves it to count as fire in the next step.
        QVERIFY(!_controls->handle_early(&again, _around));
        QVERIFY(step().shot);
    }
}

void TestArenaControls::tab_holds_the_score_board_data()
{
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QList<bool>>("board");

    // Whether the board is open after the press, its auto-repeat and the release.
    QTest::newRow("held Tab shows the board until released") << false << QList<bool>{true, true, false};
    QTest::newRow("after the end Tab does nothing") << true << QList<bool>{false, false, false};
}

void TestArenaControls::tab_holds_the_score_board()
{
    QFETCH(bool, ended);
    QFETCH(QList<bool>, board);
    _around.match_ended = ended;
    // The arena's own board, whose window the controls open and close.
    const std::unique_ptr<QWidget> root(LayoutLoader::load(QStringLiteral("scenes/ArenaGame")));
    // The order of the locals matters: the board's nodes live in root and the controls hold a
    // pointer to the board. At the end the controls go first, then the board, then the layout.
    ArenaMatchState state;
    TabScoreboard scoreboard(ScoreboardNodes::find(NodePath::find<QWidget>(root.get(), "HUD/TabScoreboardOverlay")),
                             state, {});
    // The fixture's controls were built without a board, so this test makes its own pair on the
    // same player.
    ArenaControls controls(*_player, &scoreboard);
    QList<bool> shown;

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The last argument marks an auto-repeat: the key is still down, so the board must stay as the
    // first press left it.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
    QVERIFY(!scoreboard.is_open());
    for (QKeyEvent* key : {&press, &repeat, &release}) {
        // Both rows want the key taken, even after the end; what differs is whether the board
        // opens.
        QVERIFY(controls.handle_early(key, _around));
        shown << scoreboard.is_open();
    }
    QCOMPARE(shown, board);
}

void TestArenaControls::escape_toggles_the_capture_data()
{
    QTest::addColumn<bool>("captured_before");
    QTest::newRow("free becomes captured") << false;
    QTest::newRow("captured becomes free") << true;
}

void TestArenaControls::escape_toggles_the_capture()
{
    QFETCH(bool, captured_before);
    _around.is_phone = false;
    // The starting mode is set outright, so each direction of the toggle is checked from a known
    // state.
    Input::set_mouse_mode(captured_before ? Input::MouseMode::Captured : Input::MouseMode::Visible);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Unlike Tab, which the early phase takes, Escape is handled in the late one.
    QVERIFY(_controls->handle_late(&escape, _around));
    QCOMPARE(Input::mouse_mode() == Input::MouseMode::Captured, !captured_before);
}

// The mouse turns by 0.16 degrees a pixel, less than the finger's 0.22. 5000 px would come to 800
// degrees, well past the limit of 55 either way.
void TestArenaControls::mouse_look_data()
{
    QTest::addColumn<bool>("captured");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QPointF>("motion");
    QTest::addColumn<float>("yaw");
    QTest::addColumn<float>("pitch");

    QTest::newRow("100 px right lowers the yaw by 16") << true << false << QPointF(100, 0) << -16.0f << 0.0f;
    QTest::newRow("100 px down raises the pitch by 16") << true << false << QPointF(0, 100) << 0.0f << 16.0f;
    QTest::newRow("far down stops at 55") << true << false << QPointF(0, 5000) << 0.0f << 55.0f;
    QTest::newRow("far up stops at -55") << true << false << QPointF(0, -5000) << 0.0f << -55.0f;
    QTest::newRow("a free mouse does not look") << false << false << QPointF(100, 100) << 0.0f << 0.0f;
    QTest::newRow("after the end nothing looks") << true << true << QPointF(100, 100) << 0.0f << 0.0f;
}

void TestArenaControls::mouse_look()
{
    QFETCH(bool, captured);
    QFETCH(bool, ended);
    QFETCH(QPointF, motion);
    QFETCH(float, yaw);
    QFETCH(float, pitch);
    Input::set_mouse_mode(captured ? Input::MouseMode::Captured : Input::MouseMode::Visible);
    // The motion is a distance, not a position, and the end of the match comes as a plain
    // argument, so _around plays no part here.
    _controls->on_mouse_motion(motion, ended);
    QCOMPARE(_controls->camera_yaw, yaw);
    QCOMPARE(_controls->camera_pitch, pitch);
}

// The base is 150 px wide, so its centre is (75, 75) and full deflection is 75 px. A drag to x =
// 112.5 gives 37.5 / 75 = 0.5; one to x = 375 would give 4 and is cut to 1. Screen y grows
// downwards, hence the negative y when pushing up.
void TestArenaControls::joystick_output_data()
{
    QTest::addColumn<QPointF>("drag_to");
    QTest::addColumn<bool>("released");
    QTest::addColumn<QVector2D>("output");

    QTest::newRow("half way to the right") << QPointF(112.5, 75) << false << QVector2D(0.5f, 0.0f);
    QTest::newRow("pushing up gives a negative y") << QPointF(75, 0) << false << QVector2D(0.0f, -1.0f);
    QTest::newRow("beyond the rim stays at length 1") << QPointF(375, 75) << false << QVector2D(1.0f, 0.0f);
    QTest::newRow("letting go returns to rest") << QPointF(150, 75) << true << QVector2D();
}

void TestArenaControls::joystick_output()
{
    QFETCH(QPointF, drag_to);
    QFETCH(bool, released);
    QFETCH(QVector2D, output);

    QFrame base;
    base.resize(150, 150);
    // The base owns the knob and frees it. At 48 with a size of 54 the knob's centre is 48 + 27 =
    // 75, the resting place.
    auto* knob = new QFrame(&base);
    knob->setObjectName(QStringLiteral("Knob"));
    knob->setGeometry(48, 48, 54, 54);
    VirtualJoystick stick(&base);

    const QPointF centre(75, 75);
    QMouseEvent press(QEvent::MouseButtonPress, centre, base.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, drag_to, base.mapToGlobal(drag_to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent() delivers at once and passes through event filters, so the stick can be read
    // afterwards without an event loop.
    QCoreApplication::sendEvent(&base, &press);
    QCoreApplication::sendEvent(&base, &move);
    if (released) {
        QMouseEvent release(QEvent::MouseButtonRelease, drag_to, base.mapToGlobal(drag_to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&base, &release);
    }
    QVERIFY(qFuzzyCompare(QVector3D(stick.output(), 1.0f), QVector3D(output, 1.0f)));
    // The knob sits where the stick points.
    const QPointF knob_centre = QRectF(knob->geometry()).center();
    // The knob sits on whole pixels: for 0.5 its left edge would belong at 85.5, and rounding
    // shifts the centre by 0.5 / 75 = 0.007. The limit of 0.02 allows 1.5 px. The centre is taken
    // through QRectF because QRect::center() works in integers and would give 74 at rest instead
    // of 75.
    QVERIFY((QVector2D(knob_centre - centre) / 75.0f - output).length() < 0.02f);
}

// Creates the application before any slot runs. The moc include below it is needed because a class
// with Q_OBJECT is defined in this .cpp.
QTEST_MAIN(TestArenaControls)
#include "tst_arena_controls.moc"

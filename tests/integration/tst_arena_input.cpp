// The arena's controls as a person reaches them: key presses, touches and clicks sent to the main
// window through Qt's own delivery (the window system's queue, the widget under the point, touch
// turned into mouse presses for buttons), against the peer server, which counts the shots and
// jumps that the arena sends.

#include "arena/ArenaControls.h"
#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/ArenaWorld.h"
#include "arena/components/SnowballProjectile.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/TransformEffect.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"
#include "support/LogCapture.h"
#include "support/ScreenDriver.h"

#include <QAbstractButton>
#include <QPointingDevice>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;

const QString ARENA = QString::fromLatin1(ArenaGame::SCENE_PATH);
const QString LOBBY = QStringLiteral("scenes/MainMenu");

class PhoneArena : public ArenaGame {
    Q_OBJECT

public:
    bool _is_mobile() const override { return true; }
};

}  // namespace

class TestArenaInput : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void events_on_the_window_reach_the_controls_data();
    void events_on_the_window_reach_the_controls();
    void without_a_lobby_the_leave_button_keeps_a_working_arena();
    void a_ball_thrown_at_a_block_a_metre_away_ends_there_and_hits_no_one_behind_it();

private:
    void open_arena(bool phone);
    void frames(int count);
    // One word of a script; false (with a failure) when it does not hold.
    void run(const QString& step);
    QWidget* node(const QString& name) const;
    QPoint centre_of(const QString& name) const;
    QWindow* window() const { return _tree->window()->windowHandle(); }
    // Input messages the server received with this flag set, and actions of a kind.
    int inputs_with(const char* flag) const;
    int actions(const char* action) const;

    QPointer<ArenaGame> _arena;
    LogCapture _log;
};

void TestArenaInput::initTestCase()
{
    ScreenDriver::touch_screen();
}

void TestArenaInput::init()
{
    _log.clear();
    QVERIFY(set_up_client());
}

void TestArenaInput::cleanup()
{
    tear_down_client();
}

void TestArenaInput::open_arena(bool phone)
{
    if (phone) {
        _tree->register_scene(ARENA, [] { return new PhoneArena(); });
    } else {
        _tree->register_scene(ARENA, [] { return new ArenaGame(); });
    }
    QVERIFY(_tree->change_scene_to_file(ARENA));
    QWidget* top = _tree->window();
    top->show();
    QVERIFY(QTest::qWaitForWindowExposed(top));
    _tree->advance(FRAME);
    _arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(_arena);
    // Playing: the room is joined and input messages reach the server.
    QVERIFY(frames_until([this] { return actions("join") > 0 && actions("input") > 0; }));
}

void TestArenaInput::frames(int count)
{
    int left = count;
    frames_until([&left] { return left-- <= 0; });
}

QWidget* TestArenaInput::node(const QString& name) const
{
    return _arena ? _arena->findChild<QWidget*>(name) : nullptr;
}

QPoint TestArenaInput::centre_of(const QString& name) const
{
    if (name == QLatin1String("centre")) {
        return _tree->window()->rect().center();
    }
    QWidget* widget = node(name);
    return widget ? widget->mapTo(_tree->window(), widget->rect().center()) : QPoint(-1, -1);
}

int TestArenaInput::inputs_with(const char* flag) const
{
    int count = 0;
    for (const PeerFrame& frame : _server->received_frames()) {
        count += Json::get_text(frame.json, "action") == QLatin1String("input") && Json::get_bool(frame.json, flag);
    }
    return count;
}

int TestArenaInput::actions(const char* action) const
{
    int count = 0;
    for (const PeerFrame& frame : _server->received_frames()) {
        count += Json::get_text(frame.json, "action") == QLatin1String(action);
    }
    return count;
}

// Script words: "key Escape" / "key Space" (a press and release on the window), "click NAME"
// (the left button at the middle of a HUD node, or "centre"), "touch NAME" / "lift NAME" (finger
// 0 down or up there), "tap NAME" (down, a frame, up), "frames N", "countdown S" (a tick with
// that start countdown); checks: "pressed NAME" / "unpressed NAME" (the button's look),
// "camera-finger" / "no-camera-finger", "text NAME TEXT", "scene PATH", "nothing-after-leave".
void TestArenaInput::run(const QString& step)
{
    const QString verb = step.section(QLatin1Char(' '), 0, 0);
    const QString name = step.section(QLatin1Char(' '), 1, 1);
    const QString rest = step.section(QLatin1Char(' '), 2);
    if (verb == QLatin1String("key")) {
        QTest::keyClick(window(), name == QLatin1String("Escape") ? Qt::Key_Escape : Qt::Key_Space);
    } else if (verb == QLatin1String("click")) {
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre_of(name));
    } else if (verb == QLatin1String("touch")) {
        QTest::touchEvent(window(), ScreenDriver::touch_screen()).press(0, centre_of(name));
    } else if (verb == QLatin1String("lift")) {
        QTest::touchEvent(window(), ScreenDriver::touch_screen()).release(0, centre_of(name));
    } else if (verb == QLatin1String("tap")) {
        QVERIFY2(ScreenDriver::tap_on_screen(_tree->window(), node(name), [this] { frames(1); }), qPrintable(name));
    } else if (verb == QLatin1String("frames")) {
        frames(name.toInt());
    } else if (verb == QLatin1String("countdown")) {
        const nlohmann::ordered_json tick = {{"type", "tick"}, {"time", 250}, {"startCountdown", name.toDouble()}};
        QVERIFY(_server->push(_server->client_ids().value(0, -1), QByteArray::fromStdString(tick.dump())));
        QVERIFY(frames_until([&] { return std::abs(_arena->match_state().start_countdown() - name.toFloat()) < 0.001f; }));
    } else if (verb == QLatin1String("nothing-after-leave")) {
        // Once the leave is sent, no input follows it.
        bool left = false;
        for (const PeerFrame& frame : _server->received_frames()) {
            const QString action = Json::get_text(frame.json, "action");
            left = left || action == QLatin1String("leave");
            QVERIFY2(!left || action != QLatin1String("input"), "input after leave");
        }
        QVERIFY(left);
    } else if (verb == QLatin1String("pressed") || verb == QLatin1String("unpressed")) {
        auto* button = qobject_cast<QAbstractButton*>(node(name));
        QVERIFY2(button, qPrintable(name));
        const bool pressed = verb == QLatin1String("pressed");
        QCOMPARE(button->isDown(), pressed);
        const double scale = pressed ? 0.92 : 1.0;
        QCOMPARE(TransformEffect::of(button)->scale(), QPointF(scale, scale));
    } else if (verb == QLatin1String("camera-finger") || verb == QLatin1String("no-camera-finger")) {
        QVERIFY(_arena);
        QCOMPARE(_arena->controls()._camera_touch_index != ArenaControls::NO_FINGER,
                 verb == QLatin1String("camera-finger"));
    } else if (verb == QLatin1String("text")) {
        auto* button = qobject_cast<QAbstractButton*>(node(name));
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), rest);
    } else if (verb == QLatin1String("scene")) {
        QVERIFY(frames_until([&] { return _tree->current_scene_path() == name; }));
    } else {
        QFAIL(qPrintable("unknown script word " + step));
    }
}

void TestArenaInput::events_on_the_window_reach_the_controls_data()
{
    QTest::addColumn<bool>("phone");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<bool>("captured");  // the mouse at the end
    QTest::addColumn<int>("jumps");  // input messages with jump set
    QTest::addColumn<int>("shots");  // input messages with fire set

    // On a desktop the mouse is captured from the start.
    QTest::newRow("Escape frees the captured mouse")
        << false << QStringList{"key Escape", "frames 20"} << false << 0 << 0;
    QTest::newRow("Escape again captures it") << false << QStringList{"key Escape", "key Escape", "frames 20"} << true
                                              << 0 << 0;
    QTest::newRow("Space jumps once") << false << QStringList{"key Space", "frames 90"} << true << 1 << 0;
    QTest::newRow("a captured click fires") << false << QStringList{"click centre", "frames 20"} << true << 0 << 1;
    QTest::newRow("the click that captures the free mouse fires nothing")
        << false << QStringList{"key Escape", "click centre", "frames 60"} << true << 0 << 0;
    QTest::newRow("a free-mouse click on the leave button leaves without a shot")
        << false << QStringList{"key Escape", "click LeaveButton", "scene scenes/MainMenu", "frames 10",
                                "nothing-after-leave"}
        << false << 0 << 0;
    QTest::newRow("a free-mouse click on the touch toggle switches it without a shot")
        << false << QStringList{"key Escape", "click ToggleControlsButton", "frames 60",
                                "text ToggleControlsButton Touch Controls: ON"}
        << false << 0 << 0;
    QTest::newRow("a free-mouse click on the language toggle switches it without a shot")
        << false << QStringList{"key Escape", "click LangToggleButton", "frames 60", "text LangToggleButton TR | EN"}
        << false << 0 << 0;

    // On a phone the touch controls show and the mouse stays free.
    QTest::newRow("a touch on the touch toggle clicks it and turns no camera")
        << true << QStringList{"touch ToggleControlsButton", "no-camera-finger", "frames 1",
                               "lift ToggleControlsButton", "text ToggleControlsButton Touch Controls: OFF"}
        << false << 0 << 0;
    QTest::newRow("a touch on the language toggle clicks it and turns no camera")
        << true << QStringList{"touch LangToggleButton", "no-camera-finger", "frames 1", "lift LangToggleButton",
                               "text LangToggleButton TR | EN"}
        << false << 0 << 0;
    QTest::newRow("a touch on FIRE shows it pressed and fires")
        << true << QStringList{"touch FireButton", "pressed FireButton", "no-camera-finger", "frames 5",
                               "lift FireButton", "unpressed FireButton", "frames 20"}
        << false << 0 << 1;
    QTest::newRow("a touch on FIRE during the countdown is the button's and fires when it ends")
        << true << QStringList{"countdown 3", "touch FireButton", "no-camera-finger", "pressed FireButton", "frames 30",
                               "countdown 0", "frames 5", "lift FireButton", "unpressed FireButton", "frames 20"}
        << false << 0 << 1;
    QTest::newRow("a touch on JUMP shows it pressed and jumps")
        << true << QStringList{"touch JumpButton", "pressed JumpButton", "frames 5", "lift JumpButton",
                               "unpressed JumpButton", "frames 60"}
        << false << 1 << 0;
    QTest::newRow("a touch on the open view takes the camera")
        << true << QStringList{"touch centre", "camera-finger", "lift centre", "no-camera-finger"} << false << 0 << 0;
    QTest::newRow("a touch on the leave button leaves without a shot")
        << true << QStringList{"tap LeaveButton", "scene scenes/MainMenu"} << false << 0 << 0;
}

void TestArenaInput::events_on_the_window_reach_the_controls()
{
    QFETCH(bool, phone);
    QFETCH(QStringList, script);
    QFETCH(bool, captured);
    QFETCH(int, jumps);
    QFETCH(int, shots);

    _tree->register_scene(LOBBY, [] { return new LobbyStandIn(); });
    open_arena(phone);
    QCOMPARE(Input::mouse_mode() == Input::MouseMode::Captured, !phone);
    for (const QString& step : script) {
        run(step);
        if (QTest::currentTestFailed()) {
            QFAIL(qPrintable("at \"" + step + "\""));
        }
    }
    // Whatever the arena sent before the script ran has arrived.
    frames(5);
    QCOMPARE(Input::mouse_mode() == Input::MouseMode::Captured, captured);
    QCOMPARE(inputs_with("jump"), jumps);
    QCOMPARE(inputs_with("fire"), shots);
}

void TestArenaInput::without_a_lobby_the_leave_button_keeps_a_working_arena()
{
    open_arena(false);
    run("key Escape");
    run("click LeaveButton");
    frames(10);

    QCOMPARE(_tree->current_scene_path(), ARENA);
    QVERIFY(_log.lines().contains(QStringLiteral("[ArenaGame] Cannot open scenes/MainMenu; staying in the arena.")));
    QCOMPARE(actions("leave"), 0);
    // Still playing: the mouse captures again on a click and input keeps going out.
    const int inputs_before = actions("input");
    run("click centre");
    frames(10);
    QCOMPARE(Input::mouse_mode(), Input::MouseMode::Captured);
    QVERIFY(actions("input") > inputs_before);
    run("click centre");
    frames(10);
    QCOMPARE(inputs_with("fire"), 1);
}

// The default map's centre block fills x and z from -1.5 to 1.5 up to 2.2 m. The player stands
// a metre before its near face, an enemy just behind its far face, within a ball's reach of it.
void TestArenaInput::a_ball_thrown_at_a_block_a_metre_away_ends_there_and_hits_no_one_behind_it()
{
    open_arena(false);
    const nlohmann::ordered_json tick = {
        {"type", "tick"},
        {"time", 250},
        {"players", {{{"id", "enemy"}, {"name", "Bot"}, {"team", 2}, {"px", 0}, {"py", 0}, {"pz", 2.2}, {"hp", 100}}}}};
    QVERIFY(_server->push(_server->client_ids().value(0, -1), QByteArray::fromStdString(tick.dump())));
    QVERIFY(frames_until([this] { return _arena->remote_players().character(QStringLiteral("enemy")) != nullptr; }));
    _arena->local_player().sim.local_pos = QVector3D(0.0f, 0.0f, -2.5f);
    frames(2);

    run("click centre");
    QPointer<SnowballProjectile> ball;
    QVERIFY(frames_until([&] {
        ball = _arena->world().projectiles()->findChild<SnowballProjectile*>();
        return ball && ball->_exploded;
    }));
    const QVector3D end = ball->global_position();
    QVERIFY2(std::abs(end.z() - -1.5f) < 0.01f, qPrintable(QStringLiteral("ended at z %1").arg(end.z())));
    QVERIFY2(end.y() > 0.0f && end.y() < 2.2f, qPrintable(QStringLiteral("ended at y %1").arg(end.y())));
    frames(30);
    QCOMPARE(inputs_with("fire"), 1);
    QCOMPARE(actions("hit"), 0);
}

QTEST_MAIN(TestArenaInput)
#include "tst_arena_input.moc"

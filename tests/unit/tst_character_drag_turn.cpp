// Turning a previewed character by dragging across the preview, with real mouse and touch input.

#include "engine/render3d/Node3D.h"
#include "lobby/CharacterDragTurn.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Counts the presses that come through the preview to what lies behind it.
class Behind : public QWidget {
public:
    // Stays 0 as long as the preview keeps the press: Qt hands a mouse press that a child widget
    // ignores on to its parent, which is this window.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

}  // namespace

class TestCharacterDragTurn : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test and each data row, so every drag starts
    // with an unturned character and a zero press count.
    void init();
    void cleanup();

    void drags_turn_the_character_data();
    void drags_turn_the_character();
    void motion_without_a_press_turns_nothing();
    void a_touch_drag_turns_the_character();
    void without_a_character_the_drag_does_nothing();

private:
    // Input goes to the native window rather than to the label, so Qt's own routing decides which
    // widget receives it. The handle exists once the window has been shown.
    QWindow* handle() const { return _window->windowHandle(); }
    // Gives a point at the preview's mid height in window coordinates, because the layout's
    // margins shift the label inside the window.
    QPoint on_preview(int x) const { return _preview->mapTo(_window.get(), QPoint(x, _preview->height() / 2)); }

    std::unique_ptr<Behind> _window;
    // Owned by the window as its child, so it must not be deleted here and dangles between
    // cleanup() and the next init().
    QLabel* _preview = nullptr;
    std::unique_ptr<Node3D> _character;
    CharacterDragTurn* _turn = nullptr;
};

void TestCharacterDragTurn::init()
{
    _window = std::make_unique<Behind>();
    _window->resize(600, 400);
    auto* column = new QVBoxLayout(_window.get());
    _preview = new QLabel(_window.get());
    _preview->setMinimumSize(400, 300);
    column->addWidget(_preview);
    _character = std::make_unique<Node3D>();
    // The character is looked up through the callback and not passed as a pointer, so a test can
    // take it away after this line.
    _turn = new CharacterDragTurn(_preview, [this] { return _character.get(); }, _window.get());
    _window->show();
    // Events sent before the window is exposed could get lost. A failure here makes Qt Test skip
    // the test itself.
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

void TestCharacterDragTurn::cleanup()
{
    _window.reset();
    _character.reset();
}

// All rows follow one rate, 0.012 rad per pixel: 100 px give 1.2 and -50 px give -0.6, however the
// way is split into motions.
void TestCharacterDragTurn::drags_turn_the_character_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<double>("radians");
    QTest::newRow("100 px to the right in one motion turns 1.2 rad") << QList<int>{100} << 1.2;
    // The parentheses matter: this is ten moves of 10 px, whereas braces would make two moves, 20
    // px in all.
    QTest::newRow("100 px to the right in steps of 10 turns 1.2 rad") << QList<int>(10, 10) << 1.2;
    QTest::newRow("50 px to the left turns -0.6 rad") << QList<int>{-20, -30} << -0.6;
    QTest::newRow("there and back turns nothing") << QList<int>{80, -80} << 0.0;
}

void TestCharacterDragTurn::drags_turn_the_character()
{
    QFETCH(QList<int>, moves);
    QFETCH(double, radians);
    // The preview is at least 400 px wide, so starting at 200 keeps the rows' moves, from -50 to
    // +100, inside it.
    QPoint at = on_preview(200);
    QTest::mousePress(handle(), Qt::LeftButton, {}, at);
    for (const int dx : moves) {
        at.rx() += dx;
        QTest::mouseMove(handle(), at);
    }
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, at);
    QVERIFY(!_turn->is_dragging());
    // The node stores degrees while the table is in radians.
    const double turned = _character->rotation_degrees().y() * 3.14159265358979323846 / 180.0;
    QVERIFY2(qAbs(turned - radians) < 1e-4, qPrintable(QString::number(turned)));
    // The preview took the press; nothing behind it saw one.
    QCOMPARE(_window->presses, 0);
}

void TestCharacterDragTurn::motion_without_a_press_turns_nothing()
{
    QTest::mouseMove(handle(), on_preview(100));
    QTest::mouseMove(handle(), on_preview(300));
    QCOMPARE(_character->rotation_degrees().y(), 0.0f);
    // After a release, motion turns nothing either.
    QTest::mousePress(handle(), Qt::LeftButton, {}, on_preview(100));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, on_preview(100));
    QTest::mouseMove(handle(), on_preview(250));
    QCOMPARE(_character->rotation_degrees().y(), 0.0f);
}

void TestCharacterDragTurn::a_touch_drag_turns_the_character()
{
    // Static, so that the touch device is registered with Qt once per run.
    static QPointingDevice* screen = QTest::createTouchDevice();
    // The sequence is sent when the temporary dies at the end of the statement, so each line here
    // is an event of its own.
    QTest::touchEvent(handle(), screen).press(0, on_preview(100), handle());
    QTest::touchEvent(handle(), screen).move(0, on_preview(150), handle());
    QTest::touchEvent(handle(), screen).move(0, on_preview(200), handle());
    QTest::touchEvent(handle(), screen).release(0, on_preview(200), handle());
    const double turned = _character->rotation_degrees().y() * 3.14159265358979323846 / 180.0;
    // Two moves of 50 px make 1.2 rad. Qt can also synthesize mouse events from touch; a drag
    // counted both ways would give 2.4.
    QVERIFY2(qAbs(turned - 1.2) < 1e-4, qPrintable(QString::number(turned)));
}

void TestCharacterDragTurn::without_a_character_the_drag_does_nothing()
{
    // From here the callback returns null, so the press, the move and the release must each cope
    // with that.
    _character.reset();
    QTest::mousePress(handle(), Qt::LeftButton, {}, on_preview(100));
    QTest::mouseMove(handle(), on_preview(200));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, on_preview(200));
    // The preview takes the press even with nothing to turn.
    QCOMPARE(_window->presses, 0);
}

QTEST_MAIN(TestCharacterDragTurn)
#include "tst_character_drag_turn.moc"

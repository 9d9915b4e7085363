// Drag-and-fling scrolling of a list: the drag threshold, the glide after a quick release, the end
// of the list, the rest before a release, slow drags, the axis, and presses that stay clicks.
// Every drag is real mouse input on the window, timed by the frame clock.

#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "lobby/KineticScroller.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Shows a screen with a vertical and a horizontal list in a real window and checks how far
// presses, drags and releases scroll them. Input goes to the window, reaches the KineticScroller
// through the screen's _input, and the result is read from the scroll bars. Time moves only when a
// test advances the manual clock, so speeds and glide distances are exact numbers. The usual order
// is drag(), which leaves the button held, then an optional rest, then the release at _pointer,
// then more frames for the glide.
const QString LIST_SCENE = QStringLiteral("scenes/KineticList");
constexpr int CONTENT_HEIGHT = 3000;
constexpr int LIST_HEIGHT = 400;
// The list's last scroll position, whatever its frame takes from the height.
constexpr int AT_THE_END = -1;

// A screen holding one tall vertical list with a button at its top, a wide horizontal list, and a
// layer that can cover the vertical list as a lobby window would.
class ListScreen : public Screen {
public:
    ListScreen()
    {
        auto* column = new QVBoxLayout(this);
        list = new QScrollArea(this);
        list->setFixedSize(500, LIST_HEIGHT);
        // Created without a parent; the scroll area takes ownership in setWidget below.
        auto* content = new QWidget();
        content->setFixedSize(480, CONTENT_HEIGHT);
        button = new QPushButton(QStringLiteral("Join"), content);
        // It covers x 20 to 220 and y 20 to 320 of the content, so drags from (300, 350) start
        // beside it, while it is tall enough for a drag to stay on it.
        button->setGeometry(20, 20, 200, 300);
        list->setWidget(content);
        column->addWidget(list);
        row = new QScrollArea(this);
        row->setFixedSize(500, 120);
        auto* wide = new QWidget();
        wide->setFixedSize(2000, 100);
        row->setWidget(wide);
        column->addWidget(row);
        // Kept out of the layout, so it can be laid over the whole screen without moving the
        // lists.
        cover = new QWidget(this);
        cover->setAttribute(Qt::WA_StyledBackground);
        cover->hide();
        scroller = new KineticScroller(this);
        // Each list is registered with the one axis it may scroll along.
        scroller->add_list(list, Qt::Vertical);
        scroller->add_list(row, Qt::Horizontal);
    }

    bool _input(QEvent* event) override { return scroller->handle_input(event); }

    QScrollArea* list = nullptr;
    QScrollArea* row = nullptr;
    QPushButton* button = nullptr;
    QWidget* cover = nullptr;
    KineticScroller* scroller = nullptr;
};

}  // namespace

// init() builds a new tree, window and screen for each test and row, so scroll positions and the
// press guard never carry over.
class TestKineticScroll : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void drag_and_fling_data();
    void drag_and_fling();
    void the_glide_lasts_0_35_s();
    void a_press_and_release_within_8_px_is_a_click();
    void a_drag_that_starts_on_a_button_does_not_click_it();
    void presses_within_200_ms_of_a_drag_are_guarded();
    void motion_across_the_axis_scrolls_nothing();
    void a_press_stops_a_running_glide_where_it_is();
    void a_list_under_an_open_window_does_not_scroll();
    void a_slow_sub_pixel_drag_scrolls();
    void the_horizontal_row_scrolls_sideways();
    void a_touch_drag_scrolls();

private:
    // Events go to the native window instead of a widget, so Qt chooses the receiver from the
    // position as it does for a real pointer.
    QWindow* handle() const { return _tree->window()->windowHandle(); }
    // Takes a point in the visible part of the list, not in its content, so the result does not
    // depend on the scroll position.
    QPoint list_point(int x, int y) const { return _screen->list->viewport()->mapTo(_tree->window(), QPoint(x, y)); }
    QScrollBar* bar() const { return _screen->list->verticalScrollBar(); }
    // Presses at `from`, moves by each offset in turn with step_ms of frame time before each move.
    void drag(const QPoint& from, const QList<QPoint>& moves, int step_ms);
    void frames_ms(int ms);

    std::unique_ptr<SceneTree> _tree;
    // Borrowed from the tree, which holds the scene; valid only between init() and cleanup().
    ListScreen* _screen = nullptr;
    // Where the last drag() ended, in window coordinates. Releases use it so that letting go adds
    // no motion.
    QPoint _pointer;
};

void TestKineticScroll::init()
{
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    _tree->register_scene(LIST_SCENE, [] { return new ListScreen(); });
    _tree->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(_tree->window()));
    QVERIFY(_tree->change_scene_to_file(LIST_SCENE));
    _tree->advance(1.0 / 60.0);
    // The cast is unchecked and relies on LIST_SCENE being registered with ListScreen above.
    _screen = static_cast<ListScreen*>(_tree->current_scene());
    QVERIFY(_screen);
    // Lets pending layout work finish; the scroll range checked next is only right once the lists
    // have their sizes.
    QApplication::processEvents();
    QCOMPARE(bar()->maximum(), CONTENT_HEIGHT - _screen->list->viewport()->height());
}

void TestKineticScroll::cleanup()
{
    // Cleared first, because the screen it points to goes away with the tree.
    _screen = nullptr;
    _tree.reset();
}

void TestKineticScroll::frames_ms(int ms)
{
    // Whole 20 ms frames keep the clock's milliseconds exact; a remainder goes as one frame.
    for (; ms >= 20; ms -= 20) {
        _tree->advance(0.020);
    }
    // For example, 50 ms runs as frames of 20, 20 and 10 ms.
    if (ms > 0) {
        _tree->advance(ms / 1000.0);
    }
}

void TestKineticScroll::drag(const QPoint& from, const QList<QPoint>& moves, int step_ms)
{
    _pointer = from;
    QTest::mousePress(handle(), Qt::LeftButton, {}, _pointer);
    for (const QPoint& move : moves) {
        // Time passes before the move, so each step has a duration to measure speed by: 20 px
        // after 20 ms is 1000 px/s.
        frames_ms(step_ms);
        _pointer += move;
        QTest::mouseMove(handle(), _pointer);
    }
}

void TestKineticScroll::drag_and_fling_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<QPoint>>("moves");
    QTest::addColumn<int>("step_ms");
    QTest::addColumn<int>("rest_ms");
    QTest::addColumn<int>("after_drag");
    QTest::addColumn<int>("after_glide");
    // 600 px in all, which ends 250 px above the top of the list. The drag has to keep following
    // the pointer after it leaves the list.
    const QList<QPoint> fast_up(30, QPoint(0, -20));
    // The first 9 px pass the 8 px threshold; the seven steps of 3 px in 50 ms then bring the
    // speed down toward 60 px/s. Together they scroll 30 px, from 500 to 530.
    QList<QPoint> slow_up{QPoint(0, -9)};
    slow_up.append(QList<QPoint>(7, QPoint(0, -3)));

    QTest::newRow("5 px is no drag") << 100 << QList<QPoint>{QPoint(0, -5)} << 20 << 0 << 100 << 100;
    // One step of 20 px in 20 ms: the speed moves 45 % of the way to 1000 px/s, 450 px/s, and
    // the glide adds 0.28 s of it, 126 px.
    QTest::newRow("20 px in one motion scrolls 20 px at once, then glides 126 px")
        << 100 << QList<QPoint>{QPoint(0, -20)} << 20 << 0 << 120 << 246;
    // 1000 px/s reached from below and cut to whole pixels: 279 of the 280.
    QTest::newRow("a release at 1000 px/s glides 280 px further") << 0 << fast_up << 20 << 0 << 600 << 879;
    // The full glide would reach 2679, but 3000 px of content in a view of about 400 px ends near
    // 2600.
    QTest::newRow("near the end the glide stops at the end")
        << 1800 << fast_up << 20 << 0 << 2400 << AT_THE_END;
    QTest::newRow("a release at 60 px/s does not glide") << 500 << slow_up << 50 << 0 << 530 << 530;
    QTest::newRow("a drag that rests 150 ms before its release does not glide")
        << 0 << fast_up << 20 << 150 << 600 << 600;
    // Together with the row before it this puts the limit between 100 and 150 ms. The glide is
    // still the full 279 px, so a short rest does not weaken it.
    QTest::newRow("a rest of 100 ms still glides") << 0 << fast_up << 20 << 100 << 600 << 879;
    QTest::newRow("dragging down at the top stays at 0")
        << 0 << QList<QPoint>{QPoint(0, 20), QPoint(0, 20)} << 20 << 0 << 0 << 0;
}

void TestKineticScroll::drag_and_fling()
{
    QFETCH(int, start);
    QFETCH(QList<QPoint>, moves);
    QFETCH(int, step_ms);
    QFETCH(int, rest_ms);
    QFETCH(int, after_drag);
    QFETCH(int, after_glide);
    const int end = bar()->maximum();
    bar()->setValue(start);
    drag(list_point(300, 350), moves, step_ms);
    frames_ms(rest_ms);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    // No frame has run since the release, so this is the distance of the drag alone.
    QCOMPARE(bar()->value(), after_drag);
    // Longer than the 0.35 s glide, so the position read next is final.
    _tree->advance_seconds(0.5);
    QCOMPARE(bar()->value(), after_glide == AT_THE_END ? end : after_glide);
}

void TestKineticScroll::the_glide_lasts_0_35_s()
{
    drag(list_point(300, 350), QList<QPoint>(30, QPoint(0, -20)), 20);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    QVERIFY(_screen->scroller->is_flinging());
    frames_ms(300);
    QVERIFY(bar()->value() > 600 && bar()->value() < 879);
    // 360 ms after the release in total, just past the end of the glide.
    frames_ms(60);
    QCOMPARE(bar()->value(), 879);
    QVERIFY(!_screen->scroller->is_flinging());
}

void TestKineticScroll::a_press_and_release_within_8_px_is_a_click()
{
    QSignalSpy clicks(_screen->button, &QPushButton::clicked);
    const QPoint on_button = _screen->button->mapTo(_tree->window(), _screen->button->rect().center());
    drag(on_button, {QPoint(0, -5)}, 20);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(bar()->value(), 0);
    QVERIFY(!_screen->scroller->is_press_guarded());
}

void TestKineticScroll::a_drag_that_starts_on_a_button_does_not_click_it()
{
    QSignalSpy clicks(_screen->button, &QPushButton::clicked);
    const QPoint on_button = _screen->button->mapTo(_tree->window(), QPoint(100, 250));
    drag(on_button, {QPoint(0, -20)}, 20);
    // The drag has taken the press away from the button, so it no longer looks pressed even though
    // the mouse button is still held.
    QVERIFY(!_screen->button->isDown());
    // The pointer is back over the button when it lets go.
    QTest::mouseMove(handle(), on_button);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, on_button);
    QCOMPARE(clicks.count(), 0);
}

void TestKineticScroll::presses_within_200_ms_of_a_drag_are_guarded()
{
    drag(list_point(300, 350), {QPoint(0, -20)}, 20);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    // The last move and the release fall on the same tick, as no frame runs between them.
    QCOMPARE(_screen->scroller->last_scroll_drag_time(), _tree->ticks_msec());
    QVERIFY(_screen->scroller->is_press_guarded());
    frames_ms(180);
    QVERIFY(_screen->scroller->is_press_guarded());
    // The guard holds at 180 ms and is gone at exactly 200 ms, so the limit itself is no longer
    // guarded.
    frames_ms(20);
    QVERIFY(!_screen->scroller->is_press_guarded());
}

void TestKineticScroll::motion_across_the_axis_scrolls_nothing()
{
    QSignalSpy clicks(_screen->button, &QPushButton::clicked);
    bar()->setValue(0);
    const QPoint on_button = _screen->button->mapTo(_tree->window(), QPoint(30, 150));
    // 80 px is ten times the threshold, so it is the direction and not the distance that keeps
    // this from becoming a drag.
    drag(on_button, {QPoint(40, 0), QPoint(40, 0)}, 20);
    QVERIFY(!_screen->scroller->is_dragging());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    QCOMPARE(bar()->value(), 0);
    QCOMPARE(_screen->list->horizontalScrollBar()->value(), 0);
    QVERIFY(!_screen->scroller->is_press_guarded());
}

void TestKineticScroll::a_press_stops_a_running_glide_where_it_is()
{
    drag(list_point(300, 350), QList<QPoint>(30, QPoint(0, -20)), 20);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    frames_ms(100);
    const int gliding = bar()->value();
    // Makes sure the glide is really under way, or the press below would have nothing to stop.
    QVERIFY(gliding > 600 && gliding < 879);
    QTest::mousePress(handle(), Qt::LeftButton, {}, list_point(300, 200));
    // More time than the glide had left, so any motion that survived the press would show.
    _tree->advance_seconds(0.5);
    QCOMPARE(bar()->value(), gliding);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, list_point(300, 200));
}

void TestKineticScroll::a_list_under_an_open_window_does_not_scroll()
{
    _screen->cover->setGeometry(_screen->rect());
    _screen->cover->show();
    // The list is still visible beneath the cover, so the scroller has to go by what is topmost
    // under the pointer, not by the list's area alone.
    _screen->cover->raise();
    bar()->setValue(300);
    drag(list_point(300, 350), QList<QPoint>(10, QPoint(0, -20)), 20);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    _tree->advance_seconds(0.5);
    QCOMPARE(bar()->value(), 300);
    QVERIFY(!_screen->scroller->is_press_guarded());
}

void TestKineticScroll::a_slow_sub_pixel_drag_scrolls()
{
    // Positions finer than a pixel, as a touch screen reports them: 12 px at once passes the
    // threshold, then 40 motions of 0.25 px add 10 px more.
    QWidget* target = _screen->list->viewport();
    const QPointF start = target->mapTo(_tree->window(), QPoint(300, 350));
    const auto send = [this, target](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        // mapFrom is given whole pixels here, so the fraction is split off and added back: 338.75
        // goes in as 339 with -0.25 returned afterwards.
        QMouseEvent event(type, target->mapFrom(_tree->window(), at.toPoint()) + (at - at.toPoint()),
                          _tree->window()->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier,
                          QPointingDevice::primaryPointingDevice());
        // Sent straight to the viewport, because the QTest mouse helpers take whole pixels only.
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    QPointF at = start;
    frames_ms(20);
    at.ry() -= 12.0;
    send(QEvent::MouseMove, at, Qt::LeftButton);
    QCOMPARE(bar()->value(), 12);
    for (int i = 0; i < 40; ++i) {
        frames_ms(20);
        // A scroll bar holds whole numbers, so a single step of 0.25 px cannot move it. The
        // scroller has to carry the fractions along: 40 of them make the 10 px from 12 to 22.
        at.ry() -= 0.25;
        send(QEvent::MouseMove, at, Qt::LeftButton);
    }
    QCOMPARE(bar()->value(), 22);
    // A rest long enough that the release starts no glide, which would blur the count.
    frames_ms(200);
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    _tree->advance_seconds(0.5);
    QCOMPARE(bar()->value(), 22);
}

void TestKineticScroll::the_horizontal_row_scrolls_sideways()
{
    QScrollBar* sideways = _screen->row->horizontalScrollBar();
    const QPoint on_row = _screen->row->viewport()->mapTo(_tree->window(), QPoint(400, 50));
    // The first move runs across the row's axis and must not rule out the sideways drag that
    // follows in the same press.
    drag(on_row, {QPoint(0, -30), QPoint(-30, 0)}, 20);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, _pointer);
    QCOMPARE(_screen->row->verticalScrollBar()->value(), 0);
    QVERIFY(sideways->value() >= 30);
}

void TestKineticScroll::a_touch_drag_scrolls()
{
    // Static, so the device is created once and kept for the life of the program.
    static QPointingDevice* screen = QTest::createTouchDevice();
    const QPoint from = list_point(300, 350);
    // The temporary sequence sends its touch point when it is destroyed at the end of the
    // statement, so each call is one event.
    QTest::touchEvent(handle(), screen).press(0, from, handle());
    QPoint at = from;
    for (int i = 0; i < 5; ++i) {
        frames_ms(20);
        at.ry() -= 20;
        QTest::touchEvent(handle(), screen).move(0, at, handle());
    }
    // Rests past the glide limit, leaving exactly the five steps of 20 px to be counted.
    frames_ms(200);
    QTest::touchEvent(handle(), screen).release(0, at, handle());
    QCOMPARE(bar()->value(), 100);
}

// Widgets and a window need a full QApplication, which this main creates.
QTEST_MAIN(TestKineticScroll)
#include "tst_kinetic_scroll.moc"

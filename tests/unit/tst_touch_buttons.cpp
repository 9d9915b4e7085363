// The on-screen fire and jump buttons: held down they shrink about their centre and their drawn
// look brightens; released they come back. Missing buttons are skipped.

#include "arena/ArenaTouchButtons.h"
#include "engine/TransformEffect.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace {

// Shown, as in the HUD: a hidden widget's repaints are skipped and its drawing stays cached.
struct Fixture {
    // The member initialisers run before this body, so looks already holds the buttons when they
    // get their parent, style and size. The sizes set here therefore reach it as later resizes.
    Fixture()
    {
        for (QPushButton* button : {&fire, &fire_left, &jump}) {
            button->setParent(&window);
            // A black face without a caption, so the drawn look is all that shows.
            button->setStyleSheet(QStringLiteral("QPushButton { background: black; border: none; }"));
            button->resize(120, 120);
        }
        // With fire left at the origin and 120 wide, the offsets of 130 keep the three faces from
        // overlapping, and all of them fit in the 300 by 300 window.
        jump.resize(96, 96);
        jump.move(0, 130);
        fire_left.move(130, 0);
        window.resize(300, 300);
        window.show();
    }
    ~Fixture()
    {
        // A widget deletes the children it still has when it is destroyed, but these buttons are
        // members. Detaching them here keeps their lifetime independent of the window's.
        for (QPushButton* button : {&fire, &fire_left, &jump}) {
            button->setParent(nullptr);
        }
    }

    QWidget window;
    QPushButton fire;
    QPushButton fire_left;
    QPushButton jump;
    // Declared after the buttons, so it is built once they exist and destroyed before them.
    ArenaTouchButtons looks{&fire, &fire_left, &jump};

    // Any name other than the two fire names gives jump, including a misspelt one.
    QPushButton* button(const QString& name)
    {
        if (name == QLatin1String("fire")) {
            return &fire;
        }
        return name == QLatin1String("fire left") ? &fire_left : &jump;
    }
};

// Null when the widget has no graphics effect or one of another type, so callers check it or rely
// on it being set.
TransformEffect* effect_of(QWidget* widget)
{
    return qobject_cast<TransformEffect*>(widget->graphicsEffect());
}

// The summed brightness of what the widget draws.
double brightness(QWidget* widget)
{
    // A black pixel adds 0 and a white one 255, so a plain black 120 by 120 face sums to 0. Sums
    // are comparable only between widgets of the same size.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            sum += qGray(image.pixel(x, y));
        }
    }
    return sum;
}

}  // namespace

class TestTouchButtons : public QObject {
    Q_OBJECT

private slots:
    void press_shrinks_about_the_centre_and_release_restores_data();
    void press_shrinks_about_the_centre_and_release_restores();
    void drawn_look_shows_and_brightens_while_held_data();
    void drawn_look_shows_and_brightens_while_held();
    void resize_while_held_scales_about_the_new_centre();
    void a_missing_left_fire_button_is_skipped();
};

void TestTouchButtons::press_shrinks_about_the_centre_and_release_restores_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("fire") << "fire";
    QTest::newRow("fire left") << "fire left";
    QTest::newRow("jump") << "jump";
}

void TestTouchButtons::press_shrinks_about_the_centre_and_release_restores()
{
    QFETCH(QString, name);
    Fixture f;
    QPushButton* button = f.button(name);
    TransformEffect* effect = effect_of(button);
    QVERIFY(effect);
    QCOMPARE(effect->scale(), QPointF(1.0, 1.0));

    // The scale is compared straight after the press with no wait, so it must change at once.
    QTest::mousePress(button, Qt::LeftButton);
    QVERIFY(button->isDown());
    QCOMPARE(effect->scale(), QPointF(0.92, 0.92));
    // QRectF gives the true middle, (60, 60) for a 120 pixel button and (48, 48) for jump.
    // QRect::center() would round down to (59, 59).
    QCOMPARE(effect->pivot_offset(), QRectF(button->rect()).center());

    QTest::mouseRelease(button, Qt::LeftButton);
    QCOMPARE(effect->scale(), QPointF(1.0, 1.0));
}

void TestTouchButtons::drawn_look_shows_and_brightens_while_held_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("fire crosshair") << "fire";
    QTest::newRow("jump chevrons") << "jump";
}

void TestTouchButtons::drawn_look_shows_and_brightens_while_held()
{
    QFETCH(QString, name);
    Fixture f;
    QPushButton* button = f.button(name);
    // The baseline has the same style and size but is never given to looks. Declared after f, it
    // is destroyed before its parent window.
    QPushButton plain(&f.window);
    plain.setStyleSheet(button->styleSheet());
    plain.resize(button->size());

    const double bare = brightness(&plain);
    const double released = brightness(button);
    QTest::mousePress(button, Qt::LeftButton);
    const double held = brightness(button);
    // Released before the checks, because a failing QVERIFY2 returns from the test at once.
    QTest::mouseRelease(button, Qt::LeftButton);

    // The margin of 1000 equals about four white pixels.
    QVERIFY2(released > bare + 1000.0, qPrintable(QStringLiteral("%1 vs %2").arg(released).arg(bare)));
    // The ring's opacity doubles while held, far more than the shrink takes away.
    QVERIFY2(held > released * 1.2, qPrintable(QStringLiteral("%1 vs %2").arg(held).arg(released)));
    QCOMPARE(brightness(button), released);
}

void TestTouchButtons::resize_while_held_scales_about_the_new_centre()
{
    Fixture f;
    QTest::mousePress(&f.fire, Qt::LeftButton);
    // The centre moves from (60, 60) to (100, 50) while the button is down; the scale must stay at
    // its held value.
    f.fire.resize(200, 100);
    TransformEffect* effect = effect_of(&f.fire);
    QCOMPARE(effect->pivot_offset(), QPointF(100.0, 50.0));
    QCOMPARE(effect->scale(), QPointF(0.92, 0.92));
    QTest::mouseRelease(&f.fire, Qt::LeftButton);
}

void TestTouchButtons::a_missing_left_fire_button_is_skipped()
{
    QPushButton fire;
    QPushButton jump;
    ArenaTouchButtons looks(&fire, nullptr, &jump);
    // The null entry is left out and the order kept. The parentheses stop the macro from splitting
    // the braced list at its comma.
    QCOMPARE(looks.buttons(), (QList<QAbstractButton*>{&fire, &jump}));
    QTest::mouseClick(&jump, Qt::LeftButton);
    QCOMPARE(effect_of(&jump)->scale(), QPointF(1.0, 1.0));
}

// The moc output is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestTouchButtons)
#include "tst_touch_buttons.moc"

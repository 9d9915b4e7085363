// The start countdown over the HUD on a stepped clock: which second shows, when the start word
// shows and in which language, the clicks and pops, and the fade back to hidden.

#include "arena/StartCountdownOverlay.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/os/OsServices.h"
#include "support/TempUserData.h"
#include "ui/LocaleManager.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <memory>

using State = StartCountdownOverlay::State;

namespace {

// Six frames make one 0.1 s step, so a row of three ticks ends 0.3 s after its first tick. Rows
// that have to outlast the fade pass a larger number instead.
constexpr int FRAMES_PER_TICK = 6;  // ticks 0.1 s apart at 60 frames per second

// Holds a HUD with the overlay on it, and two logs: what was shown at each tick() and the level of
// each click. Members are built in the order they are declared, so the user data folder and the
// stepped clock exist before the locale manager and the widgets, and are torn down after them.
struct Fixture {
    explicit Fixture(const QString& lang)
    {
        // This has to come before the LocaleManager is built, since the start language follows
        // from it. "tr" gives a Turkish device and any other value an English one.
        OsServices::set_device_locale_for_tests(lang == QLatin1String("tr") ? QStringLiteral("tr_TR")
                                                                           : QStringLiteral("en_US"));
        LocaleManager::Settings settings;
        settings.country_lookup_base_url.clear();
        locale = std::make_unique<LocaleManager>(settings);
        hud.resize(800, 600);
        // The overlay gets a recorder in place of a sound player, so a test compares the levels
        // passed to it: 1.5 for a number, 4.0 for the start word.
        overlay = new StartCountdownOverlay(&hud, [this](double db) { clicks << db; });
    }
    // The device locale is set through a static call and would outlast this fixture, so it is
    // taken back for the next test.
    ~Fixture() { OsServices::set_device_locale_for_tests(std::nullopt); }

    // Logs what shows right after the update and moves the clock afterwards. An entry therefore
    // shows the first moment of a tick, and frames_after = 0 leaves a fade or pop at its very
    // start.
    void tick(double countdown, int frames_after = FRAMES_PER_TICK)
    {
        overlay->update_state(countdown);
        observed << describe();
        tree.advance_frames(frames_after);
    }

    // "hidden", or the shown text with its colour: "3 yellow", "FIGHT! green".
    QString describe() const
    {
        if (overlay->isHidden()) {
            return QStringLiteral("hidden");
        }
        QLabel* count = overlay->count_label();
        // Qt polishes a widget late, normally when it is first shown, and most tests here never
        // show the HUD. A style sheet's colour is not in the palette before that.
        count->ensurePolished();
        const QColor color = count->palette().color(count->foregroundRole());
        QString name = QStringLiteral("other");
        // rgb() leaves out alpha, so a half-transparent yellow still reads as "yellow". A colour
        // that matches neither constant stays "other" and shows up as such in the failed
        // comparison.
        if (color.rgb() == StartCountdownOverlay::COUNT_COLOR.rgb()) {
            name = QStringLiteral("yellow");
        } else if (color.rgb() == StartCountdownOverlay::START_WORD_COLOR.rgb()) {
            name = QStringLiteral("green");
        }
        return count->text() + QLatin1Char(' ') + name;
    }

    // Both lines fade together; the overlay itself carries no effect, which would cost a
    // full-window picture every frame.
    double overlay_opacity() const
    {
        const auto opacity_of = [](QWidget* widget) {
            auto* effect = qobject_cast<TransformEffect*>(widget->graphicsEffect());
            return effect ? effect->opacity() : 1.0;
        };
        const double subtitle = opacity_of(overlay->subtitle_box());
        const double count = opacity_of(overlay->count_box());
        // -1.0 reports a broken rule: an effect on the overlay itself, or two lines with different
        // opacities. It fails both the range check and the comparison with 1.0 in the fade test.
        return overlay->graphicsEffect() == nullptr && subtitle == count ? count : -1.0;
    }

    // Reads the x scale of the number's box, where no effect counts as the normal size of 1.0.
    double count_scale() const
    {
        auto* effect = qobject_cast<TransformEffect*>(overlay->count_box()->graphicsEffect());
        return effect ? effect->scale().x() : 1.0;
    }

    TempUserData user_data;
    // In manual mode time moves by the advance calls alone, so fades and pops give the same values
    // on a slow machine.
    SceneTree tree{SceneTree::ClockMode::Manual};
    std::unique_ptr<LocaleManager> locale;
    QWidget hud;
    StartCountdownOverlay* overlay = nullptr;
    QList<double> clicks;
    QStringList observed;
};

}  // namespace

// Each test builds its own Fixture, so no count or language carries over. Qt Test runs sequence()
// once for each row of sequence_data(), pairing the two by name.
class TestStartCountdown : public QObject {
    Q_OBJECT

private slots:
    void builds_hidden_over_the_whole_hud();
    void sequence_data();
    void sequence();
    void start_word_fades_for_its_time_then_hides();
    void each_new_second_pops_once();
    void start_word_takes_the_language_of_its_moment();
};

void TestStartCountdown::builds_hidden_over_the_whole_hud()
{
    Fixture f(QStringLiteral("en"));
    QCOMPARE(f.overlay->objectName(), QStringLiteral("StartCountdownOverlay"));
    QVERIFY(f.overlay->isHidden());
    QCOMPARE(f.overlay->state(), State::Hidden);
    // -1 means no second has been shown yet. It differs from 0, the value left once the start word
    // has appeared.
    QCOMPARE(f.overlay->prev_countdown_int(), -1);
    QCOMPARE(f.overlay->count_label()->text(), QStringLiteral("5"));
    // The HUD's buttons under it must still take every press.
    QVERIFY(f.overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(f.overlay->focusPolicy(), Qt::NoFocus);
    f.hud.show();  // a widget gets its resize events once shown
    f.hud.resize(1024, 500);
    QCOMPARE(f.overlay->geometry(), QRect(0, 0, 1024, 500));
}

// "observed" needs one entry for each tick, while "clicks" has one for each change of what is
// shown and may be shorter.
void TestStartCountdown::sequence_data()
{
    QTest::addColumn<QList<double>>("ticks");
    QTest::addColumn<int>("frames_between");
    QTest::addColumn<QStringList>("observed");
    QTest::addColumn<QList<double>>("clicks");

    const QString hidden = QStringLiteral("hidden");
    const QString fight = QStringLiteral("FIGHT! green");
    QTest::newRow("a match without a countdown never shows it")
        << QList<double>{0.0, 0.0, -1.0, 0.0} << FRAMES_PER_TICK << QStringList{hidden, hidden, hidden, hidden}
        << QList<double>{};
    // Seconds are rounded up: 3.2 gives 4, 2.9 and 2.1 both give 3, and 1.0 and 0.4 both give 1.
    // That makes three number clicks and one for the word; the skipped 2 gets no click of its own.
    QTest::newRow("whole seconds are kept until the next one")
        << QList<double>{3.2, 2.9, 2.1, 1.0, 0.4, 0.0} << FRAMES_PER_TICK
        << QStringList{"4 yellow", "3 yellow", "3 yellow", "1 yellow", "1 yellow", fight}
        << QList<double>{1.5, 1.5, 1.5, 4.0};
    QTest::newRow("a countdown from 4.7 shows 5 first")
        << QList<double>{4.7, 3.9, 3.1} << FRAMES_PER_TICK << QStringList{"5 yellow", "4 yellow", "4 yellow"}
        << QList<double>{1.5, 1.5};
    // Rounding up alone would turn 0.05 into 1, so the end of the count is tested with a small
    // margin above zero.
    QTest::newRow("0.05 already ends the count")
        << QList<double>{1.0, 0.05} << FRAMES_PER_TICK << QStringList{"1 yellow", fight} << QList<double>{1.5, 4.0};
    // The start word needs a number shown before it, otherwise joining a running match would flash
    // it.
    QTest::newRow("a small value after no count changes nothing")
        << QList<double>{0.03, 0.0, 0.05} << FRAMES_PER_TICK << QStringList{hidden, hidden, hidden}
        << QList<double>{};
    QTest::newRow("the start word shows once")
        << QList<double>{1.0, 0.0, 0.03, 0.0} << FRAMES_PER_TICK << QStringList{"1 yellow", fight, fight, fight}
        << QList<double>{1.5, 4.0};
    // 30 frames are 0.5 s. The word appears, is still fading 0.5 s later and is gone after 1.0 s,
    // so the 3.0 starts from a hidden overlay.
    QTest::newRow("the next match counts again from its first number in yellow")
        << QList<double>{1.0, 0.0, 0.0, 0.0, 3.0} << 30 << QStringList{"1 yellow", fight, fight, hidden, "3 yellow"}
        << QList<double>{1.5, 4.0, 1.5};
    QTest::newRow("a countdown during the fade shows at once")
        << QList<double>{1.0, 0.0, 2.0} << FRAMES_PER_TICK << QStringList{"1 yellow", fight, "2 yellow"}
        << QList<double>{1.5, 4.0, 1.5};
    // 1e30 does not fit an int, and converting it unbounded is undefined in C++, so the limit has
    // to apply before the conversion.
    QTest::newRow("an absurd server value shows a bounded number")
        << QList<double>{1e30} << FRAMES_PER_TICK << QStringList{"99999 yellow"} << QList<double>{1.5};
}

void TestStartCountdown::sequence()
{
    QFETCH(QList<double>, ticks);
    QFETCH(int, frames_between);
    QFETCH(QStringList, observed);
    QFETCH(QList<double>, clicks);

    Fixture f(QStringLiteral("en"));
    for (double countdown : ticks) {
        f.tick(countdown, frames_between);
    }
    QCOMPARE(f.observed, observed);
    QCOMPARE(f.clicks, clicks);
    // While something shows, the state has to agree with the text: Counting for a number, not
    // Counting for the start word. Rows that end hidden skip this.
    if (!f.overlay->isHidden()) {
        QCOMPARE(f.overlay->state() == State::Counting, f.overlay->count_label()->text() != QStringLiteral("FIGHT!"));
    }
}

void TestStartCountdown::start_word_fades_for_its_time_then_hides()
{
    Fixture f(QStringLiteral("en"));
    // A number has to be shown first, or the 0.0 that follows would leave the overlay hidden.
    f.tick(1.0, 1);
    f.tick(0.0, 0);
    QCOMPARE(f.overlay->state(), State::Fading);
    QCOMPARE(f.overlay->prev_countdown_int(), 0);

    // Ticks keep arriving with 0 while it fades; they must not cut the fade short.
    for (int i = 0; i < 5; ++i) {
        f.tree.advance_seconds(0.1);
        f.overlay->update_state(0.0);
    }
    QCOMPARE(f.overlay->state(), State::Fading);
    QVERIFY(!f.overlay->isHidden());
    // 0.5 s into the fade a little opacity is left, and the next 0.1 s ends it. Restarting the
    // fade on each 0 would leave the value far higher here.
    QVERIFY2(f.overlay_opacity() > 0.0 && f.overlay_opacity() < 0.25, qPrintable(QString::number(f.overlay_opacity())));

    f.tree.advance_seconds(0.1);
    QCOMPARE(f.overlay->state(), State::Hidden);
    QVERIFY(f.overlay->isHidden());
    // Opacity goes back to full on hiding, so the next count does not start faded.
    QCOMPARE(f.overlay_opacity(), 1.0);
}

void TestStartCountdown::each_new_second_pops_once()
{
    Fixture f(QStringLiteral("en"));
    f.overlay->update_state(2.5);
    // The pop starts at full scale before any frame has run, and is back to 1.0 within 0.3 s.
    QCOMPARE(f.count_scale(), StartCountdownOverlay::POP_SCALE);
    f.tree.advance_seconds(0.1);
    QVERIFY(f.count_scale() < StartCountdownOverlay::POP_SCALE);
    f.tree.advance_seconds(0.2);
    QCOMPARE(f.count_scale(), 1.0);

    f.overlay->update_state(2.2);  // the same second: no new pop
    QCOMPARE(f.count_scale(), 1.0);
    // 2.5 and 2.2 both round up to 3, and 1.9 is the first to give 2. Hence the second pop here
    // and two clicks in total.
    f.overlay->update_state(1.9);
    QCOMPARE(f.count_scale(), StartCountdownOverlay::POP_SCALE);
    QCOMPARE(f.clicks.size(), 2);
}

void TestStartCountdown::start_word_takes_the_language_of_its_moment()
{
    Fixture f(QStringLiteral("tr"));
    const QString turkish_line = QStringLiteral("\u2744\uFE0F MAÇ BAŞLIYOR... HAZIRLAN! \u2744\uFE0F");
    QCOMPARE(f.overlay->subtitle_label()->text(), turkish_line);

    f.tick(2.0);
    f.locale->set_language(QStringLiteral("en"));
    // The start word is looked up when it appears, so it follows the switch to English, while the
    // line above keeps the Turkish text it already had.
    f.tick(0.0);
    QCOMPARE(f.overlay->count_label()->text(), QStringLiteral("FIGHT!"));
    QCOMPARE(f.overlay->subtitle_label()->text(), turkish_line);

    // One second lets the fade run out, so the second count starts from hidden.
    f.tree.advance_seconds(1.0);
    f.locale->set_language(QStringLiteral("tr"));
    f.tick(1.0);
    f.tick(0.0);
    QCOMPARE(f.overlay->count_label()->text(), QStringLiteral("HÜCUM!"));

    // The language is passed in, so English comes back although the current language is Turkish by
    // now.
    QCOMPARE(StartCountdownOverlay::subtitle_text(QStringLiteral("en")),
             QStringLiteral("\u2744\uFE0F MATCH STARTING... GET READY! \u2744\uFE0F"));
}

QTEST_MAIN(TestStartCountdown)
#include "tst_start_countdown.moc"

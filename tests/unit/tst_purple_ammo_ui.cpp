// The purple ammunition's badge and the pickup banner on a stepped clock: texts, the pop and the
// shrink, a pickup during the shrink, and the banner's show-and-hide restarting.

#include "arena/PurpleAmmoUi.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"

#include <QTest>
#include <QWidget>

namespace {

// Each test builds its own, so no animation carries over. The clock is manual: time passes only in
// advance_seconds(), which makes scales and opacities exact at a chosen moment. The tree is
// declared first and so is destroyed after the HUD.
struct Fixture {
    Fixture()
    {
        // The geometry test computes its expected positions from this size.
        hud.resize(1280, 720);
        hud.show();
        ui = new PurpleAmmoUi(&hud, &hud);
    }

    double badge_scale() const { return TransformEffect::of(ui->badge())->scale().x(); }
    double banner_opacity() const { return TransformEffect::of(ui->banner())->opacity(); }

    SceneTree tree{SceneTree::ClockMode::Manual};
    QWidget hud;
    PurpleAmmoUi* ui = nullptr;
};

}  // namespace

class TestPurpleAmmoUi : public QObject {
    Q_OBJECT

private slots:
    void the_badge_shows_the_count_and_pops();
    void the_badge_shrinks_away_after_the_last_snowball();
    void a_pickup_during_the_shrink_keeps_the_badge();
    void the_banner_shows_and_hides_and_a_second_pickup_restarts_it();
    void badge_and_banner_sit_where_the_hud_puts_them();
};

void TestPurpleAmmoUi::the_badge_shows_the_count_and_pops()
{
    Fixture f;
    QVERIFY(f.ui->badge()->isHidden());
    f.ui->show_count(13);
    QVERIFY(!f.ui->badge()->isHidden());
    QCOMPARE(f.ui->badge_label()->text(), QStringLiteral("13x MOR KAR TOPU\n(2 KAT HASAR)"));
    // The pop starts enlarged at once, before the clock has moved, and is back at 1.0 after 0.25
    // s.
    QCOMPARE(f.badge_scale(), 1.15);
    f.tree.advance_seconds(0.25);
    QCOMPARE(f.badge_scale(), 1.0);
    // The badge lies over the HUD and must let clicks through to what is below.
    QVERIFY(f.ui->badge()->testAttribute(Qt::WA_TransparentForMouseEvents));
}

void TestPurpleAmmoUi::the_badge_shrinks_away_after_the_last_snowball()
{
    Fixture f;
    f.ui->show_count(1);
    // Lets the pop finish, so that a scale below 1.0 later can only come from the shrink.
    f.tree.advance_seconds(0.3);
    f.ui->show_count(0);
    f.tree.advance_seconds(0.1);
    QVERIFY(!f.ui->badge()->isHidden());
    QVERIFY(f.badge_scale() < 1.0);
    f.tree.advance_seconds(0.2);
    QVERIFY(f.ui->badge()->isHidden());
    // The scale is restored once hidden, or the next badge would appear shrunken.
    QCOMPARE(f.badge_scale(), 1.0);
}

void TestPurpleAmmoUi::a_pickup_during_the_shrink_keeps_the_badge()
{
    Fixture f;
    f.ui->show_count(1);
    f.ui->show_count(0);
    f.tree.advance_seconds(0.15);
    f.ui->show_count(10);
    // Far longer than the shrink, which is over within 0.3 s: if it were still running, it would
    // have hidden the badge by now.
    f.tree.advance_seconds(1.0);
    QVERIFY(!f.ui->badge()->isHidden());
    QCOMPARE(f.badge_scale(), 1.0);
    QCOMPARE(f.ui->badge_label()->text(), QStringLiteral("10x MOR KAR TOPU\n(2 KAT HASAR)"));
}

void TestPurpleAmmoUi::the_banner_shows_and_hides_and_a_second_pickup_restarts_it()
{
    Fixture f;
    f.ui->show_banner(PurpleAmmoUi::banner_title(10), PurpleAmmoUi::banner_subtitle());
    QCOMPARE(f.ui->banner_title_label()->text(), QStringLiteral("🔮 10x MOR KAR TOPU ALINDI!"));
    QCOMPARE(f.ui->banner_subtitle_label()->text(), QStringLiteral("2 Kat Hasar Gücü Devrede! (56 Hasar)"));
    QVERIFY(!f.ui->banner()->isHidden());
    // Shown but still fully transparent; the fade-in needs the clock.
    QCOMPARE(f.banner_opacity(), 0.0);
    f.tree.advance_seconds(1.0);
    QCOMPARE(f.banner_opacity(), 1.0);
    // In at 0.25 s, 2.6 s of rest, out in 0.35 s: gone after 3.2 s.
    f.tree.advance_seconds(1.5);
    // The second pickup comes 2.5 s into the first show. After another 2.8 s the first would be
    // long over (5.3 s against 3.2 s), but the restarted one still rests until 0.25 + 2.6 = 2.85
    // s. At 3.3 s it is gone.
    f.ui->show_banner(PurpleAmmoUi::banner_title(10), PurpleAmmoUi::banner_subtitle());
    f.tree.advance_seconds(2.8);
    QVERIFY(!f.ui->banner()->isHidden());
    QCOMPARE(f.banner_opacity(), 1.0);
    f.tree.advance_seconds(0.5);
    QVERIFY(f.ui->banner()->isHidden());
}

void TestPurpleAmmoUi::badge_and_banner_sit_where_the_hud_puts_them()
{
    Fixture f;
    QCOMPARE(f.ui->badge()->geometry(), QRect(1280 - 30 - 200, 720 - 165 - 55, 200, 55));
    QCOMPARE(f.ui->banner()->geometry(), QRect((1280 - 420) / 2, 75, 420, 65));
    // The badge follows the resize without a clock step: its left edge moves from 1050 to 770 and
    // its top from 500 to 380.
    f.hud.resize(1000, 600);
    QCOMPARE(f.ui->badge()->geometry(), QRect(1000 - 30 - 200, 600 - 165 - 55, 200, 55));
}

QTEST_MAIN(TestPurpleAmmoUi)
#include "tst_purple_ammo_ui.moc"

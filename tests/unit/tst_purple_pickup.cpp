// The purple-snowball pile on a stepped clock: who takes it, what the label counts, its return,
// and that nothing takes it without an arena or while its map is switched off.

#include "arena/ArenaHost.h"
#include "arena/PurpleSnowballPickup.h"
#include "engine/SceneTree.h"
#include "engine/render3d/Label3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/Particles3D.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>

// Lets QTest carry the optional position as a data column and QFETCH read it back. The macro has
// to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(std::optional<QVector3D>)

namespace {

// The pile on the pyramid's altar: its base is 0.2 above the summit's walking height of 4.2.
const QVector3D PILE(0.0f, 4.4f, 0.0f);
// Where a player stands on the summit: directly below the pile's base, 0.2 lower.
const QVector3D ON_SUMMIT(0.0f, 4.2f, 0.0f);
const QVector3D FAR_AWAY(0.0f, 0.0f, -10.0f);

// An arena of flat ground whose players can take the pile.
class FakeArena : public ArenaHost {
public:
    float get_map_ground_height(const QVector3D&) const override { return 0.0f; }
    float get_snowball_drop_start_distance() const override { return 15.0f; }
    QString check_projectile_hit(const QVector3D&, TeamId) const override { return {}; }
    void on_projectile_hit_enemy(const QString&, bool) override {}

    std::optional<QVector3D> local_collector_position() const override { return local; }
    std::vector<Collector> remote_collectors() const override { return remotes; }
    // Keeps every call separately, so a test can tell one pickup from two and no call from a call
    // with 0.
    void add_purple_snowballs(int amount) override { added.append(amount); }

    // Empty stands for an own player who cannot collect, as in the dead-player row.
    std::optional<QVector3D> local;
    std::vector<Collector> remotes;
    QList<int> added;
};

// Sets up the arena, then the pile under a map node. Tests change arena.local or arena.remotes and
// step the manual clock; the pile reacts during those frames.
struct Fixture {
    Fixture()
    {
        ArenaHost::set_instance(&arena);
        pickup = PurpleSnowballPickup::create(PILE);
        map_root.add_child(pickup);
    }
    // The destructor body runs before the members are destroyed, so the global instance never
    // points at a dead arena.
    ~Fixture() { ArenaHost::set_instance(nullptr); }

    SceneTree tree{SceneTree::ClockMode::Manual};
    FakeArena arena;
    Node3D map_root;
    PurpleSnowballPickup* pickup = nullptr;
};

}  // namespace

class TestPurplePickup : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without "_data" and runs that slot once
    // per row.
    void who_takes_the_pile_data();
    void who_takes_the_pile();
    void the_label_counts_45_to_1_and_the_pile_comes_back();
    void a_player_still_in_reach_takes_it_again_on_its_return();
    void without_an_arena_the_pile_floats_and_turns_but_is_never_taken();
    void a_switched_off_map_neither_animates_nor_detects();
};

// remote_ids and remote_positions belong together by index. An empty collector means that nobody
// takes the pile; snowballs is what the own player is given, not what the signal reports.
void TestPurplePickup::who_takes_the_pile_data()
{
    QTest::addColumn<std::optional<QVector3D>>("local");
    QTest::addColumn<QStringList>("remote_ids");
    QTest::addColumn<QList<QVector3D>>("remote_positions");
    QTest::addColumn<QString>("collector");
    QTest::addColumn<int>("snowballs");
    const std::optional<QVector3D> dead;
    QTest::newRow("own player on the summit") << std::optional(ON_SUMMIT) << QStringList() << QList<QVector3D>()
                                              << "local" << 10;
    QTest::newRow("own player 2.39 m from the centre") << std::optional(QVector3D(2.39f, 4.2f, 0.0f)) << QStringList()
                                                       << QList<QVector3D>() << "local" << 10;
    // About 3.11 m from the centre, although 2.2 on each axis is less than the 2.39 that is still
    // in reach above. The reach is therefore round: a check per axis would wrongly accept this
    // corner.
    QTest::newRow("plateau corner is out of reach") << std::optional(QVector3D(2.2f, 4.2f, 2.2f)) << QStringList()
                                                    << QList<QVector3D>() << "" << 0;
    QTest::newRow("a dead own player does not take it") << dead << QStringList() << QList<QVector3D>() << "" << 0;
    // Both stand on the same spot, so only the order of checking decides, and a single signal is
    // expected.
    QTest::newRow("own player before a remote one") << std::optional(ON_SUMMIT) << QStringList{"p_2"}
                                                    << QList<QVector3D>{ON_SUMMIT} << "local" << 10;
    QTest::newRow("a remote player takes it, nobody here gets snowballs")
        << dead << QStringList{"p_2"} << QList<QVector3D>{ON_SUMMIT} << "p_2" << 0;
    // p_far comes first but is out of reach; p_2 and p_3 are equally close, so the table order
    // picks p_2.
    QTest::newRow("the first remote player in the table")
        << std::optional(FAR_AWAY) << QStringList{"p_far", "p_2", "p_3"}
        << QList<QVector3D>{FAR_AWAY, ON_SUMMIT, ON_SUMMIT} << "p_2" << 0;
}

void TestPurplePickup::who_takes_the_pile()
{
    QFETCH(std::optional<QVector3D>, local);
    QFETCH(QStringList, remote_ids);
    QFETCH(QList<QVector3D>, remote_positions);
    QFETCH(QString, collector);
    QFETCH(int, snowballs);
    Fixture f;
    f.arena.local = local;
    for (int i = 0; i < remote_ids.size(); ++i) {
        f.arena.remotes.push_back({remote_ids.at(i), remote_positions.at(i)});
    }
    // Has to be attached before the frame is stepped, as the pickup happens within that one frame.
    QSignalSpy picked(f.pickup, &PurpleSnowballPickup::picked_up);
    f.tree.advance_frames(1);
    QCOMPARE(f.pickup->is_active(), collector.isEmpty());
    QCOMPARE(picked.size(), collector.isEmpty() ? 0 : 1);
    if (!collector.isEmpty()) {
        QCOMPARE(picked.at(0).at(0).toString(), collector);
        // The signal reports 10 for a remote collector too, while add_purple_snowballs() is called
        // only for the own player.
        QCOMPARE(picked.at(0).at(1).toInt(), 10);
        QVERIFY(!f.pickup->visual_root()->is_visible());
        QVERIFY(f.pickup->ghost_root()->is_visible());
        QVERIFY(!f.pickup->aura_particles()->is_emitting());
        QCOMPARE(f.pickup->light_energy(), 0.4f);
    }
    QCOMPARE(f.arena.added, snowballs ? QList<int>{snowballs} : QList<int>());
}

void TestPurplePickup::the_label_counts_45_to_1_and_the_pile_comes_back()
{
    Fixture f;
    f.arena.local = ON_SUMMIT;
    f.tree.advance_frames(1);
    QVERIFY(!f.pickup->is_active());
    Label3D* label = f.pickup->countdown_label();
    QVERIFY(label->is_visible());
    QCOMPARE(label->text(), QStringLiteral("45s"));
    // The frame that takes the pile does not yet count down, so the full time is left.
    QCOMPARE(f.pickup->cooldown_timer(), 45.0f);
    // Moves the player away, or the returning pile would be taken again at once.
    f.arena.local = FAR_AWAY;

    // Every text the label shows, frame by frame, until the pile is back.
    QStringList shown{label->text()};
    int frames = 0;
    // The limit of 3000 frames, 50 s at 60 frames per second, turns a pile that never returns into
    // a failure instead of an endless loop.
    while (!f.pickup->is_active() && frames < 60 * 50) {
        f.tree.advance_frames(1);
        ++frames;
        // Records changes only, and only while the label is visible, so a text set on hiding does
        // not count.
        if (label->is_visible() && shown.last() != label->text()) {
            shown.append(label->text());
        }
    }
    // 45 texts from "45s" to "1s": a skipped second, a repeated one or a visible "0s" would each
    // break the comparison.
    QStringList expected;
    for (int second = 45; second >= 1; --second) {
        expected.append(QStringLiteral("%1s").arg(second));
    }
    QCOMPARE(shown, expected);
    // Back after 45 s, brighter than before the first pickup, growing back to full size.
    QVERIFY2(qAbs(frames - 45 * 60) <= 1, qPrintable(QString::number(frames)));
    QVERIFY(!label->is_visible());
    QVERIFY(f.pickup->visual_root()->is_visible());
    QVERIFY(!f.pickup->ghost_root()->is_visible());
    QVERIFY(f.pickup->aura_particles()->is_emitting());
    QCOMPARE(f.pickup->light_energy(), 2.4f);
    // The return has only just begun to grow; 0.4 s later it must have reached full size exactly.
    QVERIFY(f.pickup->visual_root()->scale().x() < 0.2f);
    f.tree.advance_seconds(0.4);
    QCOMPARE(f.pickup->visual_root()->scale(), QVector3D(1.0f, 1.0f, 1.0f));
    QCOMPARE(f.arena.added, QList<int>{10});
}

void TestPurplePickup::a_player_still_in_reach_takes_it_again_on_its_return()
{
    Fixture f;
    // Shortens the wait before the first frame, so the first pickup already uses it.
    f.pickup->respawn_time = 2.0f;
    f.arena.local = ON_SUMMIT;
    // Taken in the first frame, back about 2 s later and taken again within the remaining 0.1 s. A
    // third pickup would need another 2 s.
    f.tree.advance_seconds(2.1);
    // The extra parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(f.arena.added, (QList<int>{10, 10}));
    QVERIFY(!f.pickup->is_active());
}

void TestPurplePickup::without_an_arena_the_pile_floats_and_turns_but_is_never_taken()
{
    Fixture f;
    ArenaHost::set_instance(nullptr);
    // Read before any frame has run, so it is the position without floating.
    const QVector3D rest = f.pickup->visual_root()->position();
    f.tree.advance_seconds(0.5);
    QVERIFY(f.pickup->is_active());
    QVERIFY(f.pickup->visual_root()->position() != rest);
    QVERIFY(f.pickup->visual_root()->rotation_degrees().y() > 30.0f);
}

void TestPurplePickup::a_switched_off_map_neither_animates_nor_detects()
{
    Fixture f;
    // The player is in reach from the start, so only the switched-off map can prevent the pickup.
    f.arena.local = ON_SUMMIT;
    f.map_root.set_enabled(false);
    f.tree.advance_seconds(0.5);
    QVERIFY(f.pickup->is_active());
    // Exactly zero: the half second is not saved up for later either.
    QCOMPARE(f.pickup->animation_clock(), 0.0);
    f.map_root.set_enabled(true);
    // One frame after switching on is enough, so detection resumes without a delay.
    f.tree.advance_frames(1);
    QVERIFY(!f.pickup->is_active());
}

QTEST_MAIN(TestPurplePickup)
#include "tst_purple_pickup.moc"

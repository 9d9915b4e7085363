// The arena's event feed on a stepped clock: which events make lines, hit feedback, lines that go
// after 4 s, and the team-balance banner's fade.

#include "arena/ArenaEventFeed.h"
#include "arena/ArenaMatchState.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Feeds match events to the arena's event feed and checks what can follow: text lines in a box, a
// banner on the HUD, and hit feedback to the arena. RecordingArena notes the feedback calls, and
// Fixture ties the feed to widgets, match state and a scene tree with a manual clock. Time moves
// only when a test advances that clock, so the life of a line or banner can be checked just before
// and just after its end without waiting.
MatchEvent match_event(const QString& type, const QString& msg, const QString& source = {}, const QString& target = {})
{
    MatchEvent ev;
    ev.type = type;
    ev.msg = msg;
    ev.source = source;
    ev.target = target;
    return ev;
}

// The arena around the feed: writes down each hit feedback.
struct RecordingArena : ArenaEventFeed::Arena {
    // The tests compare the whole list, so the order of the calls counts as well: the marker comes
    // before the flash.
    QStringList feedback;
    bool own_figure_flashes = true;

    void show_hitmarker() override { feedback << "marker"; }
    bool flash_local_player() override
    {
        if (own_figure_flashes) {
            feedback << "flash me";
        }
        return own_figure_flashes;
    }
    void flash_remote_player(const QString& id) override { feedback << "flash " + id; }
};

// The order of the members matters: they are destroyed from last to first, so the feed goes before
// the arena, state and widgets it was given, and the tree goes last.
struct Fixture {
    SceneTree tree{SceneTree::ClockMode::Manual};
    QWidget hud;
    QWidget* box = nullptr;
    ArenaMatchState state;
    RecordingArena arena;
    std::unique_ptr<ArenaEventFeed> feed;

    Fixture()
    {
        hud.resize(800, 600);
        // The HUD owns the box as its parent, so the raw pointer needs no delete.
        box = new QWidget(&hud);
        new QVBoxLayout(box);
        // Hits are judged against this id: as the source it brings the marker, as the target it
        // flashes the own figure.
        state.set_local_player_id(QStringLiteral("me"));
        feed = std::make_unique<ArenaEventFeed>(&hud, box, state, arena);
    }

    QStringList lines() const
    {
        QStringList out;
        // Lines come in the order in which the box holds its children; the flood test needs that
        // to be oldest first.
        for (QLabel* line : box->findChildren<QLabel*>(QStringLiteral("EventLine"))) {
            out << line->text();
        }
        return out;
    }
    QList<QWidget*> banners() const { return hud.findChildren<QWidget*>(QStringLiteral("TeamBalanceBanner")); }
};

}  // namespace

Q_DECLARE_METATYPE(MatchEvent)

class TestEventFeed : public QObject {
    Q_OBJECT

private slots:
    void each_event_makes_its_effects_data()
    {
        QTest::addColumn<MatchEvent>("ev");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("banners");
        QTest::addColumn<QStringList>("feedback");
        QTest::newRow("a kill makes one line")
            << match_event("kill", "Ann tagged out Bob") << QStringList{"⚡ Ann tagged out Bob"} << 0 << QStringList{};
        // The event has a text, yet no line is expected: for a hit the feedback takes its place.
        QTest::newRow("an own hit shows the marker and no line")
            << match_event("hit", "hit", "me", "b7") << QStringList{} << 0 << QStringList{"marker", "flash b7"};
        QTest::newRow("a hit on the own player flashes the own figure")
            << match_event("hit", "", "b7", "me") << QStringList{} << 0 << QStringList{"flash me"};
        QTest::newRow("a hit between others flashes the target only")
            << match_event("hit", "", "b7", "b8") << QStringList{} << 0 << QStringList{"flash b8"};
        QTest::newRow("a team balance shows a line and a banner")
            << match_event("team_balance", "Teams balanced") << QStringList{"⚡ Teams balanced"} << 1 << QStringList{};
        QTest::newRow("an event without a text shows nothing")
            << match_event("join", "") << QStringList{} << 0 << QStringList{};
        QTest::newRow("a server text is never markup")
            << match_event("join", "<b>X</b> joined Seals!") << QStringList{"⚡ <b>X</b> joined Seals!"} << 0 << QStringList{};
    }
    void each_event_makes_its_effects()
    {
        QFETCH(MatchEvent, ev);
        QFETCH(QStringList, lines);
        QFETCH(int, banners);
        QFETCH(QStringList, feedback);
        Fixture f;
        f.feed->add_event_notification(ev);
        QCOMPARE(f.lines(), lines);
        QCOMPARE(f.banners().size(), banners);
        QCOMPARE(f.arena.feedback, feedback);
        // Asks for labels of any name. QLabel guesses the format by default and would treat <b> as
        // markup, so plain text has to be set on each of them.
        for (QLabel* line : f.box->findChildren<QLabel*>()) {
            QCOMPARE(line->textFormat(), Qt::PlainText);
        }
    }

    void lines_go_four_seconds_after_their_tick()
    {
        Fixture f;
        f.feed->add_event_notification(match_event("join", "A joined Penguins!"));
        f.feed->add_event_notification(match_event("join", "A joined Penguins!"));
        f.feed->add_event_notification(match_event("leave", "B left the match."));
        QCOMPARE(f.lines().size(), 3);  // equal events are not merged
        // Three lines start at 0 s and a fourth at 2.0 s. At 3.9 s none has expired, but one was
        // deleted, so 3 are left. At 4.1 s the other two early lines go, and at 6.1 s the last
        // one, which was due at 6.0 s.
        f.tree.advance_seconds(2.0);
        f.feed->add_event_notification(match_event("kill", "C tagged out D"));
        // The feed must cope with a line that something else has deleted, also when that line's
        // four seconds are over.
        delete f.box->findChildren<QLabel*>(QStringLiteral("EventLine")).first();  // a line gone early
        f.tree.advance_seconds(1.9);
        QCOMPARE(f.lines().size(), 3);
        f.tree.advance_seconds(0.2);
        QCOMPARE(f.lines(), QStringList{"⚡ C tagged out D"});
        f.tree.advance_seconds(2.0);
        QVERIFY(f.lines().isEmpty());
    }

    void a_flood_of_events_keeps_the_last_lines()
    {
        Fixture f;
        for (int i = 0; i < 10000; ++i) {
            f.feed->add_event_notification(match_event("join", QStringLiteral("P%1 joined").arg(i)));
        }
        QStringList last;
        // 9992 to 9999 are the last 8 events, the most lines the box keeps.
        for (int i = 9992; i < 10000; ++i) {
            last << QStringLiteral("⚡ P%1 joined").arg(i);
        }
        QCOMPARE(f.lines(), last);
        // Counting labels of any name, and the layout's items below, shows that dropped lines are
        // really gone and not just hidden.
        QCOMPARE(f.box->findChildren<QLabel*>().size(), 8);
        QCOMPARE(f.box->layout()->count(), 8);
        // Each kept line still goes 4.0 s after it came.
        f.tree.advance_seconds(3.9);
        QCOMPARE(f.lines().size(), 8);
        f.tree.advance_seconds(0.2);
        QVERIFY(f.lines().isEmpty());
        QCOMPARE(f.box->layout()->count(), 0);
    }

    void a_flood_of_team_balance_events_keeps_two_banners()
    {
        Fixture f;
        // One tick's banners would lie exactly on top of each other: the last text shows.
        for (int i = 0; i < 500; ++i) {
            f.feed->add_event_notification(match_event("team_balance", QStringLiteral("Balanced %1").arg(i)));
        }
        QCOMPARE(f.banners().size(), 1);
        QCOMPARE(f.banners().first()->findChild<QLabel*>()->text(), QStringLiteral("⚖\uFE0F Balanced 499"));
        // The limit on banners does not touch the lines: these events still fill the box up to its
        // 8.
        QCOMPARE(f.lines().size(), 8);
        // Banners of later ticks stack up to two.
        for (int tick = 0; tick < 5; ++tick) {
            // One step per event puts each banner in a tick of its own. With the one left from the
            // first loop six have been made, and the check below finds two.
            f.tree.advance(1.0 / 60.0);
            f.feed->add_event_notification(match_event("team_balance", QStringLiteral("Tick %1").arg(tick)));
        }
        f.tree.advance(1.0 / 60.0);
        QCOMPARE(f.banners().size(), 2);
        // Long enough for the newest banner as well, which by then is about 5.42 s old.
        f.tree.advance_seconds(5.4);
        QVERIFY(f.banners().isEmpty());
    }

    void the_banner_fades_in_holds_and_goes()
    {
        Fixture f;
        f.feed->show_team_balance_banner(QStringLiteral("Teams balanced"));
        QCOMPARE(f.banners().size(), 1);
        QWidget* banner = f.banners().first();
        QCOMPARE(banner->findChild<QLabel*>()->text(), QStringLiteral("⚖\uFE0F Teams balanced"));
        // The visible panel stands 80 px from the top of the HUD, centred.
        QWidget* panel = banner->findChild<QWidget*>(QStringLiteral("Panel"));
        QVERIFY(panel);
        // Measured from the panel, because the banner widget around it may start at a different
        // height.
        QCOMPARE(panel->mapTo(&f.hud, QPoint(0, 0)).y(), 80);
        QCOMPARE(banner->x() + banner->width() / 2, f.hud.width() / 2);
        f.tree.advance_seconds(1.0);
        QCOMPARE(TransformEffect::of(banner)->opacity(), 1.0);
        // The clock now stands at 5.1 s and the banner must still exist; at 5.4 s it must be gone.
        // Its end may move only between these two times.
        f.tree.advance_seconds(4.1);
        QCOMPARE(f.banners().size(), 1);
        f.tree.advance_seconds(0.3);
        QVERIFY(f.banners().isEmpty());
    }

    void without_a_hud_there_is_no_banner()
    {
        SceneTree tree(SceneTree::ClockMode::Manual);
        ArenaMatchState state;
        RecordingArena arena;
        // With neither a HUD nor a box there is no place for a banner or a line, and the feed must
        // accept both as null.
        ArenaEventFeed feed(nullptr, nullptr, state, arena);
        feed.add_event_notification(match_event("team_balance", "Teams balanced"));
        // There is no check to make: the test passes if nothing crashes. Six seconds go past the
        // end of a line (4 s) and of a banner (under 5.4 s), so work put off by the event would
        // run here.
        tree.advance_seconds(6.0);
    }
};

QTEST_MAIN(TestEventFeed)
#include "tst_event_feed.moc"

// The match end on a stepped clock: which ticks end a match, the order of the end's effects, the
// result banner for every winner and team, the 15 s status line and the reset for the next match.

#include "arena/MatchEndFlow.h"
#include "arena/sim/TickMessage.h"
#include "engine/SceneTree.h"
#include "ui/SafeFormat.h"
#include "ui/TextTable.h"

#include <QTest>

namespace {

QString english(const QString& key)
{
    return TextTable::lookup(TextTable::translations(), QStringLiteral("en"), key);
}

// A screen that writes down every effect in the order it happens.
struct RecordingScreen {
    QStringList calls;
    int team = 1;
    double time_rem = 0.0;
    bool phone = false;
    bool touch_controls_on = false;
    QString banner_text;
    QColor banner_color;
    QStringList statuses;
    int results_recorded = 0;
    bool last_won = false;
    QString analytics;

    MatchEndFlow::Host host()
    {
        MatchEndFlow::Host h;
        h.text = english;
        h.local_team = [this] { return team; };
        h.latest_time_rem = [this] { return time_rem; };
        h.is_mobile = [this] { return phone; };
        h.mobile_controls_visible = [this] { return touch_controls_on; };
        h.release_mouse = [this] { calls << "release_mouse"; };
        h.capture_mouse = [this] { calls << "capture_mouse"; };
        h.set_controls_visible = [this](bool shown) { calls << (shown ? "show_controls" : "hide_controls"); };
        h.hide_match_end_overlay = [this] { calls << "hide_match_end_overlay"; };
        h.enter_post_match_board = [this] { calls << "enter_post_match_board"; };
        h.show_winner_banner = [this](const QString& text, const QColor& color) {
            calls << "show_winner_banner";
            banner_text = text;
            banner_color = color;
        };
        h.refresh_scoreboard = [this] { calls << "refresh_scoreboard"; };
        h.keep_scoreboard_open = [] {};
        h.set_post_match_status = [this](const QString& text, const QColor&) {
            if (statuses.isEmpty() || statuses.last() != text) {
                statuses << text;
            }
        };
        h.leave_post_match_board = [this] { calls << "leave_post_match_board"; };
        h.record_local_match_result = [this](bool won) {
            calls << "record_local_match_result";
            ++results_recorded;
            last_won = won;
        };
        h.log_match_complete = [this](const QString& map, int duration, int score, bool won, int kills) {
            calls << "log_match_complete";
            analytics = QStringLiteral("%1 %2 %3 %4 %5").arg(map).arg(duration).arg(score).arg(won).arg(kills);
        };
        h.on_match_finished = [this] { calls << "on_match_finished"; };
        h.revive_local_player = [this] { calls << "revive_local_player"; };
        h.spawn_local_player = [this] { calls << "spawn_local_player"; };
        return h;
    }
};

struct Fixture {
    SceneTree tree{SceneTree::ClockMode::Manual};
    RecordingScreen screen;
    MatchEndFlow flow{screen.host()};
    QObject owner;

    Fixture()
    {
        tree.add_process_callback(&owner, [this](double delta) { flow.process(delta); });
    }

    TickMessage tick(const QString& kind) const
    {
        TickMessage t;
        t.time = 120.0f;
        if (kind == QLatin1String("end")) {
            t.match_ended = true;
            t.winner = QStringLiteral("Penguins");
        } else if (kind == QLatin1String("zero")) {
            t.time = 0.0f;  // the clock ran out without the flag
        } else if (kind == QLatin1String("negative")) {
            t.time = -2.0f;
        }
        return t;
    }
};

}  // namespace

class TestMatchEnd : public QObject {
    Q_OBJECT

private slots:
    // Each step is a tick ("run", "end", "zero" for a clock at 0, "negative") or "wait<s>" to
    // step the frame clock that many seconds.
    void end_detection_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("ends");
        QTest::addColumn<bool>("ended_at_last");
        QTest::newRow("running tick then ended gives one end") << "run end end end" << 1 << true;
        QTest::newRow("a clock at 0 without the flag ends the match") << "run zero" << 1 << true;
        QTest::newRow("a negative clock ends the match") << "run negative" << 1 << true;
        QTest::newRow("joining an ended match gives none") << "end end zero" << 0 << false;
        QTest::newRow("ended ticks after the local reset give none") << "run end wait16 end end zero" << 1 << false;
        QTest::newRow("a second real match gives a second end") << "run end wait16 end run run end" << 2 << true;
        QTest::newRow("a running tick in the end phase resets at once") << "run end wait4 run" << 1 << false;
    }
    void end_detection()
    {
        QFETCH(QString, steps);
        QFETCH(int, ends);
        QFETCH(bool, ended_at_last);
        Fixture f;
        for (const QString& step : steps.split(' ')) {
            if (step.startsWith(QLatin1String("wait"))) {
                f.tree.advance_seconds(step.mid(4).toDouble());
            } else {
                f.flow.follow_tick(f.tick(step));
            }
        }
        QCOMPARE(f.screen.results_recorded, ends);
        QCOMPARE(f.flow.is_match_ended(), ended_at_last);
    }

    void a_reset_by_a_tick_gives_the_next_end_phase_its_full_length()
    {
        Fixture f;
        f.flow.follow_tick(f.tick("run"));
        f.flow.follow_tick(f.tick("end"));
        f.tree.advance_seconds(4.0);
        f.flow.follow_tick(f.tick("run"));
        QVERIFY(!f.flow.is_match_ended());
        f.flow.follow_tick(f.tick("end"));
        QCOMPARE(f.flow.match_end_countdown(), MatchEndFlow::END_PHASE_SECONDS);
        f.tree.advance_seconds(14.9);
        QVERIFY(f.flow.is_match_ended());
        f.tree.advance_seconds(0.2);
        QVERIFY(!f.flow.is_match_ended());
    }

    void the_end_runs_its_effects_in_order()
    {
        Fixture f;
        f.flow.trigger_match_end(QStringLiteral("Seals"), 3, 5);
        const QStringList expected{"release_mouse",        "hide_controls",          "hide_match_end_overlay",
                                   "enter_post_match_board", "show_winner_banner",   "refresh_scoreboard",
                                   "record_local_match_result", "log_match_complete", "on_match_finished"};
        QCOMPARE(f.screen.calls, expected);
    }

    void the_analytics_event_data()
    {
        QTest::addColumn<int>("team");
        QTest::addColumn<double>("time_rem");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<QString>("expected");
        QTest::newRow("penguins score a, played seconds from the clock")
            << 1 << 42.7 << "Penguins" << "frostbite_arena 257 3 1 0";
        QTest::newRow("seals score b, a lost match") << 2 << 0.0 << "Penguins" << "frostbite_arena 300 5 0 0";
        QTest::newRow("a negative clock counts the whole match, no more")
            << 2 << -30.0 << "Seals" << "frostbite_arena 300 5 1 0";
        QTest::newRow("a clock beyond the match counts no time") << 1 << 900.0 << "Draw" << "frostbite_arena 0 3 0 0";
    }
    void the_analytics_event()
    {
        QFETCH(int, team);
        QFETCH(double, time_rem);
        QFETCH(QString, winner);
        QFETCH(QString, expected);
        Fixture f;
        f.screen.team = team;
        f.screen.time_rem = time_rem;
        f.flow.trigger_match_end(winner, 3, 5);
        QCOMPARE(f.screen.analytics, expected);
    }

    void the_winner_banner_data()
    {
        QTest::addColumn<QString>("winner");
        QTest::addColumn<int>("team");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("won");
        const QColor cyan = QColor::fromRgbF(0.3f, 0.95f, 1.0f);
        const QColor red = QColor::fromRgbF(1.0f, 0.35f, 0.35f);
        const QColor gold = QColor::fromRgbF(1.0f, 0.85f, 0.3f);
        const QColor pale = QColor::fromRgbF(0.85f, 0.92f, 1.0f);
        QTest::newRow("penguins win for a penguin") << "Penguins" << 1 << "VICTORY! PENGUINS WIN!" << cyan << true;
        QTest::newRow("penguins win for a seal") << "Penguins" << 2 << "DEFEAT! PENGUINS WIN!" << red << false;
        QTest::newRow("seals win for a seal") << "Seals" << 2 << "VICTORY! ARCTIC SEALS WIN!" << gold << true;
        QTest::newRow("seals win for a penguin") << "Seals" << 1 << "DEFEAT! ARCTIC SEALS WIN!" << red << false;
        QTest::newRow("no winner is a draw for a penguin") << "" << 1 << "MATCH ENDED IN A DRAW!" << pale << false;
        QTest::newRow("a draw word is a draw for a seal") << "Draw" << 2 << "MATCH ENDED IN A DRAW!" << pale << false;
        QTest::newRow("another spelling is a draw") << "penguins" << 1 << "MATCH ENDED IN A DRAW!" << pale << false;
    }
    void the_winner_banner()
    {
        QFETCH(QString, winner);
        QFETCH(int, team);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QFETCH(bool, won);
        Fixture f;
        f.screen.team = team;
        f.flow.trigger_match_end(winner, 1, 1);
        QCOMPARE(f.screen.banner_text, text);
        QCOMPARE(f.screen.banner_color.rgb(), color.rgb());
        QCOMPARE(f.screen.results_recorded, 1);
        QCOMPARE(f.screen.last_won, won);
    }

    void the_status_line_counts_down_over_15_seconds()
    {
        Fixture f;
        f.flow.trigger_match_end(QStringLiteral("Penguins"), 1, 0);
        f.tree.advance_seconds(16.0);
        QStringList expected;
        for (int s = 10; s >= 1; --s) {
            expected << SafeFormat::format(english("arena_post_status_scores"), {s});
        }
        for (int s = 5; s >= 0; --s) {
            expected << SafeFormat::format(english("arena_post_status_starting"), {s});
        }
        QCOMPARE(f.screen.statuses, expected);
        QCOMPARE(f.screen.statuses.first(), QStringLiteral("FINAL SCORES  •  Next match prep: 10s"));
        QCOMPARE(MatchEndFlow::post_match_status(10.5).color.rgb(), MatchEndFlow::SCORES_STATUS_COLOR.rgb());
        QCOMPARE(MatchEndFlow::post_match_status(5.0).color.rgb(), MatchEndFlow::STARTING_STATUS_COLOR.rgb());
    }

    void the_reset_readies_the_next_match_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("touch_controls_on");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a phone gets its touch controls back, the mouse stays free")
            << true << true
            << QStringList{"leave_post_match_board", "hide_match_end_overlay", "show_controls", "revive_local_player",
                           "spawn_local_player"};
        QTest::newRow("a desktop without touch controls captures the mouse")
            << false << false
            << QStringList{"leave_post_match_board", "hide_match_end_overlay", "revive_local_player",
                           "spawn_local_player", "capture_mouse"};
    }
    void the_reset_readies_the_next_match()
    {
        QFETCH(bool, phone);
        QFETCH(bool, touch_controls_on);
        QFETCH(QStringList, expected);
        Fixture f;
        f.screen.phone = phone;
        f.screen.touch_controls_on = touch_controls_on;
        f.flow.trigger_match_end(QStringLiteral("Seals"), 0, 1);
        f.screen.calls.clear();
        f.tree.advance_seconds(14.9);
        QVERIFY(f.screen.calls.isEmpty());
        f.tree.advance_seconds(0.2);
        QCOMPARE(f.screen.calls, expected);
        QCOMPARE(f.flow.match_end_countdown(), MatchEndFlow::END_PHASE_SECONDS);
    }
};

QTEST_MAIN(TestMatchEnd)
#include "tst_match_end.moc"

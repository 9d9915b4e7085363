// The match end on a stepped clock: which ticks end a match, the order of the end's effects, the
// result banner for every winner and team, the 15 s status line and the reset for the next match.

#include "arena/ArenaMatchState.h"
#include "arena/MatchEndFlow.h"
#include "arena/TabScoreboard.h"
#include "arena/sim/TickMessage.h"
#include "engine/SceneTree.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "ui/SafeFormat.h"
#include "ui/TextTable.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// Stands in for the game's own lookup in the board and the flow and fixes the language, so the
// expected texts do not depend on the machine's settings.
QString english(const QString& key)
{
    return TextTable::lookup(TextTable::translations(), QStringLiteral("en"), key);
}

// The arena around the flow: writes down every effect in the order it happens.
struct RecordingArena : MatchEndFlow::Arena {
    // Tests compare the whole list, so a missing, extra or swapped call fails them.
    QStringList calls;
    TeamId team = TeamId::Penguins;
    // The flow reports once per match end, which lets end_detection() use this number as its count
    // of ends.
    int results_recorded = 0;
    bool last_won = false;
    // The result's fields in one string, in the order map, seconds, score, won, kills. The bool
    // prints as 1 or 0.
    QString analytics;
    // Whether the board showed the result when the result went to the services.
    bool board_shown_at_report = false;
    // Stays null until Fixture sets it, and then board_shown_at_report could only be false.
    const TabScoreboard* board = nullptr;

    TeamId local_team() const override { return team; }
    void release_controls() override { calls << "release_controls"; }
    void capture_mouse() override { calls << "capture_mouse"; }
    void set_touch_controls_visible(bool shown) override { calls << (shown ? "show_controls" : "hide_controls"); }
    void report_match_result(const MatchEndFlow::Result& result) override
    {
        calls << "report_match_result";
        ++results_recorded;
        last_won = result.won;
        analytics = QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(result.map_name)
                        .arg(result.duration_sec)
                        .arg(result.score)
                        .arg(result.won)
                        .arg(result.kills);
        // Asks isHidden() and not isVisible(), because the scene's root is never shown here and a
        // child of a hidden window is not visible even when it has been switched on.
        board_shown_at_report = board && board->is_open() && !board->post_match_header()->isHidden() &&
                                !board->winner_banner()->text().isEmpty();
    }
    void revive_local_player() override { calls << "revive_local_player"; }
    void spawn_local_player() override { calls << "spawn_local_player"; }
    void place_for_rejoin(TeamId, const QVector3D&, float) override { calls << "place_for_rejoin"; }
    void join_room(TeamId) override { calls << "join_room"; }
};

// The members are built in the order written and destroyed in reverse. The board and the flow take
// references to the state and the screen and use widgets owned by root, so they must stay below
// them.
struct Fixture {
    // Time moves only when a test calls advance_seconds(), so the 15 s end phase needs no real
    // waiting and falls on the same frames in every run.
    SceneTree tree{SceneTree::ClockMode::Manual};
    std::unique_ptr<QWidget> root{LayoutLoader::load(QStringLiteral("scenes/ArenaGame"))};
    QWidget* overlay = NodePath::find<QWidget>(root.get(), "HUD/MatchEndOverlay");
    ArenaMatchState state;
    RecordingArena screen;
    TabScoreboard board{ScoreboardNodes::find(NodePath::find<QWidget>(root.get(), "HUD/TabScoreboardOverlay")), state,
                        english};
    MatchEndFlow flow{state, board, overlay, screen, english};
    // The board's status line after each frame of the end phase, each text once.
    QStringList statuses;
    QObject owner;

    Fixture()
    {
        // Set here because the screen has to exist before the flow, while the board is built after
        // the screen.
        screen.board = &board;
        // Starts visible so that a test can tell that the end of a match hid it.
        overlay->show();
        // The flow has no clock of its own: this callback hands it each frame's delta. Without it
        // the countdown would stand still and the end phase would never finish.
        tree.add_process_callback(&owner, [this](double delta) {
            if (flow.process(delta)) {
                const QString status = board.post_match_status_label()->text();
                // Many frames pass within a second with the same text, so only a change against
                // the last entry is added. A text that came back later would be listed again.
                if (statuses.isEmpty() || statuses.last() != status) {
                    statuses << status;
                }
            }
        });
    }

    // Goes through take_tick(), as the flow reads the remaining time from the state when it works
    // out the seconds played.
    void set_time_rem(double time_rem)
    {
        TickMessage t;
        t.time = float(time_rem);
        state.take_tick(t);
    }

    // "run", or any word not listed, gives a running match with 120 s left. "end" keeps those 120
    // s, so the flag alone has to end the match; "zero" and "negative" leave the flag alone, so
    // the clock has to.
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
        // Only the change from running to ended counts; the repeated ended ticks must not report
        // the result again.
        QTest::newRow("running tick then ended gives one end") << "run end end end" << 1 << true;
        QTest::newRow("a clock at 0 without the flag ends the match") << "run zero" << 1 << true;
        QTest::newRow("a negative clock ends the match") << "run negative" << 1 << true;
        // No running tick came first, so this player joined after the end and must not be credited
        // with a result.
        QTest::newRow("joining an ended match gives none") << "end end zero" << 0 << false;
        // The 16 s outlast the phase, so the flow has reset itself while the server still sends
        // ended ticks. These must not start a second end.
        QTest::newRow("ended ticks after the local reset give none") << "run end wait16 end end zero" << 1 << false;
        // The ended tick right after the wait gives nothing; the running ticks make the flow ready
        // again, and the last one is the second end.
        QTest::newRow("a second real match gives a second end") << "run end wait16 end run run end" << 2 << true;
        // The reset comes after 4 s, without waiting for the other 11.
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
                // mid(4) drops the word "wait", so "wait16" steps 16 seconds.
                f.tree.advance_seconds(step.mid(4).toDouble());
            } else {
                f.flow.follow_tick(f.tick(step));
            }
        }
        QCOMPARE(f.screen.results_recorded, ends);
        QCOMPARE(f.flow.is_match_ended(), ended_at_last);
    }

    // The first phase is cut short with 11 s left. If those were carried over, the second phase
    // would be over after 11 s and the check at 14.9 s would fail; it has to last until between
    // 14.9 and 15.1 s.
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

    // Calls trigger_match_end() directly, so it needs no running tick first. The controls are let
    // go before the report goes out.
    void the_end_runs_its_effects_in_order()
    {
        Fixture f;
        f.flow.trigger_match_end(QStringLiteral("Seals"), 3, 5);
        const QStringList expected{"release_controls", "hide_controls", "report_match_result"};
        QCOMPARE(f.screen.calls, expected);
        // The overlay goes and the board shows the result before the result is reported.
        QVERIFY(f.overlay->isHidden());
        QVERIFY(f.screen.board_shown_at_report);
        QVERIFY(f.board.footer_hint()->isHidden());
    }

    void the_analytics_event_data()
    {
        QTest::addColumn<int>("team");
        QTest::addColumn<double>("time_rem");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<QString>("expected");
        // 300 - 42.7 = 257.3 is cut to 257 whole seconds. Team 1 gets the first score passed in,
        // 3, and team 2 the second, 5. The test sets no map name and no kills, so those two come
        // from the state's own defaults.
        QTest::newRow("penguins score a, played seconds from the clock")
            << 1 << 42.7 << "Penguins" << "frostbite_arena 257 3 1 0";
        QTest::newRow("seals score b, a lost match") << 2 << 0.0 << "Penguins" << "frostbite_arena 300 5 0 0";
        // 300 + 30 would be 330, so the played time is capped at 300. The next row is the other
        // bound: 300 - 900 is below zero and becomes 0.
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
        f.screen.team = team_from_number(team);
        // The clock has to be in the state before the trigger, since the report is made during
        // that call.
        f.set_time_rem(time_rem);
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
        // A defeat is red whichever team won, while a victory has the winning team's own colour.
        QTest::newRow("penguins win for a seal") << "Penguins" << 2 << "DEFEAT! PENGUINS WIN!" << red << false;
        QTest::newRow("seals win for a seal") << "Seals" << 2 << "VICTORY! ARCTIC SEALS WIN!" << gold << true;
        QTest::newRow("seals win for a penguin") << "Seals" << 1 << "DEFEAT! ARCTIC SEALS WIN!" << red << false;
        QTest::newRow("no winner is a draw for a penguin") << "" << 1 << "MATCH ENDED IN A DRAW!" << pale << false;
        QTest::newRow("a draw word is a draw for a seal") << "Draw" << 2 << "MATCH ENDED IN A DRAW!" << pale << false;
        // The winner's name is compared with its exact case. Anything that is neither "Penguins"
        // nor "Seals" counts as a draw and not as a win.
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
        f.screen.team = team_from_number(team);
        // The scores are equal in every row, so the banner can only follow the winner's name.
        f.flow.trigger_match_end(winner, 1, 1);
        QCOMPARE(f.board.winner_banner()->text(), text);
        QCOMPARE(f.board.winner_banner()->styleSheet(), QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb)));
        QCOMPARE(f.screen.results_recorded, 1);
        QCOMPARE(f.screen.last_won, won);
    }

    void the_status_line_counts_down_over_15_seconds()
    {
        Fixture f;
        f.flow.trigger_match_end(QStringLiteral("Penguins"), 1, 0);
        // One second more than the phase lasts, so that the last text is reached and any text
        // added after the reset would show up in the list.
        f.tree.advance_seconds(16.0);
        QStringList expected;
        // The first 10 s count down to the last 5: with 15 s left the line says 10, and just above
        // 5 s left it says 1. Then the second text takes over at 5 and goes down to 0.
        for (int s = 10; s >= 1; --s) {
            expected << SafeFormat::format(english("arena_post_status_scores"), {s});
        }
        for (int s = 5; s >= 0; --s) {
            expected << SafeFormat::format(english("arena_post_status_starting"), {s});
        }
        QCOMPARE(f.statuses, expected);
        // The list above is built from the same text table as the board, so this one line is
        // checked in full against the written text.
        QCOMPARE(f.statuses.first(), QStringLiteral("FINAL SCORES  •  Next match prep: 10s"));
        QCOMPARE(MatchEndFlow::post_match_status(10.5).color.rgb(), MatchEndFlow::SCORES_STATUS_COLOR.rgb());
        // Exactly 5.0 s left already belongs to the second text.
        QCOMPARE(MatchEndFlow::post_match_status(5.0).color.rgb(), MatchEndFlow::STARTING_STATUS_COLOR.rgb());
    }

    void the_reset_readies_the_next_match_data()
    {
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("touch_controls_on");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("a phone gets its touch controls back, the mouse stays free")
            << true << true << QStringList{"show_controls", "revive_local_player", "spawn_local_player"};
        // The mouse is captured last, once the player is back in the arena.
        QTest::newRow("a desktop without touch controls captures the mouse")
            << false << false << QStringList{"revive_local_player", "spawn_local_player", "capture_mouse"};
    }
    void the_reset_readies_the_next_match()
    {
        QFETCH(bool, phone);
        QFETCH(bool, touch_controls_on);
        QFETCH(QStringList, expected);
        Fixture f;
        f.state.set_phone(phone);
        f.state.set_mobile_controls_visible(touch_controls_on);
        f.flow.trigger_match_end(QStringLiteral("Seals"), 0, 1);
        // Drops the calls made by the end itself, so what follows is the reset's doing alone.
        f.screen.calls.clear();
        f.tree.advance_seconds(14.9);
        QVERIFY(f.screen.calls.isEmpty());
        QVERIFY(f.board.is_open());
        // The end has already hidden the overlay. Showing it again proves that the reset hides it
        // too.
        f.overlay->show();
        f.tree.advance_seconds(0.2);
        QCOMPARE(f.screen.calls, expected);
        // The board leaves its post-match looks and closes, the overlay goes.
        QVERIFY(!f.board.is_open());
        QVERIFY(f.board.post_match_header()->isHidden());
        QVERIFY(f.overlay->isHidden());
        QCOMPARE(f.flow.match_end_countdown(), MatchEndFlow::END_PHASE_SECONDS);
    }
};

QTEST_MAIN(TestMatchEnd)
#include "tst_match_end.moc"

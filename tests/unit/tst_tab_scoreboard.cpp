// The TAB score board on the arena's own layout: rows sorted by kills and split by team, the row
// texts, the clock, the parts of the window's card, and its looks in play and after a match.

#include "arena/ArenaMatchState.h"
#include "arena/TabScoreboard.h"
#include "arena/sim/TickMessage.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "ui/TextTable.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// Given to the board as its text lookup, so the expected texts are English whatever language the
// machine uses.
QString english(const QString& key)
{
    return TextTable::lookup(TextTable::translations(), QStringLiteral("en"), key);
}

// Builds one player for a tick, in full health and human unless told otherwise. The team is passed
// as a plain number, so rows can try values other than 1 and 2.
TickPlayerState player(const QString& id, const QString& name, int team, int kills, int hp = 100, bool bot = false)
{
    TickPlayerState p;
    p.id = id;
    p.name = name;
    p.team = team_from_number(team);
    p.kills = kills;
    p.hp = hp;
    p.bot = bot;
    p.deaths = 2;
    return p;
}

// Loads the arena's layout, and the board works on the widgets found inside it. The board is
// declared after the root and the state, so it is destroyed before them and never holds references
// to things already gone.
struct Fixture {
    std::unique_ptr<QWidget> root{LayoutLoader::load(QStringLiteral("scenes/ArenaGame"))};
    ArenaMatchState state;
    std::unique_ptr<TabScoreboard> board;

    Fixture()
    {
        // The player with this id is the one whose row gets the star and the suffix.
        state.set_local_player_id(QStringLiteral("me"));
        board = std::make_unique<TabScoreboard>(
            ScoreboardNodes::find(NodePath::find<QWidget>(root.get(), "HUD/TabScoreboardOverlay")), state, english);
    }

    // The match state takes a tick with these numbers and players, as the arena's tick handling does.
    void take_tick(int score_a, int score_b, double time_rem, const std::vector<TickPlayerState>& players = {})
    {
        TickMessage tick;
        tick.score_a = score_a;
        tick.score_b = score_b;
        tick.time = float(time_rem);
        tick.players = players;
        // This changes the match state alone. The board reads it when shown or updated, so a test
        // has to call one of those before looking at rows.
        state.take_tick(tick);
    }

    // Rows in layout order (the order the player sees).
    static QStringList ordered_rows(QWidget* list)
    {
        // Walks the layout rather than the child widgets, because children are listed in the order
        // they were made or raised, which says nothing about where a row stands.
        QStringList out;
        QLayout* layout = list->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* row = layout->itemAt(i)->widget();
            // A layout item may be a spacer, which has no widget.
            if (!row) {
                continue;
            }
            // Each row has to contain labels with these three names, since the text is read from
            // whatever is found.
            const auto cell = [row](const char* name) { return row->findChild<QLabel*>(name)->text(); };
            out << cell("Name") + '|' + cell("Status") + '|' + cell("Kills");
        }
        return out;
    }
};

}  // namespace

// Lets a data table hold a list of players as one cell. It has to stand outside the namespace and
// before the first addColumn that uses it.
Q_DECLARE_METATYPE(std::vector<TickPlayerState>)

class TestTabScoreboard : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other tests. When it fails, Qt Test skips them, so a run started by hand
    // stops with this message instead of many unclear failures.
    void initTestCase() { QVERIFY2(!qEnvironmentVariableIsEmpty("KELVORA_SOURCE_DIR"), "CTest sets KELVORA_SOURCE_DIR"); }

    void the_window_has_every_part_of_its_card()
    {
        Fixture f;
        QVERIFY(f.board->overlay());
        QVERIFY(f.board->penguins_list());
        QVERIFY(f.board->seals_list());
        QVERIFY(f.board->score_info());
        QVERIFY(f.board->time_info());
        QVERIFY(f.board->winner_banner());
        QVERIFY(f.board->post_match_status_label());
        // The leave button is part of the post-match footer, so it shows and hides with it.
        auto* leave = f.board->post_match_footer()->findChild<QAbstractButton*>(QStringLiteral("PostMatchLeaveBtn"));
        QVERIFY(leave);
        // isHidden() tells whether the widget itself was hidden. isVisible() would be false for
        // everything here, as the window around it is never shown.
        QVERIFY(f.board->post_match_header()->isHidden());
        QVERIFY(f.board->post_match_footer()->isHidden());
    }

    // An expected row reads name|status|kills, from top to bottom. The players come unsorted, so
    // the order has to come from the board.
    void rows_are_sorted_by_kills_and_split_by_team_data()
    {
        QTest::addColumn<std::vector<TickPlayerState>>("players");
        QTest::addColumn<QStringList>("penguins");
        QTest::addColumn<QStringList>("seals");
        QTest::newRow("most kills first in each team")
            << std::vector<TickPlayerState>{player("a", "Ann", 1, 1), player("b", "Bob", 2, 0),
                                            player("c", "Cem", 1, 7), player("d", "Dua", 2, 4)}
            << QStringList{"Cem|🟢 100 HP|7", "Ann|🟢 100 HP|1"} << QStringList{"Dua|🟢 100 HP|4", "Bob|🟢 100 HP|0"};
        // Teams 3 and 0 do not exist, yet their players are listed rather than lost. They are
        // sorted with each other like a normal team: 5 kills before 2.
        QTest::newRow("any team but 1 goes to the seals")
            << std::vector<TickPlayerState>{player("a", "Ann", 3, 2), player("b", "Bob", 0, 5)} << QStringList{}
            << QStringList{"Bob|🟢 100 HP|5", "Ann|🟢 100 HP|2"};
        QTest::newRow("own row starred with the suffix, a bot tagged")
            << std::vector<TickPlayerState>{player("me", "Ece", 1, 3), player("x", "Robo", 1, 1, 40, true)}
            << QStringList{"⭐ Ece (YOU)|🟢 100 HP|3", "Robo [BOT]|🟢 40 HP|1"} << QStringList{};
        // Health of 0 and of -5 both read as DEAD, with no number shown. The dead are still sorted
        // by kills and not moved to the end.
        QTest::newRow("no health is dead")
            << std::vector<TickPlayerState>{player("a", "Ann", 2, 0, 0), player("b", "Bob", 2, 1, -5)} << QStringList{}
            << QStringList{"Bob|DEAD|1", "Ann|DEAD|0"};
        QTest::newRow("a name is text, never markup")
            << std::vector<TickPlayerState>{player("a", "<b>Ann</b>", 1, 0)} << QStringList{"<b>Ann</b>|🟢 100 HP|0"}
            << QStringList{};
    }
    void rows_are_sorted_by_kills_and_split_by_team()
    {
        QFETCH(std::vector<TickPlayerState>, players);
        QFETCH(QStringList, penguins);
        QFETCH(QStringList, seals);
        Fixture f;
        f.take_tick(0, 0, 0.0, players);
        // Opening the board fills it from the state at once, with no separate update needed.
        f.board->show_tab_scoreboard();
        QCOMPARE(Fixture::ordered_rows(f.board->penguins_list()), penguins);
        QCOMPARE(Fixture::ordered_rows(f.board->seals_list()), seals);
        // A second refresh leaves the rows as they are instead of adding to them.
        f.board->update_tab_scoreboard();
        QCOMPARE(Fixture::ordered_rows(f.board->penguins_list()), penguins);
        QCOMPARE(Fixture::ordered_rows(f.board->seals_list()), seals);
        for (QWidget* row : f.board->penguins_list()->findChildren<QWidget*>(QStringLiteral("Row"))) {
            QVERIFY(row->testAttribute(Qt::WA_TransparentForMouseEvents));
            // A QLabel by default guesses whether its text is rich text, so a player named
            // <b>Ann</b> would appear in bold. Plain text shows the name as typed.
            QCOMPARE(row->findChild<QLabel*>("Name")->textFormat(), Qt::PlainText);
        }
    }

    // "rebuilt" tells whether the old row widgets must be gone after the second tick. Each row
    // starts from the same two players, Ann with 2 kills and Bo with 1.
    void rows_follow_each_tick_and_are_rebuilt_only_when_their_number_changes_data()
    {
        QTest::addColumn<std::vector<TickPlayerState>>("next");
        QTest::addColumn<bool>("rebuilt");
        QTest::addColumn<QStringList>("penguins");
        const std::vector<TickPlayerState> first = {player("a", "Ann", 1, 2), player("b", "Bo", 1, 1)};
        std::vector<TickPlayerState> moved = first;
        // A position is not on the board, so a tick in which somebody merely walked must leave the
        // rows and their texts as they were.
        moved[1].position = QVector3D(3, 0, 4);
        QTest::newRow("the same tick") << first << false << QStringList({"Ann|🟢 100 HP|2", "Bo|🟢 100 HP|1"});
        QTest::newRow("a player moved") << moved << false << QStringList({"Ann|🟢 100 HP|2", "Bo|🟢 100 HP|1"});
        // The order changes but the number of rows does not, so the two widgets stay and their
        // texts are written anew: the top row now says Bo.
        QTest::newRow("a kill changes the order")
            << std::vector<TickPlayerState>{player("a", "Ann", 1, 2), player("b", "Bo", 1, 3)} << false
            << QStringList({"Bo|🟢 100 HP|3", "Ann|🟢 100 HP|2"});
        QTest::newRow("a hit") << std::vector<TickPlayerState>{player("a", "Ann", 1, 2, 80), player("b", "Bo", 1, 1)}
                               << false << QStringList({"Ann|🟢 80 HP|2", "Bo|🟢 100 HP|1"});
        QTest::newRow("a player is out")
            << std::vector<TickPlayerState>{player("a", "Ann", 1, 2, 0), player("b", "Bo", 1, 1)} << false
            << QStringList({"Ann|DEAD|2", "Bo|🟢 100 HP|1"});
        // Going from two rows to one replaces both widgets, Ann's included, although her texts are
        // the same.
        QTest::newRow("a player leaves") << std::vector<TickPlayerState>{player("a", "Ann", 1, 2)} << true
                                         << QStringList({"Ann|🟢 100 HP|2"});
        QTest::newRow("a player joins")
            << std::vector<TickPlayerState>{player("a", "Ann", 1, 2), player("b", "Bo", 1, 1), player("c", "Cem", 1, 0)}
            << true << QStringList({"Ann|🟢 100 HP|2", "Bo|🟢 100 HP|1", "Cem|🟢 100 HP|0"});
    }

    void rows_follow_each_tick_and_are_rebuilt_only_when_their_number_changes()
    {
        QFETCH(std::vector<TickPlayerState>, next);
        QFETCH(bool, rebuilt);
        QFETCH(QStringList, penguins);
        Fixture f;
        // These two players have to match "first" in the data table, or the row "the same tick"
        // would compare different ticks.
        f.take_tick(0, 0, 0.0, {player("a", "Ann", 1, 2), player("b", "Bo", 1, 1)});
        f.board->show_tab_scoreboard();
        // A QPointer turns null when its widget is destroyed, which shows whether a row was kept.
        // No event loop runs before the check, so a rebuild has to delete the old rows at once;
        // deleteLater() would leave them alive here.
        QList<QPointer<QWidget>> before;
        for (QWidget* row : f.board->penguins_list()->findChildren<QWidget*>(QStringLiteral("Row"))) {
            before << row;
        }
        // With no rows the loop over the old ones would check nothing and pass.
        QCOMPARE(before.size(), 2);
        f.take_tick(0, 0, 0.0, next);
        f.board->update_tab_scoreboard();
        QCOMPARE(Fixture::ordered_rows(f.board->penguins_list()), penguins);
        for (const QPointer<QWidget>& row : before) {
            QCOMPARE(row.isNull(), rebuilt);
        }
        // Each cell shows its state's colour, whether its row was kept or made anew.
        const auto status_style = [&](int index) {
            // Takes the layout item at this index as a row, so the rows have to come first in the
            // layout, ahead of any spacer.
            QWidget* row = f.board->penguins_list()->layout()->itemAt(index)->widget();
            return row->findChild<QLabel*>("Status")->styleSheet();
        };
        for (int i = 0; i < int(penguins.size()); ++i) {
            // The expected text decides the colour: red for a DEAD row, green otherwise. A kept
            // row whose player has just died must therefore change its style and not just its
            // text.
            const bool dead = penguins[i].contains(QStringLiteral("DEAD"));
            const QColor expected = dead ? QColor::fromRgbF(0.9f, 0.3f, 0.3f) : QColor::fromRgbF(0.3f, 0.9f, 0.4f);
            // The style sheet is searched for the colour as #rrggbb, so writing it in another
            // form, such as rgb(), would fail.
            QVERIFY2(status_style(i).contains(expected.name(QColor::HexRgb)), qPrintable(status_style(i)));
        }
    }

    void the_header_shows_scores_and_clock_data()
    {
        QTest::addColumn<double>("time_rem");
        QTest::addColumn<QString>("clock");
        QTest::newRow("whole match") << 300.0 << "⏱\uFE0F 05:00";
        // 59.9 s is cut to 59. Rounding would show 01:00 for a moment that is already in the last
        // minute.
        QTest::newRow("a part second is cut") << 59.9 << "⏱\uFE0F 00:59";
        // A time below zero is held at zero, so the clock shows no minus sign when a tick arrives
        // late.
        QTest::newRow("negative shows zero") << -3.5 << "⏱\uFE0F 00:00";
    }
    void the_header_shows_scores_and_clock()
    {
        QFETCH(double, time_rem);
        QFETCH(QString, clock);
        Fixture f;
        // Different scores for the two sides reveal a swap: score_a belongs to the penguins and
        // score_b to the seals.
        f.take_tick(4, 11, time_rem);
        f.board->show_tab_scoreboard();
        QCOMPARE(f.board->score_info()->text(), QStringLiteral("PENGUINS: 4  |  SEALS: 11"));
        QCOMPARE(f.board->time_info()->text(), clock);
    }

    void a_closed_window_is_not_rebuilt()
    {
        Fixture f;
        f.take_tick(0, 0, 0.0, {player("a", "Ann", 1, 0)});
        // An update while closed does nothing, which spares the work on each tick. It is harmless
        // because opening the board fills the rows.
        f.board->update_tab_scoreboard();
        QVERIFY(!f.board->is_open());
        QVERIFY(Fixture::ordered_rows(f.board->penguins_list()).isEmpty());
    }

    void tab_opens_and_closes_only_during_play()
    {
        Fixture f;
        f.board->show_tab_scoreboard();
        QVERIFY(f.board->is_open());
        QVERIFY(!f.board->footer_hint()->isHidden());
        f.board->hide_tab_scoreboard();
        QVERIFY(!f.board->is_open());

        // The match is marked as ended before the board enters its post-match look. From then on a
        // request to hide is ignored and the final result stays on screen.
        f.state.set_match_ended(true);
        f.board->enter_post_match();
        f.board->hide_tab_scoreboard();
        QVERIFY(f.board->is_open());
        QVERIFY(f.board->footer_hint()->isHidden());
        QVERIFY(!f.board->post_match_header()->isHidden());
        QVERIFY(!f.board->post_match_footer()->isHidden());
        // Pressing TAB after the match must not bring back the look used in play, which would hide
        // the footer with its leave button.
        f.board->show_tab_scoreboard();
        QVERIFY(!f.board->post_match_footer()->isHidden());

        // The reverse order of entering: first the state says the match is on again, then the
        // board closes and drops its post-match parts.
        f.state.set_match_ended(false);
        f.board->leave_post_match();
        QVERIFY(!f.board->is_open());
        QVERIFY(f.board->post_match_header()->isHidden());
        // The hint is ready for the next opening. It counts as not hidden although the window
        // around it is closed, because isHidden() looks at the widget's own setting.
        QVERIFY(!f.board->footer_hint()->isHidden());
    }
};

// The layout is made of real widgets, so this needs the main that creates a full application
// object.
QTEST_MAIN(TestTabScoreboard)
#include "tst_tab_scoreboard.moc"

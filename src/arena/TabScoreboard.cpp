/*
 * Fills and switches an existing set of overlay widgets from the match state's latest tick. Every
 * refresh goes through update_tab_scoreboard, which sorts a copy of the players by kills, splits
 * it by team and hands each half to fill_list. There a player becomes a RowLook, then four
 * CellLooks; these either build a new row or restyle an old one, so both paths give the same
 * picture. The show, hide and post-match methods only switch visibility, apart from
 * show_tab_scoreboard, which also refreshes. A closed overlay is not refreshed, so it has to be
 * shown before its rows are filled.
 */
#include "arena/TabScoreboard.h"

#include "arena/ArenaMatchState.h"
#include "ui/SafeFormat.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

const QColor TabScoreboard::OWN_NAME_COLOR = QColor::fromRgbF(1.0f, 0.88f, 0.25f);
const QColor TabScoreboard::BOT_NAME_COLOR = QColor::fromRgbF(0.75f, 0.85f, 0.95f);
const QColor TabScoreboard::NAME_COLOR = QColor::fromRgbF(0.95f, 0.95f, 0.95f);
const QColor TabScoreboard::ALIVE_COLOR = QColor::fromRgbF(0.3f, 0.9f, 0.4f);
const QColor TabScoreboard::DEAD_COLOR = QColor::fromRgbF(0.9f, 0.3f, 0.3f);
const QColor TabScoreboard::KILLS_COLOR = QColor::fromRgbF(0.3f, 0.9f, 0.4f);
const QColor TabScoreboard::DEATHS_COLOR = QColor::fromRgbF(0.6f, 0.6f, 0.6f);

namespace {

// A clock this long is far past any match; it only keeps a hostile value printable.
constexpr double MAX_CLOCK_SECONDS = 359999.0;

// Building and refreshing both get their style here, so show_look can compare the strings to tell
// whether anything changed. Red at 12 pixels gives "color: #ff0000; font-size: 12px;"; alpha is
// dropped.
QString label_style(const QColor& color, int font_px)
{
    return QStringLiteral("color: %1; font-size: %2px;").arg(color.name(QColor::HexRgb)).arg(font_px);
}

QLabel* make_label(const QString& name, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Server texts land here: never read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A min_width of 0 means no fixed column: the cell keeps its natural width and default alignment.
// A positive one also centres the text, which keeps the number columns lined up from row to row.
QLabel* make_cell(const QString& name, const QString& text, const QColor& color, int font_px, int min_width,
                  QWidget* row)
{
    QLabel* cell = make_label(name, row);
    cell->setText(text);
    cell->setStyleSheet(label_style(color, font_px));
    cell->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (min_width > 0) {
        cell->setMinimumWidth(min_width);
        cell->setAlignment(Qt::AlignCenter);
    }
    return cell;
}

// The box layout of a container, made when it has none; nullptr when it has another kind.
QBoxLayout* box_layout_of(QWidget* container)
{
    if (!container) {
        return nullptr;
    }
    if (!container->layout()) {
        // The constructor installs the layout on the container, so the lookup below finds it, and
        // so does the next call.
        new QVBoxLayout(container);
    }
    return qobject_cast<QBoxLayout*>(container->layout());
}

}  // namespace

TabScoreboard::TabScoreboard(const ScoreboardNodes& nodes, const ArenaMatchState& state, TextLookup text)
    : _nodes(nodes), _state(state), _text(std::move(text))
{
}

QString TabScoreboard::text(const QString& key) const
{
    return _text ? _text(key) : key;
}

void TabScoreboard::set_shown(QWidget* widget, bool shown)
{
    if (widget) {
        widget->setVisible(shown);
    }
}

// Asks for the overlay's own hide flag, not for real visibility: an overlay that was shown under a
// hidden parent still counts as open and keeps being refreshed.
bool TabScoreboard::is_open() const
{
    return _nodes.overlay && !_nodes.overlay->isHidden();
}

void TabScoreboard::show_tab_scoreboard()
{
    if (_state.is_match_ended()) {
        return;
    }
    set_shown(_nodes.post_match_header, false);
    set_shown(_nodes.post_match_footer, false);
    set_shown(_nodes.footer_hint, true);
    // Must come before the refresh, which returns early while the overlay is hidden.
    set_shown(_nodes.overlay, true);
    update_tab_scoreboard();
}

void TabScoreboard::hide_tab_scoreboard()
{
    // Letting go of TAB after the match has ended must not close the result.
    if (_state.is_match_ended()) {
        return;
    }
    set_shown(_nodes.overlay, false);
}

void TabScoreboard::enter_post_match()
{
    set_shown(_nodes.overlay, true);
    set_shown(_nodes.footer_hint, false);
    set_shown(_nodes.post_match_header, true);
    set_shown(_nodes.post_match_footer, true);
}

// Hides the overlay directly, because hide_tab_scoreboard refuses for as long as the state reports
// an ended match.
void TabScoreboard::leave_post_match()
{
    set_shown(_nodes.post_match_header, false);
    set_shown(_nodes.post_match_footer, false);
    set_shown(_nodes.footer_hint, true);
    set_shown(_nodes.overlay, false);
}

void TabScoreboard::keep_open()
{
    set_shown(_nodes.overlay, true);
}

void TabScoreboard::set_text_color(QLabel* label, const QString& text, const QColor& color)
{
    if (!label) {
        return;
    }
    label->setText(text);
    // The sheet holds the colour alone and replaces whatever sheet the label had before.
    const QString style = QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb));
    if (label->styleSheet() != style) {
        label->setStyleSheet(style);
    }
}

void TabScoreboard::set_winner_banner(const QString& text, const QColor& color)
{
    set_text_color(_nodes.winner_banner, text, color);
}

void TabScoreboard::set_post_match_status(const QString& text, const QColor& color)
{
    set_text_color(_nodes.post_match_status_label, text, color);
}

QString TabScoreboard::time_info_text(double time_rem)
{
    // The finite check comes first because NaN would pass through the clamp and has no valid
    // conversion to int. Infinity shows 00:00 too, not the upper limit.
    const double clamped = std::isfinite(time_rem) ? std::clamp(time_rem, 0.0, MAX_CLOCK_SECONDS) : 0.0;
    // Fractions are cut, not rounded: 125.9 becomes 125 and shows as 02:05. Minutes may pass 59,
    // as there is no hour part.
    const int whole = int(clamped);
    return SafeFormat::format(QStringLiteral("⏱\uFE0F %02d:%02d"), {whole / 60, whole % 60});
}

// Removes every direct child widget, whether or not it is a "Row". The search returns its own
// list, so deleting children inside the loop does not disturb it.
void TabScoreboard::clear_rows(QWidget* list)
{
    // Rows are freed at once, not at a later deletion, so none from before shows after the refresh.
    const QList<QWidget*> rows = list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* row : rows) {
        delete row;
    }
}

void TabScoreboard::update_tab_scoreboard()
{
    // Both lists are needed: with one missing, the score and the clock stay as they were too.
    if (!is_open() || !_nodes.penguins_list || !_nodes.seals_list) {
        return;
    }
    if (_nodes.score_info) {
        _nodes.score_info->setText(
            SafeFormat::format(text(QStringLiteral("arena_score_info")), {_state.latest_score_a(), _state.latest_score_b()}));
    }
    if (_nodes.time_info) {
        _nodes.time_info->setText(time_info_text(_state.latest_time_rem()));
    }

    // A copy of our own, so it can be sorted and its entries moved out below without touching the
    // match state.
    std::vector<TickPlayerState> players = _state.latest_players();
    // Stable, so players with equal kills keep their order from the tick and don't swap places
    // between refreshes: kills of 3, 5, 3 become 5, 3, 3 with the earlier 3 still ahead.
    std::stable_sort(players.begin(), players.end(),
                     [](const TickPlayerState& a, const TickPlayerState& b) { return a.kills > b.kills; });
    std::vector<TickPlayerState> penguins;
    std::vector<TickPlayerState> seals;
    // Any team other than Penguins lands in the seals list.
    for (TickPlayerState& player : players) {
        (player.team == TeamId::Penguins ? penguins : seals).push_back(std::move(player));
    }
    fill_list(_nodes.penguins_list, penguins);
    fill_list(_nodes.seals_list, seals);
}

// Reuses the rows when their number fits and otherwise rebuilds the whole list. Rows are matched
// by position, not by player, so a row may show somebody else after a change in the ranking.
void TabScoreboard::fill_list(QWidget* list, const std::vector<TickPlayerState>& players) const
{
    QBoxLayout* layout = box_layout_of(list);
    std::vector<QWidget*> rows;
    // Goes by layout order, which is the order on screen. With a layout of another kind the loop
    // is skipped and no row is found.
    for (int i = 0; layout && i < layout->count(); ++i) {
        QWidget* row = layout->itemAt(i)->widget();
        if (row && row->objectName() == QLatin1String("Row")) {
            rows.push_back(row);
        }
    }
    // The same number of rows, and nothing else in the list: each row takes its new look in place.
    const qsizetype children = list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size();
    // The child count catches widgets that are not rows: three rows plus a placeholder make four
    // children for three players, so the list is cleared and rebuilt.
    if (rows.size() == players.size() && size_t(children) == rows.size()) {
        for (size_t i = 0; i < rows.size(); ++i) {
            show_look(rows[i], look_of(players[i]));
        }
        return;
    }
    clear_rows(list);
    for (const TickPlayerState& player : players) {
        QWidget* row = create_scoreboard_row(player);
        row->setParent(list);
        if (layout) {
            layout->addWidget(row);
        }
        // A widget given a new parent stays hidden until it is shown, even under a visible list.
        row->show();
    }
}

TabScoreboard::RowLook TabScoreboard::look_of(const TickPlayerState& player) const
{
    const QString& own_id = _state.local_player_id();
    // An empty id never matches, so while the local id is still empty, players without one are not
    // marked as our own.
    const bool own = !player.id.isEmpty() && player.id == own_id;
    QString name = player.name;
    QColor name_color = NAME_COLOR;
    // Own comes before bot: the local player gets the star and the suffix even when flagged as a
    // bot.
    if (own) {
        name = QStringLiteral("⭐ ") + player.name + text(QStringLiteral("arena_you_suffix"));
        name_color = OWN_NAME_COLOR;
    } else if (player.bot) {
        name = player.name + QStringLiteral(" [BOT]");
        name_color = BOT_NAME_COLOR;
    }
    const bool alive = player.hp > 0;
    const QString status =
        alive ? SafeFormat::format(QStringLiteral("🟢 %d HP"), {player.hp}) : text(QStringLiteral("arena_status_dead"));
    return {name, name_color, status, alive, player.kills, player.deaths};
}

// The names double as the object names by which show_look finds the labels again. Name has to stay
// first, because create_scoreboard_row gives the stretch to the first cell.
std::array<TabScoreboard::CellLook, 4> TabScoreboard::cells_of(const RowLook& look)
{
    return {{{QStringLiteral("Name"), look.name, look.name_color, NAME_FONT_PX, 0},
             {QStringLiteral("Status"), look.status, look.alive ? ALIVE_COLOR : DEAD_COLOR, STATUS_FONT_PX,
              STATUS_MIN_WIDTH},
             {QStringLiteral("Kills"), QString::number(look.kills), KILLS_COLOR, NUMBER_FONT_PX, NUMBER_MIN_WIDTH},
             {QStringLiteral("Deaths"), QString::number(look.deaths), DEATHS_COLOR, NUMBER_FONT_PX,
              NUMBER_MIN_WIDTH}}};
}

QWidget* TabScoreboard::create_scoreboard_row(const TickPlayerState& player) const
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("Row"));
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (const CellLook& cell : cells_of(look_of(player))) {
        // The name takes the room the numbers leave.
        cells->addWidget(make_cell(cell.name, cell.text, cell.color, cell.font_px, cell.min_width, row), first ? 1 : 0);
        first = false;
    }
    return row;
}

void TabScoreboard::show_look(QWidget* row, const RowLook& look)
{
    for (const CellLook& cell : cells_of(look)) {
        // Only direct children are searched; a cell the row lacks is skipped.
        if (auto* label = row->findChild<QLabel*>(cell.name, Qt::FindDirectChildrenOnly)) {
            label->setText(cell.text);
            const QString style = label_style(cell.color, cell.font_px);
            if (label->styleSheet() != style) {
                label->setStyleSheet(style);
            }
        }
    }
}

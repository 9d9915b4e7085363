#include "arena/TabScoreboard.h"

#include "engine/layout/NodePath.h"
#include "ui/SafeFormat.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

const QColor TabScoreboard::OWN_NAME_COLOR = QColor::fromRgbF(1.0f, 0.88f, 0.25f);
const QColor TabScoreboard::BOT_NAME_COLOR = QColor::fromRgbF(0.75f, 0.85f, 0.95f);
const QColor TabScoreboard::NAME_COLOR = QColor::fromRgbF(0.95f, 0.95f, 0.95f);
const QColor TabScoreboard::ALIVE_COLOR = QColor::fromRgbF(0.3f, 0.9f, 0.4f);
const QColor TabScoreboard::DEAD_COLOR = QColor::fromRgbF(0.9f, 0.3f, 0.3f);
const QColor TabScoreboard::KILLS_COLOR = QColor::fromRgbF(0.3f, 0.9f, 0.4f);
const QColor TabScoreboard::DEATHS_COLOR = QColor::fromRgbF(0.6f, 0.6f, 0.6f);

namespace {

// The card of the window, and the older single panel some layouts have instead.
const QString CARD = QStringLiteral("Center/Card/Margin/VBox/");
const QString PANEL = QStringLiteral("Panel/");

// A clock this long is far past any match; it only keeps a hostile value printable.
constexpr double MAX_CLOCK_SECONDS = 359999.0;

QWidget* find_widget(QWidget* root, const QString& card_path, const QString& panel_path)
{
    return NodePath::find_either<QWidget>(root, CARD + card_path, PANEL + panel_path);
}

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
        new QVBoxLayout(container);
    }
    return qobject_cast<QBoxLayout*>(container->layout());
}

int index_in(QBoxLayout* layout, QWidget* widget, int fallback)
{
    const int index = widget ? layout->indexOf(widget) : -1;
    return index >= 0 ? index : fallback;
}

}  // namespace

TabScoreboard::TabScoreboard(QWidget* overlay, Inputs inputs) : _overlay(overlay), _inputs(std::move(inputs))
{
    if (!_overlay) {
        return;
    }
    find_nodes();
    build_missing_nodes();
}

void TabScoreboard::find_nodes()
{
    _card = NodePath::find_either<QWidget>(_overlay, CARD.chopped(1), PANEL.chopped(1));
    _title = find_widget(_overlay, QStringLiteral("HeaderBar/Title"), QStringLiteral("TitleLabel"));
    _score_info = NodePath::find<QLabel>(_overlay, CARD + QStringLiteral("HeaderBar/ScoreInfo"));
    _time_info = NodePath::find<QLabel>(_overlay, CARD + QStringLiteral("HeaderBar/TimeInfo"));
    _post_header = NodePath::find<QWidget>(_overlay, CARD + QStringLiteral("PostMatchHeader"));
    _winner_banner = NodePath::find<QLabel>(_overlay, CARD + QStringLiteral("PostMatchHeader/WinnerBanner"));
    _post_subtitle =
        find_widget(_overlay, QStringLiteral("PostMatchHeader/PostMatchSubtitle"), QStringLiteral("SubtitleLabel"));
    _penguins_list = find_widget(_overlay, QStringLiteral("ColumnsHBox/TeamPenguinsPanel/Margin/VBox/List"),
                                 QStringLiteral("Columns/PenguinsColumn/Rows"));
    _seals_list = find_widget(_overlay, QStringLiteral("ColumnsHBox/TeamSealsPanel/Margin/VBox/List"),
                              QStringLiteral("Columns/SealsColumn/Rows"));
    _footer_hint = find_widget(_overlay, QStringLiteral("FooterHint"), QStringLiteral("FooterHint"));
    _post_footer = NodePath::find<QWidget>(_overlay, CARD + QStringLiteral("PostMatchFooter"));
    _post_status = NodePath::find<QLabel>(_overlay, CARD + QStringLiteral("PostMatchFooter/PostMatchStatusLabel"));
    _post_leave_button = find_widget(_overlay, QStringLiteral("PostMatchFooter/PostMatchLeaveBtn"),
                                     QStringLiteral("PostLeaveButton"));
}

// A layout without the card's pieces gets them here, in the card's order: title, score and clock,
// post-match header, team columns, footer hint, post-match footer.
void TabScoreboard::build_missing_nodes()
{
    QBoxLayout* card_layout = box_layout_of(_card ? _card.data() : _overlay.data());
    if (!card_layout) {
        return;
    }
    QWidget* card = card_layout->parentWidget();

    if (!_score_info && !_time_info) {
        auto* bar = new QWidget(card);
        bar->setObjectName(QStringLiteral("HeaderBar"));
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(0, 0, 0, 0);
        _score_info = make_label(QStringLiteral("ScoreInfo"), bar);
        _time_info = make_label(QStringLiteral("TimeInfo"), bar);
        _time_info->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(_score_info, 1);
        row->addWidget(_time_info);
        card_layout->insertWidget(index_in(card_layout, _title, -1) + 1, bar);
    }

    if (!_post_header) {
        auto* header = new QWidget(card);
        header->setObjectName(QStringLiteral("PostMatchHeader"));
        auto* column = new QVBoxLayout(header);
        column->setContentsMargins(0, 0, 0, 0);
        _winner_banner = make_label(QStringLiteral("WinnerBanner"), header);
        _winner_banner->setAlignment(Qt::AlignCenter);
        column->addWidget(_winner_banner);
        const int at = index_in(card_layout, _post_subtitle, index_in(card_layout, _time_info, -1) + 1);
        if (_post_subtitle && card_layout->indexOf(_post_subtitle) >= 0) {
            // The subtitle belongs to the result header: it shows and hides with it.
            card_layout->removeWidget(_post_subtitle);
            column->addWidget(_post_subtitle);
            _post_subtitle->setVisible(true);
        }
        card_layout->insertWidget(at, header);
        header->setVisible(false);
        _post_header = header;
    }

    if (!_post_footer) {
        auto* footer = new QWidget(card);
        footer->setObjectName(QStringLiteral("PostMatchFooter"));
        auto* row = new QHBoxLayout(footer);
        row->setContentsMargins(0, 0, 0, 0);
        _post_status = make_label(QStringLiteral("PostMatchStatusLabel"), footer);
        row->addWidget(_post_status, 1);
        const int at = index_in(card_layout, _post_leave_button, card_layout->count());
        if (_post_leave_button && card_layout->indexOf(_post_leave_button) >= 0) {
            card_layout->removeWidget(_post_leave_button);
            row->addWidget(_post_leave_button);
            _post_leave_button->setVisible(true);
        }
        card_layout->insertWidget(at, footer);
        footer->setVisible(false);
        _post_footer = footer;
    }
}

QString TabScoreboard::text(const QString& key) const
{
    return _inputs.text ? _inputs.text(key) : key;
}

void TabScoreboard::set_shown(QWidget* widget, bool shown)
{
    if (widget) {
        widget->setVisible(shown);
    }
}

bool TabScoreboard::is_open() const
{
    return _overlay && !_overlay->isHidden();
}

void TabScoreboard::show_tab_scoreboard()
{
    if (_inputs.is_match_ended && _inputs.is_match_ended()) {
        return;
    }
    set_shown(_post_header, false);
    set_shown(_post_footer, false);
    set_shown(_footer_hint, true);
    set_shown(_overlay, true);
    update_tab_scoreboard();
}

void TabScoreboard::hide_tab_scoreboard()
{
    if (_inputs.is_match_ended && _inputs.is_match_ended()) {
        return;
    }
    set_shown(_overlay, false);
}

void TabScoreboard::enter_post_match()
{
    set_shown(_overlay, true);
    set_shown(_footer_hint, false);
    set_shown(_post_header, true);
    set_shown(_post_footer, true);
}

void TabScoreboard::leave_post_match()
{
    set_shown(_post_header, false);
    set_shown(_post_footer, false);
    set_shown(_footer_hint, true);
    set_shown(_overlay, false);
}

void TabScoreboard::keep_open()
{
    set_shown(_overlay, true);
}

void TabScoreboard::set_winner_banner(const QString& text, const QColor& color)
{
    if (_winner_banner) {
        _winner_banner->setText(text);
        _winner_banner->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb)));
    }
}

void TabScoreboard::set_post_match_status(const QString& text, const QColor& color)
{
    if (_post_status) {
        _post_status->setText(text);
        _post_status->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb)));
    }
}

QString TabScoreboard::time_info_text(double time_rem)
{
    const double clamped = std::isfinite(time_rem) ? std::clamp(time_rem, 0.0, MAX_CLOCK_SECONDS) : 0.0;
    const int whole = int(clamped);
    return SafeFormat::format(QStringLiteral("⏱\uFE0F %02d:%02d"), {whole / 60, whole % 60});
}

void TabScoreboard::clear_rows(QWidget* list)
{
    // Rows are freed at once, never reused, so a stale row cannot outlive the refresh.
    const QList<QWidget*> rows = list->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* row : rows) {
        delete row;
    }
}

void TabScoreboard::update_tab_scoreboard()
{
    if (!is_open() || !_penguins_list || !_seals_list) {
        return;
    }
    const Snapshot snapshot = _inputs.snapshot ? _inputs.snapshot() : Snapshot{};
    if (_score_info) {
        _score_info->setText(
            SafeFormat::format(text(QStringLiteral("arena_score_info")), {snapshot.score_a, snapshot.score_b}));
    }
    if (_time_info) {
        _time_info->setText(time_info_text(snapshot.time_rem));
    }

    clear_rows(_penguins_list);
    clear_rows(_seals_list);

    std::vector<TickPlayerState> players = snapshot.players;
    std::stable_sort(players.begin(), players.end(),
                     [](const TickPlayerState& a, const TickPlayerState& b) { return a.kills > b.kills; });
    QBoxLayout* penguins = box_layout_of(_penguins_list);
    QBoxLayout* seals = box_layout_of(_seals_list);
    for (const TickPlayerState& player : players) {
        QBoxLayout* list = player.team == 1 ? penguins : seals;
        QWidget* parent = player.team == 1 ? _penguins_list.data() : _seals_list.data();
        QWidget* row = create_scoreboard_row(player);
        row->setParent(parent);
        if (list) {
            list->addWidget(row);
        }
        row->show();
    }
}

QWidget* TabScoreboard::create_scoreboard_row(const TickPlayerState& player) const
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("Row"));
    row->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 0, 0, 0);

    const QString own_id = _inputs.local_player_id ? _inputs.local_player_id() : QString();
    const bool own = !player.id.isEmpty() && player.id == own_id;
    QString name = player.name;
    QColor name_color = NAME_COLOR;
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

    cells->addWidget(make_cell(QStringLiteral("Name"), name, name_color, NAME_FONT_PX, 0, row), 1);
    cells->addWidget(make_cell(QStringLiteral("Status"), status, alive ? ALIVE_COLOR : DEAD_COLOR, STATUS_FONT_PX,
                               STATUS_MIN_WIDTH, row));
    cells->addWidget(make_cell(QStringLiteral("Kills"), QString::number(player.kills), KILLS_COLOR, NUMBER_FONT_PX,
                               NUMBER_MIN_WIDTH, row));
    cells->addWidget(make_cell(QStringLiteral("Deaths"), QString::number(player.deaths), DEATHS_COLOR,
                               NUMBER_FONT_PX, NUMBER_MIN_WIDTH, row));
    return row;
}

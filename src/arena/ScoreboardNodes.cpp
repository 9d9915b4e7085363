/*
 * Resolves the score board's widgets from fixed paths below the overlay into one struct of guarded
 * pointers. A path that leads nowhere, or to a widget of another type, leaves its member null
 * instead of failing, so a renamed node shows up as a part that is no longer updated.
 */
#include "arena/ScoreboardNodes.h"

#include "engine/layout/NodePath.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace {

// The prefixes are joined by plain concatenation, so each must keep its trailing slash. The Seals'
// list, for example, is at Center/Card/Margin/VBox/ColumnsHBox/TeamSealsPanel/Margin/VBox/List.
const QString CARD = QStringLiteral("Center/Card/Margin/VBox/");
const QString PENGUINS = QStringLiteral("ColumnsHBox/TeamPenguinsPanel/Margin/VBox/");
const QString SEALS = QStringLiteral("ColumnsHBox/TeamSealsPanel/Margin/VBox/");

}  // namespace

ScoreboardNodes ScoreboardNodes::find(QWidget* overlay)
{
    ScoreboardNodes n;
    n.overlay = overlay;
    if (!overlay) {
        return n;
    }
    const auto at = [overlay](const QString& path) { return NodePath::find(overlay, CARD + path); };
    // qobject_cast gives null both for a null object and for one of another type, so the lookup
    // needs no checks of its own.
    const auto label = [&at](const QString& path) { return qobject_cast<QLabel*>(at(path)); };
    const auto widget = [&at](const QString& path) { return qobject_cast<QWidget*>(at(path)); };
    n.title = label(QStringLiteral("HeaderBar/Title"));
    n.score_info = label(QStringLiteral("HeaderBar/ScoreInfo"));
    n.time_info = label(QStringLiteral("HeaderBar/TimeInfo"));
    n.post_match_header = widget(QStringLiteral("PostMatchHeader"));
    n.winner_banner = label(QStringLiteral("PostMatchHeader/WinnerBanner"));
    n.post_match_subtitle = label(QStringLiteral("PostMatchHeader/PostMatchSubtitle"));
    n.penguins_header = label(PENGUINS + QStringLiteral("TeamHeader"));
    n.penguins_player_head = label(PENGUINS + QStringLiteral("ColsHeader/HPlayer"));
    n.penguins_status_head = label(PENGUINS + QStringLiteral("ColsHeader/HStatus"));
    n.penguins_list = widget(PENGUINS + QStringLiteral("List"));
    n.seals_header = label(SEALS + QStringLiteral("TeamHeader"));
    n.seals_player_head = label(SEALS + QStringLiteral("ColsHeader/HPlayer"));
    n.seals_status_head = label(SEALS + QStringLiteral("ColsHeader/HStatus"));
    n.seals_list = widget(SEALS + QStringLiteral("List"));
    n.footer_hint = label(QStringLiteral("FooterHint"));
    n.post_match_footer = widget(QStringLiteral("PostMatchFooter"));
    n.post_match_status_label = label(QStringLiteral("PostMatchFooter/PostMatchStatusLabel"));
    // Cast to the common base class of Qt's buttons, so the kind of button in the layout may
    // change.
    n.post_match_leave_button = qobject_cast<QAbstractButton*>(at(QStringLiteral("PostMatchFooter/PostMatchLeaveBtn")));
    return n;
}

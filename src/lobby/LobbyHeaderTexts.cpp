/*
 * Turns lobby values such as names, win counts and levels into ready-to-show Turkish or English
 * texts. Nothing is stored: each method works from its arguments alone, and is_tr picks the
 * language where the text depends on one. display_nickname leans on cluster_ends to cut long
 * names, and stats_line on win_rate for its percentage.
 */
#include "lobby/LobbyHeaderTexts.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// Where each of the first `count` grapheme clusters of text ends, as offsets into it.
QList<qsizetype> cluster_ends(const QString& text, int count)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at offset 0, so its first boundary is already the end of the first
    // cluster; a negative result means the text has run out.
    while (ends.size() < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0) {
            break;
        }
        ends.append(next);
    }
    return ends;
}

}  // namespace

QString LobbyHeaderTexts::display_nickname(const QString& raw_name, bool is_tr)
{
    const QString name = raw_name.trimmed();
    if (name.isEmpty()) {
        return is_tr ? QStringLiteral("Misafir Oyuncu") : QStringLiteral("Guest Player");
    }
    // One end more than may be shown is enough to recognise a long name without walking the rest
    // of it.
    const QList<qsizetype> ends = cluster_ends(name, MAX_SHOWN_NICKNAME_CHARS + 1);
    if (ends.size() <= MAX_SHOWN_NICKNAME_CHARS) {
        return name;
    }
    // Index 14 holds the end of the 15th cluster, so a name of 17 clusters keeps 15.
    return name.left(ends.at(MAX_SHOWN_NICKNAME_CHARS - 2)) + QStringLiteral("...");
}

int LobbyHeaderTexts::win_rate(int won, int played)
{
    if (played <= 0) {
        return 0;
    }
    // Widened before the multiplication so that large win counts do not overflow int; 2 of 3 gives
    // 200 / 3 = 66.
    return int(qint64(won) * 100 / qint64(played));
}

QString LobbyHeaderTexts::stats_line(int won, int played, bool is_tr)
{
    const int rate = win_rate(won, played);
    // In the Turkish text the first % of %%3 stays as the sign before the number: 66 reads %66.
    return is_tr ? QStringLiteral("🏆 %1 Galibiyet / %2 Maç (%%3 Kazanma)").arg(won).arg(played).arg(rate)
                 : QStringLiteral("🏆 %1 Wins / %2 Matches (%3% Win Rate)").arg(won).arg(played).arg(rate);
}

QString LobbyHeaderTexts::level_title(int level, bool is_tr)
{
    return (is_tr ? QStringLiteral("🎖\uFE0F Seviye %1") : QStringLiteral("🎖\uFE0F Level %1")).arg(level);
}

QString LobbyHeaderTexts::next_level_hint(int wins_needed, bool is_tr)
{
    return (is_tr ? QStringLiteral("Sonraki seviyeye: %1 galibiyet kaldı")
                  : QStringLiteral("Next level: %1 more wins needed"))
        .arg(wins_needed);
}

int LobbyHeaderTexts::level_progress(int won)
{
    // The added WINS_PER_LEVEL lifts a negative remainder: 7 gives 2, and -1 gives -1 + 5 = 4.
    return ((won % WINS_PER_LEVEL) + WINS_PER_LEVEL) % WINS_PER_LEVEL;
}

QString LobbyHeaderTexts::level_badge(int level)
{
    return QStringLiteral("LVL %1").arg(level);
}

QString LobbyHeaderTexts::online_count(int count, bool is_tr)
{
    return (is_tr ? QStringLiteral("🟢 %1 Oyuncu") : QStringLiteral("🟢 %1 Players")).arg(std::max(1, count));
}

QString LobbyHeaderTexts::bell(int unread)
{
    return unread > 0 ? QStringLiteral("🔔 %1").arg(unread) : QStringLiteral("🔔");
}

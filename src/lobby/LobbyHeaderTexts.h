#pragma once
// The texts the lobby header and its profile menu show, as rules on the values they are made of.

#include <QString>

class LobbyHeaderTexts {
public:
    LobbyHeaderTexts() = delete;

    // Names longer than this many characters are cut to one less than it, with "...".
    static constexpr int MAX_SHOWN_NICKNAME_CHARS = 16;
    static constexpr int WINS_PER_LEVEL = 5;

    // Trimmed; blank gives the guest name; past 16 characters the first 15 and "...". Characters
    // are what a reader sees (grapheme clusters), so no letter, accent or emoji is ever cut in two.
    static QString display_nickname(const QString& raw_name, bool is_tr);
    // Won / played × 100 in whole numbers, cut toward zero; 0 without matches.
    static int win_rate(int won, int played);
    static QString stats_line(int won, int played, bool is_tr);
    static QString level_title(int level, bool is_tr);
    static QString next_level_hint(int wins_needed, bool is_tr);
    // Wins toward the next level, out of WINS_PER_LEVEL.
    static int level_progress(int won);
    static QString level_badge(int level);
    // At least 1: the player looking at the badge is online.
    static QString online_count(int count, bool is_tr);
    static QString bell(int unread);
};

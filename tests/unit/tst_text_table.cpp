// The text table as data (every key in both languages, matching placeholders, no empty texts)
// and the safe formatter that fills its patterns.

#include "ui/SafeFormat.h"
#include "ui/TextTable.h"

#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <optional>

namespace {

// Every key the screens use, grouped by the area its first word names.
const char* const KEYS[] = {
    // lang (2)
    "lang_btn", "lang_badge",
    // auth (32)
    "auth_subtitle", "auth_team_penguins", "auth_team_seals", "auth_nick_prompt", "auth_nick_placeholder",
    "auth_random_btn", "auth_google_login_btn", "auth_guest_login_btn", "auth_or_guest", "auth_guest_hint",
    "auth_or_phone", "auth_request_otp_btn", "auth_otp_prompt", "auth_verify_otp_btn", "auth_resend_timer",
    "auth_resend_ready", "auth_resend_btn", "auth_back_phone_btn", "auth_profile_prompt",
    "auth_save_profile_btn", "auth_back_login_btn", "auth_server_online", "auth_status_connecting",
    "auth_err_invalid_phone", "auth_status_sending_otp", "auth_status_otp_sent", "auth_status_debug_otp",
    "auth_err_sms_failed", "auth_err_conn", "auth_err_invalid_otp", "auth_status_verifying_otp",
    "auth_err_otp_expired",
    // auth, the server badge's two other states (2)
    "auth_server_checking", "auth_server_offline",
    // menu (22)
    "menu_edit_nick_btn", "menu_server_connected", "menu_server_disconnected", "menu_tab_lobby",
    "menu_tab_map", "menu_active_arenas", "menu_refresh_btn", "menu_create_room_btn", "menu_quick_play_btn",
    "menu_choose_hero", "menu_penguin_selected", "menu_penguin_unselected", "menu_seal_selected",
    "menu_seal_unselected", "menu_active_hero_penguin", "menu_active_hero_seal", "menu_no_rooms",
    "menu_search_placeholder", "menu_no_search_results", "menu_lazy_loading_more", "menu_fallback_room_1",
    "menu_fallback_room_2",
    // store (7)
    "store_cat_all", "store_cat_head", "store_cat_glasses", "store_cat_scarf", "store_cat_costume",
    "store_cat_weapon", "store_empty_category",
    // maps (2)
    "maps_tab_header", "maps_tab_subtitle",
    // map (18)
    "map_badge_playable", "map_badge_coming_soon", "map_card_inspect_btn", "map_card_create_btn",
    "map_modal_title", "map_modal_close_btn", "map_modal_create_room", "map_modal_coming_soon_btn",
    "map_modal_coming_soon_desc", "map_title", "map_desc", "map_stat_grid", "map_stat_layout",
    "map_stat_cover", "map_stat_ramps", "map_stat_players", "map_stat_physics", "map_stat_weapon",
    // modal (26)
    "modal_map_select_prompt", "modal_create_title", "modal_create_subtitle", "modal_room_name_prompt",
    "modal_room_name_placeholder", "modal_random_name_btn", "modal_bots_prompt", "modal_preset_0",
    "modal_preset_2", "modal_preset_4", "modal_preset_6", "modal_bot_count_0", "modal_bot_hint_0",
    "modal_bot_count_low", "modal_bot_hint_low", "modal_bot_count_high", "modal_bot_hint_high",
    "modal_cancel_btn", "modal_create_confirm_btn", "modal_default_room_nobots", "modal_default_room_battle",
    "modal_nick_title", "modal_nick_prompt", "modal_nick_placeholder", "modal_nick_err_empty",
    "modal_save_btn",
    // card (6)
    "card_join_btn", "card_full_btn", "card_penguin_btn", "card_seal_btn", "card_joining_btn",
    "card_spectate_btn",
    // arena (39)
    "arena_leave_lobby", "arena_team_penguins", "arena_team_seals", "arena_touch_on", "arena_touch_off",
    "arena_net_connected", "arena_net_connecting", "arena_net_disconnected", "arena_btn_fire",
    "arena_btn_jump", "arena_aim_hint", "arena_eliminated", "arena_respawn_timer", "arena_victory_short",
    "arena_match_result", "arena_penguins_title", "arena_seals_title", "arena_auto_return",
    "arena_rejoin_penguin", "arena_rejoin_seal", "arena_return_lobby", "arena_post_leave_lobby",
    "arena_win_penguins_victory", "arena_win_penguins_defeat", "arena_win_seals_victory",
    "arena_win_seals_defeat", "arena_win_draw", "arena_post_subtitle", "arena_scoreboard_title",
    "arena_score_info", "arena_header_penguins", "arena_header_seals", "arena_col_player", "arena_col_status",
    "arena_you_suffix", "arena_status_dead", "arena_tab_footer_hint", "arena_post_status_scores",
    "arena_post_status_starting",
    // hb (2)
    "hb_team_penguin", "hb_team_seal"
};

// The placeholders of a pattern in order ("%d", "%s", "%.1f"); nothing when the pattern holds a
// '%' that is none of these and not "%%", since a caller could not fill it.
std::optional<QStringList> placeholders_of(const QString& text)
{
    // None of the three is the start of another, so the order in which they are tried has no
    // effect on the match.
    static const QStringList KNOWN{QStringLiteral("%.1f"), QStringLiteral("%d"), QStringLiteral("%s")};
    QStringList found;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'%') {
            continue;
        }
        if (text.mid(i, 2) == QLatin1String("%%")) {
            // Steps over the second '%' of the pair. Otherwise "100%% %d" would look at that '%'
            // again, find a blank after it and give up on the whole pattern.
            ++i;
            continue;
        }
        bool matched = false;
        for (const QString& known : KNOWN) {
            // mid() returns a shorter text near the end, so a '%' in last position matches nothing
            // instead of reading past the text.
            if (text.mid(i, known.size()) == known) {
                found.append(known);
                // One less than the length, as the loop's own ++i adds the last step: "%.1f" at 0
                // moves i to 3, and the search goes on at 4.
                i += known.size() - 1;
                matched = true;
                break;
            }
        }
        if (!matched) {
            // One unknown '%' voids the whole pattern, even when the placeholders before it were
            // fine: "%d of %5d" gives nothing, not a list of one.
            return std::nullopt;
        }
    }
    // An empty list is a proper answer for a text without placeholders and differs from the
    // nullopt above.
    return found;
}

// Builds one argument per placeholder, in the same order. No value contains a '%', so a '%' found
// in the formatted text can only come from the pattern.
QVariantList sample_values(const QStringList& placeholders)
{
    QVariantList values;
    for (const QString& p : placeholders) {
        if (p == QLatin1String("%d")) {
            values.append(7);
        } else if (p == QLatin1String("%s")) {
            values.append(QStringLiteral("x"));
        } else {
            // Reached for "%.1f" alone, as placeholders_of() returns no other kind.
            values.append(2.5);
        }
    }
    return values;
}

}  // namespace

// Qt Test calls the private slots as tests. A slot ending in _data first fills the rows for its
// namesake, which then runs once per row and takes its columns with QFETCH by name and type.
class TestTextTable : public QObject {
    Q_OBJECT

private slots:
    void every_key_reads_in_both_languages_data();
    void every_key_reads_in_both_languages();
    void table_holds_exactly_the_listed_keys();
    void exact_texts_data();
    void exact_texts();
    void safe_format_data();
    void safe_format();
};

void TestTextTable::every_key_reads_in_both_languages_data()
{
    QTest::addColumn<QString>("key");
    for (const char* key : KEYS) {
        // The key is also the row's name, so a failure names the key at once.
        QTest::newRow(key) << QString::fromLatin1(key);
    }
}

void TestTextTable::every_key_reads_in_both_languages()
{
    QFETCH(QString, key);
    // Asks for at least two words. Digits may appear from the second word on, as in
    // "modal_preset_0", but the first word is letters only.
    static const QRegularExpression SNAKE_CASE(QStringLiteral("^[a-z]+(_[a-z0-9]+)+$"));
    QVERIFY(SNAKE_CASE.match(key).hasMatch());

    const TextTable::Translations& table = TextTable::translations();
    // Set by the first pass of the loop and compared by the second, which is why "tr" has to come
    // before "en" for the name to hold.
    std::optional<QStringList> turkish_placeholders;
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en")}) {
        const auto texts = table.constFind(lang);
        QVERIFY(texts != table.constEnd());
        // Checked apart from the text, since value() answers a missing key with an empty text and
        // the failure would then read like a blank translation.
        QVERIFY2(texts->contains(key), qPrintable(lang));
        const QString text = texts->value(key);
        QVERIFY2(!text.trimmed().isEmpty(), qPrintable(lang));
        QVERIFY2(!text.contains(u'\n'), qPrintable(lang));

        const std::optional<QStringList> placeholders = placeholders_of(text);
        QVERIFY2(placeholders.has_value(), qPrintable(lang + QLatin1String(": ") + text));
        if (!turkish_placeholders) {
            turkish_placeholders = placeholders;
        } else {
            // Compares kinds and order, not just the number. Values are filled in by position, so
            // "%s %d" against "%d %s" would put them in the wrong places in one language.
            QCOMPARE(*placeholders, *turkish_placeholders);
        }
        // Filled with one value per placeholder, nothing of a placeholder is left.
        QVERIFY(!SafeFormat::format(text, sample_values(*placeholders)).contains(u'%'));
    }
}

// The row test above finds a listed key that the table lacks. This one also finds a key that the
// table has and the list does not, so a new text has to be entered in both.
void TestTextTable::table_holds_exactly_the_listed_keys()
{
    QStringList listed;
    for (const char* key : KEYS) {
        listed.append(QString::fromLatin1(key));
    }
    listed.sort();
    // Counted before duplicates are removed. Together with the next check it proves 158 different
    // keys, so the number changes whenever a key is added or dropped.
    QCOMPARE(listed.size(), 158);
    // removeDuplicates() returns how many entries it took out; 0 means that no key is listed
    // twice.
    QCOMPARE(listed.removeDuplicates(), 0);

    const TextTable::Translations& table = TextTable::translations();
    // List comparison minds the order, so the table has to hand out "en" before "tr", and a third
    // language fails here until it is added.
    QCOMPARE(table.keys(), QStringList({"en", "tr"}));
    for (const TextTable::Texts& texts : table) {
        QStringList keys = texts.keys();
        // Both sides are sorted, so neither the grouping in KEYS nor the order in which the table
        // stores its texts matters.
        keys.sort();
        QCOMPARE(keys, listed);
    }
}

// Whole texts in which a lost blank, symbol or letter is easily overlooked. They are compared as
// patterns, with their placeholders unfilled.
void TestTextTable::exact_texts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("tr");
    QTest::addColumn<QString>("en");

    // The row test only rejects texts that are blank throughout, so it would not notice if this
    // leading blank went missing.
    QTest::newRow("suffix begins with a blank") << "arena_you_suffix" << " (SEN)" << " (YOU)";
    QTest::newRow("two blanks each side of the bar")
        << "arena_score_info" << "PENGUENLER: %d  |  FOKLAR: %d" << "PENGUINS: %d  |  SEALS: %d";
    QTest::newRow("emoji and dotted capital I") << "auth_guest_login_btn" << QStringLiteral("🎮 MİSAFİR OLARAK BAŞLA")
                                                << QStringLiteral("🎮 PLAY AS GUEST");
    QTest::newRow("one decimal placeholder") << "arena_respawn_timer" << QStringLiteral("Yeniden doğuş: %.1fs")
                                             << "Respawning in: %.1fs";
    // The unit after the number differs, "sn" against "s", while the placeholder stays the same,
    // as the row test demands.
    QTest::newRow("bullet between two blanks")
        << "arena_post_status_scores" << QStringLiteral("MAÇ SONU SKORLARI  •  Yeni maç hazırlığı: %d sn")
        << QStringLiteral("FINAL SCORES  •  Next match prep: %ds");
    // This row and the two below pin texts that are meant to be equal in both languages, so the
    // equality is not taken for a missing translation.
    QTest::newRow("same in both: maps tab") << "menu_tab_map" << "MAPS" << "MAPS";
    QTest::newRow("same in both: refresh") << "menu_refresh_btn" << QStringLiteral("🔄") << QStringLiteral("🔄");
    QTest::newRow("same in both: map title") << "map_title" << "FROSTBITE ARENA v1.3" << "FROSTBITE ARENA v1.3";
    // Each language puts its own code first, so the two texts mirror each other.
    QTest::newRow("language button") << "lang_btn" << "TR | EN" << "EN | TR";
}

void TestTextTable::exact_texts()
{
    QFETCH(QString, key);
    QFETCH(QString, tr);
    QFETCH(QString, en);

    const TextTable::Translations& table = TextTable::translations();
    // A missing language or key yields an empty text here, so the comparison fails with a readable
    // message instead of crashing.
    QCOMPARE(table.value("tr").value(key), tr);
    QCOMPARE(table.value("en").value(key), en);
}

// Each row gives a pattern, its arguments and the exact result. The rows run from ordinary fills
// to patterns and arguments that do not fit each other.
void TestTextTable::safe_format_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole seconds") << "Resend code in: %ds" << QVariantList{59} << "Resend code in: 59s";
    QTest::newRow("two scores in order") << "PENGUINS: %d  |  SEALS: %d" << QVariantList{3, 12}
                                         << "PENGUINS: 3  |  SEALS: 12";
    // 2.46 becomes 2.5: the value is rounded to one decimal, not cut.
    QTest::newRow("one decimal rounds") << QStringLiteral("Yeniden doğuş: %.1fs") << QVariantList{2.46}
                                        << QStringLiteral("Yeniden doğuş: 2.5s");
    QTest::newRow("one decimal uses a point in Turkish too") << "%.1f" << QVariantList{0.5} << "0.5";
    QTest::newRow("text") << QStringLiteral("SMS gönderilemedi: %s") << QVariantList{QStringLiteral("Kota aşıldı")}
                          << QStringLiteral("SMS gönderilemedi: Kota aşıldı");
    // "%%" writes one '%' and uses up no argument, so the 5 is still there for "%d".
    QTest::newRow("percent sign") << "100%% %d" << QVariantList{5} << "100% 5";
    // The formatter takes a width and zero padding, but placeholders_of() does not know them, so a
    // text with "%02d" in the table would fail the row test.
    QTest::newRow("zero padded minutes and seconds") << "%02d:%02d" << QVariantList{4, 7} << "04:07";
    // The sign counts toward the width of 3, which leaves room for one zero.
    QTest::newRow("zero padding after the sign") << "%03d" << QVariantList{-5} << "-05";
    QTest::newRow("left aligned") << "[%-4s]" << QVariantList{"ab"} << "[ab  ]";
    // A placeholder without an argument is copied as written; the arguments before it are still
    // filled in.
    QTest::newRow("missing value stays visible") << "%d | %d" << QVariantList{3} << "3 | %d";
    QTest::newRow("no values at all") << "Failed to send SMS: %s" << QVariantList{} << "Failed to send SMS: %s";
    QTest::newRow("extra values are ignored") << "%ds" << QVariantList{1, 2, "x"} << "1s";
    // Inserted text is not scanned again, so a player's name or a server's message containing "%d"
    // takes no argument.
    QTest::newRow("a value is never a pattern") << "%s" << QVariantList{"%s%d%n%x"} << "%s%d%n%x";
    // Conversions it does not know use up no argument either, which is why "a" reaches the "%s" at
    // the end. "%ld" belongs to them despite its final d.
    QTest::newRow("unknown conversions are copied") << "%n%x%p%ld %s" << QVariantList{"a"} << "%n%x%p%ld a";
    QTest::newRow("trailing percent") << "50%" << QVariantList{1} << "50%";
    // Without the closing f this is no placeholder, and the argument stays unused.
    QTest::newRow("unfinished placeholder") << "%.1" << QVariantList{1.0} << "%.1";
    // Both values lose their fraction: -7.9 gives -7, where rounding down would give -8.
    QTest::newRow("number for a whole number is cut toward zero") << "%d %d" << QVariantList{7.9, -7.9} << "7 -7";
    QTest::newRow("numeric text for a whole number") << "%d" << QVariantList{"42"} << "42";
    QTest::newRow("other text for a whole number is written as is") << "%d" << QVariantList{"abc"} << "abc";
    QTest::newRow("whole number for a decimal") << "%.1f" << QVariantList{3} << "3.0";
    QTest::newRow("no number for a decimal") << "%.1f" << QVariantList{qQNaN()} << "nan";
    // The result is the largest signed 64-bit integer. Converting 1e300 straight to an integer
    // type would be undefined in C++.
    QTest::newRow("huge number for a whole number is clamped") << "%d" << QVariantList{1e300} << "9223372036854775807";
    QTest::newRow("number for a text") << "%s" << QVariantList{12} << "12";
}

void TestTextTable::safe_format()
{
    QFETCH(QString, pattern);
    QFETCH(QVariantList, args);
    QFETCH(QString, text);

    QCOMPARE(SafeFormat::format(pattern, args), text);
}

// Runs under a QCoreApplication, so no display is needed. The moc include below is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTextTable)
#include "tst_text_table.moc"

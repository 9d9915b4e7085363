/*
 * Holds the interface texts as one constant array and serves them as per-language tables, together
 * with the word lists for nicknames. The rows are written side by side for easy editing;
 * build_translations regroups them by language, and translations() does so once and shares the
 * result. lookup works on whichever table it is given and settles what to return when a language
 * or key is missing. The word lists follow the same rule for unknown languages: they get Turkish.
 */
#include "ui/TextTable.h"

namespace {

// One row per key, Turkish then English, grouped by the area that shows the text.
struct Row {
    // Matched exactly, including case, by lookup. It also reaches the screen when no text is
    // found, so a misspelt key in a caller shows up as the raw key, such as "card_jion_btn", and
    // not as a blank.
    const char* key;
    // Besides serving Turkish itself, this column is what any language code without its own table
    // receives, so a row without a proper text here affects more than Turkish players.
    const char* tr;
    // Give both texts in every row. A row that stops after the Turkish text still compiles,
    // leaving this pointer null; fromUtf8 turns that into an empty string, which is stored like
    // any other text. lookup then finds the key in English and returns the empty string without
    // trying Turkish.
    const char* en;
};

// Where a text holds placeholders, both columns must use the same kinds in the same order, because
// SafeFormat fills them by position. In "arena_score_info" the first %d is the penguins' score and
// the second the seals' in both languages. Letters after a placeholder are plain text: "Next match
// prep: %ds" with 7 gives "Next match prep: 7s", and "%.1fs" with 2.46 gives "2.5s". Use each key
// once, since a lookup yields a single text. Rows with equal texts, such as "arena_return_lobby"
// and "arena_post_leave_lobby", are separate keys and can be reworded independently.
constexpr Row ROWS[] = {
    // Language buttons and badge.
    {"lang_btn", "TR | EN", "EN | TR"},
    {"lang_badge", "Türkçe", "English"},

    // Sign-in screen.
    {"auth_subtitle", "ÇILGIN KARTOPU SAVAŞI ARENASI!", "CRAZY SNOWBALL BATTLE ARENA!"},
    {"auth_team_penguins", "Penguenler", "Penguins"},
    {"auth_team_seals", "Kutup Fokları", "Arctic Seals"},
    {"auth_nick_prompt", "Savaşçı Kahraman Adın:", "Your Hero Nickname:"},
    {"auth_nick_placeholder", "Örn: Buzul_Penguen77", "e.g. Frost_Penguin77"},
    {"auth_random_btn", "Rastgele", "Random"},
    {"auth_google_login_btn", "Google ile Giriş Yap", "Sign in with Google"},
    {"auth_guest_login_btn", "🎮 MİSAFİR OLARAK BAŞLA", "🎮 PLAY AS GUEST"},
    {"auth_or_guest", "VEYA MİSAFİR OLARAK OYNA", "OR PLAY AS GUEST"},
    {"auth_guest_hint", "Hesap gerekmez: bir isim seç ve hemen savaşa katıl!",
     "No account needed: pick a name and jump straight into battle!"},
    {"auth_or_phone", "VEYA TELEFON NUMARASI İLE", "OR WITH PHONE NUMBER"},
    {"auth_request_otp_btn", "SMS DOĞRULAMA KODU AL", "GET SMS VERIFICATION CODE"},
    {"auth_otp_prompt", "Telefonuna gelen 6 haneli kodu gir:", "Enter the 6-digit code sent to your phone:"},
    {"auth_verify_otp_btn", "DOĞRULA VE ARENAYA GİR", "VERIFY & ENTER ARENA"},
    {"auth_resend_timer", "Tekrar kod gönder: %ds", "Resend code in: %ds"},
    {"auth_resend_ready", "Kod gelmedi mi?", "Didn't receive a code?"},
    {"auth_resend_btn", "Tekrar Al", "Resend"},
    {"auth_back_phone_btn", "Numarayı Değiştir", "Change Number"},
    {"auth_profile_prompt", "Kahraman profilini tamamla:", "Complete your hero profile:"},
    {"auth_save_profile_btn", "PROFİLİ KAYDET VE BAŞLA", "SAVE PROFILE & START"},
    {"auth_back_login_btn", "Girişe Dön", "Back to Login"},
    {"auth_server_online", "🟢 Sunucu: Çevrimiçi (Zovarerev Era Virad v1.3)",
     "🟢 Server: Online (Zovarerev Era Virad v1.3)"},
    // The server badge while no answer has come yet, and when the server does not answer.
    {"auth_server_checking", "🟡 Sunucu: Kontrol ediliyor...", "🟡 Server: Checking..."},
    {"auth_server_offline", "🔴 Sunucu: Çevrimdışı", "🔴 Server: Offline"},
    {"auth_status_connecting", "Buz arenasına bağlanılıyor...", "Connecting to the ice arena..."},
    {"auth_err_invalid_phone", "Lütfen geçerli bir telefon numarası giriniz.", "Please enter a valid phone number."},
    {"auth_status_sending_otp", "SMS doğrulama kodu gönderiliyor...", "Sending SMS verification code..."},
    {"auth_status_otp_sent", "SMS kodu gönderildi!", "SMS code sent!"},
    {"auth_status_debug_otp", "Test kodu: %s", "Test code: %s"},
    {"auth_err_sms_failed", "SMS gönderilemedi: %s", "Failed to send SMS: %s"},
    {"auth_err_conn", "Bağlantı hatası", "Connection error"},
    {"auth_err_invalid_otp", "Lütfen 6 haneli doğrulama kodunu giriniz.",
     "Please enter the 6-digit verification code."},
    {"auth_status_verifying_otp", "Kod doğrulanıyor...", "Verifying code..."},
    {"auth_err_otp_expired", "Hatalı veya süresi dolmuş kod. Lütfen tekrar deneyin.",
     "Invalid or expired code. Please try again."},

    // Lobby.
    {"menu_edit_nick_btn", "İsim Değiştir", "Change Name"},
    {"menu_server_connected", "🟢 Sunucuya Bağlı", "🟢 Connected to Server"},
    {"menu_server_disconnected", "🔴 Sunucu Bağlantısı Yok", "🔴 Server Disconnected"},
    {"menu_tab_lobby", "ARENA ODALARI", "ARENA ROOMS"},
    {"menu_tab_map", "MAPS", "MAPS"},
    {"menu_active_arenas", "Aktif Arenalar:", "Active Arenas:"},
    {"menu_refresh_btn", "🔄", "🔄"},
    {"menu_create_room_btn", "ODA KUR", "CREATE ROOM"},
    {"menu_quick_play_btn", "HIZLI OYNA!", "QUICK PLAY!"},
    {"menu_choose_hero", "KAHRAMANINI SEÇ:", "CHOOSE HERO:"},
    {"menu_penguin_selected", "✔ PENGUEN", "✔ PENGUIN"},
    {"menu_penguin_unselected", "PENGUEN", "PENGUIN"},
    {"menu_seal_selected", "✔ FOK", "✔ SEAL"},
    {"menu_seal_unselected", "FOK", "SEAL"},
    {"menu_active_hero_penguin", "Aktif Kahraman: Penguen (Çevik Buz Roketçisi)",
     "Active Hero: Penguin (Agile Ice Rocketeer)"},
    {"menu_active_hero_seal", "Aktif Kahraman: Kutup Foku (Güçlü Buzul Muhafızı)",
     "Active Hero: Arctic Seal (Mighty Glacier Guardian)"},
    {"menu_no_rooms", "Aktif oda bulunamadı. Yeni bir oda kur veya Hızlı Oyna'ya bas!",
     "No active rooms found. Create a new room or press Quick Play!"},
    {"menu_search_placeholder", "Arena veya harita ara...", "Search arena or map..."},
    {"menu_no_search_results", "Aramanızla eşleşen aktif arena bulunamadı.", "No active arenas matching your search."},
    {"menu_lazy_loading_more", "Daha fazla arena yükleniyor...", "Loading more arenas..."},
    {"menu_fallback_room_1", "Dazudoziz Arena #1 [Resmi Sunucu]", "Dazudoziz Arena #1 [Official]"},
    {"menu_fallback_room_2", "Buzul Kapışması #2 [Serbest Maç]", "Glacier Clash #2 [Casual]"},

    // Store category tabs.
    {"store_cat_all", "TÜMÜ", "ALL"},
    {"store_cat_head", "ŞAPKALAR", "HATS"},
    {"store_cat_glasses", "GÖZLÜKLER", "GLASSES"},
    {"store_cat_scarf", "ATKILAR", "SCARVES"},
    {"store_cat_costume", "KOSTÜMLER", "COSTUMES"},
    {"store_cat_weapon", "SİLAHLAR", "WEAPONS"},
    {"store_empty_category", "Bu kategoride henüz bir ekipman bulunmuyor.", "No equipment found in this category yet."},

    // Maps tab.
    {"maps_tab_header", "SAVAŞ ARENALARI & HARİTALAR", "BATTLE ARENAS & MAPS"},
    {"maps_tab_subtitle", "Arenaları incele, 3D olarak görüntüle veya üzerinde oda kur!",
     "Inspect arenas in 3D or host your own custom match!"},

    // Map cards, map preview window and the first map's detail lines.
    {"map_badge_playable", "🟢 OYNANABİLİR", "🟢 PLAYABLE"},
    {"map_badge_coming_soon", "YAKINDA", "COMING SOON"},
    {"map_card_inspect_btn", "İNCELE", "INSPECT"},
    {"map_card_create_btn", "ODA KUR", "CREATE ROOM"},
    {"map_modal_title", "HARİTA ÖNİZLEME", "MAP PREVIEW"},
    {"map_modal_close_btn", "Kapat", "Close"},
    {"map_modal_create_room", "OYUNU BAŞLAT", "START GAME"},
    {"map_modal_coming_soon_btn", "ÇOK YAKINDA", "COMING VERY SOON"},
    {"map_modal_coming_soon_desc",
     "Bu harita şu anda tasarım aşamasındadır. Çok yakında buz arenasında yerini alacaktır!",
     "This map is currently in design/development. It will be available very soon!"},
    {"map_title", "FROSTBITE ARENA v1.3", "FROSTBITE ARENA v1.3"},
    {"map_desc",
     "Mavi ve turuncu üslerin buz blokları ile donmuş konteynerler arasında karşı karşıya geldiği geniş, düz bir buz arenası.",
     "A wide, flat ice arena where the blue and orange bases face off among ice blocks and frosted containers."},
    {"map_stat_grid", "Arena Boyutu: 36m x 24m Geniş Buz Zemin", "Arena Size: 36m x 24m Wide Ice Floor"},
    {"map_stat_layout", "Takım Üsleri: Mavi Üs (Sol) vs Turuncu Üs (Sağ)",
     "Team Bases: Blue Base (Left) vs Orange Base (Right)"},
    {"map_stat_cover", "Siperler: 5 Buz Bloğu & 4 Donmuş Konteyner", "Cover: 5 Ice Blocks & 4 Frosted Containers"},
    {"map_stat_ramps", "Zemin: Klasik Düz Buz Çatışma Alanı", "Terrain: Classic Flat Ice Combat Ground"},
    {"map_stat_players", "Maç Kapasitesi: 5v5 (Toplam 10 Oyuncu / Bot)", "Match Capacity: 5v5 (10 Players / Bots Total)"},
    {"map_stat_physics", "Buz Fiziği: Hassas Buz Pateni & Kayma Dinamiği",
     "Ice Physics: Precision Ice Skating & Sliding Dynamics"},
    {"map_stat_weapon", "Ekipman: DizuVodazez (Kartopu Roketatarı)", "Loadout: DizuVodazez (Snowball Rocket Launcher)"},

    // Lobby windows: map choice, room creation, nickname.
    {"modal_map_select_prompt", "Savaşmak istediğin haritayı seç:", "Choose the map you want to battle on:"},
    {"modal_create_title", "YENİ ODA KUR", "CREATE NEW ROOM"},
    {"modal_create_subtitle", "Kendi arenanı kur, arkadaşlarını savaşa çağır!",
     "Host your own arena and call your friends to battle!"},
    {"modal_room_name_prompt", "Oda Adı:", "Room Name:"},
    {"modal_room_name_placeholder", "Örn: Buzul Kapışması", "e.g. Glacier Clash"},
    {"modal_random_name_btn", "Rastgele", "Random"},
    {"modal_bots_prompt", "Bot Sayısı:", "Number of Bots:"},
    {"modal_preset_0", "0 Bot", "0 Bots"},
    {"modal_preset_2", "2 Bot", "2 Bots"},
    {"modal_preset_4", "4 Bot", "4 Bots"},
    {"modal_preset_6", "6 Bot", "6 Bots"},
    {"modal_bot_count_0", "Botsuz Maç", "No Bots"},
    {"modal_bot_hint_0", "Sadece gerçek oyuncular: arkadaşlarınla kozlarını paylaş!",
     "Real players only: settle the score with your friends!"},
    {"modal_bot_count_low", "Az Bot", "Few Bots"},
    {"modal_bot_hint_low", "Birkaç bot boş yerleri doldurur, maç hemen başlar.",
     "A few bots fill the empty slots so the match starts right away."},
    {"modal_bot_count_high", "Çok Bot", "Many Bots"},
    {"modal_bot_hint_high", "Kalabalık ve kaotik bir kartopu savaşı seni bekliyor!",
     "A crowded, chaotic snowball battle awaits you!"},
    {"modal_cancel_btn", "İptal", "Cancel"},
    {"modal_create_confirm_btn", "ODAYI KUR", "CREATE ROOM"},
    {"modal_default_room_nobots", "Dostluk Maçı", "Friendly Match"},
    {"modal_default_room_battle", "Kartopu Savaşı", "Snowball Battle"},
    {"modal_nick_title", "SAVAŞÇI ADINI DEĞİŞTİR", "CHANGE HERO NAME"},
    {"modal_nick_prompt", "Arenadaki yeni adını yaz:", "Enter your new arena name:"},
    {"modal_nick_placeholder", "Yeni Nickname...", "New Nickname..."},
    {"modal_nick_err_empty", "Kullanıcı adı boş olamaz!", "Nickname cannot be empty!"},
    {"modal_save_btn", "Kaydet", "Save"},

    // Room card buttons.
    {"card_join_btn", "KATIL", "JOIN"},
    {"card_full_btn", "DOLU", "FULL"},
    {"card_penguin_btn", "Penguen", "Penguin"},
    {"card_seal_btn", "Fok", "Seal"},
    {"card_joining_btn", "Giriliyor...", "Joining..."},
    {"card_spectate_btn", "İZLE", "SPECTATE"},

    // Match screen, match end and score board.
    {"arena_leave_lobby", "Lobi", "Lobby"},
    {"arena_team_penguins", "PENGUENLER", "PENGUINS"},
    {"arena_team_seals", "FOKLAR", "SEALS"},
    {"arena_touch_on", "Mobil Tuşlar: AÇIK", "Touch Controls: ON"},
    {"arena_touch_off", "Mobil Tuşlar: KAPALI", "Touch Controls: OFF"},
    {"arena_net_connected", "🟢 Bağlı", "🟢 Connected"},
    {"arena_net_connecting", "🟡 Bağlanıyor...", "🟡 Connecting..."},
    {"arena_net_disconnected", "🔴 Bağlantı Koptu", "🔴 Disconnected"},
    {"arena_btn_fire", "ATEŞ", "FIRE"},
    {"arena_btn_jump", "ZIPLA", "JUMP"},
    {"arena_aim_hint", "Ekranı kaydırarak nişan al (Mouse)", "Swipe screen to aim (Mouse)"},
    {"arena_eliminated", "ELENDİN!", "ELIMINATED!"},
    {"arena_respawn_timer", "Yeniden doğuş: %.1fs", "Respawning in: %.1fs"},
    {"arena_victory_short", "ZAFER!", "VICTORY!"},
    {"arena_match_result", "MAÇ SONUCU", "MATCH RESULT"},
    {"arena_penguins_title", "Penguenler", "Penguins"},
    {"arena_seals_title", "Foklar", "Seals"},
    {"arena_auto_return", "Birazdan lobiye dönülecek...", "Returning to the lobby shortly..."},
    {"arena_rejoin_penguin", "Penguen Olarak Oyna", "Play as Penguin"},
    {"arena_rejoin_seal", "Fok Olarak Oyna", "Play as Seal"},
    {"arena_return_lobby", "Lobiye Dön", "Return to Lobby"},
    {"arena_post_leave_lobby", "Lobiye Dön", "Return to Lobby"},
    {"arena_win_penguins_victory", "ZAFER! PENGUENLER KAZANDI!", "VICTORY! PENGUINS WIN!"},
    {"arena_win_penguins_defeat", "BOZGUN! PENGUENLER KAZANDI!", "DEFEAT! PENGUINS WIN!"},
    {"arena_win_seals_victory", "ZAFER! KUTUP FOKLARI KAZANDI!", "VICTORY! ARCTIC SEALS WIN!"},
    {"arena_win_seals_defeat", "BOZGUN! KUTUP FOKLARI KAZANDI!", "DEFEAT! ARCTIC SEALS WIN!"},
    {"arena_win_draw", "MAÇ BERABERE BİTTİ!", "MATCH ENDED IN A DRAW!"},
    {"arena_post_subtitle", "MAÇ SONU RESMİ İSTATİSTİKLERİ", "OFFICIAL POST-MATCH STATISTICS"},
    {"arena_scoreboard_title", "SKOR TABLOSU", "SCOREBOARD"},
    {"arena_score_info", "PENGUENLER: %d  |  FOKLAR: %d", "PENGUINS: %d  |  SEALS: %d"},
    {"arena_header_penguins", "PENGUENLER", "PENGUINS"},
    {"arena_header_seals", "FOKLAR", "SEALS"},
    {"arena_col_player", "OYUNCU", "PLAYER"},
    {"arena_col_status", "DURUM", "STATUS"},
    {"arena_you_suffix", " (SEN)", " (YOU)"},
    {"arena_status_dead", "ELENDİ", "DEAD"},
    {"arena_tab_footer_hint", "[TAB] Tuşunu bırakınca kapanır • Oyun akışı arka planda devam eder",
     "Release [TAB] to close • Match continues in the background"},
    {"arena_post_status_scores", "MAÇ SONU SKORLARI  •  Yeni maç hazırlığı: %d sn",
     "FINAL SCORES  •  Next match prep: %ds"},
    {"arena_post_status_starting", "YENİ OYUN BAŞLATILIYOR... (%d sn)", "STARTING NEW MATCH... (%ds)"},

    // Team tags.
    {"hb_team_penguin", "PENGUEN", "PENGUIN"},
    {"hb_team_seal", "FOK", "SEAL"},
};

// Turns the rows into two maps, one per language, both keyed by the same strings. Since every row
// feeds both maps, a key absent from English is absent from Turkish too. For this table, then, the
// per-key fallback in lookup finds nothing new, and an unknown key comes back as itself.
TextTable::Translations build_translations()
{
    TextTable::Texts tr;
    TextTable::Texts en;
    // The loop takes its length from the array, so adding a row to ROWS is enough to make a new
    // key available; there is no count to update.
    for (const Row& row : ROWS) {
        // The literals are read as UTF-8 bytes, so the source must be compiled with UTF-8 string
        // literals, or the Turkish letters and emoji would be garbled. Decoding happens here once
        // per text, and later lookups hand out ready QStrings.
        const QString key = QString::fromUtf8(row.key);
        tr.insert(key, QString::fromUtf8(row.tr));
        en.insert(key, QString::fromUtf8(row.en));
    }
    TextTable::Translations table;
    // These codes must stay equal to those LocaleManager uses, and "tr" also to the fallback code
    // in lookup. A further language needs its own column in Row, a map filled in the loop and an
    // insert here; until then its code would show Turkish.
    table.insert(QStringLiteral("tr"), tr);
    table.insert(QStringLiteral("en"), en);
    return table;
}

// Decodes a list of UTF-8 literals and keeps their order, so a word's index in the result is its
// place in the braces. The nickname lists go through it because they contain letters outside
// ASCII, such as those in "Fırtına" and "Şampiyon".
QStringList words(std::initializer_list<const char*> list)
{
    QStringList result;
    for (const char* word : list) {
        result.append(QString::fromUtf8(word));
    }
    return result;
}

}  // namespace

// Every call returns a reference to the same table, so callers can pass it straight to lookup
// without copying hundreds of texts. It must not be used during static destruction at program
// exit, when the table may already be gone.
const TextTable::Translations& TextTable::translations()
{
    // A local static is built on the first call, not at program start, so the cost falls on
    // whoever asks first. C++ guarantees that simultaneous first calls build it only once, and
    // being const it is never changed afterwards.
    static const Translations table = build_translations();
    return table;
}

// Tries the language's text, then the Turkish text, then the key itself. With the built-in table,
// "card_join_btn" gives "JOIN" for "en". For "de" there is no table, so Turkish stands in and the
// result is "KATIL". "no_such_key" comes back as "no_such_key" in any language. Codes are compared
// exactly, so "EN" counts as unknown and also gets Turkish; lower-casing is up to the caller. The
// table is a parameter, so these rules also hold for one with gaps or without Turkish.
QString TextTable::lookup(const Translations& table, const QString& lang, const QString& key)
{
    const auto turkish = table.constFind(QStringLiteral("tr"));
    auto texts = table.constFind(lang);
    if (texts == table.constEnd()) {
        // If the table has no Turkish either, this is again the end iterator. The next check is
        // therefore still needed before dereferencing it.
        texts = turkish;
    }
    if (texts != table.constEnd()) {
        const auto text = texts->constFind(key);
        // This tests whether the key is present, not whether its text has content: an entry stored
        // as an empty string is returned empty and stops the search.
        if (text != texts->constEnd()) {
            return *text;
        }
    }
    // Matters when the language has a table but lacks this key. If the first pass already searched
    // Turkish, because it was asked for or stood in for an unknown code, this search merely misses
    // a second time.
    if (turkish != table.constEnd()) {
        const auto text = turkish->constFind(key);
        if (text != turkish->constEnd()) {
            return *text;
        }
    }
    // Reached also with an entirely empty table, so the function always has something to return
    // and callers need no error check. An empty key gives an empty text.
    return key;
}

// Only the exact code "en" selects the English words; every other value, the empty string
// included, gets the Turkish ones, in line with lookup. The returned reference points to a static
// list, so it stays usable after the call and must not be modified or freed.
const QStringList& TextTable::nick_prefixes(const QString& lang)
{
    // Both languages' lists are built on the first call, whichever was asked for, so a later
    // language switch only selects the other one. Neither list is empty, which a caller picking a
    // random index relies on; one that takes the range from the list's size keeps working when
    // words are added.
    static const QStringList TR = words(
        {"Kutup", "Buzul", "Fırtına", "Buz", "Arktik", "Kar", "Puslu", "Donmuş", "Sibirya", "Alp"});
    static const QStringList EN = words(
        {"Arctic", "Glacier", "Storm", "Frost", "Polar", "Snow", "Misty", "Frozen", "Blizzard", "Alpine"});
    return lang == QLatin1String("en") ? EN : TR;
}

// Works like nick_prefixes, and the two should be called with the same language, or a name could
// mix Turkish and English words. With ten words in each list, one prefix plus one word from here
// allows 10 x 10 = 100 pairs per language. The lists are independent, so their lengths need not
// match.
const QStringList& TextTable::nick_beasts(const QString& lang)
{
    static const QStringList TR = words(
        {"Penguen", "Fok", "Avcı", "Savaşçı", "Keskinci", "Reis", "Lider", "Kurt", "Şampiyon", "Gladyatör"});
    static const QStringList EN = words(
        {"Penguin", "Seal", "Hunter", "Warrior", "Sniper", "Chief", "Leader", "Wolf", "Champion", "Gladiator"});
    return lang == QLatin1String("en") ? EN : TR;
}

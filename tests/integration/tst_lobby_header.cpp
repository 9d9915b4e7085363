// The lobby's header and profile menu as a player meets them: clicks on the window, a real
// NetworkManager on a hand-stepped clock, and the peer server on 127.0.0.1 answering the profile,
// balance and ad-coin calls. Every language switch is checked against the text table.

#include "ads/AdManager.h"
#include "ads/SimulatedAdWindow.h"
#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/layout/NodePath.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "lobby/FriendsButton.h"
#include "lobby/FriendsModal.h"
#include "lobby/LobbyHeader.h"
#include "lobby/MainMenu.h"
#include "lobby/NicknameWindow.h"
#include "lobby/ProfileMenu.h"
#include "lobby/RoomList.h"
#include "network/NetworkManager.h"
#include "notifications/NotificationCenter.h"
#include "notifications/NotificationManager.h"
#include "notifications/NotificationToast.h"
#include "peer/PeerProfiles.h"
#include "peer/PeerServer.h"
#include "support/LobbyFixture.h"
#include "ui/ButtonCaption.h"
#include "ui/HelpLegalModal.h"
#include "ui/LocaleManager.h"
#include "ui/TextTable.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Paths for lobby()->node(). TABS, BROWSER, SELECTOR, MAPS and STORE_PREVIEW end in a slash, ready
// for the node's name to be added.
const QString TABS = QStringLiteral("BodyContainer/MainVBox/TabNavBar/");
const QString BROWSER = QStringLiteral("BodyContainer/MainVBox/TabContainer/LobbyBrowser/");
// Built from BROWSER while the program starts. Constants of one source file are initialised in the
// order they are written, so BROWSER has to stay above it.
const QString SELECTOR = BROWSER + QStringLiteral("CharacterSelector/Margin/HBox/");
const QString MAPS = QStringLiteral("BodyContainer/MainVBox/TabContainer/MapsShowcase/VBox/HeaderRow/TitleVBox/");
const QString STORE_TITLE =
    QStringLiteral("BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/HeaderRow/TitleVBox/StoreHeaderTitle");
const QString STORE_PREVIEW = QStringLiteral(
    "BodyContainer/MainVBox/TabContainer/StoreShowcase/VBox/BodyHBox/PreviewCard/Margin/VBox/CharSelectHBox/");

// Reads a button's caption or a label's text. Any other widget, and a null pointer too, gives
// "<missing>", so a wrong path shows up as a readable mismatch and not as a crash.
QString text_of(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return ButtonCaption::shown(button);
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    return QStringLiteral("<missing>");
}

// Fetches the expected text from the same table that the program uses. Such a comparison checks
// that the right key was applied in the right language, not how the translation is worded.
QString table(const QString& lang, const char* key)
{
    return TextTable::lookup(TextTable::translations(), lang, QString::fromLatin1(key));
}

// The tint lies in the widget's TransformEffect, not in its palette or style sheet, so it has to
// be read from there.
QColor tint_of(QWidget* widget)
{
    return TransformEffect::of(widget)->modulate();
}

}  // namespace

// QObject stays the first base for moc's sake. The tests share no lobby: init() prepares the
// server, the managers and the window, and each test then opens the lobby itself, after setting up
// the profile, name or language it needs.
class TestLobbyHeader : public QObject, protected LobbyFixture {
    Q_OBJECT

private slots:
    // Runs once before all tests, whereas init() runs again for each test and each data row.
    void initTestCase();
    void init();
    void cleanup();

    void header_shows_the_servers_profile_and_balance_after_sign_in();
    void the_nickname_as_shown_data();
    void the_nickname_as_shown();
    void statistics_card_data();
    void statistics_card();
    void the_menu_opens_below_the_card_and_closes_on_outside_presses();
    void status_sound_and_language_keep_the_menu_open();
    void edit_closes_the_menu_and_opens_the_nickname_window();
    void the_friends_button_opens_the_friends_window();
    void the_bell_shows_unread_and_opens_the_centre();
    void faq_and_legal_open_the_help_window();
    void log_out_returns_to_sign_in_with_the_session_cleared();
    void log_out_refused_by_the_scene_guard_keeps_the_player_signed_in();
    void a_language_switch_reapplies_every_lobby_text_data();
    void a_language_switch_reapplies_every_lobby_text();
    void a_language_change_after_the_lobby_left_the_tree_changes_nothing();
    void the_coin_plus_watches_an_ad_and_claims_one_coin();
    void an_ad_watched_after_leaving_the_lobby_still_earns_its_coin();
    void with_ads_switched_off_there_is_no_plus_and_no_claim();

private:
    bool click_at(const QPoint& window_point);
    // Opens the lobby straight away (as the sign-in screen's change would) and waits for the
    // balance and profile replies.
    void open_lobby();
    // Needs an open lobby whose menu is closed, because a click on the card while the menu is open
    // would close it.
    void open_menu();
    // Goes through lobby(), so it may be called only while the lobby is the current scene. After a
    // log-out or a change of scene the tests ask the manager instead.
    LobbyHeader* header() const { return lobby()->header(); }
    ProfileMenu* menu() const { return header()->menu(); }
    // The largest scale a widget's transform reaches over the next seconds of play.
    QPointF peak_scale_over(QWidget* widget, double seconds);

    // The test owns these three managers and makes new ones for each run, so mute state,
    // notifications and ad settings held in them start afresh.
    std::unique_ptr<AdManager> _ads;
    std::unique_ptr<AudioManager> _audio;
    std::unique_ptr<NotificationManager> _notifications;
};

void TestLobbyHeader::initTestCase()
{
    set_up_once();
}

void TestLobbyHeader::init()
{
    // The device's locale is Turkish, and tests that choose no language expect Turkish texts.
    // Player id and nickname are left blank; a test that needs a certain name sets it itself.
    QVERIFY(set_up_lobby({.client = {.device_locale = QStringLiteral("tr_TR"), .player_id = {}, .nickname = {}}}));
    _server->enable_game();
    _server->enable_auth();
    // The managers are made before any test opens the lobby, because its header and menu work with
    // them from the start.
    _ads = std::make_unique<AdManager>(AdUnitIds::test_ids());
    AudioManager::Settings sound;
    sound.music_server_url = QString();
    _audio = std::make_unique<AudioManager>(sound);
    _notifications = std::make_unique<NotificationManager>();
    QVERIFY(show_window());
}

void TestLobbyHeader::cleanup()
{
    // The tree goes first: the lobby in it uses the notifications, the sound and the ads, so these
    // have to outlive it. The fixture's own parts are taken down last.
    _tree.reset();
    _notifications.reset();
    _audio.reset();
    _ads.reset();
    tear_down_lobby();
}

bool TestLobbyHeader::click_at(const QPoint& window_point)
{
    if (!window()->childAt(window_point)) {
        return false;
    }
    QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, window_point);
    return true;
}

void TestLobbyHeader::open_lobby()
{
    // Requests are counted before the change of scene, so the wait below looks for a new one. A
    // balance request made earlier in the test would otherwise end the wait too soon.
    const int balances = requests_to(QStringLiteral("GET"), QStringLiteral("/api/cosmetics/balance"));
    // The change is only asked for here; the frame stepped on the next line carries it out. Before
    // that frame lobby() cannot be relied on.
    QVERIFY(_tree->change_scene_to_file(LOBBY));
    _tree->advance(FRAME);
    QVERIFY(lobby() && lobby()->has_required_nodes());
    // This waits for the request to reach the server, not for its reply. The half second after it
    // lets the replies arrive and the opening settle.
    QVERIFY(play_until([&] {
        return requests_to(QStringLiteral("GET"), QStringLiteral("/api/cosmetics/balance")) > balances
               && _nm->is_connected_to_server();
    }));
    play_seconds(0.5);
}

void TestLobbyHeader::open_menu()
{
    QVERIFY(click(header()->profile_card()));
    // The menu pointer is tested before it is used, so a menu that was not made is reported as a
    // failed check.
    QVERIFY(menu() && menu()->isVisible());
}

// Steps the clock itself, so it returns with the time moved on and the animation usually finished.
// Callers can therefore check the resting scale straight afterwards.
QPointF TestLobbyHeader::peak_scale_over(QWidget* widget, double seconds)
{
    QPointF peak(0.0, 0.0);
    // Only whole frames are played. A time shorter than one frame plays none and returns (0, 0).
    for (int frames = int(seconds / FRAME); frames > 0; --frames) {
        // The scale is read before the frame is stepped, so the state at the moment of the call
        // counts too. Widths decide which scale is larger; the height just comes along.
        const QPointF scale = TransformEffect::of(widget)->scale();
        peak = scale.x() > peak.x() ? scale : peak;
        _tree->advance(FRAME);
    }
    return peak;
}

// --- Header values -----------------------------------------------------------------------------

void TestLobbyHeader::header_shows_the_servers_profile_and_balance_after_sign_in()
{
    // The server's profiles are looked up by user id, so an empty id would fill in a profile that
    // is not the player's.
    QVERIFY(!_nm->user_id().isEmpty());
    // Kept as a reference, because the coins are changed through it again at the end of the test.
    // The figures are set before the sign-in and show up only if the guest keeps this user id.
    PeerProfiles::Profile& held = PeerProfiles::of(*_server)->profile(_nm->user_id());
    // Five wins make a level. Seven wins give 7 / 5 = 1 full level, shown as LVL 2, with 2 of 5 on
    // the bar and 3 to go. The rate is 7 / 12 = 58.3 %, shown as 58.
    held.matches_played = 12;
    held.matches_won = 7;
    held.coins = 345;

    QVERIFY(_tree->change_scene_to_file(AUTH));
    _tree->advance(FRAME);
    QVERIFY(click(NodePath::find_by_name<QWidget>(_tree->current_scene(), QStringLiteral("GuestLoginButton"))));
    // The lobby has to exist before header() may be called, so this wait comes ahead of those for
    // coins, level and status.
    QVERIFY(play_until([this] { return lobby() != nullptr; }));
    QVERIFY(play_until([this] { return header()->coin_label()->text() == QLatin1String("345"); }));
    QVERIFY(play_until([this] { return header()->level_label()->text() == QLatin1String("LVL 2"); }));
    QVERIFY(play_until([this] { return header()->server_status_icon()->text() == QStringLiteral("📶"); }));
    QCOMPARE(header()->server_status_icon()->toolTip(), QStringLiteral("Server: Online"));
    QCOMPARE(tint_of(header()->server_status_icon()), QColor::fromRgbF(0.35f, 0.95f, 0.45f));
    QCOMPARE(_nm->user_coins(), 345);
    // Nobody else is online on the peer server: the badge still counts the player.
    QVERIFY(play_until([this] { return header()->online_count_label()->text() == QStringLiteral("🟢 1 Oyuncu"); }));
    QCOMPARE(header()->bell()->text(), QStringLiteral("🔔"));
    // The server's pushed count is shown at once and the badge pulses to 1.06.
    QCOMPARE(_server->push_all(R"({"type":"online_count","count":7})"), 1);
    QVERIFY(play_until([this] { return header()->online_count_label()->text() == QStringLiteral("🟢 7 Oyuncu"); }));
    // Called as soon as the new count shows, while the pulse is still under way. Playing any
    // longer first would miss its peak.
    const QPointF pulse = peak_scale_over(header()->online_badge(), 0.4);
    // The scale is sampled once a frame, so the highest sample can lie a little below the true
    // peak. The range allows for that and still rules out a pulse that never happened.
    QVERIFY2(pulse.x() > 1.03 && pulse.x() < 1.061, qPrintable(QString::number(pulse.x())));
    QCOMPARE(TransformEffect::of(header()->online_badge())->scale(), QPointF(1.0, 1.0));
    QCOMPARE(text_of(header()->lang_toggle()), QStringLiteral("TR | EN"));
    QCOMPARE(header()->avatar_icon()->text(), QStringLiteral("👑"));
    QCOMPARE(header()->dropdown_arrow()->text(), QStringLiteral("▼"));

    play_seconds(0.5);
    open_menu();
    QCOMPARE(menu()->level_title()->text(), QStringLiteral("🎖\uFE0F Seviye 2"));
    QCOMPARE(menu()->stats_label()->text(), QStringLiteral("🏆 7 Galibiyet / 12 Maç (%58 Kazanma)"));
    QCOMPARE(menu()->progress_bar()->value(), 2);
    QCOMPARE(menu()->progress_bar()->maximum(), 5);
    QCOMPARE(menu()->next_level_hint()->text(), QStringLiteral("Sonraki seviyeye: 3 galibiyet kaldı"));

    // A server that says otherwise later is followed: the badge shows the new coins.
    held.coins = 12;
    // Changing the held profile tells the client nothing. The new balance reaches the header only
    // because it is fetched here.
    _nm->fetch_user_balance_http();
    QVERIFY(play_until([this] { return header()->coin_label()->text() == QLatin1String("12"); }));
}

void TestLobbyHeader::the_nickname_as_shown_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("nickname");
    QTest::addColumn<QString>("shown");
    // The rule behind the rows: surrounding spaces go first, then up to 16 letters are shown
    // whole, and from 17 on the first 15 with three dots.
    QTest::newRow("spaces around it are dropped") << "tr" << "   Ayaz  " << "Ayaz";
    QTest::newRow("exactly 16 is shown whole") << "tr" << "Kutup_Avcisi_123" << "Kutup_Avcisi_123";
    // The limit from its far side: one letter more than the row above, so "34" gives way to the
    // dots after "Kutup_Avcisi_12"'s fifteenth letter, the "2".
    QTest::newRow("17 shows 15 and dots") << "tr" << "Kutup_Avcisi_1234" << "Kutup_Avcisi_12...";
    QTest::newRow("16 Turkish letters whole") << "tr" << "ÇĞİÖŞÜçğıöşüÇĞİÖ" << "ÇĞİÖŞÜçğıöşüÇĞİÖ";
    QTest::newRow("17 Turkish letters cut by letters") << "tr" << "ÇĞİÖŞÜçğıöşüÇĞİÖŞ" << "ÇĞİÖŞÜçğıöşüÇĞİ...";
    // Each of these takes two UTF-16 units, so 17 of them are 34 units long. Cutting at 15 units
    // would split one in half; counting letters keeps 15 whole ones, which are 30 units.
    QTest::newRow("17 emoji cut whole") << "tr" << QString(QStringLiteral("🐧").repeated(17))
                                       << QString(QStringLiteral("🐧").repeated(15) + QStringLiteral("..."));
    // The letter and its accent are two code points that the player sees as one letter. Counting
    // code points would cut after seven letters and a bare "e".
    QTest::newRow("accent marks stay on their letter")
        << "tr" << QString(QStringLiteral("e\u0301").repeated(17))
        << QString(QStringLiteral("e\u0301").repeated(15) + QStringLiteral("..."));
    // A blank name is replaced by the guest's name in the current language, so this text is a
    // translation and not a stored nickname.
    QTest::newRow("blank in Turkish") << "tr" << "   " << "Misafir Oyuncu";
    QTest::newRow("blank in English") << "en" << "" << "Guest Player";
}

void TestLobbyHeader::the_nickname_as_shown()
{
    QFETCH(QString, lang);
    QFETCH(QString, nickname);
    QFETCH(QString, shown);
    _locale->set_language(lang);
    // Name and language are set before the lobby is built, so this tests what the header shows
    // first and not a later update.
    _nm->set_nickname_locally(nickname);
    open_lobby();
    QCOMPARE(header()->nickname_label()->text(), shown);
    // The formatting function is also called directly and has to agree with the label for the same
    // raw name, spaces included.
    QCOMPARE(lobby()->_format_display_nickname(nickname), shown);
}

void TestLobbyHeader::statistics_card_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("won");
    QTest::addColumn<int>("played");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("stats");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("hint");
    // The rate is cut and not rounded: 2 of 3 is 66.67 % and shows as 66. The percent sign stands
    // before the number in Turkish and after it in English, so both languages have a row.
    QTest::newRow("2 of 3 is 66 % (Turkish)") << "tr" << 2 << 3 << "LVL 1"
                                              << "🏆 2 Galibiyet / 3 Maç (%66 Kazanma)" << 2
                                              << "Sonraki seviyeye: 3 galibiyet kaldı";
    QTest::newRow("2 of 3 is 66 % (English)") << "en" << 2 << 3 << "LVL 1"
                                              << "🏆 2 Wins / 3 Matches (66% Win Rate)" << 2
                                              << "Next level: 3 more wins needed";
    // With no matches played there is nothing to divide by, and the rate has to come out as 0.
    QTest::newRow("no matches played") << "en" << 0 << 0 << "LVL 1" << "🏆 0 Wins / 0 Matches (0% Win Rate)" << 0
                                       << "Next level: 5 more wins needed";
    // In floating point 0.29 * 100 comes to slightly less than 29 and would be cut to 28, so this
    // row catches a rate worked out that way. The level is 29 / 5 = 5, plus 1, with 4 wins left on
    // the bar.
    QTest::newRow("29 of 100") << "tr" << 29 << 100 << "LVL 6" << "🏆 29 Galibiyet / 100 Maç (%29 Kazanma)" << 4
                               << "Sonraki seviyeye: 1 galibiyet kaldı";
    // Exactly five wins finish a level: 5 / 5 + 1 = 2 and the remainder is 0, so the bar is empty
    // and not full. 5 of 9 is 55.6 %, cut to 55.
    QTest::newRow("5 wins empty the bar") << "en" << 5 << 9 << "LVL 2" << "🏆 5 Wins / 9 Matches (55% Win Rate)" << 0
                                          << "Next level: 5 more wins needed";
}

void TestLobbyHeader::statistics_card()
{
    QFETCH(QString, lang);
    QFETCH(int, won);
    QFETCH(int, played);
    QFETCH(QString, level);
    QFETCH(QString, stats);
    QFETCH(int, progress);
    QFETCH(QString, hint);
    _locale->set_language(lang);
    // The server's profile is filled in before the lobby opens, so the lobby's own fetch brings
    // these figures.
    PeerProfiles::Profile& held = PeerProfiles::of(*_server)->profile(_nm->user_id());
    held.matches_won = won;
    held.matches_played = played;
    open_lobby();
    // Both figures are awaited together, since the level depends on the wins and the rate on both.
    QVERIFY(play_until([&] { return _nm->matches_played() == played && _nm->matches_won() == won; }));
    QCOMPARE(header()->level_label()->text(), level);
    open_menu();
    QCOMPARE(menu()->stats_label()->text(), stats);
    QCOMPARE(menu()->progress_bar()->value(), progress);
    QCOMPARE(menu()->next_level_hint()->text(), hint);
    // Drops the four characters of "LVL ", so "LVL 6" leaves "6" for the menu's longer title.
    const QString number = level.mid(4);
    QCOMPARE(menu()->level_title()->text(),
             (lang == QLatin1String("tr") ? QStringLiteral("🎖\uFE0F Seviye ") : QStringLiteral("🎖\uFE0F Level ")) + number);
}

// --- The menu ------------------------------------------------------------------------------------

void TestLobbyHeader::the_menu_opens_below_the_card_and_closes_on_outside_presses()
{
    open_lobby();
    QWidget* card = header()->profile_card();
    open_menu();
    QCOMPARE(header()->dropdown_arrow()->text(), QStringLiteral("▲"));
    // Both boxes are mapped to the window, because positions relative to different parents could
    // not be compared.
    const QRect card_box(card->mapTo(window(), QPoint(0, 0)), card->size());
    const QRect menu_box(menu()->mapTo(window(), QPoint(0, 0)), menu()->size());
    // The menu is as wide as the card but never narrower than 224, and the right edges line up. A
    // narrow card thus has a menu that reaches further to the left.
    QCOMPARE(menu_box.width(), std::max(224, card_box.width()));
    QCOMPARE(menu_box.right(), card_box.right());
    // QRect::bottom() is the last row inside the box, one less than top plus height, so 1 is added
    // before the gap of 6. A card at top 10 with height 40 has bottom() 49, and the menu starts at
    // 56.
    QCOMPARE(menu_box.top(), card_box.bottom() + 1 + 6);
    for (QWidget* button : {static_cast<QWidget*>(menu()->edit_button()), static_cast<QWidget*>(menu()->logout_button())}) {
        QCOMPARE(button->height(), 38);
    }
    // The language button must not take the keyboard focus when it is clicked; another test clicks
    // it and checks just that.
    QCOMPARE(menu()->lang_button()->focusPolicy(), Qt::NoFocus);
    QCOMPARE(menu()->lang_button()->width(), menu()->audio_button()->width());

    // Inside the menu: it stays.
    QVERIFY(click(menu()->stats_card()));
    QVERIFY(menu()->isVisible());
    // On the card: it toggles closed.
    QVERIFY(click(card));
    QVERIFY(!menu()->isVisible());
    QCOMPARE(header()->dropdown_arrow()->text(), QStringLiteral("▼"));
    // Anywhere else: it closes, and the press goes on to what lies there.
    open_menu();
    // A label that does nothing itself, so the closing can only come from the press outside the
    // menu.
    QVERIFY(click(lobby()->node(SELECTOR + QStringLiteral("SearchStatsLabel"))));
    QVERIFY(!menu()->isVisible());
    QCOMPARE(header()->dropdown_arrow()->text(), QStringLiteral("▼"));
    open_menu();
    auto* store_tab = qobject_cast<QAbstractButton*>(lobby()->node(TABS + QStringLiteral("TabStoreBtn")));
    QVERIFY(click(store_tab));
    QVERIFY(!menu()->isVisible());
    // The single click did both things: it closed the menu and moved the lobby to the store, whose
    // tab has index 2.
    QCOMPARE(lobby()->current_tab(), 2);
}

void TestLobbyHeader::status_sound_and_language_keep_the_menu_open()
{
    open_lobby();
    open_menu();
    QCOMPARE(text_of(menu()->dnd_button()), QStringLiteral("Durum: Müsait"));
    QCOMPARE(menu()->status_tint(), QColor::fromRgbF(0.45f, 0.95f, 0.65f));
    QVERIFY(click(menu()->dnd_button()));
    QVERIFY(menu()->isVisible());
    QVERIFY(_nm->dnd_mode());
    QCOMPARE(text_of(menu()->dnd_button()), QStringLiteral("Durum: Meşgul"));
    QCOMPARE(menu()->status_tint(), QColor::fromRgbF(1.0f, 0.65f, 0.65f));
    // The mode is also written to disk, and at once: the file is read right after the click, with
    // no play in between. The comparison is byte by byte, so even a space in the JSON would fail
    // it.
    QFile dnd(UserData::path(QStringLiteral("dnd_mode.json")));
    QVERIFY(dnd.open(QIODevice::ReadOnly));
    QCOMPARE(dnd.readAll(), QByteArray(R"({"dnd":true})"));
    dnd.close();
    // The second click shows that the button toggles, and puts the status back for the English
    // captions checked further down.
    QVERIFY(click(menu()->dnd_button()));
    QVERIFY(!_nm->dnd_mode());
    QCOMPARE(text_of(menu()->dnd_button()), QStringLiteral("Durum: Müsait"));

    QCOMPARE(text_of(menu()->audio_button()), QStringLiteral("🔊 Ses: Açık"));
    QVERIFY(click(menu()->audio_button()));
    QVERIFY(menu()->isVisible());
    QVERIFY(_audio->is_muted());
    QCOMPARE(text_of(menu()->audio_button()), QStringLiteral("🔇 Sessiz"));
    QCOMPARE(menu()->sound_tint(), QColor::fromRgbF(1.0f, 0.65f, 0.55f));
    // Muting from elsewhere (the arena's button) is followed too.
    _audio->toggle_mute();
    QCOMPARE(text_of(menu()->audio_button()), QStringLiteral("🔊 Ses: Açık"));
    QCOMPARE(menu()->sound_tint(), QColor::fromRgbF(0.85f, 0.95f, 1.0f));

    QCOMPARE(text_of(menu()->lang_button()), QStringLiteral("🌐 Dil: TR"));
    // The switch is made with the menu open, so its captions have to change in place and not
    // merely the next time it opens.
    QVERIFY(click(menu()->lang_button()));
    QVERIFY(menu()->isVisible());
    QCOMPARE(_locale->current_lang(), QStringLiteral("en"));
    QCOMPARE(text_of(menu()->lang_button()), QStringLiteral("🌐 Lang: EN"));
    QCOMPARE(text_of(menu()->edit_button()), QStringLiteral("Edit Profile"));
    QCOMPARE(text_of(menu()->dnd_button()), QStringLiteral("Status: Online"));
    QCOMPARE(text_of(menu()->audio_button()), QStringLiteral("🔊 Sound: On"));
    QCOMPARE(text_of(menu()->logout_button()), QStringLiteral("Log Out"));
    // The title is put together from a translated word and the level. No wins are recorded in this
    // test, so it is level 1.
    QCOMPARE(menu()->level_title()->text(), QStringLiteral("🎖\uFE0F Level 1"));
    QVERIFY(!menu()->lang_button()->hasFocus());
}

void TestLobbyHeader::edit_closes_the_menu_and_opens_the_nickname_window()
{
    open_lobby();
    QVERIFY(lobby()->nickname_window());
    // The nickname window already exists while hidden; the edit button shows it and does not have
    // to make it.
    QVERIFY(!lobby()->nickname_window()->window()->isVisible());
    open_menu();
    QCOMPARE(text_of(menu()->edit_button()), QStringLiteral("Profili Düzenle"));
    QVERIFY(click(menu()->edit_button()));
    QVERIFY(!menu()->isVisible());
    QCOMPARE(header()->dropdown_arrow()->text(), QStringLiteral("▼"));
    QVERIFY(lobby()->nickname_window()->window()->isVisible());
}

void TestLobbyHeader::the_friends_button_opens_the_friends_window()
{
    open_lobby();
    FriendsButton* friends = header()->friends_button();
    QVERIFY(friends);
    QCOMPARE(friends->caption(), QStringLiteral("Arkadaşlar"));
    QVERIFY(friends->width() >= 145 && friends->height() >= 48);
    // The friends window, by contrast, is made on the first press, so before it the pointer is
    // null.
    QVERIFY(!lobby()->friends_modal());
    QVERIFY(click(friends));
    QVERIFY(lobby()->friends_modal() && lobby()->friends_modal()->isVisible());
}

void TestLobbyHeader::the_bell_shows_unread_and_opens_the_centre()
{
    open_lobby();
    QCOMPARE(header()->bell()->text(), QStringLiteral("🔔"));
    QCOMPARE(tint_of(header()->bell()), QColor::fromRgbF(0.85f, 0.95f, 1.0f, 0.9f));
    // A template for Qt's arg(): %1 in the id becomes 1, 2 and 3. The ids differ, so the three
    // pushes count as three notifications. The two raw strings are joined by the compiler into one
    // JSON object.
    const QByteArray push = R"({"type":"notification","id":"n%1","category":"system","titleTr":"Duyuru",)"
                            R"("titleEn":"News","messageTr":"Merhaba","messageEn":"Hello"})";
    for (int i = 1; i <= 3; ++i) {
        // One client reached means that the push went to the player; open_lobby() has already
        // waited for the connection.
        QCOMPARE(_server->push_all(QString::fromLatin1(push).arg(i).toUtf8()), 1);
    }
    QVERIFY(play_until([this] { return _notifications->get_unread_count() == 3; }));
    QCOMPARE(header()->bell()->text(), QStringLiteral("🔔 3"));
    QCOMPARE(tint_of(header()->bell()), QColor::fromRgbF(1.0f, 0.88f, 0.25f));
    QVERIFY(header()->bell()->minimumWidth() >= 48);

    QVERIFY(click(header()->bell()));
    QVERIFY(_notifications->center() && _notifications->center()->is_open());
    // Opening the centre counts as reading, so the number goes from the bell without a
    // notification being pressed.
    QCOMPARE(header()->bell()->text(), QStringLiteral("🔔"));
}

void TestLobbyHeader::faq_and_legal_open_the_help_window()
{
    open_lobby();
    QCOMPARE(text_of(header()->faq_button()), QStringLiteral("SSS"));
    QCOMPARE(text_of(header()->legal_button()), QStringLiteral("Sözleşmeler"));
    // A press on another header button while the menu is open closes the menu and presses it.
    open_menu();
    QVERIFY(click(header()->faq_button()));
    QVERIFY(!menu()->isVisible());
    HelpLegalModal* help = header()->help_modal();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->current_tab(), 0);
    // The help window covers the whole lobby, header included.
    QCOMPARE(help->geometry(), lobby()->rect());
    // It has to be closed before the next click, because it lies over the legal button.
    help->close();
    QVERIFY(click(header()->legal_button()));
    // The same pointer is used after close(), so the window is kept and shown again with the other
    // tab: 0 for the questions, 1 for the agreements.
    QVERIFY(help->isVisible());
    QCOMPARE(help->current_tab(), 1);
}

// --- Log out -------------------------------------------------------------------------------------

void TestLobbyHeader::log_out_returns_to_sign_in_with_the_session_cleared()
{
    // Goes in through the sign-in screen rather than open_lobby(), because the sign-in is what
    // saves the session that the log-out has to clear.
    QVERIFY(_tree->change_scene_to_file(AUTH));
    _tree->advance(FRAME);
    QVERIFY(click(NodePath::find_by_name<QWidget>(_tree->current_scene(), QStringLiteral("GuestLoginButton"))));
    QVERIFY(play_until([this] { return lobby() != nullptr; }));
    // Long enough for the guard of the screen change into the lobby to run out. While it holds, a
    // log-out is refused, as the next test shows.
    play_seconds(0.6);
    ConfigFile before;
    before.load(UserData::path(QStringLiteral("settings.cfg")));
    QVERIFY(before.get_bool(QStringLiteral("user"), QStringLiteral("has_active_session")));

    open_menu();
    QCOMPARE(text_of(menu()->logout_button()), QStringLiteral("Çıkış Yap"));
    QVERIFY(click(menu()->logout_button()));
    // Waits for both: the path names the sign-in screen, and the old lobby is gone. From here on
    // header() and menu() must not be used.
    QVERIFY(play_until([this] { return _tree->current_scene_path() == AUTH && !lobby(); }));
    QVERIFY(_nm->user_id().isEmpty());
    QVERIFY(_nm->jwt_token().isEmpty());
    QCOMPARE(_nm->auth_provider(), QStringLiteral("guest"));
    QVERIFY(!_nm->is_connected_to_server());
    ConfigFile after;
    after.load(UserData::path(QStringLiteral("settings.cfg")));
    // The default is true this time, so a missing key would fail the check. Log-out has to write
    // false, not merely leave the entry out.
    QVERIFY(!after.get_bool(QStringLiteral("user"), QStringLiteral("has_active_session"), true));
    // The sign-in screen stays: no splash carries the player back into the lobby.
    play_seconds(1.0);
    QCOMPARE(_tree->current_scene_path(), AUTH);
}

void TestLobbyHeader::log_out_refused_by_the_scene_guard_keeps_the_player_signed_in()
{
    _nm->set_user_id(QStringLiteral("user_guarded"));
    // Saves a session first, so that the file holds something that a wrongly accepted log-out
    // would wipe.
    _nm->save_session();
    open_lobby();
    // Another screen change is under way (a toast's join, say): the guard refuses the next one.
    QVERIFY(_nm->change_scene_safely(LOBBY));
    open_menu();
    // The press has to come while the guard still holds, so no time is played on purpose between
    // the change of scene and this click.
    QVERIFY(click(menu()->logout_button()));
    _tree->advance(FRAME);
    // The manager and the saved file are both checked: a log-out that cleared the session before
    // asking the guard would leave the player in the lobby without an account.
    QCOMPARE(_nm->user_id(), QStringLiteral("user_guarded"));
    ConfigFile saved;
    saved.load(UserData::path(QStringLiteral("settings.cfg")));
    QVERIFY(saved.get_bool(QStringLiteral("user"), QStringLiteral("has_active_session")));
    QCOMPARE(_tree->current_scene_path(), LOBBY);
}

// --- Texts ---------------------------------------------------------------------------------------

void TestLobbyHeader::a_language_switch_reapplies_every_lobby_text_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Both directions are run, because a text that is never reapplied looks right whenever it
    // already stands in the target language.
    QTest::newRow("Turkish to English") << "tr" << "en";
    QTest::newRow("English to Turkish") << "en" << "tr";
}

void TestLobbyHeader::a_language_switch_reapplies_every_lobby_text()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    _locale->set_language(from);
    // An empty name makes the header show the guest's name, which has to be translated as well. A
    // real nickname would read the same in both languages.
    _nm->set_nickname_locally(QString());
    open_lobby();
    // The lobby is switched once its rooms are listed, so the language changes on a filled screen.
    QVERIFY(play_until([this] { return !lobby()->room_list()->cards().isEmpty(); }));
    QVERIFY(click(lobby()->node(TABS + QStringLiteral("TabStoreBtn"))));
    // Chooses the seal before the switch, so that the checks at the end can tell a kept choice
    // from one that was reset.
    QVERIFY(click(lobby()->node(STORE_PREVIEW + QStringLiteral("SealBtn"))));
    QVERIFY(click(lobby()->node(TABS + QStringLiteral("TabLobbyBtn"))));
    open_menu();
    // The switch is made with the menu's own button, as a player does it, and not through the
    // LocaleManager.
    QVERIFY(click(menu()->lang_button()));
    QCOMPARE(_locale->current_lang(), to);
    QVERIFY(menu()->isVisible());

    const bool tr = to == QLatin1String("tr");
    // Gives the text expected in the target language. It is used where the wording itself is to be
    // pinned down, and table() where only the right key matters.
    const auto pick = [tr](const char* turkish, const char* english) {
        return QString::fromUtf8(tr ? turkish : english);
    };
    const auto node = [this](const QString& path) { return lobby()->node(path); };
    // The header and its menu.
    QCOMPARE(header()->nickname_label()->text(), pick("Misafir Oyuncu", "Guest Player"));
    QCOMPARE(header()->avatar_icon()->text(), QStringLiteral("👑"));
    // The current language stands first in the toggle, so the order of the two changes with the
    // switch.
    QCOMPARE(text_of(header()->lang_toggle()), pick("TR | EN", "EN | TR"));
    QCOMPARE(text_of(menu()->dnd_button()), pick("Durum: Müsait", "Status: Online"));
    QCOMPARE(text_of(menu()->edit_button()), pick("Profili Düzenle", "Edit Profile"));
    QCOMPARE(text_of(menu()->lang_button()), pick("🌐 Dil: TR", "🌐 Lang: EN"));
    QCOMPARE(text_of(menu()->audio_button()), pick("🔊 Ses: Açık", "🔊 Sound: On"));
    QCOMPARE(text_of(menu()->logout_button()), pick("Çıkış Yap", "Log Out"));
    QCOMPARE(menu()->stats_label()->text(), pick("🏆 0 Galibiyet / 0 Maç (%0 Kazanma)", "🏆 0 Wins / 0 Matches (0% Win Rate)"));
    QCOMPARE(menu()->next_level_hint()->text(), pick("Sonraki seviyeye: 5 galibiyet kaldı", "Next level: 5 more wins needed"));
    QCOMPARE(header()->friends_button()->caption(), pick("Arkadaşlar", "Friends"));
    QCOMPARE(text_of(header()->faq_button()), pick("SSS", "FAQ"));
    QCOMPARE(text_of(header()->legal_button()), pick("Sözleşmeler", "Legal / Privacy"));
    QCOMPARE(header()->online_count_label()->text(), pick("🟢 1 Oyuncu", "🟢 1 Players"));
    QCOMPARE(header()->bell()->text(), QStringLiteral("🔔"));
    QCOMPARE(header()->server_status_icon()->text(), QStringLiteral("📶"));
    // The layout's texts, from the text table or their inline pairs.
    QCOMPARE(text_of(node(BROWSER + QStringLiteral("TopBar/EditNickBtn"))), table(to, "menu_edit_nick_btn"));
    QCOMPARE(text_of(node(TABS + QStringLiteral("TabLobbyBtn"))), table(to, "menu_tab_lobby"));
    QCOMPARE(text_of(node(TABS + QStringLiteral("TabStoreBtn"))), pick("MARKET", "STORE"));
    QCOMPARE(text_of(node(STORE_TITLE)), pick("MARKET", "STORE"));
    QCOMPARE(text_of(node(BROWSER + QStringLiteral("TopBar/LobbyTitle"))), table(to, "menu_active_arenas"));
    QCOMPARE(text_of(node(TABS + QStringLiteral("ActionButtons/EnterCodeBtn"))), pick("🔑  KOD İLE GİR", "🔑  ENTER CODE"));
    QCOMPARE(text_of(node(TABS + QStringLiteral("ActionButtons/QuickPlayButton"))), table(to, "menu_quick_play_btn"));
    QCOMPARE(text_of(node(SELECTOR + QStringLiteral("Label"))), table(to, "menu_choose_hero"));
    // The hint of an empty input is not its text, and text_of() knows only buttons and labels, so
    // the input is cast and read separately.
    auto* search = qobject_cast<QLineEdit*>(node(SELECTOR + QStringLiteral("SearchInput")));
    QVERIFY(search);
    QCOMPARE(search->placeholderText(), table(to, "menu_search_placeholder"));
    // The seal stays chosen, in the new language.
    QCOMPARE(lobby()->selected_team(), 2);
    QCOMPARE(text_of(node(SELECTOR + QStringLiteral("ActiveTeamBadge"))), table(to, "menu_active_hero_seal"));
    // The penguin must not carry the "selected" suffix while the seal does, so the pair shows that
    // exactly the chosen button is marked in the new language.
    QCOMPARE(text_of(node(STORE_PREVIEW + QStringLiteral("PenguinBtn"))), pick("PENGUEN", "PENGUIN"));
    QCOMPARE(text_of(node(STORE_PREVIEW + QStringLiteral("SealBtn"))), pick("KUTUP FOKU (SEÇİLİ)", "POLAR SEAL (SELECTED)"));
    QCOMPARE(text_of(node(MAPS + QStringLiteral("MapsHeaderTitle"))), table(to, "maps_tab_header"));
    QCOMPARE(text_of(node(MAPS + QStringLiteral("MapsHeaderSubtitle"))), table(to, "maps_tab_subtitle"));
    // The refresh buttons keep only their glyph.
    QCOMPARE(text_of(node(SELECTOR + QStringLiteral("RefreshButton"))), QStringLiteral("🔄"));
}

void TestLobbyHeader::a_language_change_after_the_lobby_left_the_tree_changes_nothing()
{
    open_lobby();
    // Pins the starting text first. Without it, the same comparison after the change could not
    // tell an unchanged caption from one that was never Turkish.
    QCOMPARE(text_of(header()->faq_button()), QStringLiteral("SSS"));
    // The lobby is on its way out: the scene tree has called its exit, it is not freed yet.
    lobby()->_exit_tree();
    // The lobby is still in memory here, so its texts can be read. They must stay Turkish, which
    // shows that leaving the tree ends its response to language changes.
    _locale->set_language(QStringLiteral("en"));
    QCOMPARE(text_of(header()->faq_button()), QStringLiteral("SSS"));
    QCOMPARE(text_of(lobby()->node(TABS + QStringLiteral("TabLobbyBtn"))), table(QStringLiteral("tr"), "menu_tab_lobby"));
}

// --- Coins for an ad -----------------------------------------------------------------------------

void TestLobbyHeader::the_coin_plus_watches_an_ad_and_claims_one_coin()
{
    // Set before the lobby opens, so its first balance request already brings 40 and the reward
    // can be seen as 41.
    PeerProfiles::of(*_server)->profile(_nm->user_id()).coins = 40;
    open_lobby();
    QVERIFY(play_until([this] { return header()->coin_label()->text() == QLatin1String("40"); }));
    QAbstractButton* plus = header()->coin_plus();
    QVERIFY(plus && plus->isVisible());
    QVERIFY(click(plus));
    // The button is off from the press until the ad has ended, so a second press cannot start a
    // second ad.
    QVERIFY(!plus->isEnabled());
    auto* ad = window()->findChild<SimulatedAdWindow*>();
    QVERIFY(ad && ad->isVisible());
    // While the ad runs the language changes: the reward still speaks the language of the press.
    _locale->set_language(QStringLiteral("en"));
    // The coin appears once the ad has run its course and the server has answered the claim;
    // play_until() steps through both.
    QVERIFY(play_until([this] { return header()->coin_label()->text() == QLatin1String("41"); }));
    QVERIFY(plus->isEnabled());
    // The badge pulses to 1.15 on a back curve, which overshoots a little, and settles back at 1.
    const QPointF pulse = peak_scale_over(header()->coin_badge(), 0.5);
    // The lower bound shows that the pulse nearly reached 1.15, and the upper one leaves room for
    // the overshoot and the sampling by frames.
    QVERIFY2(pulse.x() > 1.14 && pulse.x() < 1.2, qPrintable(QString::number(pulse.x())));
    QCOMPARE(TransformEffect::of(header()->coin_badge())->scale(), QPointF(1.0, 1.0));
    QCOMPARE(PeerProfiles::of(*_server)->claims(), 1);
    QVERIFY(!_notifications->notifications().isEmpty());
    const Json::JsonValue& reward = _notifications->notifications().first();
    // The reward was worded at the press, when Turkish was current, so even its English field
    // holds the Turkish message.
    QCOMPARE(Json::get_text(reward, "titleTr"), QStringLiteral("Ödül!"));
    QCOMPARE(Json::get_text(reward, "messageEn"), QStringLiteral("+1 Bakiye eklendi! 🎉"));

    // The reward's toast lies over the header; the player closes it.
    NotificationToast* toast = _notifications->toast();
    QVERIFY(toast && toast->is_toast_showing());
    // The close button is not there from the first moment, so the test waits for it before
    // clicking.
    QVERIFY(play_until([&] { return toast->close_button()->isVisible(); }));
    QVERIFY(click(toast->close_button()));
    QVERIFY(play_until([&] { return !toast->is_toast_showing(); }));

    // A cancelled ad brings the "+" back and claims nothing.
    QVERIFY(click(plus));
    QVERIFY(!plus->isEnabled());
    // The first ad's window may still be among the window's children after it has closed. The loop
    // passes over closed ones and keeps an open one, which findChild() could not promise.
    ad = nullptr;
    QVERIFY(play_until([&] {
        for (auto* open : window()->findChildren<SimulatedAdWindow*>()) {
            ad = open->is_closed() ? ad : open;
        }
        return ad != nullptr;
    }));
    QVERIFY(click(ad->cancel_button()));
    QVERIFY(play_until([plus] { return plus->isEnabled(); }));
    // Leaves time for a claim sent by mistake. The count of claims and the balance then have to
    // stand where the first ad left them.
    play_seconds(0.5);
    QCOMPARE(PeerProfiles::of(*_server)->claims(), 1);
    QCOMPARE(header()->coin_label()->text(), QStringLiteral("41"));
}

void TestLobbyHeader::an_ad_watched_after_leaving_the_lobby_still_earns_its_coin()
{
    PeerProfiles::of(*_server)->profile(_nm->user_id()).coins = 7;
    open_lobby();
    QVERIFY(play_until([this] { return _nm->user_coins() == 7; }));
    // Lets the guard of the change into the lobby run out, so that the guarded change to the
    // sign-in screen below is accepted.
    play_seconds(0.5);
    QVERIFY(click(header()->coin_plus()));
    QVERIFY(window()->findChild<SimulatedAdWindow*>());
    // The lobby is left while the ad still plays.
    QVERIFY(_nm->change_scene_safely(AUTH));
    QVERIFY(play_until([this] { return _tree->current_scene_path() == AUTH && !lobby(); }));
    // The header is gone with the lobby, so the balance is read from the manager. The claim must
    // therefore not depend on the lobby or its button still existing.
    QVERIFY(play_until([this] { return _nm->user_coins() == 8; }));
    QCOMPARE(PeerProfiles::of(*_server)->claims(), 1);
    // The server's own figure is checked too, so that 7 + 1 = 8 is a coin really credited and not
    // just a number raised on the client.
    QCOMPARE(PeerProfiles::of(*_server)->profile(_nm->user_id()).coins, 8);
}

void TestLobbyHeader::with_ads_switched_off_there_is_no_plus_and_no_claim()
{
    open_lobby();
    QAbstractButton* plus = header()->coin_plus();
    QVERIFY(plus && plus->isVisible());
    _ads->apply_settings(Json::JsonValue{{"adMode", 0}});
    // Checked with no play in between: the button follows the ad settings as soon as they are
    // applied, in the open lobby.
    QVERIFY(!plus->isVisible());
    // Claims are compared with the count at this point and not with zero, so only one sent after
    // the ads were switched off would fail the test.
    const int claims = requests_to(QStringLiteral("POST"), QStringLiteral("/api/cosmetics/claim-ad-coins"));
    play_seconds(0.5);
    QCOMPARE(requests_to(QStringLiteral("POST"), QStringLiteral("/api/cosmetics/claim-ad-coins")), claims);
    // Ads back on: the "+" is back.
    _ads->apply_settings(Json::JsonValue{{"adMode", 1}});
    QVERIFY(plus->isVisible());
}

QTEST_MAIN(TestLobbyHeader)
#include "tst_lobby_header.moc"

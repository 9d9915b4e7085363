// The sign-in screen as a player reaches it: clicks on the widget under the point and keys typed
// into the window, on a hand-stepped frame clock, against the peer server on 127.0.0.1.

#include "analytics/AnalyticsManager.h"
#include "engine/SceneTree.h"
#include "engine/Screen.h"
#include "engine/TransformEffect.h"
#include "engine/layout/NodePath.h"
#include "engine/plugins/PluginRegistry.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "network/GoogleAuthPlugin.h"
#include "network/NetworkManager.h"
#include "peer/PeerServer.h"
#include "signin/AuthLoadingModal.h"
#include "signin/AuthScreen.h"
#include "signin/AuthSplash.h"
#include "support/ClientFixture.h"
#include "support/FakePlugin.h"
#include "support/FramePump.h"
#include "ui/ButtonCaption.h"
#include "ui/HelpLegalModal.h"
#include "ui/LocaleManager.h"
#include "ui/PlaceholderScreen.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {

// Default limit for a wait in frames_until, in milliseconds. A wait that may need longer passes
// its own, as the server badge test does with 4 * WAIT_MS, or 20 s.
constexpr int WAIT_MS = 5000;
constexpr double FRAME = 1.0 / 60.0;

// Scene paths double as keys: init() registers a factory under each, so changing to one of them
// builds the widget given there.
const QString AUTH = QStringLiteral("scenes/AuthScreen");
const QString LOBBY = QStringLiteral("scenes/MainMenu");
// Ends in a slash because panel_node() simply joins it with the rest of the path, so what follows
// must not begin with one.
const QString BASE = QStringLiteral("CenterContainer/Panel/Margin/VBoxContainer/");
// Relative to BASE, so it goes through panel_node(), not node(). The section is on view in these
// tests in spite of its name: click() refuses a hidden widget, and the phone field is clicked.
const QString PHONE = QStringLiteral("PhoneStep/SmsHiddenSection/CountryRow/PhoneInput");
// Two words joined by an underscore and a number from 100 to 999. "Kutup_Penguen123" matches,
// while the placeholder's own example, "Buzul_Penguen77", has one digit too few and can't pass for
// a generated name.
const QRegularExpression TURKISH_NICK(QStringLiteral(
    "^(Kutup|Buzul|Fırtına|Buz|Arktik|Kar|Puslu|Donmuş|Sibirya|Alp)_(Penguen|Fok|Avcı|Savaşçı|Keskinci|Reis|"
    "Lider|Kurt|Şampiyon|Gladyatör)[1-9][0-9]{2}$"));
// Shares no word with the Turkish list, so a name left over from the other language fails the
// match after a switch.
const QRegularExpression ENGLISH_NICK(QStringLiteral(
    "^(Arctic|Glacier|Storm|Frost|Polar|Snow|Misty|Frozen|Blizzard|Alpine)_(Penguin|Seal|Hunter|Warrior|Sniper|"
    "Chief|Leader|Wolf|Champion|Gladiator)[1-9][0-9]{2}$"));

// The style sheet reaches the palette only when the widget is polished, hence ensurePolished()
// before the palette is read. name() gives "#rrggbb" without alpha, so the callers turn their
// expected colour into the same form before comparing.
QString shown_color(QLabel* label)
{
    label->ensurePolished();
    return label->palette().color(label->foregroundRole()).name();
}

QString settings_path()
{
    return UserData::path(QStringLiteral("settings.cfg"));
}

// The raw bytes let a test notice any change to the file's content, even in a key it doesn't know
// of. A file that can't be opened reads as empty, so a file missing both before and after counts
// as unchanged.
QByteArray settings_bytes()
{
    QFile file(settings_path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Loads from disk on each call, so the checks see what was really written and not what the network
// manager holds in memory.
ConfigFile saved_settings()
{
    ConfigFile config;
    config.load(settings_path());
    return config;
}

}  // namespace

// Each test prepares the saved state, server answers or plug-in it needs, then calls
// open_screen(), acts through the window and reads back widgets, the session, the settings file
// and the peer server's record of requests. The tree, server, network manager and locale come from
// ClientFixture; the base is protected because only the tests use it.
class TestAuthScreen : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and each data row, so request
    // counts, logged events and scripted answers start afresh for every row.
    void init();
    void cleanup();

    void restored_session_shows_the_splash_then_the_lobby();
    // Qt Test calls a slot ending in _data first to fill the table, then runs the slot of the same
    // name once per row. The pair must keep matching names, and the QFETCH names and types must
    // match the columns.
    void nickname_field_starts_with_the_saved_name_data();
    void nickname_field_starts_with_the_saved_name();
    void guest_enter_then_click_signs_in_once();
    void blank_guest_name_takes_a_random_one();
    void language_switch_reapplies_every_text();
    void phone_request_countdown_and_verify();
    void phone_request_failures_show_their_text_data();
    void phone_request_failures_show_their_text();
    void code_failures_show_their_text_data();
    void code_failures_show_their_text();
    void resend_waits_for_the_request_in_flight();
    void google_sign_in_adopts_the_account();
    void google_failure_leaves_the_session_untouched_data();
    void google_failure_leaves_the_session_untouched();
    void footer_buttons_open_the_help_window();
    void server_badge_follows_the_server_link();
    void lobby_stand_in_signs_out_back_to_sign_in();

private:
    // For anything that has to come back through a real socket: frames run until the condition
    // holds or the limit passes. Where only the screen's own timing matters, the tests call
    // advance_seconds() instead and so need no real waiting.
    bool frames_until(const std::function<bool()>& done, int max_ms = WAIT_MS)
    {
        return FramePump::frames_until(*_tree, done, max_ms, FRAME);
    }
    // Kept apart from init() so that a test can save a session, script an answer, change the port
    // or register a plug-in before the screen is built.
    void open_screen();
    // Looks up from the screen's layout root, so open_screen() must have run. _screen is a
    // QPointer and turns null when the screen is deleted; after the lobby opens, the tests read
    // the session and files rather than these nodes.
    template <class T>
    T* node(const QString& path) const
    {
        return NodePath::find<T>(_screen->layout_root(), path);
    }
    template <class T>
    T* panel_node(const QString& path) const
    {
        return node<T>(BASE + path);
    }
    QWidget* window() const { return _tree->window(); }
    // A left click on the middle of the widget, delivered to the window; false when another
    // widget (a window above it, say) is under that point.
    bool click(QWidget* widget);
    // Presses whatever is at the point, without click()'s check. Tests use it to press on purpose
    // where a widget is covered or disabled, to show that nothing comes of it.
    void press_at(const QPoint& at) { QTest::mouseClick(window()->windowHandle(), Qt::LeftButton, {}, at); }
    QPoint centre_of(QWidget* widget) const { return widget->mapTo(window(), widget->rect().center()); }
    // Keys typed into the window go to whatever has the focus.
    void type(const QString& text);
    // Sent to the native window and not to a chosen widget, so Qt's own focus handling decides who
    // receives it, as with a real keyboard.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(window()->windowHandle(), key, modifiers);
    }
    void replace_field_text(QLineEdit* field, const QString& text);
    QString status() const { return panel_node<QLabel>(QStringLiteral("StatusLabel"))->text(); }
    QString resend_timer() const { return panel_node<QLabel>(QStringLiteral("OtpStep/ResendRow/ResendTimer"))->text(); }
    // Step 1 is the phone form and step 2 the code form.
    bool on_step(int step) const;
    int requests_to(const QString& path) const;
    // The fields of each event of that name as JSON text, in the order logged; the list's size is
    // therefore the number of such events.
    QStringList events_named(const QString& name) const;
    // Returns as soon as the button is pressed. The caller waits for the reply itself, either for
    // step 2 or for an error text.
    void request_code_for(const QString& typed_number);
    // Only installs a plug-in that will respond with the given answer; the sign-in itself begins
    // when the test clicks the Google button.
    void sign_in_google_with(const std::function<void(FakePlugin&)>& answer);

    std::unique_ptr<AnalyticsManager> _analytics;
    // The plug-in registry is given a bare pointer to this object, so it has to live until the
    // registry is cleared.
    std::unique_ptr<FakePlugin> _plugin;
    std::unique_ptr<QSignalSpy> _events;
    // Set by open_screen(), and set again by hand in the test that returns to the sign-in screen,
    // because that is a new object.
    QPointer<AuthScreen> _screen;
};

// The Turkish device locale is what makes the expected texts Turkish until a test switches
// language. Player id and nickname start empty, so any identity seen later came from the test or
// the code under it.
void TestAuthScreen::init()
{
    QVERIFY(set_up_client({.device_locale = QStringLiteral("tr_TR"), .player_id = {}, .nickname = {}}));
    _server->enable_game();
    _server->enable_auth();
    AnalyticsManager::Settings desktop;
    desktop.look_for_bridge = false;
    _analytics = std::make_unique<AnalyticsManager>(desktop);
    // The spy must exist before the screen opens, since the screen logs an event on opening and a
    // spy records only what is emitted after its creation.
    _events = std::make_unique<QSignalSpy>(_analytics.get(), &AnalyticsManager::event_logged);

    _tree->register_scene(AUTH, [] { return new AuthScreen(); });
    _tree->register_scene(LOBBY, [] { return new PlaceholderScreen(); });
    window()->show();
    QApplication::setActiveWindow(window());
    // Key presses and QApplication::focusWidget() depend on an active window. Without this wait
    // the focus checks could run before the window system has activated it.
    QVERIFY(QTest::qWaitForWindowActive(window()));
}

// Takes things down users first: the tree with its screen, then the registry entry, and only then
// the plug-in the entry points to. The spy goes before the analytics manager it listens to, and
// the client fixture goes last.
void TestAuthScreen::cleanup()
{
    _tree.reset();
    PluginRegistry::clear();
    _plugin.reset();
    _events.reset();
    _analytics.reset();
    tear_down_client();
}

void TestAuthScreen::open_screen()
{
    QVERIFY(_tree->change_scene_to_file(AUTH));
    // One frame is run before the current scene is read. Tests that measure time should count this
    // frame as already spent on the screen's clock.
    _tree->advance(FRAME);
    _screen = qobject_cast<AuthScreen*>(_tree->current_scene());
    QVERIFY(_screen);
    QVERIFY(_screen->layout_root());
}

// Sends nothing when it returns false, so !click(x) is itself a check that x is missing, hidden or
// covered, with no side effect.
bool TestAuthScreen::click(QWidget* widget)
{
    if (!widget || !widget->isVisible()) {
        return false;
    }
    const QPoint at = centre_of(widget);
    QWidget* hit = window()->childAt(at);
    // childAt() gives the deepest visible child, which may be a label or icon inside the button,
    // so a descendant counts as a hit too. With nothing under the point it is null,
    // isAncestorOf(nullptr) is false, and the click is refused.
    if (hit != widget && !widget->isAncestorOf(hit)) {
        return false;
    }
    press_at(at);
    return true;
}

// Each character travels as the text of its own key event with no real key code, so letters such
// as ı and ğ need no key of their own. Characters outside the basic plane, such as emoji, would be
// split into two events; no test types one.
void TestAuthScreen::type(const QString& text)
{
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, window()->windowHandle(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Works as a user would: click for focus, select all, delete, type. The last comparison is exact,
// outer spaces included, so it also shows that the field itself neither trims nor filters; any
// cleaning seen later happens when the form is sent.
void TestAuthScreen::replace_field_text(QLineEdit* field, const QString& text)
{
    QVERIFY(click(field));
    QCOMPARE(QApplication::focusWidget(), field);
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    type(text);
    QCOMPARE(field->text(), text);
}

// Both forms are checked, so having both visible or both hidden matches neither step. isVisible()
// is also false under a hidden parent, so step 1 doesn't hold while the splash hides the panel.
bool TestAuthScreen::on_step(int step) const
{
    return panel_node<QWidget>(QStringLiteral("PhoneStep"))->isVisible() == (step == 1)
           && panel_node<QWidget>(QStringLiteral("OtpStep"))->isVisible() == (step == 2);
}

// Counts what reached the server, with an exact path and any HTTP method. A request refused on the
// client or sent to a closed port is not in it.
int TestAuthScreen::requests_to(const QString& path) const
{
    return int(std::count_if(_server->received_requests().begin(), _server->received_requests().end(),
                             [&](const PeerHttpRequest& request) { return request.path == path; }));
}

QStringList TestAuthScreen::events_named(const QString& name) const
{
    QStringList fields;
    for (const QList<QVariant>& event : *_events) {
        if (event.at(0).toString() == name) {
            // Dumped to text so that a test can compare all fields in one go; an event without
            // fields gives "{}".
            fields << QString::fromStdString(event.at(1).value<Json::JsonValue>().dump());
        }
    }
    return fields;
}

void TestAuthScreen::restored_session_shows_the_splash_then_the_lobby()
{
    // The session has to be saved before the screen opens, because the screen chooses between
    // splash and form as it starts.
    _nm->set_nickname_locally(QStringLiteral("Kar_Tanesi"));
    _nm->set_auth_provider(QStringLiteral("guest"));
    _nm->save_session();
    // Created before open_screen(), so the change to the sign-in screen is counted as well.
    QSignalSpy changes(_tree.get(), &SceneTree::scene_changed);

    open_screen();
    QCOMPARE(events_named(QStringLiteral("onboarding_auth_screen_opened")), QStringList{"{}"});
    QVERIFY(!node<QWidget>(QStringLiteral("CenterContainer/Panel"))->isVisible());
    QVERIFY(node<QWidget>(QStringLiteral("FooterBar"))->isVisible());
    AuthSplash* splash = _screen->splash();
    QVERIFY(splash && splash->isVisible());
    QCOMPARE(splash->geometry(), _screen->rect());
    QCOMPARE(splash->message()->text(), QStringLiteral("Hoş Geldin Kar_Tanesi!\nLobiye Bağlanılıyor..."));
    QCOMPARE(splash->snowflake()->text(), QStringLiteral("❄\uFE0F"));

    // Nothing was wired: a language change meanwhile leaves the screen as it is.
    const QString subtitle = panel_node<QLabel>(QStringLiteral("HeaderGroup/Subtitle"))->text();
    _locale->set_language(QStringLiteral("en"));
    QCOMPARE(panel_node<QLabel>(QStringLiteral("HeaderGroup/Subtitle"))->text(), subtitle);
    QCOMPARE(splash->message()->text(), QStringLiteral("Hoş Geldin Kar_Tanesi!\nLobiye Bağlanılıyor..."));

    // A quarter of a 1.2 s turn after 0.3 s; the lobby opens at 0.35 s.
    _tree->advance_seconds(0.3);
    QCOMPARE(_tree->current_scene_path(), AUTH);
    // 0.3 s of a 1.2 s turn is 90 degrees. The frame already run in open_screen() may add 1/60 s,
    // which is 5 degrees, so the tolerance is 6.
    QVERIFY2(std::abs(TransformEffect::of(splash->snowflake())->rotation_degrees() - 90.0) < 6.0,
             qPrintable(QString::number(TransformEffect::of(splash->snowflake())->rotation_degrees())));
    // Brings the total to at least 0.37 s, just past the 0.35 s at which the lobby opens.
    _tree->advance_seconds(0.07);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    QCOMPARE(changes.count(), 2);  // the sign-in screen, then the lobby once
}

// An empty "saved" column also tells the test to expect a random name, whether the file holds an
// empty name or doesn't exist.
void TestAuthScreen::nickname_field_starts_with_the_saved_name_data()
{
    QTest::addColumn<bool>("write_file");
    QTest::addColumn<QString>("saved");
    QTest::newRow("saved name") << true << QStringLiteral("Kutup_Ayısı");
    QTest::newRow("empty saved name gives a random one") << true << QString();
    QTest::newRow("no file gives a random one") << false << QString();
}

void TestAuthScreen::nickname_field_starts_with_the_saved_name()
{
    QFETCH(bool, write_file);
    QFETCH(QString, saved);
    // Setting up the client may already have left a settings file, and the row without a file
    // needs it gone.
    QFile::remove(settings_path());
    if (write_file) {
        ConfigFile config;
        config.set_value(QStringLiteral("user"), QStringLiteral("nickname"), saved);
        // Without an active session the screen stays on the form; a restored one would show the
        // splash instead, as the test above covers.
        config.set_value(QStringLiteral("user"), QStringLiteral("has_active_session"), false);
        QVERIFY(config.save(settings_path()));
    }
    open_screen();
    auto* field = panel_node<QLineEdit>(QStringLiteral("PhoneStep/NickRow/NicknameInput"));
    if (saved.isEmpty()) {
        QVERIFY2(TURKISH_NICK.match(field->text()).hasMatch(), qPrintable(field->text()));
    } else {
        QCOMPARE(field->text(), saved);
    }
    QVERIFY(on_step(1));
    QCOMPARE(QApplication::focusWidget(), field);
    // Cursor at the end and nothing selected: typing adds to the offered name instead of replacing
    // it.
    QCOMPARE(field->cursorPosition(), field->text().size());
    QVERIFY(!field->hasSelectedText());
}

void TestAuthScreen::guest_enter_then_click_signs_in_once()
{
    // An address left from an earlier account; the guest sign-in has to clear it both in memory
    // and in the saved file.
    _nm->set_user_email(QStringLiteral("eski@example.com"));
    QSignalSpy changes(_tree.get(), &SceneTree::scene_changed);
    open_screen();
    auto* field = panel_node<QLineEdit>(QStringLiteral("PhoneStep/NickRow/NicknameInput"));
    replace_field_text(field, QStringLiteral("  Buz Ustası "));

    // Enter alone must already start the sign-in, which the next check shows. The click then
    // follows with no frame between, while the button can still be hit, and the single event
    // afterwards proves that the second attempt was ignored.
    key(Qt::Key_Return);
    QCOMPARE(events_named(QStringLiteral("onboarding_guest_login")).size(), 1);
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("PhoneStep/GuestLoginButton"))));

    QCOMPARE(events_named(QStringLiteral("onboarding_guest_login")),
             QStringList{QStringLiteral(R"({"nickname":"Buz Ustası"})")});
    QCOMPARE(status(), QStringLiteral("Buz arenasına bağlanılıyor..."));
    QCOMPARE(shown_color(panel_node<QLabel>(QStringLiteral("StatusLabel"))), QColor::fromRgbF(0.4f, 0.9f, 1.0f).name());
    QCOMPARE(_nm->nickname(), QStringLiteral("Buz Ustası"));
    QCOMPARE(_nm->auth_provider(), QStringLiteral("guest"));
    QVERIFY(_nm->user_email().isEmpty());
    // The player id began empty, so this one was made by the sign-in: "guest_" and a number from
    // 10000 to 99999.
    QVERIFY2(QRegularExpression(QStringLiteral("^guest_[1-9][0-9]{4}$")).match(_nm->player_id()).hasMatch(),
             qPrintable(_nm->player_id()));
    QVERIFY(!_nm->user_id().isEmpty());
    const ConfigFile saved = saved_settings();
    QVERIFY(saved.get_bool(QStringLiteral("user"), QStringLiteral("has_active_session")));
    QCOMPARE(saved.get_text(QStringLiteral("user"), QStringLiteral("nickname")), QStringLiteral("Buz Ustası"));
    QCOMPARE(saved.get_text(QStringLiteral("user"), QStringLiteral("user_email")), QString());

    // The panel fades and shrinks for 0.25 s, then the lobby opens.
    auto* panel = node<QWidget>(QStringLiteral("CenterContainer/Panel"));
    // A straight fade would stand at 1 - 0.2 / 0.25 = 0.2 here. The 0.6 bound leaves room for an
    // eased one while still showing that it is well under way.
    _tree->advance_seconds(0.2);
    QCOMPARE(_tree->current_scene_path(), AUTH);
    QVERIFY(TransformEffect::of(panel)->opacity() < 0.6);
    QVERIFY(TransformEffect::of(panel)->scale().x() < 1.0);
    _tree->advance_seconds(0.1);
    QCOMPARE(_tree->current_scene_path(), LOBBY);
    QCOMPARE(changes.count(), 2);
    // The name goes to the server over the socket, apart from the scene change, so the lobby is
    // already open when this wait begins.
    QVERIFY(frames_until([&] { return requests_to(QStringLiteral("/api/auth/set-nickname")) == 1; }));
    QCOMPARE(_server->auth()->nickname_of(_nm->user_id()), QStringLiteral("Buz Ustası"));
}

void TestAuthScreen::blank_guest_name_takes_a_random_one()
{
    open_screen();
    auto* field = panel_node<QLineEdit>(QStringLiteral("PhoneStep/NickRow/NicknameInput"));
    // A known name comes first, so the random one found next must be the button's doing.
    replace_field_text(field, QStringLiteral("Silinecek"));
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("PhoneStep/NickRow/RandomizeNickButton"))));
    QVERIFY2(TURKISH_NICK.match(field->text()).hasMatch(), qPrintable(field->text()));

    // Spaces alone count as no name. The sign-in then makes one up and writes it back to the
    // field, and the field, the session and the logged event must all agree on it.
    replace_field_text(field, QStringLiteral("   "));
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("PhoneStep/GuestLoginButton"))));
    QVERIFY2(TURKISH_NICK.match(field->text()).hasMatch(), qPrintable(field->text()));
    QCOMPARE(_nm->nickname(), field->text());
    QCOMPARE(events_named(QStringLiteral("onboarding_guest_login")),
             QStringList{QStringLiteral(R"({"nickname":"%1"})").arg(field->text())});
}

void TestAuthScreen::language_switch_reapplies_every_text()
{
    struct Caption {
        QString path;
        QString tr;
        QString en;
    };
    // Full paths from the layout root, because the footer and the language button lie outside
    // BASE, and two different nodes end in OrRow/OrLabel. The code form is hidden throughout, yet
    // its texts must switch too.
    const QList<Caption> captions{
        {BASE + "HeaderGroup/Subtitle", QStringLiteral("ÇILGIN KARTOPU SAVAŞI ARENASI!"), "CRAZY SNOWBALL BATTLE ARENA!"},
        {BASE + "HeaderGroup/TeamBadges/PenguinBadgePanel/PenguinBadge", "Penguenler", "Penguins"},
        {BASE + "HeaderGroup/TeamBadges/SealBadgePanel/SealBadge", QStringLiteral("Kutup Fokları"), "Arctic Seals"},
        {BASE + "PhoneStep/NickPrompt", QStringLiteral("Savaşçı Kahraman Adın:"), "Your Hero Nickname:"},
        {BASE + "PhoneStep/NickRow/RandomizeNickButton", "Rastgele", "Random"},
        {BASE + "PhoneStep/GoogleLoginButton", QStringLiteral("Google ile Giriş Yap"), "Sign in with Google"},
        {BASE + "PhoneStep/OrRow/OrLabel", QStringLiteral("VEYA MİSAFİR OLARAK OYNA"), "OR PLAY AS GUEST"},
        {BASE + "PhoneStep/GuestLoginButton", QStringLiteral("🎮 MİSAFİR OLARAK BAŞLA"), QStringLiteral("🎮 PLAY AS GUEST")},
        {BASE + "PhoneStep/SmsHiddenSection/OrRow/OrLabel", QStringLiteral("VEYA TELEFON NUMARASI İLE"), "OR WITH PHONE NUMBER"},
        {BASE + "PhoneStep/SmsHiddenSection/RequestOtpButton", QStringLiteral("SMS DOĞRULAMA KODU AL"), "GET SMS VERIFICATION CODE"},
        {BASE + "OtpStep/OtpPrompt", QStringLiteral("Telefonuna gelen 6 haneli kodu gir:"), "Enter the 6-digit code sent to your phone:"},
        {BASE + "OtpStep/VerifyOtpButton", QStringLiteral("DOĞRULA VE ARENAYA GİR"), "VERIFY & ENTER ARENA"},
        {BASE + "OtpStep/ResendRow/ResendButton", "Tekrar Al", "Resend"},
        {BASE + "OtpStep/ResendRow/ResendTimer", "Kod gelmedi mi?", "Didn't receive a code?"},
        {BASE + "OtpStep/BackToPhoneButton", QStringLiteral("Numarayı Değiştir"), "Change Number"},
        {"FooterBar/HBox/ServerStatusBadge", QStringLiteral("🟢 Sunucu: Çevrimiçi (Zovarerev Era Virad v1.3)"),
         QStringLiteral("🟢 Server: Online (Zovarerev Era Virad v1.3)")},
        {"FooterBar/HBox/AuthFaqBtn", "SSS / Rehber", "FAQ / Guide"},
        {"FooterBar/HBox/AuthLegalBtn", QStringLiteral("Gizlilik & Şartlar"), "Legal & Privacy"},
        {"LangToggleButton", "TR | EN", "EN | TR"},
    };
    // Works for labels and buttons alike. A path that finds neither yields a text naming it, so
    // the comparison fails with a readable message instead of following a null pointer.
    const auto text_of = [this](const QString& path) {
        QObject* found = NodePath::find(_screen->layout_root(), path);
        if (auto* label = qobject_cast<QLabel*>(found)) {
            return label->text();
        }
        auto* button = qobject_cast<QAbstractButton*>(found);
        return button ? ButtonCaption::shown(button) : QStringLiteral("(missing %1)").arg(path);
    };

    open_screen();
    auto* badge = node<QLabel>(QStringLiteral("FooterBar/HBox/ServerStatusBadge"));
    // The badge's text depends on the state of the server link, and the table expects the online
    // one, so the link must be up before the first switch.
    QVERIFY(frames_until([&] { return badge->text().startsWith(QStringLiteral("🟢")); }));
    auto* field = panel_node<QLineEdit>(QStringLiteral("PhoneStep/NickRow/NicknameInput"));
    replace_field_text(field, QStringLiteral("Yazdığım_Ad"));
    // English first, since the screen starts in Turkish, then back again. The second pass shows
    // that the Turkish texts are set anew and aren't just those the layout began with.
    for (const bool english : {true, false}) {
        QVERIFY(click(node<QWidget>(QStringLiteral("LangToggleButton"))));
        QCOMPARE(_locale->current_lang(), english ? QStringLiteral("en") : QStringLiteral("tr"));
        for (const Caption& caption : captions) {
            QCOMPARE(text_of(caption.path), english ? caption.en : caption.tr);
        }
        QCOMPARE(field->placeholderText(), english ? QStringLiteral("e.g. Frost_Penguin77") : QStringLiteral("Örn: Buzul_Penguen77"));
        // What was typed gives way to a random name in the new language.
        QVERIFY2((english ? ENGLISH_NICK : TURKISH_NICK).match(field->text()).hasMatch(), qPrintable(field->text()));
        QVERIFY(!panel_node<QWidget>(QStringLiteral("PhoneStep/GuestHint"))->isVisible());
    }
}

void TestAuthScreen::request_code_for(const QString& typed_number)
{
    // The country picker is left as it is, so the number goes out under the first row, +90, unless
    // the test chose another.
    replace_field_text(panel_node<QLineEdit>(PHONE), typed_number);
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("PhoneStep/SmsHiddenSection/RequestOtpButton"))));
}

void TestAuthScreen::phone_request_countdown_and_verify()
{
    open_screen();
    auto* picker = panel_node<QComboBox>(QStringLiteral("PhoneStep/SmsHiddenSection/CountryRow/CountryPicker"));
    QCOMPARE(picker->count(), 6);
    const QStringList rows{QStringLiteral("🇹🇷 +90 (TR)"), QStringLiteral("🇺🇸 +1 (USA)"), QStringLiteral("🇬🇧 +44 (UK)"),
                           QStringLiteral("🇩🇪 +49 (DE)"), QStringLiteral("🇫🇷 +33 (FR)"), QStringLiteral("🇯🇵 +81 (JP)")};
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(picker->itemText(i), rows[i]);
    }
    QCOMPARE(picker->currentIndex(), 0);
    // The UK row, chosen with the keyboard.
    QVERIFY(click(picker));
    // The click may open the drop-down list. Closing it makes the Down keys act on the picker
    // itself, one row each: 0 to 1 to 2.
    if (QApplication::activePopupWidget()) {
        key(Qt::Key_Escape);
    }
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    QCOMPARE(picker->currentIndex(), 2);

    auto* request = panel_node<QAbstractButton>(QStringLiteral("PhoneStep/SmsHiddenSection/RequestOtpButton"));
    // The spaces and the hyphen are dropped and the country code put in front: " 7700 900-123 "
    // under +44 becomes +447700900123.
    replace_field_text(panel_node<QLineEdit>(PHONE), QStringLiteral(" 7700 900-123 "));
    key(Qt::Key_Return);
    // Checked with no frame in between: the status text and the disabled button must change within
    // the key press itself, which leaves no gap for a second request.
    QCOMPARE(status(), QStringLiteral("SMS doğrulama kodu gönderiliyor..."));
    QVERIFY(!request->isEnabled());
    QCOMPARE(_screen->current_full_phone(), QStringLiteral("+447700900123"));

    QVERIFY(frames_until([&] { return on_step(2); }));
    QVERIFY(request->isEnabled());
    QCOMPARE(status(), QStringLiteral("SMS kodu gönderildi!"));
    QCOMPARE(shown_color(panel_node<QLabel>(QStringLiteral("StatusLabel"))), QColor::fromRgbF(0.4f, 0.9f, 1.0f).name());
    auto* resend = panel_node<QAbstractButton>(QStringLiteral("OtpStep/ResendRow/ResendButton"));
    auto* code_field = panel_node<QLineEdit>(QStringLiteral("OtpStep/OtpInput"));
    QCOMPARE(QApplication::focusWidget(), code_field);
    QVERIFY(code_field->text().isEmpty());

    // 59 down to 0, one whole second at a time, then a new code may be asked for.
    QList<int> shown;
    const QRegularExpression counting(QStringLiteral("^Tekrar kod gönder: (\\d+)s$"));
    // At most 61 * 60 = 3660 frames, or 61 s of frame time, one second more than the countdown
    // should need; a button that never comes back ends the loop and fails the checks below. The
    // reply is already in, so plain frames do.
    for (int frame = 0; frame < 61 * 60 && !resend->isEnabled(); ++frame) {
        _tree->advance(FRAME);
        const QRegularExpressionMatch match = counting.match(resend_timer());
        // Notes a number only when it differs from the last one, so about 60 frames showing 59
        // give a single entry. A skipped or repeated second would break the comparison with 59 to
        // 0.
        if (match.hasMatch() && (shown.isEmpty() || shown.last() != match.captured(1).toInt())) {
            shown << match.captured(1).toInt();
        }
    }
    QList<int> expected;
    for (int s = 59; s >= 0; --s) {
        expected << s;
    }
    QCOMPARE(shown, expected);
    QCOMPARE(resend_timer(), QStringLiteral("Kod gelmedi mi?"));
    QVERIFY(resend->isEnabled());

    // No message is really sent, so the code is taken from the peer server, under the full number
    // with its country code.
    const QString code = _server->auth()->code_for(QStringLiteral("+447700900123"));
    QCOMPARE(code.size(), 6);
    QVERIFY(click(code_field));
    type(code);
    key(Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("Kod doğrulanıyor..."));
    QVERIFY(frames_until([&] { return _tree->current_scene_path() == LOBBY; }));
    QCOMPARE(_nm->auth_provider(), QStringLiteral("phone"));
    QVERIFY(_nm->user_id().startsWith(QStringLiteral("u_")));
    // A phone account plays under its user id, unlike a guest, who gets a "guest_" id.
    QCOMPARE(_nm->player_id(), _nm->user_id());
    QVERIFY(_nm->jwt_token().startsWith(QStringLiteral("peer-token-")));
    const ConfigFile saved = saved_settings();
    QVERIFY(saved.get_bool(QStringLiteral("user"), QStringLiteral("has_active_session")));
    QCOMPARE(saved.get_text(QStringLiteral("user"), QStringLiteral("auth_provider")), QStringLiteral("phone"));
    QCOMPARE(requests_to(QStringLiteral("/api/auth/verify-otp")), 1);
}

void TestAuthScreen::phone_request_failures_show_their_text_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");  // the scripted answer; 0 = the server's own, -1 = no server
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");

    const QString invalid = QStringLiteral("Lütfen geçerli bir telefon numarası giriniz.");
    // Only digits count towards the length: "555 12-3" has six and is refused, while the ten of
    // "5551234567" in the rows below are accepted.
    QTest::newRow("six digits") << "555 12-3" << 0 << QByteArray() << invalid << false;
    // A letter makes the whole number invalid; it isn't dropped the way spaces and hyphens are.
    QTest::newRow("a letter") << "555123a567" << 0 << QByteArray() << invalid << false;
    QTest::newRow("sixteen digits") << "1234567890123456" << 0 << QByteArray() << invalid << false;
    // The reply carries a code on purpose: the test checks at its end that the code field stays
    // empty.
    QTest::newRow("refusal shows the server's message")
        << "5551234567" << 400 << QByteArray(R"({"success":false,"message":"Numara engelli","code":"123456"})")
        << QStringLiteral("SMS gönderilemedi: Numara engelli") << true;
    // The body is not JSON, so there is no message to show and the general connection text stands
    // in, the same as with no server at all.
    QTest::newRow("refusal without a message") << "5551234567" << 500 << QByteArray("boom")
                                               << QStringLiteral("SMS gönderilemedi: Bağlantı hatası") << true;
    QTest::newRow("markup in the message shows as text")
        << "5551234567" << 429 << QByteArray(R"({"message":"<b>Bekle</b>"})")
        << QStringLiteral("SMS gönderilemedi: <b>Bekle</b>") << true;
    QTest::newRow("no server") << "5551234567" << -1 << QByteArray()
                               << QStringLiteral("SMS gönderilemedi: Bağlantı hatası") << false;
}

void TestAuthScreen::phone_request_failures_show_their_text()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    QFETCH(bool, sent);

    // Scripted before the screen opens, so the answer is ready when the request arrives. Status 0
    // scripts nothing.
    if (status > 0) {
        _server->script_http(QStringLiteral("POST"), QStringLiteral("/api/auth/request-otp"), status, body);
    }
    if (status < 0) {
        // Listening lets the system pick a port that is free. The socket closes at the end of this
        // block, so connections to that port are then refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        _nm->set_server_http_port(closed.serverPort());  // nobody answers once it closes
    }
    open_screen();
    request_code_for(typed);
    auto* request = panel_node<QAbstractButton>(QStringLiteral("PhoneStep/SmsHiddenSection/RequestOtpButton"));
    // this-> is needed because the fetched column "status" hides the method of the same name.
    QVERIFY(frames_until([&] { return this->status() == text; }));
    QCOMPARE(shown_color(panel_node<QLabel>(QStringLiteral("StatusLabel"))), QColor::fromRgbF(1.0f, 0.45f, 0.45f).name());
    QCOMPARE(panel_node<QLabel>(QStringLiteral("StatusLabel"))->textFormat(), Qt::PlainText);
    QVERIFY(on_step(1));
    QVERIFY(request->isEnabled());
    // A failed request must not start the wait for a new code; the player may try again at once.
    QCOMPARE(_screen->resend_time_left(), 0.0);
    QCOMPARE(requests_to(QStringLiteral("/api/auth/request-otp")), sent ? 1 : 0);
    // Nothing of the reply reaches the code field.
    QVERIFY(panel_node<QLineEdit>(QStringLiteral("OtpStep/OtpInput"))->text().isEmpty());
}

void TestAuthScreen::code_failures_show_their_text_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::newRow("three digits") << "123" << QStringLiteral("Lütfen 6 haneli doğrulama kodunu giriniz.") << false;
    QTest::newRow("a letter") << "12a456" << QStringLiteral("Lütfen 6 haneli doğrulama kodunu giriniz.") << false;
    // Three digits are stopped on the client, while four are let through for the server to judge.
    // The server's codes have six digits, so "0000" can't be right by chance.
    QTest::newRow("wrong four digits are sent") << "0000"
                                                << QStringLiteral("Hatalı veya süresi dolmuş kod. Lütfen tekrar deneyin.")
                                                << true;
}

void TestAuthScreen::code_failures_show_their_text()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, sent);

    open_screen();
    request_code_for(QStringLiteral("5551234567"));
    QVERIFY(frames_until([&] { return on_step(2); }));
    const QString before = _nm->player_id();
    // Typed without a click first: the code field takes the focus when step 2 opens.
    type(code);
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("OtpStep/VerifyOtpButton"))));
    QVERIFY(frames_until([&] { return status() == text; }));
    QCOMPARE(shown_color(panel_node<QLabel>(QStringLiteral("StatusLabel"))), QColor::fromRgbF(1.0f, 0.45f, 0.45f).name());
    QVERIFY(on_step(2));
    QVERIFY(panel_node<QWidget>(QStringLiteral("OtpStep/VerifyOtpButton"))->isEnabled());
    QCOMPARE(requests_to(QStringLiteral("/api/auth/verify-otp")), sent ? 1 : 0);
    QCOMPARE(_nm->player_id(), before);
    QCOMPARE(_tree->current_scene_path(), AUTH);

    // Back to the number: it stays, and the countdown goes on.
    const double left = _screen->resend_time_left();
    QVERIFY(left > 0.0);
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("OtpStep/BackToPhoneButton"))));
    QVERIFY(on_step(1));
    QCOMPARE(panel_node<QLineEdit>(PHONE)->text(), QStringLiteral("5551234567"));
    _tree->advance_seconds(1.0);
    // One second has passed on the frame clock; asking for only 0.9 allows for the rounding of
    // whole frames.
    QVERIFY(_screen->resend_time_left() < left - 0.9);
}

void TestAuthScreen::resend_waits_for_the_request_in_flight()
{
    open_screen();
    request_code_for(QStringLiteral("5551234567"));
    QVERIFY(frames_until([&] { return on_step(2); }));
    // Just past the 60 s countdown, so the resend button is free again.
    _tree->advance_seconds(60.1);
    auto* resend = panel_node<QAbstractButton>(QStringLiteral("OtpStep/ResendRow/ResendButton"));
    QVERIFY(resend->isEnabled());

    // The delayed answer keeps the request under way while the second press is made; an instant
    // one could already have finished it.
    _server->script_http_delayed(QStringLiteral("POST"), QStringLiteral("/api/auth/request-otp"), 200,
                                 R"({"success":true})", {}, 400);
    QVERIFY(click(resend));
    QVERIFY(!resend->isEnabled());
    press_at(centre_of(resend));  // a second press while the first request is on its way
    QCOMPARE(status(), QStringLiteral("SMS doğrulama kodu gönderiliyor..."));
    QVERIFY(frames_until([&] { return status() == QStringLiteral("SMS kodu gönderildi!"); }));
    // The first request and one resend. A third would mean that the second press got through.
    QCOMPARE(requests_to(QStringLiteral("/api/auth/request-otp")), 2);
    QVERIFY(!resend->isEnabled());
    // The countdown has started over. Some frames have passed since the reply, so the check takes
    // 59 down to 50 and not one exact second.
    QVERIFY(resend_timer().startsWith(QStringLiteral("Tekrar kod gönder: 5")));
}

void TestAuthScreen::sign_in_google_with(const std::function<void(FakePlugin&)>& answer)
{
    _plugin = std::make_unique<FakePlugin>(GoogleAuthPlugin::NAME);
    // The callback is stored inside the plug-in itself, so it captures a plain pointer: the two
    // live and die together, and ownership stays with _plugin.
    FakePlugin* plugin = _plugin.get();
    _plugin->add_method(GoogleAuthPlugin::SIGN_IN, [plugin, answer](const QVariantList&) {
        // The answer runs inside the call to the sign-in method, so its signal arrives before that
        // call returns. The caller must be listening for the result before it asks.
        answer(*plugin);
        return QVariant();
    });
    // The registry only borrows the plug-in; cleanup() clears the registry before the plug-in is
    // destroyed.
    QVERIFY(PluginRegistry::register_singleton(GoogleAuthPlugin::NAME, _plugin.get()));
}

void TestAuthScreen::google_sign_in_adopts_the_account()
{
    // The server must know the account beforehand. An id that wasn't added is refused, which the
    // failure test relies on.
    _server->auth()->add_google_account(QStringLiteral("google-id-1"), QStringLiteral("kar.kral@example.com"));
    sign_in_google_with([](FakePlugin& plugin) {
        plugin.emit_signal(GoogleAuthPlugin::LOGIN_SUCCESS,
                           {QStringLiteral("google-id-1"), QStringLiteral("kar.kral@example.com"), QStringLiteral("  Kar Kralı ")});
    });
    open_screen();
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("PhoneStep/GoogleLoginButton"))));
    AuthLoadingModal* modal = _screen->loading_modal();
    QVERIFY(modal && modal->isVisible());
    QCOMPARE(modal->geometry(), window()->rect());
    QCOMPARE(_plugin->calls().size(), 1);
    QCOMPARE(_plugin->calls().first().args, QVariantList{AuthScreen::google_web_client_id()});

    QVERIFY(frames_until([&] { return _tree->current_scene_path() == LOBBY; }));
    QCOMPARE(_nm->auth_provider(), QStringLiteral("google"));
    QCOMPARE(_nm->user_email(), QStringLiteral("kar.kral@example.com"));
    QCOMPARE(_nm->nickname(), QStringLiteral("Kar Kralı"));
    QVERIFY(_nm->user_id().startsWith(QStringLiteral("u_")));
    const ConfigFile saved = saved_settings();
    QVERIFY(saved.get_bool(QStringLiteral("user"), QStringLiteral("has_active_session")));
    QCOMPARE(saved.get_text(QStringLiteral("user"), QStringLiteral("user_email")), QStringLiteral("kar.kral@example.com"));
    // Looks at the request itself, to show that the name was trimmed before it was sent and not
    // only when it was stored.
    const auto check = std::find_if(_server->received_requests().begin(), _server->received_requests().end(),
                                    [](const PeerHttpRequest& r) { return r.path == QLatin1String("/api/auth/firebase-login"); });
    QVERIFY(check != _server->received_requests().end());
    QCOMPARE(Json::get_text(check->json(), "preferredNickname"), QStringLiteral("Kar Kralı"));
}

void TestAuthScreen::google_failure_leaves_the_session_untouched_data()
{
    // "how" picks the point of failure. Where no identity comes from the plug-in (none, plugin,
    // silent) the title is "Google Girişi"; where the check with the server fails (server, bare,
    // offline) it is "Giriş Başarısız".
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::newRow("no plug-in") << "none" << QStringLiteral("Google Girişi")
                                << QStringLiteral("Giriş iptal edildi veya başarısız: Google ile giriş bu cihazda kullanılamıyor.");
    QTest::newRow("plug-in refuses") << "plugin" << QStringLiteral("Google Girişi")
                                     << QStringLiteral("Giriş iptal edildi veya başarısız: Kullanıcı iptal etti");
    QTest::newRow("server refuses") << "server" << QStringLiteral("Giriş Başarısız")
                                    << QStringLiteral("Google kimliği doğrulanamadı");
    QTest::newRow("server refuses without a message") << "bare" << QStringLiteral("Giriş Başarısız")
                                                      << QStringLiteral("Giriş başarısız oldu");
    QTest::newRow("no server") << "offline" << QStringLiteral("Giriş Başarısız")
                               << QStringLiteral("Sunucuya bağlanılamadı (Zaman aşımı)");
    QTest::newRow("plug-in never answers") << "silent" << QStringLiteral("Google Girişi")
                                           << QStringLiteral("Giriş iptal edildi veya başarısız: Google yanıt vermedi.");
}

void TestAuthScreen::google_failure_leaves_the_session_untouched()
{
    QFETCH(QString, how);
    QFETCH(QString, title);
    QFETCH(QString, message);

    if (how == QLatin1String("bare")) {
        _server->script_http(QStringLiteral("POST"), QStringLiteral("/api/auth/firebase-login"), 401, "{}");
    }
    // Only the "none" row goes without a plug-in. The "server", "bare" and "offline" rows all get
    // a successful plug-in answer, so their failure comes from the step after it.
    if (how != QLatin1String("none")) {
        const bool refuse = how == QLatin1String("plugin");
        const bool silent = how == QLatin1String("silent");
        sign_in_google_with([refuse, silent](FakePlugin& plugin) {
            if (silent) {
                return;
            }
            if (refuse) {
                plugin.emit_signal(GoogleAuthPlugin::LOGIN_FAILED, {QStringLiteral("Kullanıcı iptal etti")});
            } else {
                // This id was never added to the peer server, so the "server" row needs no
                // scripted answer: the server refuses it by itself.
                plugin.emit_signal(GoogleAuthPlugin::LOGIN_SUCCESS, {QStringLiteral("unknown-id"),
                                                                     QStringLiteral("yabanci@example.com"), QString()});
            }
        });
    }
    if (how == QLatin1String("offline")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        _nm->set_server_http_port(closed.serverPort());  // nobody answers once it closes
    }
    _nm->set_nickname_locally(QStringLiteral("Eski_Ad"));
    open_screen();
    // Taken after the screen has opened, so whatever opening it changes or writes isn't blamed on
    // the failed sign-in.
    const QString player_id = _nm->player_id();
    const QString provider = _nm->auth_provider();
    const QString email = _nm->user_email();
    const QByteArray file = settings_bytes();

    auto* guest = panel_node<QWidget>(QStringLiteral("PhoneStep/GuestLoginButton"));
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("PhoneStep/GoogleLoginButton"))));
    AuthLoadingModal* modal = _screen->loading_modal();
    QVERIFY(modal);
    // The wait for the plug-in ends at 120 s: at 119.9 s the window still can't be closed, and 0.2
    // s later the limit has passed.
    if (how == QLatin1String("silent")) {
        _tree->advance_seconds(119.9);
        QVERIFY(!modal->close_button()->isVisible());
        _tree->advance_seconds(0.2);
    }
    QVERIFY(frames_until([&] { return modal->close_button()->isVisible(); }));
    QCOMPARE(modal->title()->text(), title);
    QCOMPARE(modal->message()->text(), message);
    QCOMPARE(modal->spinner()->text(), QStringLiteral("❌"));
    QCOMPARE(shown_color(modal->title()), QColor::fromRgbF(1.0f, 0.35f, 0.35f).name());

    QCOMPARE(_nm->nickname(), QStringLiteral("Eski_Ad"));
    QCOMPARE(_nm->player_id(), player_id);
    QCOMPARE(_nm->auth_provider(), provider);
    QCOMPARE(_nm->user_email(), email);
    QCOMPARE(settings_bytes(), file);

    // The window takes every press and key: neither the guest button under it nor Enter, which
    // the nickname field would take, starts a sign-in.
    QVERIFY(!click(guest));
    // click() has just refused to send anything because the button is covered. This press really
    // goes to the window at that point, to show that the covering window swallows it.
    press_at(centre_of(guest));
    key(Qt::Key_Return);
    QVERIFY(events_named(QStringLiteral("onboarding_guest_login")).isEmpty());

    QVERIFY(click(modal->close_button()));
    QVERIFY(!modal->isVisible());
    QVERIFY(on_step(1));
    auto* panel = node<QWidget>(QStringLiteral("CenterContainer/Panel"));
    // The panel is still fully transparent when the window closes and then fades back in; after
    // half a second opacity and scale must both be back at exactly 1.
    QCOMPARE(TransformEffect::of(panel)->opacity(), 0.0);
    _tree->advance_seconds(0.5);
    QCOMPARE(TransformEffect::of(panel)->opacity(), 1.0);
    QCOMPARE(TransformEffect::of(panel)->scale(), QPointF(1.0, 1.0));

    // A guest sign-in afterwards still works.
    QVERIFY(click(guest));
    QCOMPARE(events_named(QStringLiteral("onboarding_guest_login")).size(), 1);
    QCOMPARE(_nm->auth_provider(), QStringLiteral("guest"));
}

void TestAuthScreen::footer_buttons_open_the_help_window()
{
    open_screen();
    auto* help = node<HelpLegalModal>(QStringLiteral("HelpLegalModal"));
    QVERIFY(help);
    QVERIFY(!help->isVisible());

    QVERIFY(click(node<QWidget>(QStringLiteral("FooterBar/HBox/AuthFaqBtn"))));
    QVERIFY(help->isVisible());
    QCOMPARE(help->current_tab(), 0);
    QCOMPARE(help->geometry(), _screen->layout_root()->rect());
    // The window covers the screen: the guest button is out of reach until it closes.
    QVERIFY(!click(panel_node<QWidget>(QStringLiteral("PhoneStep/GuestLoginButton"))));
    // Closed by a direct call; the footer has to be free again for the second button to be
    // clicked.
    help->close();

    QVERIFY(click(node<QWidget>(QStringLiteral("FooterBar/HBox/AuthLegalBtn"))));
    QVERIFY(help->isVisible());
    QCOMPARE(help->current_tab(), 1);
}

void TestAuthScreen::server_badge_follows_the_server_link()
{
    open_screen();
    auto* badge = node<QLabel>(QStringLiteral("FooterBar/HBox/ServerStatusBadge"));
    // Read straight after opening, before the wait for the server, so it shows the state in which
    // the link isn't known yet.
    QCOMPARE(badge->text(), QStringLiteral("🟡 Sunucu: Kontrol ediliyor..."));
    QVERIFY(frames_until([&] { return badge->text() == QStringLiteral("🟢 Sunucu: Çevrimiçi (Zovarerev Era Virad v1.3)"); }));

    // Destroying the server ends the link. _server is null from here on, so nothing further in
    // this test may use it. Noticing the loss can take longer than a reply, hence the fourfold
    // limit.
    _server.reset();
    QVERIFY(frames_until([&] { return badge->text() == QStringLiteral("🔴 Sunucu: Çevrimdışı"); }, 4 * WAIT_MS));
    // A language change must redraw the present state, offline, and not fall back to the text for
    // checking or online.
    _locale->set_language(QStringLiteral("en"));
    QCOMPARE(badge->text(), QStringLiteral("🔴 Server: Offline"));
}

void TestAuthScreen::lobby_stand_in_signs_out_back_to_sign_in()
{
    open_screen();
    QVERIFY(click(panel_node<QWidget>(QStringLiteral("PhoneStep/GuestLoginButton"))));
    QVERIFY(frames_until([&] { return _tree->current_scene_path() == LOBBY; }));
    auto* stand_in = qobject_cast<PlaceholderScreen*>(_tree->current_scene());
    QVERIFY(stand_in);
    QCOMPARE(stand_in->message_label()->text(), QStringLiteral("Lobi henüz hazır değil: yakında burada olacak."));
    QCOMPARE(ButtonCaption::shown(stand_in->back_button()), QStringLiteral("Girişe Dön"));

    _tree->advance_seconds(0.4);  // past the guard of the last scene change
    QVERIFY(click(stand_in->back_button()));
    QVERIFY(frames_until([&] { return _tree->current_scene_path() == AUTH; }));
    // Runs one frame on the new scene before reading it, as open_screen() does.
    _tree->advance(FRAME);
    _screen = qobject_cast<AuthScreen*>(_tree->current_scene());
    QVERIFY(_screen);
    // Signing out ended the session, so the new screen goes to the form; with the session still
    // active it would show the splash and return to the lobby.
    QVERIFY(!_screen->splash());
    QVERIFY(on_step(1));
    // The default is true, so a missing key fails the check: signing out must have written false
    // to the file.
    QVERIFY(!saved_settings().get_bool(QStringLiteral("user"), QStringLiteral("has_active_session"), true));
}

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestAuthScreen)
#include "tst_auth_screen.moc"

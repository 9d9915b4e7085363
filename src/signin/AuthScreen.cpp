/*
 * Runs the sign-in screen, from a resumed session or a guest, phone or Google sign-in to the
 * change to the lobby. _ready() either shows the splash for a saved session or fills and wires the
 * form; the three sign-ins then end in _proceed_to_lobby(). _is_proceeding is the shared latch:
 * once set, later presses and answers are ignored. Phone sign-in needs a code request before the
 * check, because the check reuses the number stored by the request. Replies arrive through
 * callbacks, with a flag for each kind of request in flight, and _process() runs the resend
 * countdown.
 */
#include "signin/AuthScreen.h"

#include "analytics/AnalyticsManager.h"
#include "engine/SceneTimer.h"
#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"
#include "engine/json/Json.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/NodePath.h"
#include "engine/os/Log.h"
#include "engine/plugins/PlatformPlugin.h"
#include "network/GoogleAuthPlugin.h"
#include "network/NetworkManager.h"
#include "signin/AuthLoadingModal.h"
#include "signin/AuthPlayerState.h"
#include "signin/AuthSplash.h"
#include "signin/PhoneNumberRules.h"
#include "ui/ButtonCaption.h"
#include "ui/HelpLegalModal.h"
#include "ui/LocaleManager.h"
#include "ui/SafeFormat.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#ifndef KELVORA_GOOGLE_WEB_CLIENT_ID
#define KELVORA_GOOGLE_WEB_CLIENT_ID ""
#endif

namespace {

// Common prefix of most node paths, counted from the layout's root; it ends in a slash so the rest
// can simply be appended.
const QString BASE = QStringLiteral("CenterContainer/Panel/Margin/VBoxContainer/");

// The loading window's texts: it speaks Turkish in both languages.
const QString GOOGLE_TITLE = QStringLiteral("Google Girişi");
const QString GOOGLE_CONNECTING = QStringLiteral("Google hesabına bağlanılıyor...");
const QString GOOGLE_FAILED_PREFIX = QStringLiteral("Giriş iptal edildi veya başarısız: ");
const QString GOOGLE_UNAVAILABLE = QStringLiteral("Google ile giriş bu cihazda kullanılamıyor.");
const QString GOOGLE_NO_ANSWER = QStringLiteral("Google yanıt vermedi.");
const QString GOOGLE_VERIFIED_TITLE = QStringLiteral("Google Doğrulandı");
const QString GOOGLE_VERIFIED_MSG = QStringLiteral("Sunucuya bağlanılıyor ve profil yükleniyor...");
const QString SIGNED_IN_TITLE = QStringLiteral("Giriş Başarılı");
const QString SIGNED_IN_MSG = QStringLiteral("Lobiye aktarılıyorsunuz...");
const QString SIGN_IN_FAILED_TITLE = QStringLiteral("Giriş Başarısız");
const QString SERVER_ERROR_MSG = QStringLiteral("Sunucuya bağlanırken bir hata oluştu.");

// Turkish is also the answer when there is no LocaleManager.
bool is_turkish()
{
    const LocaleManager* locale = LocaleManager::get();
    return !locale || locale->current_lang() == QLatin1String("tr");
}

// For the few captions that are written here in both languages instead of being looked up by key.
QString pick(const QString& tr, const QString& en)
{
    return is_turkish() ? tr : en;
}

// A message from the server, as text and bounded; "" when the reply has none.
QString server_message(const Json::JsonValue& reply)
{
    // A failed request may come with a reply that is no object, so the shape is checked before the
    // lookup. The callers put their own text in place of "".
    if (!reply.is_object()) {
        return {};
    }
    const auto found = reply.find("message");
    if (found == reply.end() || found->is_null()) {
        return {};
    }
    // The field may hold something other than text; to_text() converts it before the cut.
    return Json::to_text(*found).left(AuthScreen::MAX_STATUS_MESSAGE_CHARS);
}

// Typing then continues the name instead of replacing a selection.
void put_caret_at_end(QLineEdit* input)
{
    input->deselect();
    input->setCursorPosition(input->text().size());
}

}  // namespace

// The captions are data as well as display: the chosen text goes to
// PhoneNumberRules::calling_code(), so each one has to keep its calling code. The first entry is
// the default that _ready() selects.
const QStringList& AuthScreen::country_captions()
{
    static const QStringList captions{
        QStringLiteral("🇹🇷 +90 (TR)"), QStringLiteral("🇺🇸 +1 (USA)"), QStringLiteral("🇬🇧 +44 (UK)"),
        QStringLiteral("🇩🇪 +49 (DE)"), QStringLiteral("🇫🇷 +33 (FR)"), QStringLiteral("🇯🇵 +81 (JP)"),
    };
    return captions;
}

// The environment variable wins at run time; the value built in is used when the variable is unset
// or empty.
QString AuthScreen::google_web_client_id()
{
    const QString configured = qEnvironmentVariable("KELVORA_GOOGLE_WEB_CLIENT_ID");
    return configured.isEmpty() ? QStringLiteral(KELVORA_GOOGLE_WEB_CLIENT_ID) : configured;
}

AuthScreen::AuthScreen(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("AuthScreenHost"));
    // The layout contains a HelpLegalModal node, so the class is registered before the loader
    // runs.
    HelpLegalModal::register_layout_class();
    _root = LayoutLoader::load(QString::fromLatin1(LAYOUT_PATH), this);
    if (_root) {
        auto* fill = new QVBoxLayout(this);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(_root);
        // Most methods rely on this flag instead of checking each required pointer; it becomes
        // true only when no required node is missing.
        _nodes_ok = find_nodes();
    }
}

AuthScreen::~AuthScreen()
{
    // The loading window lives on the main window's layer, not under the screen.
    delete _loading_modal.data();
}

// Fills the node pointers and collects the missing required paths, so that one warning names them
// all. Optional nodes may stay null, and the code checks them before use.
bool AuthScreen::find_nodes()
{
    QStringList missing;
    // The type of the pointer passed in selects T, so each lookup asks for the widget class that
    // the slot expects.
    const auto required = [this, &missing]<class T>(T*& slot, const QString& path) {
        slot = NodePath::find<T>(_root, path);
        if (!slot) {
            missing << path;
        }
    };
    const auto optional = [this]<class T>(T*& slot, const QString& path) { slot = NodePath::find<T>(_root, path); };

    required(_n.panel, QStringLiteral("CenterContainer/Panel"));
    required(_n.subtitle, BASE + QStringLiteral("HeaderGroup/Subtitle"));
    required(_n.penguin_badge, BASE + QStringLiteral("HeaderGroup/TeamBadges/PenguinBadgePanel/PenguinBadge"));
    required(_n.seal_badge, BASE + QStringLiteral("HeaderGroup/TeamBadges/SealBadgePanel/SealBadge"));
    required(_n.phone_step, BASE + QStringLiteral("PhoneStep"));
    required(_n.nick_prompt, BASE + QStringLiteral("PhoneStep/NickPrompt"));
    required(_n.nickname_input, BASE + QStringLiteral("PhoneStep/NickRow/NicknameInput"));
    required(_n.randomize_nick_button, BASE + QStringLiteral("PhoneStep/NickRow/RandomizeNickButton"));
    optional(_n.google_login_button, BASE + QStringLiteral("PhoneStep/GoogleLoginButton"));
    optional(_n.or_guest_label, BASE + QStringLiteral("PhoneStep/OrRow/OrLabel"));
    required(_n.guest_login_button, BASE + QStringLiteral("PhoneStep/GuestLoginButton"));
    required(_n.guest_hint, BASE + QStringLiteral("PhoneStep/GuestHint"));
    required(_n.sms_section, BASE + QStringLiteral("PhoneStep/SmsHiddenSection"));
    required(_n.or_phone_label, BASE + QStringLiteral("PhoneStep/SmsHiddenSection/OrRow/OrLabel"));
    required(_n.country_picker, BASE + QStringLiteral("PhoneStep/SmsHiddenSection/CountryRow/CountryPicker"));
    required(_n.phone_input, BASE + QStringLiteral("PhoneStep/SmsHiddenSection/CountryRow/PhoneInput"));
    required(_n.request_otp_button, BASE + QStringLiteral("PhoneStep/SmsHiddenSection/RequestOtpButton"));
    required(_n.otp_step, BASE + QStringLiteral("OtpStep"));
    required(_n.otp_prompt, BASE + QStringLiteral("OtpStep/OtpPrompt"));
    required(_n.otp_input, BASE + QStringLiteral("OtpStep/OtpInput"));
    required(_n.verify_otp_button, BASE + QStringLiteral("OtpStep/VerifyOtpButton"));
    required(_n.resend_timer, BASE + QStringLiteral("OtpStep/ResendRow/ResendTimer"));
    required(_n.resend_button, BASE + QStringLiteral("OtpStep/ResendRow/ResendButton"));
    required(_n.back_to_phone_button, BASE + QStringLiteral("OtpStep/BackToPhoneButton"));
    optional(_n.profile_step, BASE + QStringLiteral("ProfileStep"));
    required(_n.status_label, BASE + QStringLiteral("StatusLabel"));
    required(_n.server_status_badge, QStringLiteral("FooterBar/HBox/ServerStatusBadge"));
    optional(_n.faq_button, QStringLiteral("FooterBar/HBox/AuthFaqBtn"));
    optional(_n.legal_button, QStringLiteral("FooterBar/HBox/AuthLegalBtn"));
    optional(_n.help_legal_modal, QStringLiteral("HelpLegalModal"));
    optional(_n.lang_toggle_button, QStringLiteral("LangToggleButton"));

    if (!missing.isEmpty()) {
        Log::warning(QStringLiteral("[AuthScreen] The layout lacks required nodes: ") + missing.join(u','));
        return false;
    }
    // Texts from the server or the player show as written, never as markup.
    _n.status_label->setTextFormat(Qt::PlainText);
    return true;
}

// Without a LocaleManager the key itself is shown. The formatter runs only when there are
// arguments, so a text without them is returned unchanged.
QString AuthScreen::t(const QString& key, const QVariantList& args) const
{
    const LocaleManager* locale = LocaleManager::get();
    const QString text = locale ? locale->t(key) : key;
    return args.isEmpty() ? text : SafeFormat::format(text, args);
}

// --- Start-up --------------------------------------------------------------------------------

void AuthScreen::_ready()
{
    // Logged before the node check, so an opening counts even when the layout is incomplete.
    if (AnalyticsManager* analytics = AnalyticsManager::get()) {
        analytics->log_auth_screen_opened();
    }
    if (!_nodes_ok) {
        return;
    }

    // Tested before anything is wired: on this path the form is not filled, no server check starts
    // and the resend row is not touched.
    if (AuthPlayerState::resume_saved_session()) {
        Log::print(QStringLiteral("[AuthScreen] Active session found for %1 (%2). Proceeding directly to lobby...")
                       .arg(AuthPlayerState::nickname(), AuthPlayerState::auth_provider()));
        // The footer and the language button stay; nothing else is wired on this path.
        _n.panel->hide();
        _show_splash_and_proceed();
        return;
    }

    if (_n.lang_toggle_button) {
        connect(_n.lang_toggle_button, &QAbstractButton::clicked, this, [] {
            if (LocaleManager* locale = LocaleManager::get()) {
                locale->toggle_language();
            }
        });
    }
    if (_n.faq_button) {
        connect(_n.faq_button, &QAbstractButton::clicked, this, [this] { open_help(0); });
    }
    if (_n.legal_button) {
        connect(_n.legal_button, &QAbstractButton::clicked, this, [this] { open_help(1); });
    }
    if (LocaleManager* locale = LocaleManager::get()) {
        // The connection is kept so that _exit_tree() can end exactly this one.
        _language_connection =
            connect(locale, &LocaleManager::language_changed, this, &AuthScreen::_on_language_changed);
    }

    _apply_translations();

    // The field is filled before show_step(1), which puts the caret at the end of the name.
    const QString saved = AuthPlayerState::saved_nickname();
    if (!saved.isEmpty()) {
        _n.nickname_input->setText(saved);
    } else {
        _randomize_nickname();
    }

    // Entries that came with the layout are removed first, so the list holds exactly the captions
    // given here.
    _n.country_picker->clear();
    _n.country_picker->addItems(country_captions());
    _n.country_picker->setCurrentIndex(0);

    show_step(1);
    wire_controls();
    update_resend_row();
    // The first call starts a chain: each check arms the timer for the next one.
    check_server_link();
}

// Called once, from _ready(). A second call would connect the signals again, and one press would
// then run its handler twice.
void AuthScreen::wire_controls()
{
    // Each control reaches exactly one handler, and only from here.
    if (_n.google_login_button) {
        connect(_n.google_login_button, &QAbstractButton::clicked, this, &AuthScreen::_on_google_login_pressed);
    }
    connect(_n.guest_login_button, &QAbstractButton::clicked, this, &AuthScreen::_on_guest_login_pressed);
    connect(_n.randomize_nick_button, &QAbstractButton::clicked, this, &AuthScreen::_randomize_nickname);
    // Enter in a field does the same as the button of that form: guest sign-in here, the code
    // request and the code check below.
    connect(_n.nickname_input, &QLineEdit::returnPressed, this, &AuthScreen::_on_guest_login_pressed);
    connect(_n.request_otp_button, &QAbstractButton::clicked, this, &AuthScreen::_on_request_otp_pressed);
    connect(_n.verify_otp_button, &QAbstractButton::clicked, this, &AuthScreen::_on_verify_otp_pressed);
    connect(_n.resend_button, &QAbstractButton::clicked, this, &AuthScreen::_on_resend_pressed);
    connect(_n.back_to_phone_button, &QAbstractButton::clicked, this, [this] { show_step(1); });
    connect(_n.phone_input, &QLineEdit::returnPressed, this, &AuthScreen::_on_request_otp_pressed);
    connect(_n.otp_input, &QLineEdit::returnPressed, this, &AuthScreen::_on_verify_otp_pressed);
}

void AuthScreen::_exit_tree()
{
    // On the resumed-session path nothing was connected; disconnecting an empty connection has no
    // effect.
    disconnect(_language_connection);
}

// The FAQ button passes 0 and the legal button passes 1.
void AuthScreen::open_help(int tab_idx)
{
    if (_n.help_legal_modal) {
        _n.help_legal_modal->open(tab_idx);
    }
}

void AuthScreen::resizeEvent(QResizeEvent* event)
{
    Screen::resizeEvent(event);
    // The splash is in no layout, so it has to follow the screen's size by hand.
    if (_splash) {
        _splash->setGeometry(rect());
    }
}

// --- Steps, texts and the status line ----------------------------------------------------------

void AuthScreen::show_step(int step_idx)
{
    // Safe to reach with an incomplete layout, since the widgets below may then be null.
    if (!_nodes_ok) {
        return;
    }
    // Steps are numbered from 1: the start form, the code entry and the optional profile. Showing
    // one hides the others.
    _n.phone_step->setVisible(step_idx == 1);
    _n.otp_step->setVisible(step_idx == 2);
    if (_n.profile_step) {
        _n.profile_step->setVisible(step_idx == 3);
    }
    // Clears the status line, so a caller that wants a message on the new step has to set it after
    // this call, as the code request does.
    _show_status(QString());
    if (step_idx == 1) {
        _n.guest_login_button->setEnabled(true);
        _n.nickname_input->setFocus(Qt::OtherFocusReason);
        put_caret_at_end(_n.nickname_input);
    } else if (step_idx == 2) {
        _n.otp_input->setFocus(Qt::OtherFocusReason);
    }
}

// Sets the captions for the current language. It runs at start-up and again on a language change,
// so it must not depend on being called once.
void AuthScreen::_apply_translations()
{
    _n.subtitle->setText(t(QStringLiteral("auth_subtitle")));
    _n.penguin_badge->setText(t(QStringLiteral("auth_team_penguins")));
    _n.seal_badge->setText(t(QStringLiteral("auth_team_seals")));
    _n.nick_prompt->setText(t(QStringLiteral("auth_nick_prompt")));
    _n.nickname_input->setPlaceholderText(t(QStringLiteral("auth_nick_placeholder")));
    ButtonCaption::set(_n.randomize_nick_button, t(QStringLiteral("auth_random_btn")));
    if (_n.google_login_button) {
        ButtonCaption::set(_n.google_login_button, t(QStringLiteral("auth_google_login_btn")));
    }
    if (_n.or_guest_label) {
        _n.or_guest_label->setText(t(QStringLiteral("auth_or_guest")));
    }
    ButtonCaption::set(_n.guest_login_button, t(QStringLiteral("auth_guest_login_btn")));
    _n.guest_hint->hide();
    _n.or_phone_label->setText(t(QStringLiteral("auth_or_phone")));
    ButtonCaption::set(_n.request_otp_button, t(QStringLiteral("auth_request_otp_btn")));
    _n.otp_prompt->setText(t(QStringLiteral("auth_otp_prompt")));
    ButtonCaption::set(_n.verify_otp_button, t(QStringLiteral("auth_verify_otp_btn")));
    ButtonCaption::set(_n.resend_button, t(QStringLiteral("auth_resend_btn")));
    ButtonCaption::set(_n.back_to_phone_button, t(QStringLiteral("auth_back_phone_btn")));
    // The badge and the resend row depend on state as well as language, so their own methods
    // rebuild them from the current state.
    show_server_link();
    update_resend_row();
    if (_n.faq_button) {
        ButtonCaption::set(_n.faq_button, pick(QStringLiteral("SSS / Rehber"), QStringLiteral("FAQ / Guide")));
    }
    if (_n.legal_button) {
        ButtonCaption::set(_n.legal_button, pick(QStringLiteral("Gizlilik & Şartlar"), QStringLiteral("Legal & Privacy")));
    }
    if (_n.lang_toggle_button) {
        // The caption comes from the LocaleManager itself; without one the button keeps the text
        // it has.
        if (const LocaleManager* locale = LocaleManager::get()) {
            ButtonCaption::set(_n.lang_toggle_button, locale->get_lang_button_text());
        }
    }
}

void AuthScreen::_on_language_changed(const QString& /*new_lang*/)
{
    _apply_translations();
    _randomize_nickname();
}

// Without a LocaleManager the field keeps its text.
void AuthScreen::_randomize_nickname()
{
    if (const LocaleManager* locale = LocaleManager::get()) {
        _n.nickname_input->setText(locale->generate_random_nickname());
    }
}

void AuthScreen::_show_status(const QString& text, bool is_error)
{
    // The style sheet is replaced on each call, so the colour of an earlier error does not stay on
    // a later notice.
    _n.status_label->setText(text);
    _n.status_label->setStyleSheet(
        QStringLiteral("color: %1;").arg((is_error ? ERROR_COLOR : NOTICE_COLOR).name(QColor::HexArgb)));
}

// --- Leaving for the lobby -----------------------------------------------------------------

void AuthScreen::_show_splash_and_proceed()
{
    // Shared with _proceed_to_lobby(): whichever runs first leaves, and a second call cannot start
    // another scene change.
    if (_is_proceeding) {
        return;
    }
    _is_proceeding = true;
    _splash = new AuthSplash(AuthPlayerState::nickname(), this);
    _splash->setGeometry(rect());
    _splash->show();
    _splash->raise();
    if (SceneTree* tree = SceneTree::get()) {
        // The splash stays up for SPLASH_SECONDS before the lobby is requested. The timer is tied
        // to this screen.
        tree->create_timer(SPLASH_SECONDS, this,
                           [] { AuthPlayerState::change_scene_safely(QString::fromLatin1(LOBBY_SCENE)); });
    }
}

// The way out after a sign-in: the panel fades and shrinks, then the lobby is requested. The
// callers update the session before calling this.
void AuthScreen::_proceed_to_lobby()
{
    if (_is_proceeding) {
        return;
    }
    _is_proceeding = true;
    Tween* exit = tween_panel(0.0, PANEL_AWAY_SCALE, EXIT_SECONDS, Tween::Ease::In);
    if (!exit) {
        return;
    }
    // tween_panel() returns a parallel tween; chain() makes the callback wait for the fade and the
    // scaling instead of running beside them.
    exit->chain();
    exit->tween_callback(
        [] { AuthPlayerState::change_scene_safely(QString::fromLatin1(LOBBY_SCENE)); });
}

// --- Guest sign-in -------------------------------------------------------------------------

void AuthScreen::_on_guest_login_pressed()
{
    if (_is_proceeding) {
        return;
    }
    // Spaces around the name are dropped: "  Deniz " becomes "Deniz", and a name of spaces alone
    // counts as empty and is replaced by a random one, which is read back from the field.
    QString nick = _n.nickname_input->text().trimmed();
    if (nick.isEmpty()) {
        _randomize_nickname();
        nick = _n.nickname_input->text().trimmed();
    }
    // Signs in before the panel leaves, so the lobby finds the new session. The guest does not
    // wait for the server here.
    AuthPlayerState::sign_in_as_guest(nick);
    _show_status(t(QStringLiteral("auth_status_connecting")));
    if (AnalyticsManager* analytics = AnalyticsManager::get()) {
        analytics->log_guest_login_clicked(nick);
    }
    _proceed_to_lobby();
}

// --- Phone sign-in -------------------------------------------------------------------------

void AuthScreen::_on_request_otp_pressed()
{
    // One code request at a time: a second press waits for the first answer.
    if (_otp_request_in_flight) {
        return;
    }
    const QString calling_code = PhoneNumberRules::calling_code(_n.country_picker->currentText());
    const std::optional<QString> number = PhoneNumberRules::national_number(_n.phone_input->text());
    // An unusable number ends here: no request is sent, and the previously stored number stays as
    // it was.
    if (!number) {
        _show_status(t(QStringLiteral("auth_err_invalid_phone")), true);
        return;
    }
    NetworkManager* network = NetworkManager::get();
    if (!network) {
        return;
    }
    // Stored for the code check, which sends this string instead of reading the fields again. An
    // edit made after the request therefore cannot pair the code with another number.
    _current_full_phone = calling_code + *number;
    _show_status(t(QStringLiteral("auth_status_sending_otp")));
    // Set before update_resend_row(), which reads it to keep the resend button disabled, and
    // before the request, so that even an immediate answer finds it set and can clear it.
    _otp_request_in_flight = true;
    _n.request_otp_button->setEnabled(false);
    update_resend_row();

    network->request_otp_http(
        _current_full_phone,
        [this](bool ok, const Json::JsonValue& reply) {
            // Released on success and failure alike; otherwise a failed request would block every
            // later one.
            _otp_request_in_flight = false;
            _n.request_otp_button->setEnabled(true);
            if (ok) {
                // The countdown starts with the successful answer, not with the press. A failure
                // leaves the time as it was, so the player can try again at once if it had run
                // out.
                _resend_time_left = RESEND_SECONDS;
                show_step(2);
                // Has to follow show_step(2), which empties the status line.
                _show_status(t(QStringLiteral("auth_status_otp_sent")));
            } else {
                // The server's own words are preferred; a reply without any gives the general
                // connection error.
                QString message = server_message(reply);
                if (message.isEmpty()) {
                    message = t(QStringLiteral("auth_err_conn"));
                }
                _show_status(t(QStringLiteral("auth_err_sms_failed"), {message}), true);
            }
            // Refreshes the row now that the flag is off: after a failure with no time left, the
            // resend button works again.
            update_resend_row();
        },
        this);
}

// A resend is a full new request: it reads the country and the number again, and success restarts
// the countdown.
void AuthScreen::_on_resend_pressed()
{
    _on_request_otp_pressed();
}

void AuthScreen::_on_verify_otp_pressed()
{
    // Enter and the button both lead here, so the flag stops a second check while the first is on
    // its way.
    if (_is_proceeding || _verify_in_flight) {
        return;
    }
    // The code's form is checked locally, so a malformed entry shows an error without a request.
    const std::optional<QString> code = PhoneNumberRules::one_time_code(_n.otp_input->text());
    if (!code) {
        _show_status(t(QStringLiteral("auth_err_invalid_otp")), true);
        return;
    }
    NetworkManager* network = NetworkManager::get();
    if (!network) {
        return;
    }
    _show_status(t(QStringLiteral("auth_status_verifying_otp")));
    // Set before the call, because the callback clears it.
    _verify_in_flight = true;
    _n.verify_otp_button->setEnabled(false);

    network->verify_otp_http(
        _current_full_phone, *code,
        [this](bool ok, const Json::JsonValue& /*reply*/) {
            _verify_in_flight = false;
            _n.verify_otp_button->setEnabled(true);
            if (!ok) {
                // Whatever the server said: the player may try again or ask for a new code.
                _show_status(t(QStringLiteral("auth_err_otp_expired")), true);
                return;
            }
            // The provider is marked and saved before the exit starts, so the lobby does not see
            // the old one.
            AuthPlayerState::adopt_phone_sign_in();
            _proceed_to_lobby();
        },
        this);
}

// delta is the time in seconds since the last step. Nothing is counted once the screen is leaving.
void AuthScreen::_process(double delta)
{
    if (!_nodes_ok || _is_proceeding) {
        return;
    }
    if (_resend_time_left > 0.0) {
        _resend_time_left -= delta;
    }
    update_resend_row();
}

// Draws the countdown and decides whether a resend is allowed. With 59.5 s left, ceil gives 60 and
// the label reads 59; at 59.0 it reads 58, and at 0.4 it reads 0 with the button still disabled
// until the time is used up.
void AuthScreen::update_resend_row()
{
    if (!_nodes_ok) {
        return;
    }
    if (_resend_time_left > 0.0) {
        // Whole seconds left, counted so that a fresh 60 s reads 59 and the last moments read 0.
        const int seconds = std::max(0, int(std::ceil(_resend_time_left)) - 1);
        _n.resend_timer->setText(t(QStringLiteral("auth_resend_timer"), {seconds}));
        _n.resend_button->setEnabled(false);
        return;
    }
    // The last step usually overshoots: 0.01 s left minus 0.016 gives -0.006, which is set back to
    // zero.
    _resend_time_left = 0.0;
    _n.resend_timer->setText(t(QStringLiteral("auth_resend_ready")));
    // Never a second code while the first request is still on its way.
    _n.resend_button->setEnabled(!_otp_request_in_flight);
}

// --- Google sign-in ------------------------------------------------------------------------

void AuthScreen::_on_google_login_pressed()
{
    if (_is_proceeding) {
        return;
    }
    // The busy form appears first; the failure paths below reuse the same window and switch it to
    // the failure form.
    _show_loading_modal(GOOGLE_TITLE, GOOGLE_CONNECTING);

    PlatformPlugin* plugin = GoogleAuthPlugin::find();
    if (!plugin || !plugin->has_method(GoogleAuthPlugin::SIGN_IN)) {
        // Nothing of the session changes: there is no account to adopt.
        _show_loading_modal(GOOGLE_TITLE, GOOGLE_FAILED_PREFIX + GOOGLE_UNAVAILABLE, true);
        return;
    }
    // Connects once per screen, however often the button is pressed.
    plugin->connect_signal(GoogleAuthPlugin::LOGIN_SUCCESS, this, [this](const QVariantList& args) {
        // value() returns an empty entry when the plugin sends fewer arguments, so a short list
        // gives empty texts instead of an access outside the list.
        _on_google_login_success(args.value(0).toString(), args.value(1).toString(), args.value(2).toString());
    });
    plugin->connect_signal(GoogleAuthPlugin::LOGIN_FAILED, this,
                           [this](const QVariantList& args) { _on_google_login_failed(args.value(0).toString()); });
    // Set before the call because the plugin may answer from inside it; an answer that finds the
    // flag off is dropped.
    _awaiting_google_answer = true;
    plugin->call(GoogleAuthPlugin::SIGN_IN, {google_web_client_id()});
    // If the answer already came during the call, the flag is off again and no timeout is needed.
    if (SceneTree* tree = SceneTree::get(); tree && _awaiting_google_answer) {
        tree->create_timer(GOOGLE_ANSWER_SECONDS, this, [this] {
            if (_awaiting_google_answer) {
                _on_google_login_failed(GOOGLE_NO_ANSWER);
            }
        });
    }
}

void AuthScreen::_on_google_login_success(const QString& id_token, const QString& email,
                                          const QString& display_name)
{
    NetworkManager* network = NetworkManager::get();
    // Ignores an answer that nobody waits for, such as a repeated one or one that comes after the
    // timeout has reported a failure.
    if (_is_proceeding || !_awaiting_google_answer || !network) {
        return;
    }
    // From here the attempt is answered as far as Google is concerned, so the timeout no longer
    // reports a missing reply while the server check runs.
    _awaiting_google_answer = false;
    _show_loading_modal(GOOGLE_VERIFIED_TITLE, GOOGLE_VERIFIED_MSG);
    QString name = display_name.trimmed();
    if (name.isEmpty()) {
        // An account without a display name uses the part of its address before the '@'; an
        // address without '@' is taken whole.
        name = email.section(u'@', 0, 0);
    }
    // The session takes the Google account only once the server has accepted it (the reply
    // adopts name, provider and address); a refusal leaves the previous player as they were.
    network->login_with_firebase_google(
        id_token, name,
        [this](bool ok, const Json::JsonValue& record) {
            if (!ok) {
                const QString message = server_message(record);
                // The failure form carries the close button, which leads back to the first step
                // through _hide_loading_modal().
                _show_loading_modal(SIGN_IN_FAILED_TITLE, message.isEmpty() ? SERVER_ERROR_MSG : message, true);
                return;
            }
            _show_loading_modal(SIGNED_IN_TITLE, SIGNED_IN_MSG);
            // Saved before leaving, so the accepted account is stored by the time the lobby is
            // requested.
            AuthPlayerState::save_google_sign_in();
            _proceed_to_lobby();
        },
        this);
}

// Serves both the plugin's failure signal and the timeout. Whichever comes first clears the flag,
// so one attempt does not report twice.
void AuthScreen::_on_google_login_failed(const QString& error_msg)
{
    if (_is_proceeding || !_awaiting_google_answer) {
        return;
    }
    _awaiting_google_answer = false;
    // The cut applies to the reason alone, so the fixed prefix is kept in full; the window then
    // limits the combined text to its own maximum.
    _show_loading_modal(GOOGLE_TITLE, GOOGLE_FAILED_PREFIX + error_msg.left(MAX_STATUS_MESSAGE_CHARS), true);
}

// --- The loading window --------------------------------------------------------------------

void AuthScreen::_build_loading_modal_if_needed()
{
    // The pointer is cleared when the window is destroyed elsewhere, so the next use builds a new
    // one.
    if (_loading_modal) {
        return;
    }
    _loading_modal = new AuthLoadingModal();
    connect(_loading_modal, &AuthLoadingModal::close_pressed, this, &AuthScreen::_hide_loading_modal);
    if (SceneTree* tree = SceneTree::get()) {
        // The window goes on a layer of the main window rather than under this screen, which is
        // why the destructor deletes it.
        tree->add_to_layer(_loading_modal, AuthLoadingModal::LAYER_ORDER, SceneTree::LayerFit::FillWindow);
    } else {
        // Without a SceneTree the window becomes a child of the screen and takes its size by hand;
        // show_form() makes it visible afterwards.
        _loading_modal->setParent(this);
        _loading_modal->setGeometry(rect());
    }
}

void AuthScreen::_show_loading_modal(const QString& title, const QString& msg, bool is_error)
{
    _build_loading_modal_if_needed();
    // Later calls change the form of the window that is already up, so the steps of a sign-in
    // follow each other without it closing.
    _loading_modal->show_form(title, msg, is_error);
}

void AuthScreen::_hide_loading_modal()
{
    if (_loading_modal) {
        _loading_modal->hide();
    }
    // Back to the start form, whichever step was open, with the status line emptied and the focus
    // in the name field.
    show_step(1);
    // During the exit the panel belongs to the leaving tween; an entrance started now would kill
    // it, together with its callback that requests the lobby.
    if (_is_proceeding) {
        return;
    }
    // The panel enters again: from transparent and slightly small to whole.
    TransformEffect* effect = TransformEffect::of(_n.panel);
    // Opacity and scale are set at once, so that the tween has a hidden, smaller panel to start
    // from.
    effect->set_opacity(0.0);
    effect->set_scale(QPointF(PANEL_AWAY_SCALE, PANEL_AWAY_SCALE));
    tween_panel(1.0, 1.0, ENTER_SECONDS, Tween::Ease::Out);
}

// Fades and scales the panel together, for the entrance as well as the exit. Returns null without
// a SceneTree; otherwise the caller may append further steps to the tween.
Tween* AuthScreen::tween_panel(double opacity, double scale, double seconds, Tween::Ease ease)
{
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        return nullptr;
    }
    TransformEffect* effect = TransformEffect::of(_n.panel);
    effect->reset_pivot_offset();  // about the panel's centre
    if (_panel_tween) {
        // One tween at a time may drive the panel; two would write the same opacity and scale in
        // turn.
        _panel_tween->kill();
    }
    _panel_tween = tree->create_tween(this);
    _panel_tween->set_parallel(true);
    _panel_tween->tween_property(effect, "opacity", opacity, seconds).set_trans(Tween::Trans::Cubic).set_ease(ease);
    _panel_tween->tween_property(effect, "scale", QPointF(scale, scale), seconds)
        .set_trans(Tween::Trans::Cubic)
        .set_ease(ease);
    return _panel_tween;
}

// --- The server badge ----------------------------------------------------------------------

void AuthScreen::check_server_link()
{
    // Without a tree or a network the chain ends here, and the badge keeps its last text.
    SceneTree* tree = SceneTree::get();
    NetworkManager* network = NetworkManager::get();
    if (!tree || !network) {
        return;
    }
    // While a request is unanswered no second one is sent. A late answer still clears the flag and
    // updates the badge, so the next check asks again.
    if (_server_check_pending) {
        // No answer within a whole check period: as good as no server.
        _server_link = ServerLink::Offline;
        show_server_link();
    } else {
        // Set before the request, so an answer that comes at once is not overwritten by it.
        _server_check_pending = true;
        network->fetch_online_count_http(
            [this](bool ok, int /*count*/) {
                _server_check_pending = false;
                _server_link = ok ? ServerLink::Online : ServerLink::Offline;
                show_server_link();
            },
            this);
    }
    // Armed on both branches, answered or not, so exactly one next check follows each call.
    tree->create_timer(SERVER_CHECK_SECONDS, this, [this] { check_server_link(); });
}

// Only draws the stored state, so a language change can call it without asking the server.
void AuthScreen::show_server_link()
{
    switch (_server_link) {
    case ServerLink::Checking:
        _n.server_status_badge->setText(t(QStringLiteral("auth_server_checking")));
        break;
    case ServerLink::Online:
        _n.server_status_badge->setText(t(QStringLiteral("auth_server_online")));
        break;
    case ServerLink::Offline:
        _n.server_status_badge->setText(t(QStringLiteral("auth_server_offline")));
        break;
    }
}

#pragma once
// The sign-in screen: resumes a saved session behind a short splash, or signs the player in as a
// guest, by phone with a one-time code, or with Google, and then moves on to the lobby.

#include "engine/Screen.h"
#include "engine/Tween.h"
#include "signin/AuthLoadingModal.h"
#include "signin/AuthSplash.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

class HelpLegalModal;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

// The screen owns only its controls and a few flags; the session belongs to NetworkManager and
// is reached through AuthPlayerState.
class AuthScreen : public Screen {
    Q_OBJECT

public:
    static constexpr const char* SCENE_PATH = "scenes/AuthScreen";
    static constexpr const char* LAYOUT_PATH = "scenes/AuthScreen";
    static constexpr const char* LOBBY_SCENE = "scenes/MainMenu";

    // A new code may be asked for this long after a successful request.
    static constexpr double RESEND_SECONDS = 60.0;
    // After the splash shows, the lobby opens this much later.
    static constexpr double SPLASH_SECONDS = 0.35;
    static constexpr double EXIT_SECONDS = 0.25;
    static constexpr double ENTER_SECONDS = 0.45;
    static constexpr double PANEL_AWAY_SCALE = 0.96;
    // A plug-in that has not answered a Google sign-in after this long counts as failed, so the
    // busy window always ends.
    static constexpr double GOOGLE_ANSWER_SECONDS = 120.0;
    // The server link is checked this often while the screen shows.
    static constexpr double SERVER_CHECK_SECONDS = 10.0;
    // A server's message is cut to this many characters in the status line.
    static constexpr int MAX_STATUS_MESSAGE_CHARS = 200;

    static inline const QColor ERROR_COLOR = QColor::fromRgbF(1.0f, 0.45f, 0.45f, 1.0f);
    static inline const QColor NOTICE_COLOR = QColor::fromRgbF(0.4f, 0.9f, 1.0f, 1.0f);

    // The six rows of the country picker, row 0 first.
    static const QStringList& country_captions();

    // The Google sign-in web client identifier: a setting of the build (KELVORA_GOOGLE_WEB_CLIENT_ID),
    // which the environment variable of the same name overrides.
    static QString google_web_client_id();

    explicit AuthScreen(QWidget* parent = nullptr);
    ~AuthScreen() override;

    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;

    // 1: how to sign in, 2: the one-time code, 3: the unused profile step.
    Q_INVOKABLE void show_step(int step_idx);

    bool is_proceeding() const { return _is_proceeding; }
    double resend_time_left() const { return _resend_time_left; }
    QString current_full_phone() const { return _current_full_phone; }
    // The loading window once built (nullptr before its first use), and the splash while it shows.
    AuthLoadingModal* loading_modal() const { return _loading_modal; }
    AuthSplash* splash() const { return _splash; }
    QWidget* layout_root() const { return _root; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class ServerLink { Checking, Online, Offline };

    // The layout's nodes; optional ones may be null, required ones are checked once.
    struct Nodes {
        QWidget* panel = nullptr;
        QLabel* subtitle = nullptr;
        QLabel* penguin_badge = nullptr;
        QLabel* seal_badge = nullptr;
        QWidget* phone_step = nullptr;
        QLabel* nick_prompt = nullptr;
        QLineEdit* nickname_input = nullptr;
        QAbstractButton* randomize_nick_button = nullptr;
        QAbstractButton* google_login_button = nullptr;  // optional
        QLabel* or_guest_label = nullptr;                // optional
        QAbstractButton* guest_login_button = nullptr;
        QLabel* guest_hint = nullptr;
        QWidget* sms_section = nullptr;
        QLabel* or_phone_label = nullptr;
        QComboBox* country_picker = nullptr;
        QLineEdit* phone_input = nullptr;
        QAbstractButton* request_otp_button = nullptr;
        QWidget* otp_step = nullptr;
        QLabel* otp_prompt = nullptr;
        QLineEdit* otp_input = nullptr;
        QAbstractButton* verify_otp_button = nullptr;
        QLabel* resend_timer = nullptr;
        QAbstractButton* resend_button = nullptr;
        QAbstractButton* back_to_phone_button = nullptr;
        QWidget* profile_step = nullptr;  // optional
        QLabel* status_label = nullptr;
        QLabel* server_status_badge = nullptr;
        QAbstractButton* faq_button = nullptr;    // optional
        QAbstractButton* legal_button = nullptr;  // optional
        HelpLegalModal* help_legal_modal = nullptr;  // optional
        QAbstractButton* lang_toggle_button = nullptr;  // optional
    };

    bool find_nodes();
    void wire_controls();
    QString t(const QString& key, const QVariantList& args = {}) const;

    void _apply_translations();
    void _on_language_changed(const QString& new_lang);
    void _randomize_nickname();
    void _show_status(const QString& text, bool is_error = false);
    void _show_splash_and_proceed();
    void _proceed_to_lobby();
    // Opacity and scale of the panel, together, on a cubic curve; nullptr without a scene tree.
    Tween* tween_panel(double opacity, double scale, double seconds, Tween::Ease ease);
    void open_help(int tab_idx);

    void _on_guest_login_pressed();
    void _on_request_otp_pressed();
    void _on_resend_pressed();
    void _on_verify_otp_pressed();
    void update_resend_row();

    void _on_google_login_pressed();
    void _on_google_login_success(const QString& id_token, const QString& email, const QString& display_name);
    void _on_google_login_failed(const QString& error_msg);

    void _build_loading_modal_if_needed();
    void _show_loading_modal(const QString& title, const QString& msg, bool is_error = false);
    void _hide_loading_modal();

    void check_server_link();
    void show_server_link();

    QWidget* _root = nullptr;
    Nodes _n;
    bool _nodes_ok = false;

    double _resend_time_left = 0.0;
    QString _current_full_phone;
    bool _is_proceeding = false;
    bool _otp_request_in_flight = false;
    bool _verify_in_flight = false;
    // Between signIn and the plug-in's answer; an answer nobody waits for is dropped.
    bool _awaiting_google_answer = false;

    QPointer<AuthLoadingModal> _loading_modal;
    QPointer<AuthSplash> _splash;
    QPointer<Tween> _panel_tween;
    QMetaObject::Connection _language_connection;

    ServerLink _server_link = ServerLink::Checking;
    bool _server_check_pending = false;
};

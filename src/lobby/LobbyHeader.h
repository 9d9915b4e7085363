#pragma once
// The lobby's header row: the profile card that opens the profile menu, the notification bell,
// the online-players badge with the server-status icon, the friends button, the level badge, the
// coin badge and the help, legal and language buttons. Everything it shows is redrawn from the
// services; it keeps none of their values.

#include "ui/HelpLegalModal.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

class FriendsButton;
class ProfileMenu;
class QAbstractButton;
class QEvent;
class QLabel;
class QWidget;

class LobbyHeader : public QObject {
    Q_OBJECT

public:
    static constexpr const char* AUTH_SCENE = "scenes/AuthScreen";
    static constexpr int HELP_DRAW_ORDER = 150;

    // What the header opens but does not own; each may be left empty.
    struct Hooks {
        std::function<void()> open_edit_nick;
        std::function<void()> open_friends;
        // Puts the lobby's layers back in their drawing order (after the menu is built).
        std::function<void()> restack;
        // Whether the lobby is in the tree; replies and signals after it left are not shown.
        std::function<bool()> in_tree;
    };

    // root: the lobby's layout; layers: the widget that holds its windows above the layout.
    LobbyHeader(QWidget* root, QWidget* layers, Hooks hooks, QObject* parent = nullptr);
    ~LobbyHeader() override;

    // Set-up in its order: bell, online badge with the status icon, friends button, level
    // badge, the profile card's press; then the help and legal buttons.
    void set_up();
    // mute_changed, notifications_updated and online_count_updated. The ones the lobby drops
    // when it leaves the tree are added to tree_connections.
    void connect_services(QList<QMetaObject::Connection>& tree_connections);

    // --- Texts, in the order the lobby sets them ---------------------------------------------
    void apply_nickname();
    void apply_avatar();
    void apply_lang_toggle();
    // Status and menu texts, and the friends button.
    void apply_menu_texts();
    void apply_help_texts();
    // Bell, online badge and status icon.
    void apply_badge_texts();

    // --- What the header shows -------------------------------------------------------------
    void _update_level_ui();
    void _on_player_stats_updated(int level, int won, int played);
    void _toggle_user_dropdown();
    void _update_dnd_btn_ui();
    void _update_user_dropdown_texts();
    void _on_online_count_updated(int count);
    void _update_online_badge_text(int count);
    void _update_server_status_ui();
    void _on_notifications_updated(int unread);
    void _update_notif_bell_text(int unread);
    void _update_friends_btn_ui();
    void show_coins(int coins);
    void pulse_coin_badge();
    // A coin badge's pulse: up to 1.15 and back about its centre.
    static void pulse_coin(QWidget* badge);
    // The "+" is hidden while the server has ads switched off: no coin without an ad.
    void apply_ad_availability();

    // Closes the menu for a press outside it and the card; the press goes on wherever it was aimed.
    void close_menu_on_outside_press(const QEvent* event);

    // --- Nodes ---------------------------------------------------------------------------------
    QWidget* profile_card() const { return _card; }
    QLabel* nickname_label() const { return _nickname_label; }
    QLabel* avatar_icon() const { return _avatar_icon; }
    QLabel* dropdown_arrow() const { return _dropdown_arrow; }
    QAbstractButton* bell() const { return _notif_bell_btn; }
    QWidget* online_badge() const { return _online_badge_panel; }
    QLabel* online_count_label() const { return _online_count_lbl; }
    QLabel* server_status_icon() const { return _server_status_icon; }
    FriendsButton* friends_button() const { return _friends_btn; }
    QWidget* level_badge() const { return _user_level_badge; }
    QLabel* level_label() const { return _user_level_lbl; }
    ProfileMenu* menu() const { return _user_dropdown_panel; }
    QWidget* coin_badge() const { return _coin_badge; }
    QLabel* coin_label() const { return _coin_label; }
    QAbstractButton* coin_plus() const { return _coin_plus; }
    QAbstractButton* faq_button() const { return _faq_btn; }
    QAbstractButton* legal_button() const { return _legal_btn; }
    QAbstractButton* lang_toggle() const { return _lang_toggle_btn; }
    HelpLegalModal* help_modal() const { return _help_modal; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_online_badge();
    void build_friends_button();
    void build_level_badge();
    void build_menu();
    void place_menu();
    void log_out();
    void open_help(int tab_idx);
    bool in_tree() const;

    QWidget* _root = nullptr;
    QWidget* _layers = nullptr;
    Hooks _hooks;

    QWidget* _row = nullptr;
    QWidget* _card = nullptr;
    QLabel* _avatar_icon = nullptr;
    QWidget* _nick_box = nullptr;
    QLabel* _nickname_label = nullptr;
    QLabel* _dropdown_arrow = nullptr;
    QWidget* _coin_badge = nullptr;
    QLabel* _coin_label = nullptr;
    QAbstractButton* _coin_plus = nullptr;
    QAbstractButton* _faq_btn = nullptr;
    QAbstractButton* _legal_btn = nullptr;
    QAbstractButton* _lang_toggle_btn = nullptr;
    QPointer<HelpLegalModal> _help_modal;

    QAbstractButton* _notif_bell_btn = nullptr;
    QWidget* _online_badge_panel = nullptr;
    QLabel* _online_count_lbl = nullptr;
    QLabel* _server_status_icon = nullptr;
    FriendsButton* _friends_btn = nullptr;
    QWidget* _user_level_badge = nullptr;
    QLabel* _user_level_lbl = nullptr;
    ProfileMenu* _user_dropdown_panel = nullptr;
};

#pragma once
// The friends window: the player's friends with their online state, the friend requests received
// and sent, and a form that sends a request by nickname. Every change is the server's: the window
// shows the server's lists and reloads them after each action. Its texts are Turkish in every
// language.

#include "lobby/FriendsReply.h"
#include "lobby/LobbyModal.h"

#include <QColor>
#include <QList>
#include <QString>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

class FriendsModal : public LobbyModal {
    Q_OBJECT

public:
    static constexpr int DRAW_ORDER = 150;
    static inline const QColor TAB_ACTIVE = QColor::fromRgbF(0.2f, 0.45f, 0.75f);
    static inline const QColor TAB_IDLE = QColor::fromRgbF(0.1f, 0.16f, 0.26f, 0.8f);
    static inline const QColor MESSAGE_RED = QColor::fromRgbF(1.0f, 0.4f, 0.4f);
    static inline const QColor MESSAGE_BLUE = QColor::fromRgbF(0.7f, 0.85f, 1.0f);
    static inline const QColor MESSAGE_GREEN = QColor::fromRgbF(0.35f, 0.95f, 0.65f);
    static inline const QString DEFAULT_INVITE_MAP = QStringLiteral("Dazudoziz Arena");

    // Builds the window, hidden (_build_friends_modal).
    explicit FriendsModal(QWidget* parent);

    // Shows the window on the tab shown last and reloads both lists.
    void open();
    void _switch_friends_tab(int tab_idx);
    void _refresh_friends_data();
    void _render_friends_list(const QList<FriendRecord>& friends);
    void _render_requests_list(const QList<FriendRequestRecord>& incoming, const QList<FriendRequestRecord>& outgoing);
    void _on_send_friend_request();

    int active_tab() const { return _friends_active_tab; }
    // Whether the newest reload still waits for its reply.
    bool is_reloading() const { return _reload_in_flight; }
    QAbstractButton* tab_button(int tab_idx) const;
    QWidget* page(int tab_idx) const;
    QAbstractButton* close_button() const { return _close_button; }
    QLineEdit* add_input() const { return _friends_add_input; }
    QLabel* add_status_label() const { return _friends_add_status_lbl; }
    QAbstractButton* send_button() const { return _send_button; }
    // The question before a friend is removed; hidden when none is asked.
    QWidget* remove_confirmation() const { return _confirm; }
    QAbstractButton* confirm_remove_button() const { return _confirm_yes; }
    QAbstractButton* keep_friend_button() const { return _confirm_no; }
    QLabel* remove_question() const { return _confirm_question; }

signals:
    // The lobby shows its toast.
    void toast_requested(const QString& message);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build_add_page();
    void build_remove_confirmation();
    void ask_to_remove(const FriendRecord& person);
    void invite_friends();
    // Runs an action's call, then reloads whatever the reply says.
    void remove_then_reload(const QString& user_id);
    void respond_then_reload(const QString& user_id, bool accept);
    void set_add_message(const QString& text, const QColor& color);
    static void clear_page(QVBoxLayout* page);

    int _friends_active_tab = 0;
    QAbstractButton* _friends_tab_friends_btn = nullptr;
    QAbstractButton* _friends_tab_requests_btn = nullptr;
    QAbstractButton* _friends_tab_add_btn = nullptr;
    QWidget* _friends_content_friends = nullptr;
    QWidget* _friends_content_requests = nullptr;
    QWidget* _friends_content_add = nullptr;
    QLineEdit* _friends_add_input = nullptr;
    QLabel* _friends_add_status_lbl = nullptr;
    QAbstractButton* _send_button = nullptr;
    QAbstractButton* _close_button = nullptr;
    QScrollArea* _scroll = nullptr;

    QWidget* _confirm = nullptr;
    QLabel* _confirm_question = nullptr;
    QAbstractButton* _confirm_yes = nullptr;
    QAbstractButton* _confirm_no = nullptr;
    QString _remove_user_id;

    // Only the reply to the newest request of each kind is applied: an older one that arrives
    // late would show lists or a message the player has already moved past.
    quint64 _reload_generation = 0;
    bool _reload_in_flight = false;
    quint64 _send_generation = 0;
};

#pragma once
// The join-by-code window of the lobby's layout: the player types or pastes a friend's invite
// code, the room is looked up on the server and joined.

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

class JoinByCodeWindow : public QObject {
    Q_OBJECT

public:
    static constexpr const char* WINDOW_NAME = "EnterInviteCodeModal";
    static constexpr const char* BASE = "CenterContainer/Card/Margin/VBox/";
    static inline const QColor RED = QColor::fromRgbF(1.0f, 0.4f, 0.4f);
    static inline const QColor CYAN = QColor::fromRgbF(0.4f, 0.85f, 1.0f);

    // What the window needs from the lobby: the chosen team and the lobby's one way into a room
    // (false when it refused).
    struct Lobby {
        std::function<int()> team;
        std::function<bool(const QString& room_id, int team, const QString& invite_code)> join_room;
    };

    // Null when the layout has no such window below root.
    static JoinByCodeWindow* attach(QWidget* root, Lobby lobby, QObject* parent);

    void _open_enter_code_modal();
    void _on_paste_code_pressed();
    void _on_join_by_code_confirmed();
    // The window opened by a room that asks for its code, with a prompt in place of an empty line.
    void open_with_prompt(const QString& text, const QColor& color);
    void apply_texts();

    QWidget* window() const { return _window; }
    QLineEdit* code_input() const { return _input; }
    QLabel* status_label() const { return _status; }
    QAbstractButton* join_button() const { return _join; }
    QAbstractButton* paste_button() const { return _paste; }
    QAbstractButton* cancel_button() const { return _cancel; }
    bool is_lookup_in_flight() const { return _lookup_in_flight; }

private:
    JoinByCodeWindow(QWidget* window, Lobby lobby, QObject* parent);
    void show_status(const QString& text, const QColor& color);
    void on_code_edited();
    void on_lookup_reply(bool ok, const QString& room_id, const QString& map_name, const QString& code);

    QWidget* _window;
    Lobby _lobby;
    QLineEdit* _input = nullptr;
    QLabel* _status = nullptr;
    QLabel* _title = nullptr;
    QAbstractButton* _paste = nullptr;
    QAbstractButton* _cancel = nullptr;
    QAbstractButton* _join = nullptr;
    bool _lookup_in_flight = false;
};

#pragma once
// The nickname window of the lobby's layout: the player changes the name shown to others.

#include <QObject>
#include <QString>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;

class NicknameWindow : public QObject {
    Q_OBJECT

public:
    static constexpr const char* WINDOW_NAME = "EditNickModal";
    static constexpr const char* BASE = "CenterContainer/Card/Margin/VBox/";
    // The longest name the lobby sends, in characters.
    static constexpr int MAX_NICKNAME_CHARS = 24;

    // The name as it is sent: without control characters, trimmed, at most MAX_NICKNAME_CHARS
    // characters (a character made of two UTF-16 units is never cut in half).
    static QString clean_nickname(const QString& typed);

    // Null when the layout lacks the window or one of its required nodes. show_nickname puts a
    // saved name in the header.
    static NicknameWindow* attach(QWidget* root, std::function<void(const QString&)> show_nickname, QObject* parent);

    void _open_edit_nick_modal();
    void _randomize_new_nick();
    void _confirm_new_nick();
    void apply_texts();

    QWidget* window() const { return _window; }
    QLineEdit* input() const { return _n.input; }
    QLabel* status_label() const { return _n.status; }
    QAbstractButton* save_button() const { return _n.save; }
    QAbstractButton* random_button() const { return _n.random; }
    QAbstractButton* cancel_button() const { return _n.cancel; }
    QAbstractButton* clear_button() const { return _n.clear; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Nodes {
        QLabel* title = nullptr;
        QLabel* prompt = nullptr;
        QLineEdit* input = nullptr;
        QAbstractButton* clear = nullptr;
        QAbstractButton* random = nullptr;
        QAbstractButton* cancel = nullptr;
        QAbstractButton* save = nullptr;
        QLabel* status = nullptr;
    };

    NicknameWindow(QWidget* window, const Nodes& nodes, std::function<void(const QString&)> show_nickname,
                   QObject* parent);
    void put_caret_at_end();

    QWidget* _window;
    Nodes _n;
    std::function<void(const QString&)> _show_nickname;
};

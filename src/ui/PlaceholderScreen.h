#pragma once
// What the lobby's scene path opens until the lobby exists: says so, and signs out back to the
// sign-in screen.

#include "engine/Screen.h"

#include <QMetaObject>

class QLabel;
class QPushButton;

class PlaceholderScreen : public Screen {
    Q_OBJECT

public:
    explicit PlaceholderScreen(QWidget* parent = nullptr);

    void _ready() override;
    void _exit_tree() override;

    QPushButton* back_button() const { return _back_button; }
    QLabel* message_label() const { return _message_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void apply_texts();

    QLabel* _message_label = nullptr;
    QLabel* _player_label = nullptr;
    QLabel* _server_label = nullptr;
    QPushButton* _back_button = nullptr;
    QMetaObject::Connection _language_connection;
};

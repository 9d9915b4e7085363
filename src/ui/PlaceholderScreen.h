#pragma once
// The first screen until the sign-in screen exists: the game's name and the server it talks to.

#include "engine/Screen.h"

class QLabel;

class PlaceholderScreen : public Screen {
    Q_OBJECT

public:
    explicit PlaceholderScreen(QWidget* parent = nullptr);

    void _ready() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* _server_label = nullptr;
};

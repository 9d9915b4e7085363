#pragma once
// The header's friends button: no text of its own; a two-people icon and "Arkadaşlar" / "Friends"
// drawn centred together, coloured by whether it is pressed, hovered or at rest.

#include <QPushButton>

class FriendsButton : public QPushButton {
    Q_OBJECT

public:
    static constexpr int MIN_WIDTH = 145;
    static constexpr int MIN_HEIGHT = 48;
    static constexpr double ICON_WIDTH = 21.0;
    static constexpr double ICON_GAP = 7.0;

    explicit FriendsButton(QWidget* parent = nullptr);

    // The caption drawn in the current language.
    QString caption() const;
    // Redraws in the current language.
    void _update_friends_btn_ui();

    struct Look {
        QColor icon;
        QColor text;
    };
    Look current_look() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
};

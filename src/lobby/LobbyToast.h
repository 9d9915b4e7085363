#pragma once
// The lobby's small general toast: one line of text at the bottom centre that stays for a moment,
// fades and is removed. Each toast is a layer of its own; toasts shown close together lie on top
// of each other, the newer above.

#include <QWidget>

class QLabel;

class LobbyToast : public QWidget {
    Q_OBJECT

public:
    static constexpr int DRAW_ORDER = 250;
    static constexpr double VISIBLE_SECONDS = 2.2;
    static constexpr double FADE_SECONDS = 0.4;
    static constexpr int BOTTOM_GAP = 70;

    // Shows itself at once over parent.
    LobbyToast(const QString& message, QWidget* parent);

    QWidget* panel() const { return _panel; }
    QLabel* label() const { return _label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place_panel();

    QWidget* _panel = nullptr;
    QLabel* _label = nullptr;
};

#pragma once
// The drawn look of the arena's on-screen fire and jump buttons, and their press feedback.

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>

class QAbstractButton;
class QPainter;

// Hooks onto the layout's own buttons under "HUD/Controls": each button keeps its look and
// caption, and a fire crosshair or jump chevrons are drawn over them on every repaint. Held
// down, a button shrinks to 0.92 about its centre and its drawing brightens; released, it
// comes back. Missing buttons (nullptr) are skipped. The buttons' press handlers are the
// arena's own and unaffected by this.
class ArenaTouchButtons : public QObject {
    Q_OBJECT

public:
    enum class Look { Fire, Jump };

    static constexpr double PRESSED_SCALE = 0.92;

    // The opacity of one piece of a look, held down or not; the change is the press feedback.
    struct PieceColor {
        QColor color;
        double pressed_alpha;
        double released_alpha;
        QColor at(bool pressed) const;
    };
    static const PieceColor FIRE_RING;
    static const PieceColor FIRE_ICON;
    static const PieceColor FIRE_GLOW;
    static const PieceColor JUMP_RING;
    static const PieceColor JUMP_UPPER_CHEVRON;
    static const PieceColor JUMP_LOWER_CHEVRON;

    // Either fire button may be nullptr, and so may the jump button.
    ArenaTouchButtons(QAbstractButton* fire_button, QAbstractButton* fire_button_left,
                      QAbstractButton* jump_button, QObject* parent = nullptr);

    // The buttons that got a look, in the order fire, left fire, jump.
    QList<QAbstractButton*> buttons() const;

    // A finger the arena took before the button could see it holds the button down: it shows
    // pressed (down, scaled) until set_touch_held(false). Nothing for a button without a look.
    void set_touch_held(QAbstractButton* button, bool held);

    // Draw the look into a button-sized rect, on top of what is already there.
    static void draw_fire_button_visual(QPainter& painter, const QRectF& rect, bool pressed);
    static void draw_jump_button_visual(QPainter& painter, const QRectF& rect, bool pressed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hooked {
        QPointer<QAbstractButton> button;
        // Compared only, never followed: a button being destroyed still sends events, and by then
        // it is no longer a QAbstractButton.
        const QObject* key = nullptr;
        Look look;
        bool touch_held = false;
    };

    void hook(QAbstractButton* button, Look look);
    void set_pressed(QAbstractButton* button, bool pressed);
    const Hooked* find(const QObject* button) const;

    QList<Hooked> _hooked;
};

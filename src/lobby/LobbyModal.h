#pragma once
// A lobby window built in code: a full-screen dimming layer that takes every press, with a card in
// its centre that pops in. The lobby keeps these layers in their drawing order.

#include <QColor>
#include <QSize>
#include <QWidget>

class QLabel;
class QVBoxLayout;

class LobbyModal : public QWidget {
    Q_OBJECT

public:
    static constexpr double POP_IN_FROM_SCALE = 0.92;
    static constexpr double POP_IN_SCALE_SECONDS = 0.22;
    static constexpr double POP_IN_FADE_SECONDS = 0.16;
    // The property under which the lobby reads a layer's drawing order.
    static constexpr const char* DRAW_ORDER_PROPERTY = "lobby_draw_order";
    // A layer with this property set keeps its own geometry instead of filling the screen.
    static constexpr const char* KEEPS_GEOMETRY_PROPERTY = "lobby_keeps_geometry";

    LobbyModal(const QString& name, const QColor& dim, int draw_order, QWidget* parent);

    // The centring node and the card inside it, named "Center" and "MainCard".
    QWidget* center() const { return _center; }
    QWidget* card() const { return _card; }
    // Scale 0.92 → 1 with a slight overshoot and opacity 0 → 1, about the card's centre.
    void pop_in(const QSize& card_min_size);

    // Small builders the windows share.
    static QLabel* make_label(const QString& text, int point_size, const QColor& color, QWidget* parent);
    static QColor lighter_by(const QColor& color, double fraction);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _dim;
    QWidget* _center = nullptr;
    QWidget* _card = nullptr;
};

// The language of a window's texts at the moment they are set.
bool lobby_is_turkish();
QString lobby_pick(const QString& tr, const QString& en);
void lobby_play_click();

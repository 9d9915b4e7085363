/*
 * Draws a push button's icon and caption by hand over the bevel that the style paints. The style
 * sheet supplies background and border, while paintEvent() centres icon and caption as one block.
 * Colours and caption are looked up at each paint, so a change of state or language needs no more
 * than a repaint.
 */
#include "lobby/FriendsButton.h"

#include "lobby/LobbyModal.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>

namespace {

const QColor PRESSED_ICON = QColor::fromRgbF(0.4f, 0.75f, 0.95f, 0.9f);
const QColor PRESSED_TEXT = QColor::fromRgbF(0.8f, 0.88f, 0.95f, 0.9f);
const QColor HOVER_ICON = QColor::fromRgbF(0.7f, 0.95f, 1.0f);
const QColor HOVER_TEXT(255, 255, 255);
const QColor REST_ICON = QColor::fromRgbF(0.55f, 0.88f, 1.0f, 0.95f);
const QColor REST_TEXT = QColor::fromRgbF(0.92f, 0.96f, 1.0f);

// The upper half of a circle: the shoulders under a head.
void draw_shoulders(QPainter& painter, const QPointF& centre, double radius)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2.0, radius * 2.0);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // runs from the right over the top to the left.
    painter.drawArc(box, 0, 180 * 16);
}

}  // namespace

FriendsButton::FriendsButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("FriendsButton"));
    setMinimumSize(MIN_WIDTH, MIN_HEIGHT);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral(
        "#FriendsButton { background-color: rgba(30, 90, 170, 225); border: 1px solid rgba(140, 210, 255, 150);"
        " border-radius: 14px; padding: 0px; font-size: 15px; font-weight: bold; }"
        "#FriendsButton:hover { background-color: rgba(45, 115, 205, 235); }"
        "#FriendsButton:pressed { background-color: rgba(20, 62, 125, 235); }"));
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

QString FriendsButton::caption() const
{
    return lobby_pick(QStringLiteral("Arkadaşlar"), QStringLiteral("Friends"));
}

void FriendsButton::_update_friends_btn_ui()
{
    update();
}

FriendsButton::Look FriendsButton::current_look() const
{
    // Pressed is tested first because the pointer is normally over a button that is held down.
    if (isDown()) {
        return {PRESSED_ICON, PRESSED_TEXT};
    }
    if (underMouse()) {
        return {HOVER_ICON, HOVER_TEXT};
    }
    return {REST_ICON, REST_TEXT};
}

void FriendsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    const QFont font = this->font();
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QString text = caption();
    const double text_width = metrics.horizontalAdvance(text);
    // With a width of 145 and a caption 60 wide, the block is 21 + 7 + 60 = 88 and starts at 28.5.
    const double start = (width() - (ICON_WIDTH + ICON_GAP + text_width)) / 2.0;
    const double cy = height() / 2.0;
    const Look look = current_look();

    QPen pen(look.icon, 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(look.icon);
    painter.drawEllipse(QPointF(start + 5.5, cy - 3.5), 3.8, 3.8);
    painter.drawEllipse(QPointF(start + 15.5, cy - 2.0), 3.2, 3.2);
    painter.setBrush(Qt::NoBrush);
    // Both shoulder arcs are centred on cy + 8, so they end on one line; their tops lie at cy +
    // 1.5 and cy + 2.8.
    draw_shoulders(painter, QPointF(start + 5.5, cy + 8.0), 6.5);
    draw_shoulders(painter, QPointF(start + 15.5, cy + 8.0), 5.2);

    painter.setPen(look.text);
    // drawText() takes the baseline: with an ascent of 14 and a descent of 4 it lies 5 below the
    // middle, which centres the line of text. The 28.0 equals ICON_WIDTH + ICON_GAP and has to
    // change with them.
    painter.drawText(QPointF(start + 28.0, cy + (metrics.ascent() - metrics.descent()) / 2.0), text);
}

void FriendsButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    update();
}

void FriendsButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    update();
}

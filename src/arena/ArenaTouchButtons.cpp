/*
 * Draws a crosshair or chevrons over existing buttons and shrinks a button while it is held. The
 * constructor hooks each button it is given, recording it, filtering its events and following its
 * signals. Presses reach set_pressed() by two ways, the button's own signals and set_touch_held(),
 * and it sets the scale and asks for a repaint. The paint event then comes through eventFilter(),
 * which lets the button paint itself and picks the drawing by look, with the brightness taken from
 * isDown().
 */
#include "arena/ArenaTouchButtons.h"

#include "engine/TransformEffect.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

// Names ending in WIDTH are stroke widths in pixels, apart from CHEVRON_HALF_WIDTH; the radii are
// shares of the button's smaller side, so the shapes grow with the button while the lines stay
// equally thick.
constexpr double RING_WIDTH = 2.0;
constexpr int RING_ARC_POINTS = 14;
// Each of the four ring arcs stops this far short of the quarter lines, leaving 0.5 rad gaps.
constexpr double RING_GAP_HALF = 0.25;
constexpr double FIRE_RING_RADIUS = 0.42;
constexpr double JUMP_RING_RADIUS = 0.41;
// The icon sits in the upper part of the button, above the caption.
constexpr double ICON_CENTER_Y = 0.36;

constexpr double CROSSHAIR_RADIUS = 0.16;
constexpr double CROSSHAIR_GLOW_EXTRA_PX = 3.0;
// The first and last points meet at angles 0 and 2 * PI, so 24 points make a closed outline of 23
// segments.
constexpr int CROSSHAIR_CIRCLE_POINTS = 24;
constexpr double CROSSHAIR_LINE_WIDTH = 2.4;
constexpr double CROSSHAIR_DOT_RADIUS = 0.055;
// The strokes start inside the circle and end outside it: at a smaller side of 100 px they run
// from 10 to 22 px, across the circle at 16.
constexpr double CROSSHAIR_STROKE_FROM = 0.10;
constexpr double CROSSHAIR_STROKE_TO = 0.22;

constexpr double CHEVRON_HALF_WIDTH = 0.16;
constexpr double CHEVRON_HEIGHT = 0.085;
// The raise, drop and depth factors are multiples of the chevron height, and LOWER_SPREAD is a
// multiple of the half width.
constexpr double UPPER_APEX_RAISE = 0.65;
constexpr double UPPER_CHEVRON_WIDTH = 3.0;
constexpr double LOWER_APEX_DROP = 0.55;
constexpr double LOWER_SPREAD = 0.82;
constexpr double LOWER_DEPTH = 0.85;
constexpr double LOWER_CHEVRON_WIDTH = 2.6;

// Angles in radians, 0 pointing right and growing clockwise on screen (y grows downwards).
QPointF on_circle(const QPointF& center, double radius, double angle)
{
    return center + QPointF(std::cos(angle), std::sin(angle)) * radius;
}

// Needs at least 2 points, since the step divides by points - 1. Both ends are included: i = 0
// gives `from` and the last i gives `to`.
void draw_arc(QPainter& painter, const QPointF& center, double radius, double from, double to, int points,
              const QColor& color, double width)
{
    QPolygonF line;
    line.reserve(points);
    for (int i = 0; i < points; ++i) {
        line << on_circle(center, radius, from + (to - from) * i / (points - 1));
    }
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
}

// The first arc runs from 0.25 to about 1.32 rad, so the gaps lie at the right, bottom, left and
// top of the ring.
void draw_ring(QPainter& painter, const QRectF& rect, double radius, const QColor& color)
{
    for (int i = 0; i < 4; ++i) {
        draw_arc(painter, rect.center(), radius, i * PI / 2 + RING_GAP_HALF, (i + 1) * PI / 2 - RING_GAP_HALF,
                 RING_ARC_POINTS, color, RING_WIDTH);
    }
}

void fill_disc(QPainter& painter, const QPointF& center, double radius, const QColor& color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(center, radius, radius);
}

void draw_segment(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color, double width)
{
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(from, to);
}

double smaller_side(const QRectF& rect)
{
    return std::min(rect.width(), rect.height());
}

// Centred across the button but above its middle: in a 100 px high button the icon sits 36 px from
// the top, while the ring stays around the true centre.
QPointF icon_center(const QRectF& rect)
{
    return QPointF(rect.left() + rect.width() * 0.5, rect.top() + rect.height() * ICON_CENTER_Y);
}

}  // namespace

const ArenaTouchButtons::PieceColor ArenaTouchButtons::FIRE_RING{QColor::fromRgbF(1.0f, 0.95f, 0.8f), 0.72, 0.34};
const ArenaTouchButtons::PieceColor ArenaTouchButtons::FIRE_ICON{QColor::fromRgbF(1.0f, 0.98f, 0.92f), 0.98, 0.9};
const ArenaTouchButtons::PieceColor ArenaTouchButtons::FIRE_GLOW{QColor::fromRgbF(1.0f, 0.75f, 0.25f), 0.45, 0.22};
const ArenaTouchButtons::PieceColor ArenaTouchButtons::JUMP_RING{QColor::fromRgbF(0.65f, 0.95f, 1.0f), 0.72, 0.34};
const ArenaTouchButtons::PieceColor ArenaTouchButtons::JUMP_UPPER_CHEVRON{QColor::fromRgbF(0.92f, 0.99f, 1.0f), 0.98,
                                                                          0.92};
const ArenaTouchButtons::PieceColor ArenaTouchButtons::JUMP_LOWER_CHEVRON{QColor::fromRgbF(0.55f, 0.9f, 1.0f), 0.92,
                                                                          0.72};

// Changes a copy, so the shared constants stay as they are; an alpha already in `color` is
// replaced, not multiplied.
QColor ArenaTouchButtons::PieceColor::at(bool pressed) const
{
    QColor c = color;
    c.setAlphaF(float(pressed ? pressed_alpha : released_alpha));
    return c;
}

ArenaTouchButtons::ArenaTouchButtons(QAbstractButton* fire_button, QAbstractButton* fire_button_left,
                                     QAbstractButton* jump_button, QObject* parent)
    : QObject(parent)
{
    hook(fire_button, Look::Fire);
    hook(fire_button_left, Look::Fire);
    hook(jump_button, Look::Jump);
}

QList<QAbstractButton*> ArenaTouchButtons::buttons() const
{
    QList<QAbstractButton*> result;
    // A button destroyed since it was hooked leaves its entry behind with a null pointer and is
    // passed over here.
    for (const Hooked& hooked : _hooked) {
        if (hooked.button) {
            result << hooked.button.data();
        }
    }
    return result;
}

void ArenaTouchButtons::hook(QAbstractButton* button, Look look)
{
    if (!button) {
        return;
    }
    // The button is stored twice: the guarded pointer turns null when it is destroyed, while the
    // key keeps the address for find().
    _hooked.append(Hooked{button, button, look});
    TransformEffect::of(button)->set_pivot_offset(QRectF(button->rect()).center());
    button->installEventFilter(this);
    // The bare pointer can be captured because the lambda runs from that button's own signal;
    // `this` as context ends the connection when this object goes.
    connect(button, &QAbstractButton::pressed, this, [this, button] { set_pressed(button, true); });
    connect(button, &QAbstractButton::released, this, [this, button] { set_pressed(button, false); });
    button->update();
}

void ArenaTouchButtons::set_pressed(QAbstractButton* button, bool pressed)
{
    TransformEffect* effect = TransformEffect::of(button);
    // The centre is taken again at each press so that the shrink is even: a 100 px wide button
    // shows 92 px, 4 px in from either side.
    if (pressed) {
        effect->set_pivot_offset(QRectF(button->rect()).center());
    }
    const double scale = pressed ? PRESSED_SCALE : 1.0;
    effect->set_scale(QPointF(scale, scale));
    button->update();
}

void ArenaTouchButtons::set_touch_held(QAbstractButton* button, bool held)
{
    for (Hooked& hooked : _hooked) {
        // The null check matters because a destroyed button's entry also compares equal to
        // nullptr. An unchanged state is skipped, so repeated calls cost no repaint.
        if (!button || hooked.button != button || hooked.touch_held == held) {
            continue;
        }
        hooked.touch_held = held;
        // setDown() sends no pressed() or released(): the arena has handled the finger already.
        button->setDown(held);
        set_pressed(button, held);
    }
}

// The result points into _hooked, so it must not be kept across a change to that list.
const ArenaTouchButtons::Hooked* ArenaTouchButtons::find(const QObject* button) const
{
    for (const Hooked& hooked : _hooked) {
        if (hooked.key == button) {
            return &hooked;
        }
    }
    return nullptr;
}

bool ArenaTouchButtons::eventFilter(QObject* watched, QEvent* event)
{
    // Only a living button resizes or paints, so the button is touched for these two alone.
    if (event->type() != QEvent::Resize && event->type() != QEvent::Paint) {
        return QObject::eventFilter(watched, event);
    }
    const Hooked* hooked = find(watched);
    // The key can still match when the guarded pointer is already null, so both are checked before
    // the button is used.
    if (!hooked || !hooked->button) {
        return QObject::eventFilter(watched, event);
    }
    QAbstractButton* button = hooked->button;
    if (event->type() == QEvent::Resize) {
        TransformEffect::of(button)->set_pivot_offset(QRectF(button->rect()).center());
        // Returning false lets the resize go on to the button itself.
        return false;
    }
    // The button paints its own look and caption first; the drawing goes on top of them.
    static_cast<QObject*>(button)->event(event);
    // The direct event() call above does not pass through event filters, so this filter is not
    // entered again for the same paint. Painting on the widget works here because its paint event
    // is still being handled.
    QPainter painter(button);
    const QRectF rect(button->rect());
    if (hooked->look == Look::Fire) {
        draw_fire_button_visual(painter, rect, button->isDown());
    } else {
        draw_jump_button_visual(painter, rect, button->isDown());
    }
    // The button has already painted; passing the event on would make it paint again over the
    // drawing.
    return true;
}

// Later pieces cover earlier ones, so the glow goes under the crosshair. With a smaller side of
// 100 px the ring has radius 42, the glow 19, the circle 16 and the dot 5.5.
void ArenaTouchButtons::draw_fire_button_visual(QPainter& painter, const QRectF& rect, bool pressed)
{
    const double d = smaller_side(rect);
    const QPointF icon = icon_center(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    draw_ring(painter, rect, FIRE_RING_RADIUS * d, FIRE_RING.at(pressed));

    const QColor glow = FIRE_GLOW.at(pressed);
    const QColor ink = FIRE_ICON.at(pressed);
    const double radius = CROSSHAIR_RADIUS * d;
    fill_disc(painter, icon, radius + CROSSHAIR_GLOW_EXTRA_PX, glow);
    draw_arc(painter, icon, radius, 0.0, 2 * PI, CROSSHAIR_CIRCLE_POINTS, ink, CROSSHAIR_LINE_WIDTH);
    fill_disc(painter, icon, CROSSHAIR_DOT_RADIUS * d, ink);
    const QPointF directions[] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const QPointF& direction : directions) {
        draw_segment(painter, icon + direction * (CROSSHAIR_STROKE_FROM * d), icon + direction * (CROSSHAIR_STROKE_TO * d),
                     ink, CROSSHAIR_LINE_WIDTH);
    }
    painter.restore();
}

// Both chevrons point up, the fainter one below. With a smaller side of 100 px, w is 16 and h is
// 8.5: the upper apex lies about 5.5 px above the icon centre and the lower one about 4.7 px below
// it.
void ArenaTouchButtons::draw_jump_button_visual(QPainter& painter, const QRectF& rect, bool pressed)
{
    const double d = smaller_side(rect);
    const QPointF icon = icon_center(rect);
    const double w = CHEVRON_HALF_WIDTH * d;
    const double h = CHEVRON_HEIGHT * d;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    draw_ring(painter, rect, JUMP_RING_RADIUS * d, JUMP_RING.at(pressed));

    const QColor upper = JUMP_UPPER_CHEVRON.at(pressed);
    const QPointF upper_apex = icon - QPointF(0, UPPER_APEX_RAISE * h);
    // Screen y grows downwards, so adding h takes the arms down from the apex.
    draw_segment(painter, upper_apex, upper_apex + QPointF(-w, h), upper, UPPER_CHEVRON_WIDTH);
    draw_segment(painter, upper_apex, upper_apex + QPointF(w, h), upper, UPPER_CHEVRON_WIDTH);

    const QColor lower = JUMP_LOWER_CHEVRON.at(pressed);
    const QPointF lower_apex = icon + QPointF(0, LOWER_APEX_DROP * h);
    const QPointF lower_left(-LOWER_SPREAD * w, LOWER_DEPTH * h);
    const QPointF lower_right(LOWER_SPREAD * w, LOWER_DEPTH * h);
    draw_segment(painter, lower_apex, lower_apex + lower_left, lower, LOWER_CHEVRON_WIDTH);
    draw_segment(painter, lower_apex, lower_apex + lower_right, lower, LOWER_CHEVRON_WIDTH);
    painter.restore();
}

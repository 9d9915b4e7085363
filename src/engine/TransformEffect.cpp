#include "engine/TransformEffect.h"

#include "engine/os/Log.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QWidget>

#include <algorithm>

TransformEffect::TransformEffect(QObject* parent) : QGraphicsEffect(parent)
{
    // At rest the widget draws as if it had no effect (see changed()).
    setEnabled(false);
}

TransformEffect* TransformEffect::of(QWidget* widget)
{
    if (!widget) {
        return nullptr;
    }
    if (auto* effect = qobject_cast<TransformEffect*>(widget->graphicsEffect())) {
        return effect;
    }
    if (widget->graphicsEffect()) {
        Log::warning(QStringLiteral("TransformEffect: replacing another graphics effect on %1.")
                         .arg(widget->objectName()));
    }
    auto* effect = new TransformEffect(widget);
    widget->setGraphicsEffect(effect);
    return effect;
}

void TransformEffect::set_scale(const QPointF& scale)
{
    if (scale != _scale) {
        _scale = scale;
        changed();
    }
}

void TransformEffect::set_rotation_degrees(double degrees)
{
    if (degrees != _rotation_degrees) {
        _rotation_degrees = degrees;
        changed();
    }
}

QPointF TransformEffect::pivot_offset() const
{
    if (_pivot_set) {
        return _pivot_offset;
    }
    return sourceBoundingRect(Qt::LogicalCoordinates).center();
}

void TransformEffect::set_pivot_offset(const QPointF& offset)
{
    _pivot_offset = offset;
    _pivot_set = true;
    changed();
}

void TransformEffect::reset_pivot_offset()
{
    _pivot_set = false;
    changed();
}

void TransformEffect::set_opacity(double opacity)
{
    const float alpha = float(std::clamp(opacity, 0.0, 1.0));
    if (alpha != _modulate.alphaF()) {
        _modulate.setAlphaF(alpha);
        changed();
    }
}

void TransformEffect::set_modulate(const QColor& color)
{
    if (color.isValid() && color != _modulate) {
        _modulate = color;
        changed();
    }
}

bool TransformEffect::is_identity() const
{
    return _scale == QPointF(1.0, 1.0) && _rotation_degrees == 0.0 && _modulate == QColor(Qt::white);
}

QTransform TransformEffect::transform() const
{
    const QPointF pivot = pivot_offset();
    QTransform t;
    t.translate(pivot.x(), pivot.y());
    t.rotate(_rotation_degrees);
    t.scale(_scale.x(), _scale.y());
    t.translate(-pivot.x(), -pivot.y());
    return t;
}

QRectF TransformEffect::boundingRectFor(const QRectF& rect) const
{
    // Qt renders the source only inside this rect, so it must keep the whole untransformed widget
    // even when the drawing shrinks.
    return rect.united(transform().mapRect(rect));
}

void TransformEffect::changed()
{
    // An enabled effect draws its widget through a painter of its own, and one nested in another
    // effect's picture then opens a second painter on that picture. At rest there is nothing to
    // draw differently, so the effect steps aside: a fading parent draws its resting children
    // in its own pass.
    setEnabled(!is_identity());
    updateBoundingRect();
    update();
}

void TransformEffect::draw(QPainter* painter)
{
    if (is_identity()) {
        drawSource(painter);
        return;
    }
    if (_modulate.alpha() == 0) {
        return;
    }
    QPoint offset;
    QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull()) {
        return;
    }
    if (_modulate.rgb() != QColor(Qt::white).rgb()) {
        // Multiply the colours, then cut the result back to the widget's own alpha.
        QImage tinted = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&tinted);
        tint.setCompositionMode(QPainter::CompositionMode_Multiply);
        tint.fillRect(tinted.rect(), QColor(_modulate.red(), _modulate.green(), _modulate.blue()));
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawPixmap(0, 0, pixmap);
        tint.end();
        pixmap = QPixmap::fromImage(tinted);
        pixmap.setDevicePixelRatio(tinted.devicePixelRatio());
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * _modulate.alphaF());
    painter->setWorldTransform(transform(), true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

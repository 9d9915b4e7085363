#pragma once
// Scale, rotation and opacity for a widget: draws the widget's picture transformed about a pivot.

#include <QColor>
#include <QGraphicsEffect>
#include <QPointF>

class QWidget;

// Widgets have no transform of their own, so the animated ones carry this effect and tweens
// target its properties. Input still goes by the widget's untransformed geometry.
class TransformEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(QPointF scale READ scale WRITE set_scale)
    Q_PROPERTY(double rotation_degrees READ rotation_degrees WRITE set_rotation_degrees)
    Q_PROPERTY(QPointF pivot_offset READ pivot_offset WRITE set_pivot_offset)
    Q_PROPERTY(double opacity READ opacity WRITE set_opacity)
    Q_PROPERTY(QColor modulate READ modulate WRITE set_modulate)

public:
    explicit TransformEffect(QObject* parent = nullptr);

    // The widget's effect, made and installed on first use. Replaces another kind of effect.
    static TransformEffect* of(QWidget* widget);

    QPointF scale() const { return _scale; }
    void set_scale(const QPointF& scale);
    double rotation_degrees() const { return _rotation_degrees; }
    void set_rotation_degrees(double degrees);
    // In widget coordinates; the centre of the widget until one is set.
    QPointF pivot_offset() const;
    void set_pivot_offset(const QPointF& offset);
    void reset_pivot_offset();
    double opacity() const { return _modulate.alphaF(); }
    void set_opacity(double opacity);
    // Multiplies the widget's colours; its alpha is the opacity.
    QColor modulate() const { return _modulate; }
    void set_modulate(const QColor& color);

    bool is_identity() const;
    // Maps widget coordinates to where the effect draws them.
    QTransform transform() const;

    QRectF boundingRectFor(const QRectF& rect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    void changed();

    QPointF _scale{1.0, 1.0};
    double _rotation_degrees = 0.0;
    QPointF _pivot_offset;
    bool _pivot_set = false;
    QColor _modulate{Qt::white};
};

/*
 * Dims the area it covers and plays one timed sequence for each show_for: fade in while the bar
 * fills, run the caller's callback, fade out, hide. Two tweens carry this, one up to the callback
 * and one for the fade out, and a new show_for stops both before it starts. The spinner keeps no
 * state of its own; it reads the overlay's angle, which moves only when advance is called.
 */
#include "lobby/RefreshLoadingOverlay.h"

#include "engine/SceneTree.h"
#include "engine/TransformEffect.h"
#include "engine/Tween.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr double PI = std::numbers::pi;

// Qt's arcs take 1/16 degree, counter-clockwise; angles here run clockwise on screen.
void draw_arc(QPainter& painter, const QPointF& centre, double radius, double from, double span)
{
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Both signs are flipped to turn clockwise angles into Qt's direction. A span of 1.15 * PI is
    // 207 degrees, passed as about -3312 sixteenths.
    painter.drawArc(box, static_cast<int>(-from * 180.0 / PI * 16.0), static_cast<int>(-span * 180.0 / PI * 16.0));
}

}  // namespace

// Keeps a plain pointer to the overlay, which is valid because the spinner sits inside the
// overlay's own card and is destroyed with it.
class RefreshLoadingOverlay::Spinner : public QWidget {
public:
    Spinner(const RefreshLoadingOverlay* overlay, QWidget* parent) : QWidget(parent), _overlay(overlay)
    {
        setFixedSize(76, 76);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double a = _overlay->loading_angle();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(width() / 2.0, height() / 2.0);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 4.0));
        painter.drawEllipse(centre, 30.0, 30.0);
        painter.setPen(QPen(QColor::fromRgbF(0.35f, 0.9f, 1.0f), 4.5, Qt::SolidLine, Qt::RoundCap));
        draw_arc(painter, centre, 30.0, a, 1.15 * PI);
        painter.setPen(QPen(QColor::fromRgbF(1.0f, 0.82f, 0.3f), 3.5, Qt::SolidLine, Qt::RoundCap));
        // The negative factor turns the inner arc against the outer one, 1.35 times as fast.
        draw_arc(painter, centre, 20.0, -1.35 * a, 0.95 * PI);
        // The dot's radius swings between 3.7 and 7.3, twice for each full turn of the outer arc.
        const double dot = 5.5 + 1.8 * std::sin(2.0 * a);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.7f, 0.95f, 1.0f));
        painter.drawEllipse(centre, dot, dot);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, dot / 2.0, dot / 2.0);
    }

private:
    const RefreshLoadingOverlay* _overlay;
};

RefreshLoadingOverlay::RefreshLoadingOverlay(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("RefreshLoadingOverlay"));
    auto* outer = new QVBoxLayout(this);
    outer->setAlignment(Qt::AlignCenter);
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("Card"));
    card->setMinimumSize(360, 215);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#Card { background: rgba(10,28,56,0.95); border: 2px solid #5fc8ff;"
                                       " border-radius: 16px; } QLabel { color: white; }"));
    outer->addWidget(card, 0, Qt::AlignCenter);
    auto* column = new QVBoxLayout(card);
    column->setAlignment(Qt::AlignCenter);
    _spinner = new Spinner(this, card);
    column->addWidget(_spinner, 0, Qt::AlignHCenter);
    // Both texts are placeholders that show_for replaces before the overlay is shown.
    _title = new QLabel(QStringLiteral("❄\uFE0F YENİLENİYOR..."), card);
    _title->setStyleSheet(QStringLiteral("font-size: 17pt; font-weight: bold;"));
    _subtitle = new QLabel(QStringLiteral("Canlı sunucu listesi güncelleniyor..."), card);
    _subtitle->setStyleSheet(QStringLiteral("font-size: 13pt;"));
    for (QLabel* label : {_title, _subtitle}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        column->addWidget(label);
    }
    _progress = new QProgressBar(card);
    _progress->setRange(0, 100);
    _progress->setTextVisible(false);
    _progress->setFixedSize(260, 8);
    column->addWidget(_progress, 0, Qt::AlignHCenter);
    hide();
}

void RefreshLoadingOverlay::show_for(const QString& title_text, const QString& sub_text,
                                     std::function<void()> on_finish)
{
    // The pointers are QPointers, so they read as null once a tween has been deleted.
    if (_loading_tween) {
        _loading_tween->kill();
    }
    // A fade out left running would lower the opacity of the new show and hide it when it ends.
    if (_fade_out_tween) {
        _fade_out_tween->kill();
    }
    _title->setText(title_text);
    _subtitle->setText(sub_text);
    _progress->setValue(PROGRESS_START);
    TransformEffect* look = TransformEffect::of(this);
    // Set before show(), so the overlay does not flash at full opacity before the fade begins.
    look->set_opacity(0.0);
    show();
    raise();

    SceneTree* tree = SceneTree::get();
    // Without a scene tree nothing can be animated, so the callback runs at once and the caller's
    // refresh still completes.
    if (!tree) {
        if (on_finish) {
            on_finish();
        }
        return;
    }
    _loading_tween = tree->create_tween(this);
    _loading_tween->set_parallel(true);
    _loading_tween->tween_property(look, "opacity", 1.0, FADE_IN_SECONDS);
    // Cubic ease-out fills fast and then slows: halfway through the time the bar has covered 0.875
    // of the way from 8 to 100, which is 88.5 and rounds to 89.
    _loading_tween->tween_method([this](const QVariant& v) { _progress->setValue(qRound(v.toDouble())); },
                                 double(PROGRESS_START), 100.0, PROGRESS_SECONDS)
        .set_trans(Tween::Trans::Cubic)
        .set_ease(Tween::Ease::Out);
    // Makes the callback wait for both parallel steps; the longer one is the bar at 0.52 s.
    _loading_tween->chain();
    _loading_tween->tween_callback([this, on_finish = std::move(on_finish)] {
        // Runs before the fade out starts, so what the callback changes is already in place when
        // the lobby shows through again.
        if (on_finish) {
            on_finish();
        }
        SceneTree* tree = SceneTree::get();
        if (!tree) {
            hide();
            return;
        }
        _fade_out_tween = tree->create_tween(this);
        _fade_out_tween->tween_property(TransformEffect::of(this), "opacity", 0.0, FADE_OUT_SECONDS);
        // Hiding waits for the end of the fade, so the overlay keeps taking mouse presses until
        // then.
        _fade_out_tween->tween_callback([this] { hide(); });
    });
}

void RefreshLoadingOverlay::advance(double delta)
{
    if (!isVisible()) {
        return;
    }
    // The angle is not reset between shows, so the spinner carries on from where it stopped. At 60
    // frames a second each step is 0.08 radians.
    _loading_angle += SPINNER_RADIANS_PER_SECOND * delta;
    _spinner->update();
}

void RefreshLoadingOverlay::mousePressEvent(QMouseEvent* event)
{
    // An accepted press is not passed on to the parent widget, which keeps clicks from reaching
    // the lobby behind the overlay.
    event->accept();
}

void RefreshLoadingOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.02f, 0.06f, 0.16f, 0.72f));
}

/*
 * Turns hit points into a fraction, the fraction into a whole percent, and the percent into one of
 * 101 shared images that the billboard shows.
 */
#include "arena/components/HealthBar3D.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int STEPS = 100;
constexpr int FILL_WIDTH = STEPS;
constexpr int FILL_HEIGHT = 10;
constexpr int BORDER = 2;
const QColor BACK_COLOR(20, 24, 32, 210);

// The percent must lie in 0..100, as it indexes the array unchecked. A null image marks a percent
// not drawn yet, and nothing locks the array, so calls belong on one thread.
const QImage& bar_image(int percent)
{
    static std::array<QImage, STEPS + 1> images;
    QImage& image = images[size_t(percent)];
    if (image.isNull()) {
        image = QImage(FILL_WIDTH + 2 * BORDER, FILL_HEIGHT + 2 * BORDER, QImage::Format_ARGB32_Premultiplied);
        image.fill(BACK_COLOR);
        QPainter painter(&image);
        painter.fillRect(BORDER, BORDER, percent * FILL_WIDTH / STEPS, FILL_HEIGHT,
                         HealthBar3D::color_for(float(percent) / STEPS));
    }
    return image;
}

}  // namespace

HealthBar3D::HealthBar3D(Node3D* parent) : Sprite3D(parent)
{
    set_name(QStringLiteral("HealthBar3D"));
    set_billboard(true);
    set_pixel_size(WORLD_WIDTH / float(FILL_WIDTH + 2 * BORDER));
    set_image(bar_image(STEPS));
}

void HealthBar3D::set_health(float hp, float max_hp)
{
    _fraction = fraction_for(hp, max_hp);
    // Rounds to the nearest percent: 45 of 120 hp gives 0.375 and picks image 38, while 0.4 of 100
    // already shows an empty bar.
    set_image(bar_image(int(std::lround(_fraction * STEPS))));
}

float HealthBar3D::fraction_for(float hp, float max_hp)
{
    // NaN would pass through the clamp below and end up as an array index, so such input shows an
    // empty bar.
    if (!std::isfinite(hp) || !std::isfinite(max_hp)) {
        return 0.0f;
    }
    return std::clamp(hp / std::max(max_hp, 1.0f), 0.0f, 1.0f);
}

QColor HealthBar3D::color_for(float fraction)
{
    const float f = std::clamp(fraction, 0.0f, 1.0f);
    // A third of the hue circle is green: 1 gives 120 degrees, 0.5 gives 60 (yellow) and 0 gives
    // red.
    return QColor::fromHsvF(f / 3.0f, 0.85f, 0.92f);
}

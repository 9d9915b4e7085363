/*
 * Shows flowing water as a still box with lighter bands moved along it. The constructor makes as
 * many bands as fit the length, and place_ripples() works out their positions afresh from the
 * offset, so no error builds up in them from call to call.
 */
#include "arena/FlowingWater.h"

#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"

#include <algorithm>
#include <cmath>

namespace {

// One texture offset unit moves the pattern by this many metres.
constexpr float RIPPLE_SPACING = 2.5f;
constexpr float RIPPLE_LENGTH = 0.6f;
// The bands lie just over the sheet and fill most of its width.
constexpr float RIPPLE_LIFT = 0.01f;
constexpr float RIPPLE_WIDTH_SHARE = 0.8f;
const QColor RIPPLE_COLOR(215, 240, 255, 120);

}  // namespace

FlowingWater::FlowingWater(const QVector3D& size, const QColor& color, Node3D* parent) : Node3D(parent), _size(size)
{
    _surface = new MeshInstance3D(Mesh::box(size), Material::coloured(color), this);
    _surface->set_name(QStringLiteral("Surface"));
    // Rounded down, but at least one: 11 m of water gets 4 bands, 2 m gets 1.
    const int count = std::max(1, int(size.x() / RIPPLE_SPACING));
    const auto ripple_mesh = Mesh::box({RIPPLE_LENGTH, size.y(), size.z() * RIPPLE_WIDTH_SHARE});
    Material ripple = Material::coloured(RIPPLE_COLOR);
    ripple.unshaded = true;
    for (int i = 0; i < count; ++i) {
        auto* band = new MeshInstance3D(ripple_mesh, ripple, this);
        band->set_name(QStringLiteral("Ripple"));
        _ripples.push_back(band);
    }
    place_ripples();
}

void FlowingWater::set_texture_offset_x(float offset)
{
    _offset_x = offset;
    place_ripples();
}

void FlowingWater::place_ripples()
{
    const float length = float(_ripples.size()) * RIPPLE_SPACING;
    const float start = -length * 0.5f;
    // Whole units can be dropped because the bands look alike: an offset of 3.25 shifts them by
    // 0.625 m, just as 0.25 does.
    const float shift = std::fmod(_offset_x, 1.0f) * RIPPLE_SPACING;
    for (size_t i = 0; i < _ripples.size(); ++i) {
        float x = float(i) * RIPPLE_SPACING + shift;
        x = std::fmod(x, length);
        // fmod keeps the sign, so a negative offset needs this: with 4 bands, -0.625 becomes
        // 9.375.
        if (x < 0.0f) {
            x += length;
        }
        _ripples[i]->set_position({start + x, RIPPLE_LIFT, 0.0f});
    }
}

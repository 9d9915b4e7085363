/*
 * Keeps one map's boxes in a single list and tests segments against them. The fixed boxes come
 * first and the boats last, so moving the boats rewrites only the tail of the list. The segment
 * test sees the boats where they were last placed, so place_boats has to run for the moment being
 * tested.
 */
#include "arena/sim/MapSolidSet.h"

#include "arena/sim/GlacierCanyonRules.h"
#include "arena/sim/MapSolids.h"

#include <algorithm>
#include <cmath>

namespace {

// Slab test: the part of the segment from + t * (to - from), t in [0, 1], inside the box.
bool segment_meets_box(const QVector3D& from, const QVector3D& to, const SolidBox& box)
{
    const QVector3D low = box.center - box.half_extents();
    const QVector3D high = box.center + box.half_extents();
    const QVector3D move = to - from;
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float start = from[axis];
        const float step = move[axis];
        // Almost no movement on this axis, so dividing by it is avoided: the start must already
        // lie between the two faces.
        if (std::fabs(step) < 1e-9f) {
            if (start < low[axis] || start > high[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (low[axis] - start) / step;
        float t1 = (high[axis] - start) / step;
        // Moving toward lower values meets the high face first: from 5 to 0 against a box from 1
        // to 2 gives 0.8 and 0.6, swapped to 0.6 and 0.8.
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    return true;
}

}  // namespace

MapSolidSet::MapSolidSet(MapKind kind) : _boxes(MapSolids::static_boxes(kind))
{
    // Taken before a boat is appended, so it marks the first boat.
    _first_boat = _boxes.size();
    for (int i = 0; i < MapSolids::boat_count(kind); ++i) {
        _boxes.push_back(MapSolids::boat_box());
    }
    place_boats(0.0);
}

void MapSolidSet::place_boats(double canyon_time)
{
    // Starting from the unmoved boat each time keeps repeated calls from adding up.
    const SolidBox boat = MapSolids::boat_box();
    for (size_t i = _first_boat; i < _boxes.size(); ++i) {
        const float x = GlacierCanyonRules::get_boat_x(int(i - _first_boat), canyon_time);
        _boxes[i].center = boat.center + QVector3D(x, 0.0f, 0.0f);
    }
}

bool MapSolidSet::blocks(const QVector3D& from, const QVector3D& to) const
{
    return std::any_of(_boxes.begin(), _boxes.end(),
                       [&](const SolidBox& box) { return segment_meets_box(from, to, box); });
}

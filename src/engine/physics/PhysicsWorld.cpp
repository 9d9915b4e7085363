/*
 * Owns the boxes and answers ray and point queries by walking them in the order they were added.
 * Both queries turn away non-finite input first, then pass over excluded and non-solid boxes. A
 * ray is cut against each remaining box by enter_box(); the smallest entry parameter wins, and the
 * hit is built from that box and the axis it was entered through. Enabled checks run in the middle
 * of these walks, so a check must not add or remove boxes.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// t is a fraction of the segment, not a length; axis is 0, 1 or 2 for x, y or z.
struct SlabEntry {
    float t = 0.0f;
    int axis = 0;
};

// Entry of the segment from + t * direction, t in [0, 1], into the box; nothing when it misses,
// when the box lies behind or beyond the segment, or when `from` is already inside.
std::optional<SlabEntry> enter_box(const PhysicsBox& box, const QVector3D& from, const QVector3D& direction)
{
    const QVector3D low = box.min_corner();
    const QVector3D high = box.max_corner();
    float t_enter = -std::numeric_limits<float>::infinity();
    float t_exit = std::numeric_limits<float>::infinity();
    int enter_axis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        const float d = direction[axis];
        // Dividing by zero would give NaN for a start lying exactly on a face plane.
        if (d == 0.0f) {
            // Parallel to this slab: either always inside it or never.
            if (from[axis] < low[axis] || from[axis] > high[axis]) {
                return std::nullopt;
            }
            continue;
        }
        const float t_low = (low[axis] - from[axis]) / d;
        const float t_high = (high[axis] - from[axis]) / d;
        const float t_near = std::min(t_low, t_high);
        const float t_far = std::max(t_low, t_high);
        // The ray is inside the box once it has entered the last slab, so the largest near value
        // counts; on a tie, as at an edge, the lower axis stays.
        if (t_near > t_enter) {
            t_enter = t_near;
            enter_axis = axis;
        }
        t_exit = std::min(t_exit, t_far);
    }
    // With a box from x = 4 to 6 and a ray from x = 0 along (10, 0, 0) within the other two slabs,
    // t_enter is 0.4 and t_exit 0.6: a hit. From x = 5, t_enter is -0.1, so a start inside gives
    // nothing.
    if (enter_axis < 0 || t_enter > t_exit || t_enter < 0.0f || t_enter > 1.0f) {
        return std::nullopt;
    }
    return SlabEntry{t_enter, enter_axis};
}

bool is_finite(const QVector3D& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

}  // namespace

PhysicsBox* PhysicsWorld::add_box(const QVector3D& center, const QVector3D& half_extents)
{
    // Boxes are held by pointer, so their addresses survive the vector growing.
    _boxes.push_back(std::make_unique<PhysicsBox>(center, half_extents));
    return _boxes.back().get();
}

void PhysicsWorld::remove_box(PhysicsBox* box)
{
    const auto found = std::find_if(_boxes.begin(), _boxes.end(),
                                    [box](const std::unique_ptr<PhysicsBox>& held) { return held.get() == box; });
    if (found != _boxes.end()) {
        // erase() keeps the order of the rest, which decides between equally near boxes.
        _boxes.erase(found);
    }
}

void PhysicsWorld::clear()
{
    _boxes.clear();
}

std::optional<RayHit> PhysicsWorld::intersect_ray(const QVector3D& from, const QVector3D& to,
                                                  const std::vector<const PhysicsBox*>& exclude) const
{
    const QVector3D direction = to - from;
    if (!is_finite(from) || !is_finite(to) || direction.isNull()) {
        return std::nullopt;
    }
    PhysicsBox* nearest = nullptr;
    SlabEntry nearest_entry;
    for (const std::unique_ptr<PhysicsBox>& box : _boxes) {
        if (std::find(exclude.begin(), exclude.end(), box.get()) != exclude.end() || !box->is_solid()) {
            continue;
        }
        const std::optional<SlabEntry> entry = enter_box(*box, from, direction);
        if (entry && (!nearest || entry->t < nearest_entry.t)) {
            nearest = box.get();
            nearest_entry = *entry;
        }
    }
    if (!nearest) {
        return std::nullopt;
    }
    RayHit hit;
    const int axis = nearest_entry.axis;
    const bool heading_up_the_axis = direction[axis] > 0.0f;
    hit.position = from + direction * nearest_entry.t;
    // Exactly on the face, so a caller stepping back along the normal is really outside.
    hit.position[axis] = heading_up_the_axis ? nearest->min_corner()[axis] : nearest->max_corner()[axis];
    // The face entered is the one the ray faces, so the normal points against the ray.
    hit.normal[axis] = heading_up_the_axis ? -1.0f : 1.0f;
    hit.body = nearest;
    hit.distance = direction.length() * nearest_entry.t;
    return hit;
}

const PhysicsBox* PhysicsWorld::solid_box_at(const QVector3D& point, const std::vector<const PhysicsBox*>& exclude) const
{
    // Comparisons with NaN are false, so contains() would accept a point of NaNs for any box.
    if (!is_finite(point)) {
        return nullptr;
    }
    for (const std::unique_ptr<PhysicsBox>& box : _boxes) {
        if (std::find(exclude.begin(), exclude.end(), box.get()) == exclude.end() && box->is_solid()
            && box->contains(point)) {
            return box.get();
        }
    }
    return nullptr;
}

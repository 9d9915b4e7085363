#pragma once
// The set of solid boxes of a scene and the ray queries against them.

#include "engine/physics/PhysicsBox.h"
#include "engine/physics/RayHit.h"

#include <QVector3D>

#include <memory>
#include <optional>
#include <vector>

// Every solid of every map is an axis-aligned box, so a query is a slab test per box; a map of a
// few hundred blocks needs nothing cleverer.
class PhysicsWorld {
public:
    PhysicsWorld() = default;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world owns the box; the pointer stays valid until remove_box() or clear().
    PhysicsBox* add_box(const QVector3D& center, const QVector3D& half_extents);
    // Frees the box. A pointer the world does not hold is ignored.
    void remove_box(PhysicsBox* box);
    void clear();
    int box_count() const { return static_cast<int>(_boxes.size()); }

    // The nearest solid box met by the segment from `from` to `to`, skipping the boxes in
    // `exclude`. A box that already holds `from` is passed through rather than hit, so a ray cast
    // from inside a body (a muzzle inside its own character, a camera inside a wall) reports
    // what lies beyond it; a start exactly on a face, heading in, hits that face at distance 0.
    // Equally near boxes go to the one added first. A zero-length segment meets nothing.
    std::optional<RayHit> intersect_ray(const QVector3D& from, const QVector3D& to,
                                        const std::vector<const PhysicsBox*>& exclude = {}) const;

    // The first solid box, skipping those in `exclude`, that holds the point (faces included);
    // nullptr when the point lies in none.
    const PhysicsBox* solid_box_at(const QVector3D& point, const std::vector<const PhysicsBox*>& exclude = {}) const;

private:
    std::vector<std::unique_ptr<PhysicsBox>> _boxes;
};

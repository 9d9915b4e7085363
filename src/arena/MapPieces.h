#pragma once
// Makes a map's solid pieces: a static body for each SolidBox with a mesh of its look.

#include "arena/sim/SolidBox.h"
#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"

#include <memory>
#include <optional>

class Node3D;
class PhysicsWorld;
class StaticBody;

class MapPieces {
public:
    MapPieces() = delete;

    // The material a solid look wears on the built-in maps.
    static Material material(SolidLook look);
    // A glowing material: the colour lit, plus the colour again as emission.
    static Material glowing(const QColor& color, float energy);

    // A body named after the box, with its box in `physics`, holding `mesh` (a box of the
    // body's size when none is given) in `look` (the box's own look when none is given). The
    // parent must sit at the origin of the world.
    static StaticBody* add_solid(Node3D* parent, PhysicsWorld& physics, const SolidBox& box,
                                 std::shared_ptr<const Mesh> mesh = nullptr,
                                 const std::optional<Material>& look = std::nullopt);
};

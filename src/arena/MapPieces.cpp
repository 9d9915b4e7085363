/*
 * Turns a SolidBox into a static body with a mesh hung under it, and gives each solid look a fixed
 * material. The map builders also call material() and glowing() directly for parts that have no
 * body.
 */
#include "arena/MapPieces.h"

#include "arena/StaticBody.h"
#include "arena/components/MeshParts.h"

#include <QColor>

Material MapPieces::material(SolidLook look)
{
    switch (look) {
    case SolidLook::Snow:
        return Material::coloured(QColor(238, 244, 252));
    case SolidLook::Ice:
        return glowing(QColor(168, 214, 246), 0.12f);
    case SolidLook::DarkIce:
        return glowing(QColor(86, 146, 206), 0.08f);
    case SolidLook::Rock:
        return Material::coloured(QColor(64, 72, 88));
    case SolidLook::LightWood:
        return Material::coloured(QColor(196, 156, 104));
    case SolidLook::DarkWood:
        return Material::coloured(QColor(104, 70, 44));
    case SolidLook::Gold:
        return glowing(QColor(236, 188, 64), 0.35f);
    case SolidLook::Wall:
        return Material::coloured(QColor(222, 232, 246));
    }
    // Reached only by a value outside the enumerators above; without a default case the compiler
    // can warn about a look that is not handled.
    return Material::coloured(Qt::white);
}

Material MapPieces::glowing(const QColor& color, float energy)
{
    Material m = Material::coloured(color);
    m.emission = color;
    m.emission_energy = energy;
    return m;
}

StaticBody* MapPieces::add_solid(Node3D* parent, PhysicsWorld& physics, const SolidBox& box,
                                 std::shared_ptr<const Mesh> mesh, const std::optional<Material>& look)
{
    auto* body = new StaticBody(physics, box.center, box.half_extents(), parent);
    body->set_name(box.name);
    // The empty offset centres the mesh on the body, which already stands at box.center.
    MeshParts::add(body, QStringLiteral("Mesh"), mesh ? std::move(mesh) : Mesh::box(box.size), look.value_or(material(box.look)), {});
    return body;
}

/*
 * Creates a mesh node under the parent, then names and places it in the parent's frame; spheres
 * take the same route with a plain coloured material.
 */
#include "arena/components/MeshParts.h"

MeshInstance3D* MeshParts::add(Node3D* parent, const QString& name, std::shared_ptr<const Mesh> mesh,
                               const Material& material, const QVector3D& position,
                               const QVector3D& rotation_degrees, const QVector3D& scale)
{
    auto* piece = new MeshInstance3D(std::move(mesh), material, parent);
    piece->set_name(name);
    piece->set_position(position);
    piece->set_rotation_degrees(rotation_degrees);
    piece->set_scale(scale);
    return piece;
}

MeshInstance3D* MeshParts::add_sphere(Node3D* parent, const QString& name, float radius, float height,
                                      const QColor& color, const QVector3D& position)
{
    // A height of twice the radius gives 1, a true sphere; a zero radius also gives 1 instead of
    // dividing by zero.
    const float squash = radius > 0.0f ? height / (2.0f * radius) : 1.0f;
    return add(parent, name, Mesh::sphere(radius), Material::coloured(color), position, {},
               {1.0f, squash, 1.0f});
}

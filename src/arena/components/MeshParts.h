#pragma once
// Adds the primitive-mesh pieces the arena's figures are built from, one call per piece.

#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"

#include <QString>
#include <QVector3D>

#include <memory>

class MeshParts {
public:
    MeshParts() = delete;

    // A named mesh under the parent with its own copy of the material.
    static MeshInstance3D* add(Node3D* parent, const QString& name, std::shared_ptr<const Mesh> mesh,
                               const Material& material, const QVector3D& position,
                               const QVector3D& rotation_degrees = {}, const QVector3D& scale = {1.0f, 1.0f, 1.0f});

    // A sphere of the radius squashed (or stretched) along y to the given full height.
    static MeshInstance3D* add_sphere(Node3D* parent, const QString& name, float radius, float height,
                                      const QColor& color, const QVector3D& position);
};

#pragma once
// A node that draws a shared mesh with its own material.

#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/Node3D.h"

#include <memory>

class MeshInstance3D : public Node3D {
    Q_OBJECT

public:
    explicit MeshInstance3D(Node3D* parent = nullptr) : Node3D(parent) {}
    MeshInstance3D(std::shared_ptr<const Mesh> mesh, const Material& material, Node3D* parent = nullptr)
        : Node3D(parent), _mesh(std::move(mesh)), _material(material), _batch_key(material.batch_key())
    {
    }

    const std::shared_ptr<const Mesh>& mesh() const { return _mesh; }
    void set_mesh(std::shared_ptr<const Mesh> mesh) { _mesh = std::move(mesh); }
    const Material& material() const { return _material; }
    void set_material(const Material& material)
    {
        _material = material;
        _batch_key = material.batch_key();
    }
    // The albedo alone: does not change which batch the instance draws in.
    void set_albedo(const QColor& albedo) { _material.albedo = albedo; }
    quint64 material_batch_key() const { return _batch_key; }

private:
    std::shared_ptr<const Mesh> _mesh;
    Material _material;
    quint64 _batch_key = Material().batch_key();
};

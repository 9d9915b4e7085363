#pragma once
// Pieces of a figure that share a material and never move against each other, drawn as one mesh.

#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"

#include <QString>
#include <QVector3D>

#include <initializer_list>
#include <memory>
#include <vector>

class MeshInstance3D;
class Node3D;

// A figure made of a few of these is a handful of instances to draw instead of dozens, and its
// pieces drop to coarser detail together as the figure shows smaller. Pieces are placed as a
// child node would be (position, rotation in degrees, scale) in the frame of the node the merged
// mesh goes under.
class MergedParts {
public:
    MergedParts(const QString& name, const Material& material);

    void add(std::shared_ptr<const Mesh> mesh, const QVector3D& position, const QVector3D& rotation_degrees = {},
             const QVector3D& scale = {1.0f, 1.0f, 1.0f});
    // A sphere of the radius squashed (or stretched) along y to the given full height.
    void add_sphere(float radius, float height, const QVector3D& position);

    // The groups of one figure, each as a merged mesh under the parent with its name and
    // material. The opaque groups' closed convex pieces hide the triangles of every group that
    // lie wholly inside them, so those are left out.
    static void add_figure(Node3D* parent, std::initializer_list<const MergedParts*> groups);

private:
    QString _name;
    Material _material;
    std::vector<Mesh::Piece> _pieces;
};

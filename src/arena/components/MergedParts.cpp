/*
 * Collects pieces with their transforms, group by group, then turns the groups of one figure into
 * one mesh node each. The work on a figure runs in order: the common box, then the solids that can
 * hide triangles, then the merging, which needs both from all the groups.
 */
#include "arena/components/MergedParts.h"

#include "arena/components/MeshParts.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Node3D.h"

#include <algorithm>
#include <limits>

MergedParts::MergedParts(const QString& name, const Material& material) : _name(name), _material(material) {}

void MergedParts::add(std::shared_ptr<const Mesh> mesh, const QVector3D& position, const QVector3D& rotation_degrees,
                      const QVector3D& scale)
{
    // A node's own transform, so a piece sits exactly where it would as a child node.
    Node3D placement;
    placement.set_position(position);
    placement.set_rotation_degrees(rotation_degrees);
    placement.set_scale(scale);
    _pieces.push_back({std::move(mesh), placement.transform()});
}

void MergedParts::add_sphere(float radius, float height, const QVector3D& position)
{
    // Half the height over the radius: radius 0.24 and height 0.46 give about 0.96. A zero radius
    // skips the division.
    const float squash = radius > 0.0f ? height / (2.0f * radius) : 1.0f;
    add(Mesh::sphere(radius), position, {}, {1.0f, squash, 1.0f});
}

void MergedParts::add_figure(Node3D* parent, std::initializer_list<const MergedParts*> groups)
{
    std::vector<Mesh::Piece> solids;
    // The figure's box: its centre decides the detail of every group, so they switch together.
    QVector3D low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    // The box starts inside out, so the first vertex sets both corners; if no vertex comes, low
    // stays above high and the centre falls back to the origin.
    QVector3D high = -low;
    for (const MergedParts* group : groups) {
        for (const Mesh::Piece& piece : group->_pieces) {
            if (!piece.mesh || piece.mesh->vertices().empty()) {
                continue;
            }
            for (const Mesh::Vertex& v : piece.mesh->vertices()) {
                const QVector3D p = piece.transform.map(v.position);
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], p[k]);
                    high[k] = std::max(high[k], p[k]);
                }
            }
        }
    }
    const QVector3D centre = low.x() <= high.x() ? (low + high) * 0.5f : QVector3D();
    for (const MergedParts* group : groups) {
        // Whatever lies inside a transparent piece can still be seen, so such groups hide nothing.
        if (!group->_material.transparent) {
            for (const Mesh::Piece& piece : group->_pieces) {
                if (piece.mesh && piece.mesh->is_closed_convex()) {
                    solids.push_back(piece);
                }
            }
        }
    }
    // Merging waits for the full list of solids, since a piece of the first group may be buried in
    // one of the last.
    for (const MergedParts* group : groups) {
        MeshParts::add(parent, group->_name, Mesh::merged(group->_pieces, solids, centre), group->_material, {});
    }
}

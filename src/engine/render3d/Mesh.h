#pragma once
// Triangle geometry with normals and bounds; the primitive shapes are generated once and shared.

#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

// Front faces wind counter-clockwise seen from outside. Primitives are centred on the origin
// (the plane lies in XZ facing +Y) and never change once made, so instances share them freely.
class Mesh {
public:
    struct Vertex {
        QVector3D position;
        QVector3D normal;
    };

    Mesh(std::vector<Vertex> vertices, std::vector<quint32> indices);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    // Unique for the life of the program; the renderer keys its GPU buffers and batches on it.
    quint64 id() const { return _id; }
    const std::vector<Vertex>& vertices() const { return _vertices; }
    const std::vector<quint32>& indices() const { return _indices; }
    QVector3D aabb_min() const { return _aabb_min; }
    QVector3D aabb_max() const { return _aabb_max; }
    QVector3D bounding_center() const { return (_aabb_min + _aabb_max) * 0.5f; }
    float bounding_radius() const { return _bounding_radius; }

    // Shared primitives: the same parameters return the same mesh.
    static std::shared_ptr<const Mesh> box(const QVector3D& size);
    static std::shared_ptr<const Mesh> sphere(float radius, int radial_segments = 24, int rings = 12);
    // A top radius of zero makes a cone.
    static std::shared_ptr<const Mesh> cylinder(float top_radius, float bottom_radius, float height,
                                                int radial_segments = 24);
    static std::shared_ptr<const Mesh> cone(float radius, float height, int radial_segments = 24);
    // The height includes both hemispherical caps; rings count per cap.
    static std::shared_ptr<const Mesh> capsule(float radius, float height, int radial_segments = 24,
                                               int rings = 6);
    static std::shared_ptr<const Mesh> plane(const QVector2D& size);
    // Lies in XZ around the Y axis; the tube spans inner_radius..outer_radius from the centre.
    static std::shared_ptr<const Mesh> torus(float inner_radius, float outer_radius, int rings = 24,
                                             int ring_segments = 12);
    // A triangle in XY (apex at the top centre) extruded along Z.
    static std::shared_ptr<const Mesh> prism(const QVector3D& size);

private:
    quint64 _id;
    std::vector<Vertex> _vertices;
    std::vector<quint32> _indices;
    QVector3D _aabb_min;
    QVector3D _aabb_max;
    float _bounding_radius = 0.0f;
};

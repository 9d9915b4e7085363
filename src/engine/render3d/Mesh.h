#pragma once
// Triangle geometry with normals and bounds; the primitive shapes are generated once and shared.

#include <QMatrix4x4>
#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <optional>
#include <vector>

// Front faces wind counter-clockwise seen from outside. Primitives are centred on the origin
// (the plane lies in XZ facing +Y) and never change once made, so instances share them freely.
//
// Round primitives made with DETAIL_BY_SIZE get as many segments as their size needs to look
// round from the own character's distance (a small eye needs far fewer than a body), and carry
// coarser versions of themselves that the renderer draws where the shape shows small.
class Mesh {
public:
    // Segment counts left at this choose themselves by the radius.
    static constexpr int DETAIL_BY_SIZE = 0;
    // The fewest and most segments round a circle that the choice by size gives.
    static constexpr int MIN_SEGMENTS = 6;
    static constexpr int MAX_SEGMENTS = 24;
    // How large a metre shows where the choice by size is made: the own character seen from the
    // camera behind it, in a 720-pixel-high view.
    static constexpr float REFERENCE_PIXELS_PER_METRE = 120.0f;
    // How far a drawn outline may stray from the true circle, in pixels.
    static constexpr float MAX_OUTLINE_ERROR_PIXELS = 0.5f;
    // Each coarser version is made for a metre this many times smaller on screen than the one
    // before it: square root of two, so a shape drawn by its version never has more than about
    // 1.4 times the triangles its size needs, while the versions in use stay few enough to batch.
    static constexpr float LEVEL_SIZE_STEP = 1.41421356f;

    // Pieces smaller than this across on screen drop out of a merged mesh's coarser versions.
    static constexpr float MIN_PIECE_PIXELS = 1.0f;

    struct Vertex {
        QVector3D position;
        QVector3D normal;
    };

    // A mesh placed by a transform, one part of a merged mesh.
    struct Piece {
        std::shared_ptr<const Mesh> mesh;
        QMatrix4x4 transform;
    };

    // What the triangles bound: a surface, or a closed convex solid (sphere, cylinder, cone,
    // capsule, prism), inside which another piece's triangles can never show; a box is a closed
    // convex solid that fills its bounds, so what lies behind it can be told without its triangles.
    enum class Shape { Surface, ClosedConvex, Box };

    Mesh(std::vector<Vertex> vertices, std::vector<quint32> indices, Shape shape = Shape::Surface);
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
    bool is_closed_convex() const { return _shape != Shape::Surface; }
    bool fills_bounds() const { return _shape == Shape::Box; }

    // The point whose distance from the camera decides which version is drawn: the box's centre,
    // or for the merged meshes of one figure the figure's centre, so they all switch together.
    QVector3D detail_center() const { return _detail_center; }

    // A version with fewer segments, good enough below the given on-screen size of a metre
    // (in pixels); none for shapes made at a fixed detail.
    const std::shared_ptr<const Mesh>& coarser() const { return _coarser; }
    float coarser_below_pixels_per_metre() const { return _coarser_below; }
    void set_coarser(std::shared_ptr<const Mesh> coarser, float below_pixels_per_metre);
    void set_detail_center(const QVector3D& center) { _detail_center = center; }

    // The segments round a circle of this radius that keep its outline within
    // MAX_OUTLINE_ERROR_PIXELS at pixels_per_metre, an even number from MIN to MAX_SEGMENTS.
    static int segments_for_radius(float radius, float pixels_per_metre = REFERENCE_PIXELS_PER_METRE);
    // The largest size of a metre on screen at which `segments` keep a circle of this radius
    // within MAX_OUTLINE_ERROR_PIXELS.
    static float pixels_per_metre_for_segments(float radius, int segments);

    // Shared primitives: the same parameters return the same mesh.
    static std::shared_ptr<const Mesh> box(const QVector3D& size);
    // By size, rings are half the radial segments.
    static std::shared_ptr<const Mesh> sphere(float radius, int radial_segments = DETAIL_BY_SIZE,
                                              int rings = DETAIL_BY_SIZE);
    // A top radius of zero makes a cone.
    static std::shared_ptr<const Mesh> cylinder(float top_radius, float bottom_radius, float height,
                                                int radial_segments = DETAIL_BY_SIZE);
    static std::shared_ptr<const Mesh> cone(float radius, float height, int radial_segments = DETAIL_BY_SIZE);
    // The height includes both hemispherical caps; rings count per cap (by size, a quarter of
    // the radial segments).
    static std::shared_ptr<const Mesh> capsule(float radius, float height, int radial_segments = DETAIL_BY_SIZE,
                                               int rings = DETAIL_BY_SIZE);
    static std::shared_ptr<const Mesh> plane(const QVector2D& size);
    // Lies in XZ around the Y axis; the tube spans inner_radius..outer_radius from the centre.
    // By size, the rings follow the circle through the tube, the ring segments the tube's own.
    static std::shared_ptr<const Mesh> torus(float inner_radius, float outer_radius, int rings = DETAIL_BY_SIZE,
                                             int ring_segments = DETAIL_BY_SIZE);
    // A triangle in XY (apex at the top centre) extruded along Z.
    static std::shared_ptr<const Mesh> prism(const QVector3D& size);

    // The pieces as one mesh, drawn in one go. Its coarser versions follow the LEVEL_SIZE_STEP
    // steps of the size on screen: in each, every piece takes the coarser version of itself that
    // is good enough there (so the whole set drops detail together) and pieces smaller than
    // MIN_PIECE_PIXELS across are left out. `solids` are closed convex pieces of the same figure,
    // opaque and drawn wherever this mesh is (they may be among `pieces`): a triangle that lies
    // inside one of them, in every version of it, can never show and is left out.
    // `detail_center` (default: the box's centre) is where the detail is chosen; the merged
    // meshes of one figure share it. The same arguments return the same mesh.
    static std::shared_ptr<const Mesh> merged(const std::vector<Piece>& pieces, const std::vector<Piece>& solids = {},
                                              const std::optional<QVector3D>& detail_center = std::nullopt);

private:
    quint64 _id;
    std::vector<Vertex> _vertices;
    std::vector<quint32> _indices;
    QVector3D _aabb_min;
    QVector3D _aabb_max;
    float _bounding_radius = 0.0f;
    Shape _shape = Shape::Surface;
    QVector3D _detail_center;
    std::shared_ptr<const Mesh> _coarser;
    float _coarser_below = 0.0f;
};

#include "engine/render3d/Mesh.h"

#include <QtMath>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr float POINT_RADIUS = 1e-6f;

std::atomic<quint64> next_mesh_id{1};

struct Builder {
    std::vector<Mesh::Vertex> vertices;
    std::vector<quint32> indices;

    quint32 add(const QVector3D& position, const QVector3D& normal)
    {
        vertices.push_back({position, normal});
        return quint32(vertices.size() - 1);
    }

    // Flat triangle or quad: the corners may come in either order, they are wound to face `normal`.
    void add_flat(std::initializer_list<QVector3D> corners, const QVector3D& normal)
    {
        const QVector3D* c = corners.begin();
        const bool reversed = QVector3D::dotProduct(QVector3D::crossProduct(c[1] - c[0], c[2] - c[0]), normal) < 0.0f;
        const quint32 first = quint32(vertices.size());
        for (const QVector3D& corner : corners) {
            add(corner, normal);
        }
        const quint32 n = quint32(corners.size());
        for (quint32 i = 1; i + 1 < n; ++i) {
            if (reversed) {
                indices.insert(indices.end(), {first, first + i + 1, first + i});
            } else {
                indices.insert(indices.end(), {first, first + i, first + i + 1});
            }
        }
    }

    void add_triangle(quint32 a, quint32 b, quint32 c) { indices.insert(indices.end(), {a, b, c}); }
};

// One circle of a surface of revolution around Y, listed from the top down.
struct Row {
    float y;
    float radius;
    float normal_radial;  // normal = normal_radial * (sin t, 0, cos t) + normal_y * Y
    float normal_y;
};

// Joins consecutive rows with quads; where a row shrinks to a point only one triangle is kept,
// so no zero-area triangles are made at poles or at a cone's tip. Vertices are shared wherever
// position and normal agree: the seam column is the first one again, and a pole whose normal
// runs along the axis is one vertex (a cone's tip keeps one per column, its normals lean out).
void add_revolution(Builder& b, const std::vector<Row>& rows, int segments)
{
    const quint32 columns = quint32(segments);
    std::vector<quint32> row_first;
    std::vector<bool> row_single;
    for (const Row& row : rows) {
        const bool single = row.radius < POINT_RADIUS && std::abs(row.normal_radial) < POINT_RADIUS;
        row_first.push_back(quint32(b.vertices.size()));
        row_single.push_back(single);
        for (int j = 0; j < (single ? 1 : segments); ++j) {
            const float t = 2.0f * float(M_PI) * float(j) / float(segments);
            const float s = std::sin(t);
            const float c = std::cos(t);
            const QVector3D normal = QVector3D(row.normal_radial * s, row.normal_y, row.normal_radial * c).normalized();
            b.add({row.radius * s, row.y, row.radius * c}, normal);
        }
    }
    const auto at = [&](size_t row, quint32 column) {
        return row_single[row] ? row_first[row] : row_first[row] + column % columns;
    };
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const bool top_is_point = rows[i].radius < POINT_RADIUS;
        const bool bottom_is_point = rows[i + 1].radius < POINT_RADIUS;
        if (top_is_point && bottom_is_point) {
            continue;
        }
        for (quint32 j = 0; j < columns; ++j) {
            const quint32 a = at(i, j);               // upper row
            const quint32 a_next = at(i, j + 1);
            const quint32 bl = at(i + 1, j);          // lower row, same column
            const quint32 bl_next = at(i + 1, j + 1);
            if (!bottom_is_point) {
                b.add_triangle(a, bl, bl_next);
            }
            if (!top_is_point) {
                b.add_triangle(a, bl_next, a_next);
            }
        }
    }
}

void add_cap(Builder& b, float y, float radius, int segments, bool facing_up)
{
    const QVector3D normal(0.0f, facing_up ? 1.0f : -1.0f, 0.0f);
    const quint32 centre = b.add({0.0f, y, 0.0f}, normal);
    for (int j = 0; j < segments; ++j) {
        const float t = 2.0f * float(M_PI) * float(j) / float(segments);
        b.add({radius * std::sin(t), y, radius * std::cos(t)}, normal);
    }
    const quint32 n = quint32(segments);
    for (quint32 j = 0; j < n; ++j) {
        const quint32 p = centre + 1 + j;
        const quint32 next = centre + 1 + (j + 1) % n;
        if (facing_up) {
            b.add_triangle(centre, p, next);
        } else {
            b.add_triangle(centre, next, p);
        }
    }
}

std::shared_ptr<Mesh> finish(Builder& b, Mesh::Shape shape = Mesh::Shape::Surface)
{
    return std::make_shared<Mesh>(std::move(b.vertices), std::move(b.indices), shape);
}

std::shared_ptr<Mesh> make_box(const QVector3D& size)
{
    Builder b;
    const QVector3D h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            QVector3D normal;
            normal[axis] = sign;
            const int u = (axis + 1) % 3;
            const int v = (axis + 2) % 3;
            QVector3D corners[4];
            const float us[4] = {-1, 1, 1, -1};
            const float vs[4] = {-1, -1, 1, 1};
            for (int k = 0; k < 4; ++k) {
                corners[k][axis] = sign * h[axis];
                corners[k][u] = us[k] * h[u];
                corners[k][v] = vs[k] * h[v];
            }
            b.add_flat({corners[0], corners[1], corners[2], corners[3]}, normal);
        }
    }
    return finish(b, Mesh::Shape::Box);
}

std::shared_ptr<Mesh> make_sphere(float radius, int segments, int rings)
{
    std::vector<Row> rows;
    for (int i = 0; i <= rings; ++i) {
        const float phi = float(M_PI) * float(i) / float(rings);
        const float ring = i == 0 || i == rings ? 0.0f : std::sin(phi);
        rows.push_back({radius * std::cos(phi), radius * ring, ring, std::cos(phi)});
    }
    Builder b;
    add_revolution(b, rows, segments);
    return finish(b, Mesh::Shape::ClosedConvex);
}

std::shared_ptr<Mesh> make_cylinder(float top_radius, float bottom_radius, float height, int segments)
{
    const float h = height * 0.5f;
    // The side's normal leans up when the shape narrows towards the top.
    const float slope = bottom_radius - top_radius;
    Builder b;
    add_revolution(b, {{h, top_radius, height, slope}, {-h, bottom_radius, height, slope}}, segments);
    if (top_radius >= POINT_RADIUS) {
        add_cap(b, h, top_radius, segments, true);
    }
    if (bottom_radius >= POINT_RADIUS) {
        add_cap(b, -h, bottom_radius, segments, false);
    }
    return finish(b, Mesh::Shape::ClosedConvex);
}

std::shared_ptr<Mesh> make_capsule(float radius, float height, int segments, int rings)
{
    const float body = std::max(height * 0.5f - radius, 0.0f);
    std::vector<Row> rows;
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k <= rings; ++k) {
            const float phi = float(M_PI) * 0.5f * (float(half) + float(k) / float(rings));
            const bool pole = (half == 0 && k == 0) || (half == 1 && k == rings);
            const float ring = pole ? 0.0f : std::sin(phi);
            const float offset = half == 0 ? body : -body;
            rows.push_back({radius * std::cos(phi) + offset, radius * ring, ring, std::cos(phi)});
        }
    }
    Builder b;
    add_revolution(b, rows, segments);
    return finish(b, Mesh::Shape::ClosedConvex);
}

std::shared_ptr<Mesh> make_plane(const QVector2D& size)
{
    const float x = size.x() * 0.5f;
    const float z = size.y() * 0.5f;
    Builder b;
    b.add_flat({{-x, 0, -z}, {x, 0, -z}, {x, 0, z}, {-x, 0, z}}, {0, 1, 0});
    return finish(b);
}

std::shared_ptr<Mesh> make_torus(float inner_radius, float outer_radius, int rings, int ring_segments)
{
    const float major = (inner_radius + outer_radius) * 0.5f;
    const float tube = (outer_radius - inner_radius) * 0.5f;
    Builder b;
    // Each ring's circle closes on its first vertex and the last ring on the first ring.
    for (int i = 0; i < rings; ++i) {
        const float t = 2.0f * float(M_PI) * float(i) / float(rings);
        const QVector3D out(std::sin(t), 0.0f, std::cos(t));
        for (int j = 0; j < ring_segments; ++j) {
            const float p = 2.0f * float(M_PI) * float(j) / float(ring_segments);
            const QVector3D normal = out * std::cos(p) + QVector3D(0.0f, std::sin(p), 0.0f);
            b.add(out * major + normal * tube, normal);
        }
    }
    const quint32 around = quint32(rings);
    const quint32 across = quint32(ring_segments);
    const auto at = [&](quint32 ring, quint32 segment) { return (ring % around) * across + segment % across; };
    for (quint32 i = 0; i < around; ++i) {
        for (quint32 j = 0; j < across; ++j) {
            const quint32 a = at(i, j);
            const quint32 next = at(i + 1, j);
            b.add_triangle(a, next, at(i + 1, j + 1));
            b.add_triangle(a, at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return finish(b);
}

std::shared_ptr<Mesh> make_prism(const QVector3D& size)
{
    const float w = size.x() * 0.5f;
    const float h = size.y() * 0.5f;
    const float d = size.z() * 0.5f;
    const QVector3D apex_front(0, h, d), left_front(-w, -h, d), right_front(w, -h, d);
    const QVector3D apex_back(0, h, -d), left_back(-w, -h, -d), right_back(w, -h, -d);
    Builder b;
    b.add_flat({left_front, right_front, apex_front}, {0, 0, 1});
    b.add_flat({left_back, right_back, apex_back}, {0, 0, -1});
    b.add_flat({left_front, apex_front, apex_back, left_back}, QVector3D(-2.0f * h, w, 0).normalized());
    b.add_flat({right_front, apex_front, apex_back, right_back}, QVector3D(2.0f * h, w, 0).normalized());
    b.add_flat({left_front, right_front, right_back, left_back}, {0, -1, 0});
    return finish(b, Mesh::Shape::ClosedConvex);
}

enum class Kind { Box, Sphere, Cylinder, Capsule, Plane, Torus, Prism };

// by_size marks a shape whose detail was chosen by its size, which carries coarser versions;
// the same counts asked for by hand give a plain mesh.
struct Key {
    Kind kind;
    float a = 0, b = 0, c = 0;
    int i = 0, j = 0;
    bool by_size = false;
    auto operator<=>(const Key&) const = default;
};

std::shared_ptr<const Mesh> cached(const Key& key, const std::function<std::shared_ptr<const Mesh>()>& make)
{
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<const Mesh>> cache;
    const std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        it = cache.emplace(key, make()).first;
    }
    return it->second;
}

float non_negative(float value) { return std::max(value, 0.0f); }

// A round shape at `segments` round its largest circle (of radius `radius`), followed by the
// versions that keep the outline within the error at each LEVEL_SIZE_STEP smaller size of a
// metre on screen (the segments needed go with the square root of the size, the triangles with
// the size itself); steps that need no fewer segments make no version. make(segments) builds one.
std::shared_ptr<const Mesh> with_coarser_versions(float radius, int segments,
                                                  const std::function<std::shared_ptr<Mesh>(int)>& make)
{
    std::shared_ptr<Mesh> finest = make(segments);
    Mesh* level = finest.get();
    int current = segments;
    for (float pixels_per_metre = Mesh::REFERENCE_PIXELS_PER_METRE / Mesh::LEVEL_SIZE_STEP;
         current > Mesh::MIN_SEGMENTS; pixels_per_metre /= Mesh::LEVEL_SIZE_STEP) {
        const int coarser = Mesh::segments_for_radius(radius, pixels_per_metre);
        if (coarser >= current) {
            continue;
        }
        std::shared_ptr<Mesh> next = make(coarser);
        Mesh* next_level = next.get();
        level->set_coarser(std::move(next), Mesh::pixels_per_metre_for_segments(radius, coarser));
        level = next_level;
        current = coarser;
    }
    return finest;
}

float largest_stretch(const QMatrix4x4& m)
{
    return std::max({m.column(0).toVector3D().length(), m.column(1).toVector3D().length(),
                     m.column(2).toVector3D().length()});
}

// The version of a piece's mesh that is good enough at this size of a metre on screen, or none
// when the piece shows smaller than MIN_PIECE_PIXELS across. The same walk as the renderer's.
const Mesh* version_of_piece(const Mesh::Piece& piece, float pixels_per_metre)
{
    const float pixels = pixels_per_metre * largest_stretch(piece.transform);
    const Mesh* mesh = piece.mesh.get();
    if (2.0f * mesh->bounding_radius() * pixels < Mesh::MIN_PIECE_PIXELS) {
        return nullptr;
    }
    while (mesh->coarser() && pixels < mesh->coarser_below_pixels_per_metre()) {
        mesh = mesh->coarser().get();
    }
    return mesh;
}

// A closed convex piece of a figure as the merge tests points against it: the face planes of
// each version of its mesh, in its own frame.
struct Solid {
    const Mesh::Piece* piece;
    QMatrix4x4 to_local;
    // The face normal and its offset per version; inside is n . q < offset for every face.
    std::map<const Mesh*, std::vector<QVector4D>> planes;
};

// How far inside every face a point must lie, in the solid's frame: surfaces that only touch or
// lie in a face stay.
constexpr float INSIDE_MARGIN = 1e-4f;
// Points carry one bit per solid.
constexpr size_t MAX_SOLIDS = 64;

std::vector<Solid> solids_of(const std::vector<Mesh::Piece>& pieces)
{
    std::vector<Solid> solids;
    for (const Mesh::Piece& piece : pieces) {
        if (solids.size() == MAX_SOLIDS || !piece.mesh->is_closed_convex() || piece.mesh->indices().empty()) {
            continue;
        }
        bool invertible = false;
        const QMatrix4x4 to_local = piece.transform.inverted(&invertible);
        if (!invertible) {
            continue;
        }
        Solid solid{&piece, to_local, {}};
        for (const Mesh* version = piece.mesh.get(); version != nullptr; version = version->coarser().get()) {
            std::vector<QVector4D>& faces = solid.planes[version];
            const auto& vs = version->vertices();
            const auto& is = version->indices();
            for (size_t t = 0; t + 2 < is.size(); t += 3) {
                const QVector3D a = vs[is[t]].position;
                const QVector3D n = QVector3D::crossProduct(vs[is[t + 1]].position - a, vs[is[t + 2]].position - a);
                if (n.lengthSquared() > 1e-20f) {
                    const QVector3D unit = n.normalized();
                    faces.emplace_back(unit, QVector3D::dotProduct(unit, a));
                }
            }
        }
        solids.push_back(std::move(solid));
    }
    return solids;
}

bool inside(const std::vector<QVector4D>& faces, const Mesh* version, const QVector3D& q)
{
    const float radius = version->bounding_radius();
    if (faces.empty() || (q - version->bounding_center()).lengthSquared() > radius * radius) {
        return false;
    }
    for (const QVector4D& face : faces) {
        if (QVector3D::dotProduct(face.toVector3D(), q) > face.w() - INSIDE_MARGIN) {
            return false;
        }
    }
    return true;
}

// One version of the merged mesh: the version of each piece (none when left out) and, for each
// solid, every version of it that is drawn while this version is (none: the solid may be gone).
struct Level {
    float below_pixels_per_metre;
    std::vector<const Mesh*> pieces;
    std::vector<std::vector<const Mesh*>> solids;
};

struct MergeInput {
    const std::vector<Mesh::Piece>& pieces;
    const std::vector<Solid>& solids;
    // Which vertices of a piece's version lie inside a solid's version, shared by the levels.
    std::map<std::tuple<size_t, const Mesh*, size_t, const Mesh*>, std::vector<char>> inside;
};

const std::vector<char>& vertices_inside(MergeInput& input, size_t p, const Mesh* mesh, size_t s, const Mesh* solid_version)
{
    const auto key = std::make_tuple(p, mesh, s, solid_version);
    auto found = input.inside.find(key);
    if (found == input.inside.end()) {
        const Solid& solid = input.solids[s];
        const std::vector<QVector4D>& faces = solid.planes.at(solid_version);
        const QMatrix4x4 to_solid = solid.to_local * input.pieces[p].transform;
        std::vector<char> flags(mesh->vertices().size());
        for (size_t v = 0; v < flags.size(); ++v) {
            flags[v] = inside(faces, solid_version, to_solid.map(mesh->vertices()[v].position)) ? 1 : 0;
        }
        found = input.inside.emplace(key, std::move(flags)).first;
    }
    return found->second;
}

std::shared_ptr<Mesh> merge_level(MergeInput& input, const Level& level)
{
    Builder b;
    for (size_t p = 0; p < input.pieces.size(); ++p) {
        const Mesh* mesh = level.pieces[p];
        if (mesh == nullptr) {
            continue;
        }
        const Mesh::Piece& piece = input.pieces[p];
        // Bit s: inside solid s in every version of it drawn alongside.
        std::vector<quint64> masks(mesh->vertices().size(), 0);
        for (size_t s = 0; s < input.solids.size(); ++s) {
            const Solid& solid = input.solids[s];
            if (level.solids[s].empty() || (solid.piece->mesh == piece.mesh && solid.piece->transform == piece.transform)) {
                continue;
            }
            std::vector<char> all(masks.size(), 1);
            for (const Mesh* version : level.solids[s]) {
                const std::vector<char>& flags = vertices_inside(input, p, mesh, s, version);
                for (size_t v = 0; v < all.size(); ++v) {
                    all[v] = char(all[v] & flags[v]);
                }
            }
            for (size_t v = 0; v < masks.size(); ++v) {
                masks[v] |= all[v] ? quint64(1) << s : 0;
            }
        }
        const QMatrix4x4& transform = piece.transform;
        const QMatrix3x3 normal_matrix = transform.normalMatrix();
        // A mirroring transform turns the faces inside out unless their winding turns too.
        const bool mirrored = transform.determinant() < 0.0;
        // Only the vertices of triangles that can show are kept, in their first use's order.
        std::vector<quint32> placed(mesh->vertices().size(), std::numeric_limits<quint32>::max());
        const auto place = [&](quint32 index) {
            if (placed[index] == std::numeric_limits<quint32>::max()) {
                const Mesh::Vertex& v = mesh->vertices()[index];
                const QVector3D& n = v.normal;
                const QVector3D normal(
                    normal_matrix(0, 0) * n.x() + normal_matrix(0, 1) * n.y() + normal_matrix(0, 2) * n.z(),
                    normal_matrix(1, 0) * n.x() + normal_matrix(1, 1) * n.y() + normal_matrix(1, 2) * n.z(),
                    normal_matrix(2, 0) * n.x() + normal_matrix(2, 1) * n.y() + normal_matrix(2, 2) * n.z());
                placed[index] = b.add(transform.map(v.position), normal.normalized());
            }
            return placed[index];
        };
        const std::vector<quint32>& indices = mesh->indices();
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            // Wholly inside one convex solid: the triangle can never show.
            if ((masks[indices[t]] & masks[indices[t + 1]] & masks[indices[t + 2]]) != 0) {
                continue;
            }
            const quint32 a = place(indices[t]);
            const quint32 b1 = place(indices[t + 1]);
            const quint32 c = place(indices[t + 2]);
            if (mirrored) {
                b.add_triangle(a, c, b1);
            } else {
                b.add_triangle(a, b1, c);
            }
        }
    }
    return finish(b);
}

std::shared_ptr<const Mesh> make_merged(const std::vector<Mesh::Piece>& pieces, const std::vector<Mesh::Piece>& solid_pieces,
                                        const std::optional<QVector3D>& detail_center)
{
    const std::vector<Solid> solids = solids_of(solid_pieces);
    // The sizes of a metre on screen at which versions are made, from the finest (any size) down,
    // one LEVEL_SIZE_STEP apart, until every piece has left. Steps where no piece changes make
    // no version of their own but still count for the solids: the figure's other meshes (whose
    // solids these are) may change there, since all of them switch at these same sizes.
    std::vector<Level> levels;
    float pixels_per_metre = std::numeric_limits<float>::infinity();
    for (bool any = true; any;
         pixels_per_metre = std::isinf(pixels_per_metre) ? Mesh::REFERENCE_PIXELS_PER_METRE / Mesh::LEVEL_SIZE_STEP
                                                         : pixels_per_metre / Mesh::LEVEL_SIZE_STEP) {
        std::vector<const Mesh*> versions;
        any = false;
        for (const Mesh::Piece& piece : pieces) {
            versions.push_back(version_of_piece(piece, pixels_per_metre));
            any = any || versions.back() != nullptr;
        }
        if (levels.empty() || versions != levels.back().pieces) {
            levels.push_back({pixels_per_metre, std::move(versions), std::vector<std::vector<const Mesh*>>(solids.size())});
        }
        // A solid gone at some size of this version cannot hide anything in it.
        Level& level = levels.back();
        for (size_t s = 0; s < solids.size(); ++s) {
            const Mesh* version = version_of_piece(*solids[s].piece, pixels_per_metre);
            std::vector<const Mesh*>& drawn = level.solids[s];
            const bool gone = version == nullptr || (!drawn.empty() && drawn.front() == nullptr);
            if (gone) {
                drawn.assign(1, nullptr);
            } else if (std::find(drawn.begin(), drawn.end(), version) == drawn.end()) {
                drawn.push_back(version);
            }
        }
    }
    for (Level& level : levels) {
        for (std::vector<const Mesh*>& drawn : level.solids) {
            if (!drawn.empty() && drawn.front() == nullptr) {
                drawn.clear();
            }
        }
    }

    MergeInput input{pieces, solids, {}};
    std::shared_ptr<Mesh> finest = merge_level(input, levels.front());
    if (detail_center) {
        finest->set_detail_center(*detail_center);
    }
    Mesh* previous = finest.get();
    for (size_t i = 1; i < levels.size(); ++i) {
        // The last version may hold no piece at all: the renderer draws nothing for it.
        std::shared_ptr<Mesh> next = merge_level(input, levels[i]);
        Mesh* next_level = next.get();
        previous->set_coarser(std::move(next), levels[i].below_pixels_per_metre);
        previous = next_level;
    }
    return finest;
}

}  // namespace

Mesh::Mesh(std::vector<Vertex> vertices, std::vector<quint32> indices, Shape shape)
    : _id(next_mesh_id++), _vertices(std::move(vertices)), _indices(std::move(indices)), _shape(shape)
{
    if (_vertices.empty()) {
        return;
    }
    _aabb_min = _aabb_max = _vertices.front().position;
    for (const Vertex& v : _vertices) {
        for (int k = 0; k < 3; ++k) {
            _aabb_min[k] = std::min(_aabb_min[k], v.position[k]);
            _aabb_max[k] = std::max(_aabb_max[k], v.position[k]);
        }
    }
    const QVector3D centre = bounding_center();
    _detail_center = centre;
    for (const Vertex& v : _vertices) {
        _bounding_radius = std::max(_bounding_radius, (v.position - centre).length());
    }
}

void Mesh::set_coarser(std::shared_ptr<const Mesh> coarser, float below_pixels_per_metre)
{
    _coarser = std::move(coarser);
    _coarser_below = below_pixels_per_metre;
}

int Mesh::segments_for_radius(float radius, float pixels_per_metre)
{
    const float pixels = radius * pixels_per_metre;
    if (!(pixels > MAX_OUTLINE_ERROR_PIXELS)) {
        return MIN_SEGMENTS;
    }
    // A chord of a circle with n segments strays r (1 - cos(pi / n)) from it.
    const float needed = float(M_PI) / std::acos(1.0f - MAX_OUTLINE_ERROR_PIXELS / pixels);
    const int even = 2 * int(std::ceil(needed / 2.0f));
    return std::clamp(even, MIN_SEGMENTS, MAX_SEGMENTS);
}

float Mesh::pixels_per_metre_for_segments(float radius, int segments)
{
    const float stray = radius * (1.0f - std::cos(float(M_PI) / float(std::max(segments, 3))));
    return stray > 0.0f ? MAX_OUTLINE_ERROR_PIXELS / stray : std::numeric_limits<float>::max();
}

std::shared_ptr<const Mesh> Mesh::box(const QVector3D& size)
{
    const QVector3D s(non_negative(size.x()), non_negative(size.y()), non_negative(size.z()));
    return cached({Kind::Box, s.x(), s.y(), s.z()}, [&] { return make_box(s); });
}

std::shared_ptr<const Mesh> Mesh::sphere(float radius, int radial_segments, int rings)
{
    radius = non_negative(radius);
    if (radial_segments <= DETAIL_BY_SIZE && rings <= DETAIL_BY_SIZE) {
        const int segments = segments_for_radius(radius);
        return cached({Kind::Sphere, radius, 0, 0, segments, segments / 2, true}, [&] {
            return with_coarser_versions(radius, segments, [&](int n) { return make_sphere(radius, n, n / 2); });
        });
    }
    radial_segments = radial_segments <= DETAIL_BY_SIZE ? segments_for_radius(radius) : std::max(radial_segments, 3);
    rings = rings <= DETAIL_BY_SIZE ? radial_segments / 2 : rings;
    rings = std::max(rings, 2);
    return cached({Kind::Sphere, radius, 0, 0, radial_segments, rings},
                  [&] { return make_sphere(radius, radial_segments, rings); });
}

std::shared_ptr<const Mesh> Mesh::cylinder(float top_radius, float bottom_radius, float height, int radial_segments)
{
    top_radius = non_negative(top_radius);
    bottom_radius = non_negative(bottom_radius);
    height = non_negative(height);
    if (radial_segments <= DETAIL_BY_SIZE) {
        const float radius = std::max(top_radius, bottom_radius);
        const int segments = segments_for_radius(radius);
        return cached({Kind::Cylinder, top_radius, bottom_radius, height, segments, 0, true}, [&] {
            return with_coarser_versions(radius, segments,
                                         [&](int n) { return make_cylinder(top_radius, bottom_radius, height, n); });
        });
    }
    radial_segments = std::max(radial_segments, 3);
    return cached({Kind::Cylinder, top_radius, bottom_radius, height, radial_segments},
                  [&] { return make_cylinder(top_radius, bottom_radius, height, radial_segments); });
}

std::shared_ptr<const Mesh> Mesh::cone(float radius, float height, int radial_segments)
{
    return cylinder(0.0f, radius, height, radial_segments);
}

std::shared_ptr<const Mesh> Mesh::capsule(float radius, float height, int radial_segments, int rings)
{
    radius = non_negative(radius);
    height = std::max(height, 2.0f * radius);
    if (radial_segments <= DETAIL_BY_SIZE && rings <= DETAIL_BY_SIZE) {
        const int segments = segments_for_radius(radius);
        return cached({Kind::Capsule, radius, height, 0, segments, 0, true}, [&] {
            return with_coarser_versions(radius, segments,
                                         [&](int n) { return make_capsule(radius, height, n, std::max(n / 4, 2)); });
        });
    }
    radial_segments = radial_segments <= DETAIL_BY_SIZE ? segments_for_radius(radius) : std::max(radial_segments, 3);
    rings = rings <= DETAIL_BY_SIZE ? std::max(radial_segments / 4, 2) : rings;
    rings = std::max(rings, 1);
    return cached({Kind::Capsule, radius, height, 0, radial_segments, rings},
                  [&] { return make_capsule(radius, height, radial_segments, rings); });
}

std::shared_ptr<const Mesh> Mesh::plane(const QVector2D& size)
{
    const QVector2D s(non_negative(size.x()), non_negative(size.y()));
    return cached({Kind::Plane, s.x(), s.y()}, [&] { return make_plane(s); });
}

std::shared_ptr<const Mesh> Mesh::torus(float inner_radius, float outer_radius, int rings, int ring_segments)
{
    inner_radius = non_negative(inner_radius);
    outer_radius = std::max(outer_radius, inner_radius);
    // The circle through the tube sets the rings, the tube's own circle its segments; the
    // tube's coarser versions follow the rings' halving.
    const float major = (inner_radius + outer_radius) * 0.5f;
    const float tube = (outer_radius - inner_radius) * 0.5f;
    if (rings <= DETAIL_BY_SIZE && ring_segments <= DETAIL_BY_SIZE) {
        const int around = segments_for_radius(outer_radius);
        const int across = std::clamp(segments_for_radius(tube), MIN_SEGMENTS, MAX_SEGMENTS / 2);
        return cached({Kind::Torus, inner_radius, outer_radius, 0, around, across, true}, [&] {
            return with_coarser_versions(outer_radius, around, [&](int n) {
                return make_torus(inner_radius, outer_radius, n, std::max(across * n / around, MIN_SEGMENTS / 2));
            });
        });
    }
    rings = rings <= DETAIL_BY_SIZE ? segments_for_radius(major) : std::max(rings, 3);
    ring_segments = ring_segments <= DETAIL_BY_SIZE ? segments_for_radius(tube) : std::max(ring_segments, 3);
    return cached({Kind::Torus, inner_radius, outer_radius, 0, rings, ring_segments},
                  [&] { return make_torus(inner_radius, outer_radius, rings, ring_segments); });
}

std::shared_ptr<const Mesh> Mesh::prism(const QVector3D& size)
{
    const QVector3D s(non_negative(size.x()), non_negative(size.y()), non_negative(size.z()));
    return cached({Kind::Prism, s.x(), s.y(), s.z()}, [&] { return make_prism(s); });
}

std::shared_ptr<const Mesh> Mesh::merged(const std::vector<Piece>& pieces, const std::vector<Piece>& solids,
                                         const std::optional<QVector3D>& detail_center)
{
    // Keyed by the pieces' and solids' meshes and transforms; the primitives are shared, so
    // equal figures give equal keys.
    std::vector<float> key;
    const auto keep = [&key](const std::vector<Piece>& from) {
        std::vector<Piece> kept;
        for (const Piece& piece : from) {
            if (!piece.mesh) {
                continue;
            }
            kept.push_back(piece);
            const quint64 id = piece.mesh->id();
            key.push_back(float(id & 0xffffffu));
            key.push_back(float(id >> 24));
            key.insert(key.end(), piece.transform.constData(), piece.transform.constData() + 16);
        }
        // The count closes each list, so pieces and solids never run into each other.
        key.push_back(float(kept.size()));
        return kept;
    };
    const std::vector<Piece> kept = keep(pieces);
    const std::vector<Piece> kept_solids = keep(solids);
    if (detail_center) {
        key.insert(key.end(), {detail_center->x(), detail_center->y(), detail_center->z()});
    }
    static std::mutex mutex;
    static std::map<std::vector<float>, std::shared_ptr<const Mesh>> cache;
    const std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it == cache.end()) {
        it = cache.emplace(std::move(key), make_merged(kept, kept_solids, detail_center)).first;
    }
    return it->second;
}

#include "engine/render3d/OcclusionBuffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int MAX_CELLS_PER_SIDE = 256;
// Cell corners this close to a face's edge count as outside it.
constexpr double EDGE_MARGIN_CELLS = 1e-3;
// Distances this close (as a fraction) count as equal, and so as visible: about a millimetre at
// 10 m, far above the rounding of the arithmetic.
constexpr double DEPTH_MARGIN = 1e-4;
// Outlines are widened by this before they are rounded out to whole cells.
constexpr double OUTLINE_MARGIN_CELLS = 1e-2;
// Points nearer the camera's plane than this (in w), or projected farther than this from the
// screen (in cells, say where a face's corner nears the camera's plane), are not projected:
// beyond them the arithmetic would no longer err towards drawing. The work is in double for the
// same reason: a face whose corner lies far off the screen still decides its cells exactly.
constexpr double MIN_W = 1e-5;
constexpr double MAX_PROJECTED_CELLS = 1e7;

constexpr double INFINITE = std::numeric_limits<double>::infinity();

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

void OcclusionBuffer::reset(const QMatrix4x4& view_projection, const QSize& viewport_size)
{
    _view_projection = view_projection;
    _columns = std::clamp((viewport_size.width() + CELL_PIXELS - 1) / CELL_PIXELS, 0, MAX_CELLS_PER_SIDE);
    _rows = std::clamp((viewport_size.height() + CELL_PIXELS - 1) / CELL_PIXELS, 0, MAX_CELLS_PER_SIDE);
    _occluders = 0;
    _nearness.assign(size_t(_columns) * size_t(_rows), 0.0f);
}

OcclusionBuffer::Projected OcclusionBuffer::project(const QVector3D& world) const
{
    // Row by row of the matrix (QMatrix4x4 keeps its columns together).
    const float* m = _view_projection.constData();
    double clip[4];
    for (int row = 0; row < 4; ++row) {
        clip[row] = double(m[row]) * world.x() + double(m[4 + row]) * world.y() + double(m[8 + row]) * world.z() +
                    double(m[12 + row]);
    }
    Projected p{};
    if (!(clip[3] > MIN_W) || !std::isfinite(clip[3])) {
        return p;
    }
    const double inverse_w = 1.0 / clip[3];
    // Cells count from the bottom left, as clip space does.
    p.x = (clip[0] * inverse_w * 0.5 + 0.5) * double(_columns);
    p.y = (clip[1] * inverse_w * 0.5 + 0.5) * double(_rows);
    p.clip_depth = clip[2] * inverse_w;
    p.nearness = inverse_w;
    p.in_front = std::abs(p.x) < MAX_PROJECTED_CELLS && std::abs(p.y) < MAX_PROJECTED_CELLS &&
                 std::isfinite(p.clip_depth);
    return p;
}

void OcclusionBuffer::add_box(const QMatrix4x4& world, const QVector3D& min, const QVector3D& max)
{
    if (_columns == 0 || _rows == 0) {
        return;
    }
    Projected corners[8];
    for (int i = 0; i < 8; ++i) {
        const QVector3D local(i & 1 ? max.x() : min.x(), i & 2 ? max.y() : min.y(), i & 4 ? max.z() : min.z());
        corners[i] = project(world.map(local));
    }
    // The six faces, each wound counter-clockwise seen from outside the box.
    static constexpr int FACES[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    // A mirroring transform turns the winding over.
    const bool mirrored = world.determinant() < 0.0f;
    for (const auto& face : FACES) {
        const Projected* p[4] = {&corners[face[0]], &corners[face[1]], &corners[face[2]], &corners[face[3]]};
        if (mirrored) {
            std::swap(p[1], p[3]);
        }
        add_face(*p[0], *p[1], *p[2], *p[3]);
    }
    ++_occluders;
}

void OcclusionBuffer::add_face(const Projected& a, const Projected& b, const Projected& c, const Projected& d)
{
    const Projected* p[4] = {&a, &b, &c, &d};
    for (const Projected* corner : p) {
        // The driver cuts away what lies before the near plane or past the far one: such a face
        // does not hide all it seems to.
        if (!corner->in_front || corner->clip_depth < -1.0f || corner->clip_depth > 1.0f) {
            return;
        }
    }
    // Seen from behind (or edge on): the box's faces towards the camera cover it nearer.
    const double area = cross(c.x - a.x, c.y - a.y, d.x - b.x, d.y - b.y);
    if (area <= 0.0) {
        return;
    }
    // One over the distance is an affine function of the position on screen across a flat face:
    // the plane through the three corners that span the largest triangle.
    int skip = 0;
    double best = -1.0;
    for (int k = 0; k < 4; ++k) {
        const Projected& q0 = *p[(k + 1) % 4];
        const Projected& q1 = *p[(k + 2) % 4];
        const Projected& q2 = *p[(k + 3) % 4];
        const double spanned = std::abs(cross(q1.x - q0.x, q1.y - q0.y, q2.x - q0.x, q2.y - q0.y));
        if (spanned > best) {
            best = spanned;
            skip = k;
        }
    }
    const Projected& q0 = *p[(skip + 1) % 4];
    const Projected& q1 = *p[(skip + 2) % 4];
    const Projected& q2 = *p[(skip + 3) % 4];
    const double determinant = cross(q1.x - q0.x, q1.y - q0.y, q2.x - q0.x, q2.y - q0.y);
    if (std::abs(determinant) < 1e-6) {
        return;
    }
    const double dx = cross(q1.nearness - q0.nearness, q1.y - q0.y, q2.nearness - q0.nearness, q2.y - q0.y) / determinant;
    const double dy = cross(q1.x - q0.x, q1.nearness - q0.nearness, q2.x - q0.x, q2.nearness - q0.nearness) / determinant;
    const auto nearness_at = [&](double x, double y) { return q0.nearness + (x - q0.x) * dx + (y - q0.y) * dy; };

    // Cells whose four corners are all inside the face lie wholly inside it (it is convex).
    const double min_x = std::min({a.x, b.x, c.x, d.x});
    const double max_x = std::max({a.x, b.x, c.x, d.x});
    const double min_y = std::min({a.y, b.y, c.y, d.y});
    const double max_y = std::max({a.y, b.y, c.y, d.y});
    const int first_column = std::max(0, int(std::ceil(min_x)));
    const int last_column = std::min(_columns - 1, int(std::floor(max_x)) - 1);
    const int first_row = std::max(0, int(std::ceil(min_y)));
    const int last_row = std::min(_rows - 1, int(std::floor(max_y)) - 1);
    if (first_column > last_column || first_row > last_row) {
        return;
    }
    // Edge k runs from corner k to corner k + 1; inside is to its left.
    double edge_x[4];
    double edge_y[4];
    double edge_length[4];
    for (int k = 0; k < 4; ++k) {
        edge_x[k] = p[(k + 1) % 4]->x - p[k]->x;
        edge_y[k] = p[(k + 1) % 4]->y - p[k]->y;
        edge_length[k] = std::hypot(edge_x[k], edge_y[k]);
    }
    const auto inside = [&](double x, double y) {
        for (int k = 0; k < 4; ++k) {
            if (cross(edge_x[k], edge_y[k], x - p[k]->x, y - p[k]->y) < EDGE_MARGIN_CELLS * edge_length[k]) {
                return false;
            }
        }
        return true;
    };
    // Whether the corners of the row below and above the cells in hand are inside.
    const int points = last_column - first_column + 2;
    std::vector<char>& below = _inside_below;
    std::vector<char>& above = _inside_above;
    below.resize(size_t(points));
    above.resize(size_t(points));
    for (int i = 0; i < points; ++i) {
        below[size_t(i)] = inside(double(first_column + i), double(first_row)) ? 1 : 0;
    }
    for (int row = first_row; row <= last_row; ++row) {
        for (int i = 0; i < points; ++i) {
            above[size_t(i)] = inside(double(first_column + i), double(row + 1)) ? 1 : 0;
        }
        float* cells = _nearness.data() + size_t(row) * size_t(_columns);
        for (int i = 0; i + 1 < points; ++i) {
            if (!(below[size_t(i)] && below[size_t(i) + 1] && above[size_t(i)] && above[size_t(i) + 1])) {
                continue;
            }
            const double x = double(first_column + i);
            // Affine, so the farthest point of the cell is one of its corners. Stored rounded
            // down, so a cell never seems nearer than it is.
            const double farthest = std::min({nearness_at(x, double(row)), nearness_at(x + 1.0, double(row)),
                                              nearness_at(x, double(row + 1)), nearness_at(x + 1.0, double(row + 1))});
            if (!(farthest > 0.0)) {
                continue;
            }
            float& cell = cells[first_column + i];
            cell = std::max(cell, std::nextafter(float(farthest), 0.0f));
        }
        std::swap(below, above);
    }
}

bool OcclusionBuffer::hides(const QVector3D& min, const QVector3D& max) const
{
    if (_occluders == 0) {
        return false;
    }
    double min_x = INFINITE;
    double max_x = -INFINITE;
    double min_y = INFINITE;
    double max_y = -INFINITE;
    double nearest = 0.0;
    for (int i = 0; i < 8; ++i) {
        const Projected p =
            project({i & 1 ? max.x() : min.x(), i & 2 ? max.y() : min.y(), i & 4 ? max.z() : min.z()});
        if (!p.in_front) {
            return false;
        }
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
        nearest = std::max(nearest, p.nearness);
    }
    const int first_column = std::max(0, int(std::floor(min_x - OUTLINE_MARGIN_CELLS)));
    const int last_column = std::min(_columns - 1, int(std::floor(max_x + OUTLINE_MARGIN_CELLS)));
    const int first_row = std::max(0, int(std::floor(min_y - OUTLINE_MARGIN_CELLS)));
    const int last_row = std::min(_rows - 1, int(std::floor(max_y + OUTLINE_MARGIN_CELLS)));
    if (first_column > last_column || first_row > last_row) {
        return false;
    }
    const double limit = nearest * (1.0 + DEPTH_MARGIN);
    for (int row = first_row; row <= last_row; ++row) {
        const float* cells = _nearness.data() + size_t(row) * size_t(_columns);
        for (int column = first_column; column <= last_column; ++column) {
            if (!(double(cells[column]) > limit)) {
                return false;
            }
        }
    }
    return true;
}

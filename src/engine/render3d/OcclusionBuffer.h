#pragma once
// A coarse depth map of the solid boxes in view, for leaving out what lies wholly behind them
// (a character behind a wall) before the driver spends any work on its triangles.

#include <QMatrix4x4>
#include <QSize>
#include <QVector3D>

#include <vector>

// The screen is split into cells of CELL_PIXELS. A cell holds how far the nearest box face
// covering the whole cell reaches at most inside it; a cell that no face covers whole holds
// nothing. A box in the world is hidden when every cell its outline touches holds a face nearer
// than the box's nearest corner. Both tests err towards drawing: a cell only partly behind a
// face, a face reaching past the camera's near or far plane and anything at about the same
// distance count as visible. Distances are kept as one over the clip space's w (the distance
// along the view), which is affine across a flat face on screen.
class OcclusionBuffer {
public:
    static constexpr int CELL_PIXELS = 16;

    // Starts a frame with no occluders; `view_projection` maps the world to OpenGL clip space.
    void reset(const QMatrix4x4& view_projection, const QSize& viewport_size);

    // A solid box: the local box [min, max] placed by `world` (any affine transform).
    void add_box(const QMatrix4x4& world, const QVector3D& min, const QVector3D& max);

    // True only when the world-axis box [min, max] is wholly behind the occluders added so far.
    bool hides(const QVector3D& min, const QVector3D& max) const;

private:
    struct Projected {
        double x;
        double y;
        // One over w: larger is nearer.
        double nearness;
        // z over w, -1 to 1 between the near and the far plane.
        double clip_depth;
        // In front of the camera and near enough the screen to be worked with.
        bool in_front;
    };
    Projected project(const QVector3D& world) const;
    void add_face(const Projected& a, const Projected& b, const Projected& c, const Projected& d);

    QMatrix4x4 _view_projection;
    int _columns = 0;
    int _rows = 0;
    int _occluders = 0;
    // Per cell, row by row, the nearness of its farthest covered point; 0 where no face covers
    // the cell whole.
    std::vector<float> _nearness;
    std::vector<char> _inside_below;
    std::vector<char> _inside_above;
};

#pragma once
// A river surface whose pattern flows: a translucent sheet with light ripple bands that scroll along x.

#include "engine/render3d/Node3D.h"

#include <QColor>
#include <QVector3D>

class MeshInstance3D;

// The renderer draws flat colours, so the flow of the water's texture is shown by bands of
// lighter water that move with the texture offset: one offset unit is one band spacing, and the
// bands wrap around inside the sheet.
class FlowingWater : public Node3D {
    Q_OBJECT

public:
    // A sheet of `size` (x by y by z) centred on the node.
    FlowingWater(const QVector3D& size, const QColor& color, Node3D* parent = nullptr);

    // The x of the water's first texture offset; adding to it moves the pattern toward +x.
    float texture_offset_x() const { return _offset_x; }
    void set_texture_offset_x(float offset);

    MeshInstance3D* surface() const { return _surface; }

private:
    void place_ripples();

    QVector3D _size;
    float _offset_x = 0.0f;
    MeshInstance3D* _surface = nullptr;
    std::vector<MeshInstance3D*> _ripples;
};

#pragma once
// A textured quad in the scene, centred on the node; a billboard turns to face the camera.

#include "engine/render3d/Node3D.h"

#include <QColor>
#include <QImage>
#include <QSizeF>

// Drawn after the solid surfaces with alpha blending and depth testing (but no depth writes).
// Not billboarded, the quad lies in the node's XY plane and shows its front to its forward (+Z).
class Sprite3D : public Node3D {
    Q_OBJECT

public:
    explicit Sprite3D(Node3D* parent = nullptr) : Node3D(parent) {}

    const QImage& image() const { return _image; }
    void set_image(const QImage& image) { _image = image; }
    // World size of one image pixel.
    float pixel_size() const { return _pixel_size; }
    void set_pixel_size(float size) { _pixel_size = size; }
    // Multiplies the image's colours; its alpha fades the sprite.
    QColor modulate() const { return _modulate; }
    void set_modulate(const QColor& color) { _modulate = color; }
    bool is_billboard() const { return _billboard; }
    void set_billboard(bool billboard) { _billboard = billboard; }

    // Before the node's scale.
    QSizeF world_size() const { return QSizeF(_image.size()) * _pixel_size; }

private:
    QImage _image;
    float _pixel_size = 0.01f;
    QColor _modulate = Qt::white;
    bool _billboard = false;
};

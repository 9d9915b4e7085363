#pragma once
// The small images of a frame's sprites (name labels, health bars) as layers of one array
// texture, so that sprites with different images draw together in one instanced call.

#include <QImage>
#include <QtGui/qopengl.h>

#include <unordered_map>
#include <vector>

class QOpenGLExtraFunctions;

// Each image fills the top left of a layer; the rest of the layer repeats the image's last
// column and row, so sampling up to the image's edge and the smaller levels give what the image's
// own texture with clamped edges gives. A layer unused in the frame being drawn goes to the next
// new image. Images larger than a layer, or more images in a frame than there are layers, are
// left to textures of their own.
class SpriteAtlas {
public:
    static constexpr int LAYER_WIDTH = 256;
    static constexpr int LAYER_HEIGHT = 64;
    // A match shows ten names and ten bars; the layers take about 2 MB.
    static constexpr int LAYERS = 24;

    // Where an image sits: its layer, and the share of the layer's width and height it covers.
    struct Place {
        int layer = -1;
        float width_share = 0.0f;
        float height_share = 0.0f;
    };

    static bool fits(const QImage& image)
    {
        return !image.isNull() && image.width() <= LAYER_WIDTH && image.height() <= LAYER_HEIGHT;
    }
    // The layers of each level an image is uploaded with: the image padded to the layer, halved
    // level by level down to one pixel.
    static std::vector<QImage> layer_levels(const QImage& image);

    // Needs the context current. Uploads the image on first use in `frame`; a layer of -1 when
    // the image does not fit or every layer is in use this frame.
    Place place(QOpenGLExtraFunctions* gl, const QImage& image, quint64 frame);
    GLuint texture() const { return _texture; }
    // Needs the same context current.
    void release(QOpenGLExtraFunctions* gl);

private:
    struct Slot {
        qint64 image_key = 0;
        bool used = false;
        quint64 last_used_frame = 0;
    };

    bool create(QOpenGLExtraFunctions* gl);

    GLuint _texture = 0;
    bool _failed = false;
    std::vector<Slot> _slots;
    // Image cache key to layer.
    std::unordered_map<qint64, int> _layers;
};

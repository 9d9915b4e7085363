/*
 * Packs small images into the layers of one GL array texture and reports where each one sits.
 * place() looks an image up by its cache key; on a miss it makes the texture if needed, picks a
 * layer and uploads the levels that layer_levels() builds. _slots (layer to image) and _layers
 * (image to layer) describe the same assignment and must change together. The caller's frame
 * number decides which layers may be reused, so it has to change from one frame to the next.
 */
#include "engine/render3d/SpriteAtlas.h"

#include "engine/os/Log.h"

#include <QOpenGLExtraFunctions>

#include <algorithm>
#include <cstring>

namespace {

// Counts the full size plus the halvings until both sides are 1: 256x64 gives 9 levels, the height
// staying at 1 after its sixth halving. layer_levels() halves the same way, so its images match
// the storage made in create().
int level_count()
{
    int levels = 1;
    for (int w = SpriteAtlas::LAYER_WIDTH, h = SpriteAtlas::LAYER_HEIGHT; w > 1 || h > 1; ++levels) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    return levels;
}

}  // namespace

// Needs an image that passes fits(): a null one has no last row or column to repeat, and one too
// wide would overrun the layer's rows.
std::vector<QImage> SpriteAtlas::layer_levels(const QImage& image)
{
    const QImage source = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage layer(LAYER_WIDTH, LAYER_HEIGHT, QImage::Format_RGBA8888_Premultiplied);
    const int w = source.width();
    const int h = source.height();
    for (int y = 0; y < LAYER_HEIGHT; ++y) {
        // A 100x20 image fills columns 0 to 99; columns 100 to 255 repeat column 99, and rows 20
        // to 63 repeat row 19.
        const auto* from = reinterpret_cast<const quint32*>(source.constScanLine(std::min(y, h - 1)));
        auto* to = reinterpret_cast<quint32*>(layer.scanLine(y));
        std::memcpy(to, from, size_t(w) * sizeof(quint32));
        std::fill(to + w, to + LAYER_WIDTH, from[w - 1]);
    }
    std::vector<QImage> levels{layer};
    while (levels.back().width() > 1 || levels.back().height() > 1) {
        const QImage& last = levels.back();
        levels.push_back(last.scaled(std::max(last.width() / 2, 1), std::max(last.height() / 2, 1),
                                     Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBA8888_Premultiplied));
    }
    return levels;
}

bool SpriteAtlas::create(QOpenGLExtraFunctions* gl)
{
    gl->glGenTextures(1, &_texture);
    gl->glBindTexture(GL_TEXTURE_2D_ARRAY, _texture);
    const int levels = level_count();
    for (int level = 0, w = LAYER_WIDTH, h = LAYER_HEIGHT; level < levels; ++level) {
        // Null data reserves storage without filling it. The layer count is the same at each
        // level, since an array texture halves only in width and height.
        gl->glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RGBA8, w, h, LAYERS, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, levels - 1);
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (gl->glGetError() != GL_NO_ERROR) {
        Log::warning(QStringLiteral("[Renderer3D] No sprite atlas; sprites draw one image at a time"));
        gl->glDeleteTextures(1, &_texture);
        _texture = 0;
        return false;
    }
    _slots.assign(LAYERS, Slot());
    return true;
}

SpriteAtlas::Place SpriteAtlas::place(QOpenGLExtraFunctions* gl, const QImage& image, quint64 frame)
{
    if (!fits(image) || _failed) {
        return {};
    }
    // A 128x16 image covers shares of 0.5 and 0.25.
    const auto share = [&image](int layer) {
        return Place{layer, float(image.width()) / float(LAYER_WIDTH), float(image.height()) / float(LAYER_HEIGHT)};
    };
    const auto found = _layers.find(image.cacheKey());
    if (found != _layers.end()) {
        _slots[size_t(found->second)].last_used_frame = frame;
        return share(found->second);
    }
    if (_texture == 0) {
        // Errors from before are not this texture's.
        for (int i = 0; i < 8 && gl->glGetError() != GL_NO_ERROR; ++i) {
        }
        if (!create(gl)) {
            _failed = true;
            return {};
        }
    }
    // A layer never used, or else the one unused the longest, as long as it is not drawn in this frame.
    int chosen = -1;
    // If all layers are used and were last drawn in frames 9, 4 and 10, frame 10 takes the one
    // from frame 4. When all were drawn in this frame, chosen stays -1 and the caller gets no
    // layer.
    for (int i = 0; i < LAYERS; ++i) {
        const Slot& slot = _slots[size_t(i)];
        if (!slot.used) {
            chosen = i;
            break;
        }
        if (slot.last_used_frame != frame &&
            (chosen < 0 || slot.last_used_frame < _slots[size_t(chosen)].last_used_frame)) {
            chosen = i;
        }
    }
    if (chosen < 0) {
        return {};
    }
    Slot& slot = _slots[size_t(chosen)];
    // The old image's key must go before the slot is overwritten, or a later lookup would find
    // that image in a layer holding another one's pixels.
    if (slot.used) {
        _layers.erase(slot.image_key);
    }
    slot = Slot{image.cacheKey(), true, frame};
    _layers.emplace(image.cacheKey(), chosen);

    gl->glBindTexture(GL_TEXTURE_2D_ARRAY, _texture);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::vector<QImage> levels = layer_levels(image);
    for (size_t level = 0; level < levels.size(); ++level) {
        gl->glTexSubImage3D(GL_TEXTURE_2D_ARRAY, GLint(level), 0, 0, chosen, levels[level].width(),
                            levels[level].height(), 1, GL_RGBA, GL_UNSIGNED_BYTE, levels[level].constBits());
    }
    return share(chosen);
}

// The reset also clears _failed, so the next place() may try to create the texture again.
void SpriteAtlas::release(QOpenGLExtraFunctions* gl)
{
    if (_texture != 0) {
        gl->glDeleteTextures(1, &_texture);
    }
    *this = SpriteAtlas();
}

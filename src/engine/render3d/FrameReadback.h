#pragma once
// Draws a scene off-screen in a GL context of its own and reads each frame back into an image.

#include "engine/render3d/Renderer3D.h"

#include <QImage>
#include <QSize>

#include <memory>

class QOffscreenSurface;
class QOpenGLContext;
class Scene3D;

// The image is opaque (Format_RGB32, or Format_RGBX8888 where the driver cannot read BGRA) and
// its rows run top to bottom: the frame is drawn upside down in GL's terms, so reading the
// framebuffer gives the rows in the image's order without a copy to turn them over. Where the
// driver can draw into BGRA, the framebuffer holds the image's own byte order and reading it back
// is a plain copy. Whatever GL context was current before render() is current again after it.
class FrameReadback {
public:
    FrameReadback();
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Draws the scene at this size in pixels and returns the frame; the image is reused by the
    // next call. A null image when the size is empty or this platform gives no GL context
    // (warned about once).
    const QImage& render(const Scene3D& scene, const QSize& pixel_size);
    const QImage& image() const { return _image; }
    const RenderStats& stats() const { return _renderer.stats(); }
    // False once making a context failed: later calls return a null image at once.
    bool is_available() const { return !_unavailable; }

private:
    bool make_current();
    bool prepare_framebuffer(const QSize& pixel_size);
    // Colour in BGRA (read back as it lies) or, failing that, RGBA; depth and stencil in one.
    bool make_framebuffer(const QSize& pixel_size, bool bgra);
    void delete_framebuffer();

    std::unique_ptr<QOpenGLContext> _context;
    std::unique_ptr<QOffscreenSurface> _surface;
    GLuint _framebuffer = 0;
    GLuint _color = 0;
    GLuint _depth_stencil = 0;
    QSize _framebuffer_size;
    Renderer3D _renderer;
    bool _unavailable = false;
    bool _reads_bgra = false;
    QImage _image;
};

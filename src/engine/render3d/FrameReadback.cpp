#include "engine/render3d/FrameReadback.h"

#include "engine/os/Log.h"
#include "engine/render3d/Scene3D.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QPointer>
#include <QSurface>

namespace {

// GL_BGRA (desktop GL) and GL_BGRA_EXT (GL_EXT_read_format_bgra) are the same value.
constexpr GLenum READ_FORMAT_BGRA = 0x80E1;

// Puts back whatever context was current, so drawing a frame from inside another widget's
// paint leaves that widget's GL state alone.
class CurrentContextGuard {
public:
    CurrentContextGuard() : _context(QOpenGLContext::currentContext())
    {
        if (_context != nullptr) {
            _surface = _context->surface();
        }
    }
    ~CurrentContextGuard()
    {
        if (_context != nullptr && _surface != nullptr) {
            _context->makeCurrent(_surface);
        } else if (QOpenGLContext* current = QOpenGLContext::currentContext()) {
            current->doneCurrent();
        }
    }
    CurrentContextGuard(const CurrentContextGuard&) = delete;
    CurrentContextGuard& operator=(const CurrentContextGuard&) = delete;

private:
    QPointer<QOpenGLContext> _context;
    QSurface* _surface = nullptr;
};

}  // namespace

FrameReadback::FrameReadback()
{
    _renderer.set_rows_top_down(true);
}

FrameReadback::~FrameReadback()
{
    if (_context != nullptr) {
        const CurrentContextGuard guard;
        if (make_current()) {
            _renderer.release();
            _framebuffer.reset();
        }
    }
}

bool FrameReadback::make_current()
{
    if (_unavailable) {
        return false;
    }
    if (_context == nullptr && Renderer3D::is_gl_available()) {
        _context = std::make_unique<QOpenGLContext>();
        _context->setFormat(Renderer3D::preferred_format());
        _surface = std::make_unique<QOffscreenSurface>();
        if (_context->create()) {
            _surface->setFormat(_context->format());
            _surface->create();
        }
    }
    if (_context == nullptr || !_context->isValid() || !_surface->isValid() || !_context->makeCurrent(_surface.get())) {
        Log::warning(QStringLiteral("[FrameReadback] No GL context on this platform; nothing is rendered."));
        _unavailable = true;
        return false;
    }
    return true;
}

bool FrameReadback::prepare_framebuffer(const QSize& pixel_size)
{
    if (_framebuffer != nullptr && _framebuffer->size() == pixel_size) {
        return _framebuffer->bind();
    }
    _framebuffer = std::make_unique<QOpenGLFramebufferObject>(pixel_size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!_framebuffer->isValid() || !_framebuffer->bind()) {
        Log::warning(QStringLiteral("[FrameReadback] Cannot make a %1x%2 framebuffer.")
                         .arg(pixel_size.width())
                         .arg(pixel_size.height()));
        _framebuffer.reset();
        return false;
    }
    _reads_bgra = !_context->isOpenGLES() || _context->hasExtension(QByteArrayLiteral("GL_EXT_read_format_bgra"));
    _image = QImage(pixel_size, _reads_bgra ? QImage::Format_RGB32 : QImage::Format_RGBX8888);
    return true;
}

const QImage& FrameReadback::render(const Scene3D& scene, const QSize& pixel_size)
{
    static const QImage none;
    if (pixel_size.isEmpty()) {
        return none;
    }
    const CurrentContextGuard guard;
    if (!make_current()) {
        return none;
    }
    if (!_renderer.is_initialized() && !_renderer.initialize()) {
        _unavailable = true;  // the renderer has said why
        return none;
    }
    if (!prepare_framebuffer(pixel_size)) {
        return none;
    }
    _renderer.render(scene, pixel_size);
    QOpenGLExtraFunctions* gl = _context->extraFunctions();
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Every row of a 32-bit image is whole pixels, so the image's rows are packed as GL packs them.
    gl->glReadPixels(0, 0, pixel_size.width(), pixel_size.height(), _reads_bgra ? READ_FORMAT_BGRA : GL_RGBA,
                     GL_UNSIGNED_BYTE, _image.bits());
    _framebuffer->release();
    return _image;
}

/*
 * Renders a scene into a private framebuffer and copies the pixels into a reused QImage. render()
 * remembers the caller's context, makes its own current, sets up the renderer on first use, fits
 * the framebuffer to the size, draws and reads back; the guard restores the caller's context on
 * return. The context, surface and GL objects are made on demand and kept between frames, and the
 * framebuffer and image are rebuilt when the size changes. A failed context or renderer sets
 * _unavailable for good, while a failed framebuffer is tried again on the next call.
 */
#include "engine/render3d/FrameReadback.h"

#include "engine/os/Log.h"
#include "engine/render3d/Scene3D.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QPointer>
#include <QSurface>

namespace {

// GL_BGRA (desktop GL) and GL_BGRA_EXT (GL_EXT_read_format_bgra, GL_EXT_texture_format_BGRA8888)
// are the same value; GL_BGRA8_EXT is the sized colour format desktop GL draws BGRA into.
constexpr GLenum FORMAT_BGRA = 0x80E1;
constexpr GLenum FORMAT_BGRA8 = 0x93A1;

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
    // Turns null if the context is destroyed while the guard lives, so the destructor does not
    // touch a dead one.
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
        // The GL objects have to be deleted while their own context is current. The guard's block
        // ends before the members are destroyed, so the caller's context is already back by then.
        const CurrentContextGuard guard;
        if (make_current()) {
            _renderer.release();
            delete_framebuffer();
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
            // The surface takes the format the context really got, which can differ from the one
            // asked for.
            _surface->setFormat(_context->format());
            _surface->create();
        }
    }
    // _surface is made together with _context, so it is non-null whenever the first test passes.
    if (_context == nullptr || !_context->isValid() || !_surface->isValid() || !_context->makeCurrent(_surface.get())) {
        Log::warning(QStringLiteral("[FrameReadback] No GL context on this platform; nothing is rendered."));
        _unavailable = true;
        return false;
    }
    return true;
}

bool FrameReadback::prepare_framebuffer(const QSize& pixel_size)
{
    QOpenGLExtraFunctions* gl = _context->extraFunctions();
    if (_framebuffer != 0 && _framebuffer_size == pixel_size) {
        gl->glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        return true;
    }
    // make_framebuffer() overwrites the three names, so the old objects go first. This also clears
    // the stored size, so after a failure below the next call starts afresh.
    delete_framebuffer();
    const bool reads_bgra =
        !_context->isOpenGLES() || _context->hasExtension(QByteArrayLiteral("GL_EXT_read_format_bgra"));
    const bool draws_bgra =
        reads_bgra && (!_context->isOpenGLES() || _context->hasExtension(QByteArrayLiteral("GL_EXT_texture_format_BGRA8888")));
    // Drawn in BGRA where the driver takes it; otherwise in RGBA, which the driver turns into
    // BGRA pixel by pixel as it reads (or the image holds RGBA where it cannot read BGRA).
    _reads_bgra = reads_bgra;
    // Where drawing in BGRA fails, the RGBA try follows and _reads_bgra keeps its value: the
    // reading format does not depend on the drawing one.
    if (!(draws_bgra && make_framebuffer(pixel_size, true)) && !make_framebuffer(pixel_size, false)) {
        Log::warning(QStringLiteral("[FrameReadback] Cannot make a %1x%2 framebuffer.")
                         .arg(pixel_size.width())
                         .arg(pixel_size.height()));
        return false;
    }
    _framebuffer_size = pixel_size;
    // The image's format must match the one render() gives glReadPixels; both follow _reads_bgra.
    _image = QImage(pixel_size, _reads_bgra ? QImage::Format_RGB32 : QImage::Format_RGBX8888);
    return true;
}

bool FrameReadback::make_framebuffer(const QSize& pixel_size, bool bgra)
{
    QOpenGLExtraFunctions* gl = _context->extraFunctions();
    // A failed try must not leave an error for the next call to find.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    gl->glGenFramebuffers(1, &_framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
    gl->glGenTextures(1, &_color);
    gl->glBindTexture(GL_TEXTURE_2D, _color);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    const GLint internal_format = !bgra ? GL_RGBA8 : _context->isOpenGLES() ? GLint(FORMAT_BGRA) : GLint(FORMAT_BGRA8);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, internal_format, pixel_size.width(), pixel_size.height(), 0,
                     bgra ? FORMAT_BGRA : GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, _color, 0);
    gl->glGenRenderbuffers(1, &_depth_stencil);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, _depth_stencil);
    gl->glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, pixel_size.width(), pixel_size.height());
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _depth_stencil);
    // Earlier errors were drained above, so one found here comes from these calls, such as a
    // refused texture format or size.
    const bool complete =
        gl->glGetError() == GL_NO_ERROR && gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        delete_framebuffer();
    }
    return complete;
}

void FrameReadback::delete_framebuffer()
{
    QOpenGLExtraFunctions* gl = _context->extraFunctions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, _context->defaultFramebufferObject());
    if (_framebuffer != 0) {
        gl->glDeleteFramebuffers(1, &_framebuffer);
    }
    if (_color != 0) {
        gl->glDeleteTextures(1, &_color);
    }
    if (_depth_stencil != 0) {
        gl->glDeleteRenderbuffers(1, &_depth_stencil);
    }
    // Zeroed names let a repeated call delete nothing and tell prepare_framebuffer() that there is
    // nothing to reuse.
    _framebuffer = 0;
    _color = 0;
    _depth_stencil = 0;
    _framebuffer_size = QSize();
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
    // On success the framebuffer is left bound, whether reused or new, for the drawing and reading
    // that follow.
    if (!prepare_framebuffer(pixel_size)) {
        return none;
    }
    _renderer.render(scene, pixel_size);
    QOpenGLExtraFunctions* gl = _context->extraFunctions();
    // Three pixels make a 12-byte row, already a multiple of 4, so GL adds no padding.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Every row of a 32-bit image is whole pixels, so the image's rows are packed as GL packs them.
    gl->glReadPixels(0, 0, pixel_size.width(), pixel_size.height(), _reads_bgra ? FORMAT_BGRA : GL_RGBA,
                     GL_UNSIGNED_BYTE, _image.bits());
    gl->glBindFramebuffer(GL_FRAMEBUFFER, _context->defaultFramebufferObject());
    // The reference is to a member that the next call overwrites. A caller that took a QImage copy
    // keeps its pixels, because bits() detaches a shared image before it is written.
    return _image;
}

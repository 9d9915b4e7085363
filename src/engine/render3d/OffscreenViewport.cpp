#include "engine/render3d/OffscreenViewport.h"

#include "engine/SceneTree.h"
#include "engine/os/Log.h"
#include "engine/render3d/Scene3D.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QSurface>

namespace {

// Puts back whatever context was current, so rendering a preview from inside another
// widget's paint leaves that widget's GL state alone.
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

OffscreenViewport::OffscreenViewport(QObject* parent) : QObject(parent) {}

OffscreenViewport::~OffscreenViewport()
{
    if (_context != nullptr) {
        const CurrentContextGuard guard;
        if (make_current()) {
            _renderer.release();
            _framebuffer.reset();
        }
    }
}

void OffscreenViewport::set_update_mode(UpdateMode mode)
{
    _update_mode = mode;
    disconnect(_frame_connection);
    _frame_connection = {};
    SceneTree* tree = SceneTree::get();
    if (mode == UpdateMode::Always && tree != nullptr) {
        _frame_connection = connect(tree, &SceneTree::process_frame, this, [this] {
            if (!render_image(_size).isNull()) {
                emit image_rendered(_image);
            }
        });
    }
}

bool OffscreenViewport::make_current()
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
        Log::warning(QStringLiteral("[OffscreenViewport] No GL context on this platform; nothing is rendered."));
        _unavailable = true;
        return false;
    }
    return true;
}

QImage OffscreenViewport::render_image(const QSize& size)
{
    if (_scene == nullptr || size.isEmpty()) {
        return {};
    }
    const CurrentContextGuard guard;
    if (!make_current()) {
        return {};
    }
    if (!_renderer.is_initialized() && !_renderer.initialize()) {
        _unavailable = true;  // the renderer has said why
        return {};
    }
    if (_framebuffer == nullptr || _framebuffer->size() != size) {
        _framebuffer = std::make_unique<QOpenGLFramebufferObject>(size, QOpenGLFramebufferObject::CombinedDepthStencil);
    }
    if (!_framebuffer->isValid() || !_framebuffer->bind()) {
        Log::warning(QStringLiteral("[OffscreenViewport] Cannot make a %1x%2 framebuffer.")
                         .arg(size.width())
                         .arg(size.height()));
        _framebuffer.reset();
        return {};
    }
    if (Camera3D* camera = _scene->camera()) {
        camera->set_viewport_size(size);
    }
    _renderer.render(*_scene, size);
    _image = _framebuffer->toImage();
    _framebuffer->release();
    return _image;
}

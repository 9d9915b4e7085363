/*
 * Shows a scene in a widget, either through a GL child (Surface) or by painting frames that
 * FrameReadback returns as images. The constructor picks one path and keeps it: at most one of
 * _surface and _readback is set, and with neither the widget paints a plain background. Redraws go
 * through request_render(), which set_scene() calls and which connect_frame_source() ties to a
 * clock in Always mode. Both paths give the camera the widget's logical size before drawing and
 * the renderer the size in device pixels.
 */
#include "engine/render3d/Viewport3D.h"

#include "engine/SceneTree.h"
#include "engine/render3d/FrameReadback.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>

// The GL child that draws the scene of its viewport.
class Viewport3D::Surface : public QOpenGLWidget {
public:
    explicit Surface(Viewport3D* viewport) : QOpenGLWidget(viewport), _viewport(viewport)
    {
        setFormat(Renderer3D::preferred_format());
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }
    ~Surface() override
    {
        // The GL objects are freed here, while the base class still has its context and _renderer
        // still exists.
        release_gl();
        // QOpenGLWidget destroys the context after this destructor; its signal must not reach us.
        if (context() != nullptr) {
            disconnect(context(), nullptr, this, nullptr);
        }
    }

    const RenderStats& stats() const { return _renderer.stats(); }

protected:
    void initializeGL() override
    {
        // The context can be replaced (the viewport moving to another window); its objects go with it.
        connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &Surface::release_gl, Qt::UniqueConnection);
        _renderer.initialize();
    }

    void paintGL() override
    {
        Scene3D* scene = _viewport->scene();
        if (scene == nullptr) {
            QOpenGLFunctions* gl = context()->functions();
            gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            return;
        }
        if (Camera3D* camera = scene->camera()) {
            camera->set_viewport_size(size());
        }
        // A 400x300 widget at a pixel ratio of 1.5 is drawn at 600x450.
        _renderer.render(*scene, size() * devicePixelRatioF());
    }

private:
    void release_gl()
    {
        // Also runs when the context announces its end. With a renderer that never initialized
        // there is nothing to free, so the context is not made current.
        if (_renderer.is_initialized() && context() != nullptr) {
            makeCurrent();
            _renderer.release();
            doneCurrent();
        }
    }

    Viewport3D* _viewport;
    Renderer3D _renderer;
};

namespace {

std::optional<Viewport3D::Composition> g_composition_for_tests;

}  // namespace

Viewport3D::Viewport3D(QWidget* parent) : QWidget(parent)
{
    // Without GL no frame source is connected either; a later set_update_mode() stops at the
    // has_gl() check.
    if (!Renderer3D::is_gl_available()) {
        return;
    }
    if (default_composition() == Composition::Image) {
        _readback = std::make_unique<FrameReadback>();
        // Every pixel is the frame's: Qt need not fill the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    } else {
        _surface = new Surface(this);
        _surface->lower();
        connect(_surface, &QOpenGLWidget::frameSwapped, this, &Viewport3D::frame_drawn);
    }
    connect_frame_source();
}

// Defined here because destroying the unique_ptr needs the full FrameReadback type, which the
// header only declares.
Viewport3D::~Viewport3D() = default;

Viewport3D::Composition Viewport3D::default_composition()
{
    if (g_composition_for_tests) {
        return *g_composition_for_tests;
    }
    return Renderer3D::is_software_renderer() ? Composition::Image : Composition::GlWidget;
}

void Viewport3D::set_composition_for_tests(std::optional<Composition> composition)
{
    g_composition_for_tests = composition;
}

void Viewport3D::set_scene(Scene3D* scene)
{
    // The scene is not owned: _scene is a QPointer and turns null if the scene is deleted, after
    // which both paths paint black.
    _scene = scene;
    request_render();
}

void Viewport3D::set_update_mode(UpdateMode mode)
{
    _update_mode = mode;
    connect_frame_source();
}

void Viewport3D::request_render()
{
    // The GL child has to be updated itself, since the viewport's own paintEvent() draws nothing
    // while the child exists.
    if (_surface != nullptr) {
        _surface->update();
    } else {
        update();
    }
}

const RenderStats& Viewport3D::stats() const
{
    // Static, so that the returned reference stays valid when there is no renderer to ask.
    static const RenderStats none;
    if (_readback != nullptr) {
        return _readback->stats();
    }
    return _surface != nullptr ? _surface->stats() : none;
}

void Viewport3D::connect_frame_source()
{
    // The old link goes first; otherwise a change to WhenRequested would keep redrawing, and
    // setting Always twice would request each frame twice.
    disconnect(_frame_connection);
    _frame_connection = {};
    if (!has_gl() || _update_mode != UpdateMode::Always) {
        return;
    }
    // The tree is looked up at this moment. One created afterwards is picked up when
    // set_update_mode() runs again.
    if (SceneTree* tree = SceneTree::get()) {
        _frame_connection = connect(tree, &SceneTree::process_frame, this, &Viewport3D::request_render);
    } else {
        // Queued: a repaint asked for from inside the paint that drew the frame would be lost.
        _frame_connection = connect(this, &Viewport3D::frame_drawn, this, &Viewport3D::request_render,
                                    Qt::QueuedConnection);
    }
}

void Viewport3D::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The child is in no layout, so it follows the viewport's size only through this call.
    if (_surface != nullptr) {
        _surface->setGeometry(rect());
    }
}

void Viewport3D::paintEvent(QPaintEvent* /*event*/)
{
    if (_readback != nullptr) {
        paint_image();
    } else if (_surface == nullptr) {
        QPainter painter(this);
        painter.fillRect(rect(), _scene != nullptr ? _scene->environment().background : QColor(Qt::black));
    }
}

// Draws and shows a frame within one paint event. frame_drawn is emitted only when a picture was
// painted, not for the black or background fill.
void Viewport3D::paint_image()
{
    QPainter painter(this);
    if (_scene == nullptr) {
        // As the GL child does without a scene.
        painter.fillRect(rect(), Qt::black);
        return;
    }
    if (Camera3D* camera = _scene->camera()) {
        camera->set_viewport_size(size());
    }
    const qreal ratio = devicePixelRatioF();
    const QImage& frame = _readback->render(*_scene, size() * ratio);
    // No frame came back, so the background colour stands in; WA_OpaquePaintEvent means Qt has not
    // filled these pixels.
    if (frame.isNull()) {
        painter.fillRect(rect(), _scene->environment().background);
        return;
    }
    // Pixel for pixel onto the window's own pixels.
    painter.drawImage(QRectF(rect()), frame);
    emit frame_drawn();
}

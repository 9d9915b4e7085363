#pragma once
// A widget that shows a Scene3D through the scene's camera; HUD widgets can be its children.

#include "engine/render3d/Renderer3D.h"
#include "engine/render3d/Scene3D.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class FrameReadback;

// HUD widgets added to the viewport draw over the 3D view, and mouse events reach the viewport.
// The frame gets under them in one of two ways (see Composition). Where the platform has no GL
// (Qt's offscreen platform in widget tests) the viewport shows the scene's background colour:
// showing a GL widget there would crash inside Qt.
//
// Always redraws on every frame of the SceneTree's clock (or, with no tree, after every frame
// drawn); WhenRequested redraws only after request_render() (and when Qt needs a repaint).
class Viewport3D : public QWidget {
    Q_OBJECT

public:
    enum class UpdateMode { Always, WhenRequested };
    enum class Composition {
        // A GL child widget kept below every other child, composited with the widgets over it
        // by Qt on the GPU.
        GlWidget,
        // The frame is drawn off-screen, read back and painted as the viewport's own picture,
        // and the window stays a plain raster window. On a software renderer Qt's GL composite
        // (whole-window texture passes and a GL buffer swap) costs more than the 3D scene,
        // while reading the frame back is a copy.
        Image,
    };
    Q_ENUM(Composition)

    explicit Viewport3D(QWidget* parent = nullptr);
    ~Viewport3D() override;

    // Image on a software renderer, GlWidget on a GPU; viewports made after
    // set_composition_for_tests() take the one it names (nullopt goes back to the choice by
    // renderer).
    static Composition default_composition();
    static void set_composition_for_tests(std::optional<Composition> composition);

    Scene3D* scene() const { return _scene; }
    void set_scene(Scene3D* scene);
    UpdateMode update_mode() const { return _update_mode; }
    void set_update_mode(UpdateMode mode);
    void request_render();

    bool has_gl() const { return _surface != nullptr || _readback != nullptr; }
    Composition composition() const { return _readback != nullptr ? Composition::Image : Composition::GlWidget; }
    // Of the last frame drawn.
    const RenderStats& stats() const;

signals:
    // A frame of the scene was drawn for the window: the GL child swapped its buffers, or the
    // viewport painted a new picture (which the window shows before control is back in the
    // event loop).
    void frame_drawn();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Surface;

    void connect_frame_source();
    void paint_image();

    QPointer<Scene3D> _scene;
    UpdateMode _update_mode = UpdateMode::Always;
    Surface* _surface = nullptr;
    std::unique_ptr<FrameReadback> _readback;
    QMetaObject::Connection _frame_connection;
};

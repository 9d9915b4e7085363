#pragma once
// A widget that shows a Scene3D through the scene's camera; HUD widgets can be its children.

#include "engine/render3d/Renderer3D.h"
#include "engine/render3d/Scene3D.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

// The 3D view is drawn by a GL child kept below every other child, so HUD widgets added to the
// viewport draw over it, and it lets mouse events through to the viewport. Where the platform
// has no GL (Qt's offscreen platform in widget tests) there is no GL child, and the viewport
// shows the scene's background colour: showing a GL widget there would crash inside Qt.
//
// Always redraws on every frame of the SceneTree's clock (or, with no tree, after every buffer
// swap); WhenRequested redraws only after request_render() (and when Qt needs a repaint).
class Viewport3D : public QWidget {
    Q_OBJECT

public:
    enum class UpdateMode { Always, WhenRequested };

    explicit Viewport3D(QWidget* parent = nullptr);
    ~Viewport3D() override;

    Scene3D* scene() const { return _scene; }
    void set_scene(Scene3D* scene);
    UpdateMode update_mode() const { return _update_mode; }
    void set_update_mode(UpdateMode mode);
    void request_render();

    bool has_gl() const { return _surface != nullptr; }
    // Of the last frame drawn.
    const RenderStats& stats() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Surface;

    void connect_frame_source();

    QPointer<Scene3D> _scene;
    UpdateMode _update_mode = UpdateMode::Always;
    Surface* _surface = nullptr;
    QMetaObject::Connection _frame_connection;
};

#pragma once
// Renders a Scene3D into images without a window, for previews drawn inside ordinary widgets.

#include "engine/render3d/FrameReadback.h"
#include "engine/render3d/Scene3D.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>

// Has its own GL context. Once renders only when render_image() is called; Always also renders
// at size() on every frame of the SceneTree's clock and sends image_rendered.
class OffscreenViewport : public QObject {
    Q_OBJECT

public:
    enum class UpdateMode { Once, Always };

    explicit OffscreenViewport(QObject* parent = nullptr);
    ~OffscreenViewport() override;

    Scene3D* scene() const { return _scene; }
    void set_scene(Scene3D* scene) { _scene = scene; }
    QSize size() const { return _size; }
    void set_size(const QSize& size) { _size = size; }
    UpdateMode update_mode() const { return _update_mode; }
    void set_update_mode(UpdateMode mode);

    // Renders now. A null image when there is no scene, the size is empty or this platform
    // gives no GL context (warned about once).
    QImage render_image(const QSize& size);
    QImage render_image() { return render_image(_size); }
    // The last image rendered.
    const QImage& image() const { return _image; }
    const RenderStats& stats() const { return _readback.stats(); }

signals:
    void image_rendered(const QImage& image);

private:
    QPointer<Scene3D> _scene;
    QSize _size{256, 256};
    UpdateMode _update_mode = UpdateMode::Once;
    QMetaObject::Connection _frame_connection;
    FrameReadback _readback;
    QImage _image;
};

/*
 * Draws a scene into a QImage when asked, or on each process_frame of the SceneTree while the mode
 * is Always.
 */
#include "engine/render3d/OffscreenViewport.h"

#include "engine/SceneTree.h"
#include "engine/render3d/Scene3D.h"

OffscreenViewport::OffscreenViewport(QObject* parent) : QObject(parent) {}

OffscreenViewport::~OffscreenViewport() = default;

void OffscreenViewport::set_update_mode(UpdateMode mode)
{
    _update_mode = mode;
    // Dropping the old connection first keeps a second Always from rendering twice per frame.
    disconnect(_frame_connection);
    _frame_connection = {};
    SceneTree* tree = SceneTree::get();
    // The tree is looked up just here, so with none running, Always connects to nothing until the
    // mode is set again.
    if (mode == UpdateMode::Always && tree != nullptr) {
        _frame_connection = connect(tree, &SceneTree::process_frame, this, [this] {
            if (!render_image(_size).isNull()) {
                emit image_rendered(_image);
            }
        });
    }
}

QImage OffscreenViewport::render_image(const QSize& size)
{
    if (_scene == nullptr || size.isEmpty()) {
        return {};
    }
    if (Camera3D* camera = _scene->camera()) {
        camera->set_viewport_size(size);
    }
    // Shared with the reader, which draws its next frame into a fresh image while this one is held.
    _image = _readback.render(*_scene, size);
    return _image;
}

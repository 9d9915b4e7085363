#pragma once
// A 3D world: the root of its nodes, the environment, the sun and the camera it is seen through.

#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Environment3D.h"
#include "engine/render3d/Node3D.h"

#include <QObject>
#include <QPointer>

// Only nodes under root() are drawn. The light and camera are usually in the tree too (so they
// can follow other nodes), but need not be; both are weak references.
class Scene3D : public QObject {
    Q_OBJECT

public:
    explicit Scene3D(QObject* parent = nullptr);

    Node3D* root() const { return _root; }
    Environment3D& environment() { return _environment; }
    const Environment3D& environment() const { return _environment; }

    // nullptr: only the ambient light shines.
    DirectionalLight3D* light() const { return _light; }
    void set_light(DirectionalLight3D* light) { _light = light; }
    // nullptr: the viewports show only the background.
    Camera3D* camera() const { return _camera; }
    void set_camera(Camera3D* camera) { _camera = camera; }

private:
    Node3D* _root;
    Environment3D _environment;
    QPointer<DirectionalLight3D> _light;
    QPointer<Camera3D> _camera;
};

#pragma once
// The arena's 3D scene: the map scenery, characters and snowballs groups, the camera rig, the sun, sky and fog.

#include "engine/physics/PhysicsWorld.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Node3D.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVector3D>

#include <memory>

class Scene3D;

// Nodes under the scene root, by the names the arena looks them up with:
//   "Environment"                    the default map's scenery; its direct StaticBody children are solid
//   "Entities"                       characters
//   "Projectiles"                    snowballs
//   "CameraRig/CameraPitch/Camera3D" the rig turns by yaw, the pitch node tilts, the camera sits behind
// Needs no GL: a Viewport3D shows scene() when there is a display.
class ArenaWorld : public QObject {
    Q_OBJECT

public:
    static const QColor SKY_COLOR;
    // Height of the pitch pivot above the rig (the followed character's feet).
    static constexpr float CAMERA_PIVOT_HEIGHT = 1.4f;

    explicit ArenaWorld(QObject* parent = nullptr);
    ~ArenaWorld() override;

    Scene3D* scene() const { return _scene.get(); }
    Node3D* root() const;
    PhysicsWorld& physics() { return _physics; }
    const PhysicsWorld& physics() const { return _physics; }

    Node3D* environment() const { return _environment; }
    Node3D* entities() const { return _entities; }
    Node3D* projectiles() const { return _projectiles; }
    Node3D* camera_rig() const { return _camera_rig; }
    Node3D* camera_pitch() const { return _camera_pitch; }
    Camera3D* camera() const { return _camera; }
    DirectionalLight3D* sun() const { return _sun; }

    // Turns the rig about the vertical axis; 0 looks along +z.
    void set_camera_yaw(float degrees);

private:
    void build_surroundings();
    void build_camera_rig();

    // Declared before the scene so that it is destroyed after it: the scenery's bodies remove
    // their boxes from it when they are freed.
    PhysicsWorld _physics;
    std::unique_ptr<Scene3D> _scene;
    QPointer<Node3D> _environment;
    QPointer<Node3D> _entities;
    QPointer<Node3D> _projectiles;
    QPointer<Node3D> _camera_rig;
    QPointer<Node3D> _camera_pitch;
    QPointer<Camera3D> _camera;
    QPointer<DirectionalLight3D> _sun;
};

#include "arena/ArenaWorld.h"

#include "arena/DefaultMapScenery.h"
#include "engine/render3d/Camera3D.h"
#include "engine/render3d/DirectionalLight3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/render3d/Scene3D.h"

const QColor ArenaWorld::SKY_COLOR(172, 214, 245);

namespace {

// A light haze that starts past the middle of the field, so the far blocks soften but stay clear.
constexpr float FOG_START = 26.0f;
constexpr float FOG_END = 95.0f;
const QColor FOG_COLOR(196, 224, 246);
const QColor AMBIENT_COLOR(226, 238, 255);
constexpr float AMBIENT_ENERGY = 0.68f;

// A high, slightly warm sun from behind the penguins' side, so the faces towards their
// spawn are lit and the walls cast their shading sideways.
const QVector3D SUN_DIRECTION(-0.35f, -1.0f, 0.45f);
const QColor SUN_COLOR(255, 250, 240);
constexpr float SUN_ENERGY = 0.5f;

// Behind and above the pivot, looking along the pivot's forward so that at pitch 0 the view
// (and the fallback aim) runs along the yaw direction; the height alone keeps the followed
// figure below the crosshair.
const QVector3D CAMERA_OFFSET(0.0f, 1.2f, -4.4f);
constexpr float CAMERA_FOV = 70.0f;

Node3D* add_group(Node3D* parent, const QString& name)
{
    auto* node = new Node3D(parent);
    node->set_name(name);
    return node;
}

}  // namespace

ArenaWorld::ArenaWorld(QObject* parent) : QObject(parent), _scene(std::make_unique<Scene3D>())
{
    build_surroundings();
    _environment = add_group(root(), QStringLiteral("Environment"));
    DefaultMapScenery::build(_environment, _physics);
    _entities = add_group(root(), QStringLiteral("Entities"));
    _projectiles = add_group(root(), QStringLiteral("Projectiles"));
    build_camera_rig();
}

ArenaWorld::~ArenaWorld()
{
    // The nodes (and with them the bodies' boxes) go before the physics world.
    _scene.reset();
}

Node3D* ArenaWorld::root() const
{
    return _scene->root();
}

void ArenaWorld::build_surroundings()
{
    Environment3D& environment = _scene->environment();
    environment.background = SKY_COLOR;
    environment.ambient_color = AMBIENT_COLOR;
    environment.ambient_energy = AMBIENT_ENERGY;
    environment.fog_mode = Environment3D::FogMode::Linear;
    environment.fog_color = FOG_COLOR;
    environment.fog_start = FOG_START;
    environment.fog_end = FOG_END;

    auto* sun = new DirectionalLight3D(root());
    sun->set_name(QStringLiteral("Sun"));
    sun->set_direction(SUN_DIRECTION.normalized());
    sun->set_color(SUN_COLOR);
    sun->set_energy(SUN_ENERGY);
    _scene->set_light(sun);
    _sun = sun;
}

void ArenaWorld::build_camera_rig()
{
    _camera_rig = add_group(root(), QStringLiteral("CameraRig"));
    _camera_pitch = add_group(_camera_rig, QStringLiteral("CameraPitch"));
    _camera_pitch->set_position({0.0f, CAMERA_PIVOT_HEIGHT, 0.0f});

    auto* camera = new Camera3D(_camera_pitch);
    camera->set_name(QStringLiteral("Camera3D"));
    camera->set_position(CAMERA_OFFSET);
    camera->set_fov(CAMERA_FOV);
    _scene->set_camera(camera);
    _camera = camera;
}

void ArenaWorld::set_camera_yaw(float degrees)
{
    _camera_rig->set_rotation_degrees({0.0f, degrees, 0.0f});
}

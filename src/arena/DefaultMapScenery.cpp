#include "arena/DefaultMapScenery.h"

#include "arena/StaticBody.h"
#include "arena/sim/DefaultMap.h"
#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"

#include <QColor>
#include <QString>
#include <QVector2D>

namespace {

const QColor SNOW_GROUND(214, 230, 250);
const QColor SNOWBANK(246, 250, 255);
const QColor CENTRE_ICE(120, 186, 236);
const QColor CORNER_ICE(176, 218, 246);
const QColor WALL_SNOW(228, 238, 250);
const QColor SNOW_CAP(250, 252, 255);

// The ground body reaches well past the play area so that a ray aimed over the edge still meets it.
const QVector3D GROUND_HALF_EXTENTS(32.0f, 0.5f, 24.0f);
const QVector2D GROUND_PLANE_SIZE(64.0f, 48.0f);

// Each block wears a cap of fresh snow a little wider than itself.
constexpr float CAP_HEIGHT = 0.14f;
constexpr float CAP_OVERHANG = 0.06f;

// Low banks ring the snowfield. They stand this far outside the play area (where the movement
// rules clamp), beyond the farthest the camera gets behind a player at the edge (4.4 m behind and
// a little above): a camera standing behind a bank would see its bright top across the bottom of
// the view, as it did at the spawn points 1.2 m from the edge.
constexpr float BANK_SETBACK = 4.8f;
constexpr float BANK_HEIGHT = 0.7f;
constexpr float BANK_DEPTH = 1.2f;

QColor block_color(ObstacleKind kind)
{
    switch (kind) {
    case ObstacleKind::CentreBlock:
        return CENTRE_ICE;
    case ObstacleKind::CornerBlock:
        return CORNER_ICE;
    case ObstacleKind::Wall:
        return WALL_SNOW;
    }
    return WALL_SNOW;
}

MeshInstance3D* add_mesh(Node3D* parent, const QString& name, std::shared_ptr<const Mesh> mesh,
                         const QColor& color, const QVector3D& position)
{
    auto* node = new MeshInstance3D(std::move(mesh), Material::coloured(color), parent);
    node->set_name(name);
    node->set_position(position);
    return node;
}

void add_ground(Node3D* environment, PhysicsWorld& physics)
{
    const QVector3D centre(0.0f, -GROUND_HALF_EXTENTS.y(), 0.0f);
    auto* ground = new StaticBody(physics, centre, GROUND_HALF_EXTENTS, environment);
    ground->set_name(QStringLiteral("Ground"));
    // The body's node sits at the box's centre; the snow surface is its top face.
    add_mesh(ground, QStringLiteral("Snow"), Mesh::plane(GROUND_PLANE_SIZE), SNOW_GROUND,
             {0.0f, GROUND_HALF_EXTENTS.y(), 0.0f});
}

void add_obstacle(Node3D* environment, PhysicsWorld& physics, const MapObstacle& block, int row)
{
    auto* body = new StaticBody(physics, block.center(), block.half_extents(), environment);
    body->set_name(DefaultMapScenery::obstacle_body_name(row));
    const QVector3D size = block.half_extents() * 2.0f;
    add_mesh(body, QStringLiteral("Block"), Mesh::box(size), block_color(block.kind), {});
    const QVector3D cap_size(size.x() + CAP_OVERHANG * 2.0f, CAP_HEIGHT, size.z() + CAP_OVERHANG * 2.0f);
    add_mesh(body, QStringLiteral("SnowCap"), Mesh::box(cap_size), SNOW_CAP,
             {0.0f, block.half_extents().y() - CAP_HEIGHT * 0.5f + 0.02f, 0.0f});
}

void add_snowbanks(Node3D* environment)
{
    auto* banks = new Node3D(environment);
    banks->set_name(QStringLiteral("Snowbanks"));
    const float width = DefaultMap::PLAY_MAX_X - DefaultMap::PLAY_MIN_X + (BANK_SETBACK + BANK_DEPTH) * 2.0f;
    const float depth = DefaultMap::PLAY_MAX_Z - DefaultMap::PLAY_MIN_Z + BANK_SETBACK * 2.0f;
    const float y = BANK_HEIGHT * 0.5f;
    const float off_x = DefaultMap::PLAY_MAX_X + BANK_SETBACK + BANK_DEPTH * 0.5f;
    const float off_z = DefaultMap::PLAY_MAX_Z + BANK_SETBACK + BANK_DEPTH * 0.5f;
    const auto along_x = Mesh::box({width, BANK_HEIGHT, BANK_DEPTH});
    const auto along_z = Mesh::box({BANK_DEPTH, BANK_HEIGHT, depth});
    add_mesh(banks, QStringLiteral("North"), along_x, SNOWBANK, {0.0f, y, off_z});
    add_mesh(banks, QStringLiteral("South"), along_x, SNOWBANK, {0.0f, y, -off_z});
    add_mesh(banks, QStringLiteral("East"), along_z, SNOWBANK, {off_x, y, 0.0f});
    add_mesh(banks, QStringLiteral("West"), along_z, SNOWBANK, {-off_x, y, 0.0f});
}

}  // namespace

void DefaultMapScenery::build(Node3D* environment, PhysicsWorld& physics)
{
    if (environment == nullptr) {
        return;
    }
    add_ground(environment, physics);
    int row = 0;
    for (const MapObstacle& block : DefaultMap::OBSTACLES) {
        add_obstacle(environment, physics, block, row++);
    }
    add_snowbanks(environment);
}

QString DefaultMapScenery::obstacle_body_name(int row)
{
    if (row < 0 || size_t(row) >= DefaultMap::OBSTACLES.size()) {
        return QStringLiteral("Block%1").arg(row + 1);
    }
    const ObstacleKind kind = DefaultMap::OBSTACLES.at(size_t(row)).kind;
    // Numbered within their kind, in table order.
    int number = 0;
    for (int i = 0; i <= row; ++i) {
        number += DefaultMap::OBSTACLES.at(size_t(i)).kind == kind ? 1 : 0;
    }
    switch (kind) {
    case ObstacleKind::CentreBlock:
        return QStringLiteral("CentreBlock");
    case ObstacleKind::CornerBlock:
        return QStringLiteral("CornerBlock%1").arg(number);
    case ObstacleKind::Wall:
        return QStringLiteral("Wall%1").arg(number);
    }
    return QStringLiteral("Block%1").arg(row + 1);
}

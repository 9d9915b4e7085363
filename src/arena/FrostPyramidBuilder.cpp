#include "arena/FrostPyramidBuilder.h"

#include "arena/MapPieces.h"
#include "arena/PurpleSnowballPickup.h"
#include "arena/SnowmanBuilder.h"
#include "arena/components/MeshParts.h"
#include "arena/sim/MapSolids.h"
#include "engine/render3d/Mesh.h"

namespace {

const QColor STAIR_ICE(96, 156, 214);
const QColor CURB_BLUE(30, 70, 150);
const QColor TORCH_CYAN(90, 235, 255);
const QColor RIVER_BLUE(80, 160, 225, 200);

// The columns and torches are cylinders; their bodies are the boxes around them.
std::shared_ptr<const Mesh> mesh_for(const SolidBox& box)
{
    if (box.name == QLatin1String("AltarColumn")) {
        return Mesh::cylinder(0.18f, 0.24f, box.size.y());
    }
    if (box.name == QLatin1String("StairTorch")) {
        return Mesh::cylinder(0.22f, 0.3f, box.size.y());
    }
    return nullptr;
}

}  // namespace

MapBuildResult FrostPyramidBuilder::build_pyramid_nodes(Node3D* parent, PhysicsWorld& physics)
{
    MapBuildResult result;
    if (parent == nullptr) {
        return result;
    }
    auto* root = new Node3D(parent);
    root->set_name(QString::fromLatin1(ROOT_NAME));
    result.root = root;

    for (const SolidBox& box : MapSolids::static_boxes(MapKind::FrostPyramid)) {
        // The torches glow cyan rather than wear the ice of their look.
        const bool torch = box.name == QLatin1String("StairTorch");
        MapPieces::add_solid(root, physics, box, mesh_for(box),
                             torch ? std::optional(MapPieces::glowing(TORCH_CYAN, 0.9f)) : std::nullopt);
    }
    add_base_trim(root);
    add_stairways(root);
    add_river(root, result);

    PurpleSnowballPickup* pickup =
        PurpleSnowballPickup::create(PICKUP_POSITION, PICKUP_RESPAWN_SECONDS, PICKUP_AMMO);
    pickup->set_name(QStringLiteral("PurpleSnowballPickup"));
    root->add_child(pickup);
    result.purple_pickup = pickup;

    Node3D* snowman = SnowmanBuilder::create_snowman(SNOWMAN_POSITION, SNOWMAN_YAW_DEGREES);
    root->add_child(snowman);
    return result;
}

// A low border just outside the base, open at the four stairways.
void FrostPyramidBuilder::add_base_trim(Node3D* root)
{
    const Material trim = MapPieces::material(SolidLook::DarkIce);
    const auto along_x = Mesh::box({7.2f, 0.14f, 0.6f});
    const auto along_z = Mesh::box({0.6f, 0.14f, 7.2f});
    for (const float a : {-6.3f, 6.3f}) {
        for (const float b : {-10.3f, 10.3f}) {
            MeshParts::add(root, QStringLiteral("BaseTrim"), along_x, trim, {a, 0.07f, b});
            MeshParts::add(root, QStringLiteral("BaseTrim"), along_z, trim, {b, 0.07f, a});
        }
    }
}

// Four slabs from the foot of each side up to the summit, each with a curb along both edges.
void FrostPyramidBuilder::add_stairways(Node3D* root)
{
    const auto slab = Mesh::box({5.2f, 0.35f, 9.4f});
    const auto curb = Mesh::box({0.3f, 0.55f, 9.4f});
    const Material slab_ice = MapPieces::glowing(STAIR_ICE, 0.06f);
    const Material curb_blue = Material::coloured(CURB_BLUE);
    struct Side {
        QVector3D position;
        float yaw;
        float tilt;
    };
    // A positive turn about x lowers the slab's +z end, which lies outward on the +z side.
    const Side sides[] = {
        {{0.0f, 2.05f, 6.35f}, 0.0f, STAIR_TILT_DEGREES},
        {{0.0f, 2.05f, -6.35f}, 0.0f, -STAIR_TILT_DEGREES},
        {{6.35f, 2.05f, 0.0f}, 90.0f, STAIR_TILT_DEGREES},
        {{-6.35f, 2.05f, 0.0f}, 90.0f, -STAIR_TILT_DEGREES},
    };
    for (const Side& side : sides) {
        auto* stairway = new Node3D(root);
        stairway->set_name(QStringLiteral("Stairway"));
        stairway->set_position(side.position);
        stairway->set_rotation_degrees({side.tilt, side.yaw, 0.0f});
        MeshParts::add(stairway, QStringLiteral("Slab"), slab, slab_ice, {});
        for (const float x : {-2.75f, 2.75f}) {
            MeshParts::add(stairway, QStringLiteral("Curb"), curb, curb_blue, {x, 0.15f, 0.0f});
        }
    }
}

// The river along the +x side is a look only: its ground is the floor's, and it has no current.
void FrostPyramidBuilder::add_river(Node3D* root, MapBuildResult& result)
{
    MeshInstance3D* river = MeshParts::add(root, QStringLiteral("River"), Mesh::box({5.8f, 0.04f, 34.0f}),
                                           Material::coloured(RIVER_BLUE), {16.5f, 0.02f, 0.0f});
    result.water_mesh = river;
}

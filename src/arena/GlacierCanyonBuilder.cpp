/*
 * Builds the canyon's nodes once and then moves them frame by frame. Solid pieces come from the
 * MapSolids lists; those named as bridge parts are skipped in the general pass and made by
 * _build_bridge instead. Water and boats go into the returned MapBuildResult, the only link
 * between building and animate(), since nothing is stored here. The boats are all made at the
 * origin, so they overlap until animate() first places them.
 */
#include "arena/GlacierCanyonBuilder.h"

#include "arena/FlowingWater.h"
#include "arena/MapPieces.h"
#include "arena/SnowmanBuilder.h"
#include "arena/StaticBody.h"
#include "arena/components/MeshParts.h"
#include "arena/sim/GlacierCanyon.h"
#include "arena/sim/GlacierCanyonRules.h"
#include "arena/sim/MapSolids.h"
#include "engine/render3d/Mesh.h"

#include <QStringList>


namespace {

// The alpha is cut to a whole number: 0.82 * 255 = 209.1 gives 209.
const QColor WATER_BLUE(70, 150, 215, int(GlacierCanyonBuilder::WATER_OPACITY * 255.0f));
const QColor FOAM_WHITE(248, 252, 255);
const QColor LANTERN_YELLOW(255, 206, 110);

// The pieces MapSolids lists for a bridge; the builder keeps each bridge's pieces under one node.
const QStringList BRIDGE_PIECES = {QStringLiteral("Deck"), QStringLiteral("Curb"), QStringLiteral("Post"),
                                   QStringLiteral("Pillar")};

// Nine planks across each deck, from z = -3.4 to 3.4.
constexpr int PLANK_COUNT = 9;
// The last plank, i = 8, lands at -3.4 + 8 * 0.85 = 3.4, so count, start and step must change
// together to keep the row centred on z = 0.
constexpr float PLANK_FIRST_Z = -3.4f;
constexpr float PLANK_STEP_Z = 0.85f;

}  // namespace

MapBuildResult GlacierCanyonBuilder::build_canyon_nodes(Node3D* parent, PhysicsWorld& physics)
{
    MapBuildResult result;
    if (parent == nullptr) {
        // This empty result reports is_built() as false, so MapEnvironment::sync tries again the
        // next time it is asked for the canyon.
        return result;
    }
    auto* root = new Node3D(parent);
    root->set_name(QString::fromLatin1(ROOT_NAME));
    result.root = root;

    for (const SolidBox& box : MapSolids::static_boxes(MapKind::GlacierCanyon)) {
        // A bridge part let through here would get a second body in the same place from
        // _build_bridge.
        if (!BRIDGE_PIECES.contains(box.name)) {
            MapPieces::add_solid(root, physics, box);
        }
    }
    for (const float bridge_x : GlacierCanyon::BRIDGE_X) {
        _build_bridge(root, bridge_x, physics);
    }

    auto* water = new FlowingWater({50.0f, 0.05f, 7.6f}, WATER_BLUE, root);
    water->set_name(QStringLiteral("RiverWater"));
    water->set_position({0.0f, GlacierCanyon::WATER_Y, 0.0f});
    result.water_mesh = water;

    MeshParts::add(root, QStringLiteral("WaterfallFoam"), Mesh::box({1.2f, 0.2f, 7.6f}),
                   MapPieces::glowing(FOAM_WHITE, 0.2f), {23.5f, GlacierCanyon::WATER_Y, 0.0f});

    for (int i = 0; i < GlacierCanyon::BOAT_COUNT; ++i) {
        // The position in this list is the index animate() hands to get_boat_x.
        result.boats.emplace_back(_build_boat(root, physics));
    }

    Node3D* snowman = SnowmanBuilder::create_snowman(SNOWMAN_POSITION, SNOWMAN_YAW_DEGREES);
    root->add_child(snowman);
    return result;
}

void GlacierCanyonBuilder::animate(const MapBuildResult& canyon, double time, double delta)
{
    for (size_t i = 0; i < canyon.boats.size(); ++i) {
        Node3D* boat = canyon.boats[i];
        if (!boat) {
            continue;
        }
        // The x comes from the absolute time, not from the last position, so a skipped frame
        // leaves no lasting error; the water below adds up deltas instead.
        boat->set_position({GlacierCanyonRules::get_boat_x(int(i), time), 0.0f, 0.0f});
        for (Node3D* child : boat->child_nodes()) {
            // The body must follow after its boat has been placed; the lantern is no StaticBody
            // and is passed over.
            if (auto* body = qobject_cast<StaticBody*>(child)) {
                body->follow_node();
            }
        }
    }
    if (auto* water = qobject_cast<FlowingWater*>(canyon.water_mesh.data())) {
        water->set_texture_offset_x(water->texture_offset_x() + WATER_FLOW_PER_SECOND * float(delta));
    }
}

// One node per bridge, named "Bridge_-9" or "Bridge_9", holding the deck, curbs, posts and
// pillars as bodies and the planks as looks.
Node3D* GlacierCanyonBuilder::_build_bridge(Node3D* parent, float pos_x, PhysicsWorld& physics)
{
    auto* bridge = new Node3D(parent);
    bridge->set_name(QStringLiteral("Bridge_%1").arg(double(pos_x), 0, 'f', 0));
    for (const SolidBox& box : MapSolids::canyon_bridge(pos_x)) {
        MapPieces::add_solid(bridge, physics, box);
    }
    const auto plank = Mesh::box({3.4f, 0.02f, 0.18f});
    const Material plank_wood = MapPieces::material(SolidLook::LightWood);
    for (int i = 0; i < PLANK_COUNT; ++i) {
        MeshParts::add(bridge, QStringLiteral("Plank"), plank, plank_wood,
                       {pos_x, 0.025f, PLANK_FIRST_Z + PLANK_STEP_Z * float(i)});
    }
    return bridge;
}

// A "MovingBoat" at the origin: hull, deck and a lantern at the end that leads downstream, and
// one body for hull and deck together.
Node3D* GlacierCanyonBuilder::_build_boat(Node3D* parent, PhysicsWorld& physics)
{
    auto* boat = new Node3D(parent);
    boat->set_name(QStringLiteral("MovingBoat"));
    const SolidBox hull_box = MapSolids::boat_box();
    auto* body = new StaticBody(physics, hull_box.center, hull_box.half_extents(), boat);
    body->set_name(hull_box.name);
    // Hull and deck hang under the body, which stands at the box's centre, so that centre is
    // subtracted to keep their heights in the boat's own space: the hull's middle ends up at y =
    // -0.65. The lantern hangs on the boat itself and needs no shift.
    const QVector3D body_offset = hull_box.center;
    MeshParts::add(body, QStringLiteral("Hull"), Mesh::box({3.4f, 0.32f, 2.5f}),
                   MapPieces::material(SolidLook::DarkWood), QVector3D(0.0f, -0.65f, 0.0f) - body_offset);
    MeshParts::add(body, QStringLiteral("Deck"), Mesh::box({3.2f, 0.08f, 2.3f}),
                   MapPieces::material(SolidLook::LightWood),
                   QVector3D(0.0f, GlacierCanyon::BOAT_DECK_Y, 0.0f) - body_offset);
    MeshParts::add(boat, QStringLiteral("Lantern"), Mesh::box({0.22f, 0.22f, 0.22f}),
                   MapPieces::glowing(LANTERN_YELLOW, 1.2f), {1.45f, -0.3f, 0.0f});
    return boat;
}

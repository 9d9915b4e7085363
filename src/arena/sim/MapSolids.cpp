/*
 * Lists the solid boxes of each map as a name, a centre, a full size and a look. static_boxes
 * starts with an empty list and lets one builder per map fill it, from fixed measures and from the
 * map's own obstacle tables. Boats are left out of that list because they move; boat_box and
 * boat_count describe them for a caller that places them itself.
 */
#include "arena/sim/MapSolids.h"

#include "arena/sim/DefaultMap.h"
#include "arena/sim/FrostPyramid.h"
#include "arena/sim/GlacierCanyon.h"


namespace {

// The default map's ground reaches well past the play area so that a ray aimed over the edge
// still meets it.
const SolidBox DEFAULT_GROUND{QStringLiteral("Ground"), {0.0f, -0.5f, 0.0f}, {64.0f, 1.0f, 48.0f}, SolidLook::Snow};

// The canyon's boats: a hull with a deck on top; the deck's top is the deck height of the rules.
constexpr float BOAT_HULL_LENGTH = 3.4f;
constexpr float BOAT_HULL_WIDTH = 2.5f;
// The hull's box runs between these two heights, both below the banks, whose tops lie at 0.
constexpr float BOAT_BOTTOM_Y = -0.81f;
constexpr float BOAT_TOP_Y = -0.41f;

// `size` is the whole length along each axis, not half of it.
SolidBox box(const QString& name, const QVector3D& center, const QVector3D& size, SolidLook look)
{
    return SolidBox{name, center, size, look};
}

// Doubles the half extents, since a box is given by its full size.
SolidBox obstacle_box(const QString& name, const MapObstacle& block, SolidLook look)
{
    return box(name, block.center(), block.half_extents() * 2.0f, look);
}

void add_default_map(std::vector<SolidBox>& boxes)
{
    boxes.push_back(DEFAULT_GROUND);
    // Numbers follow the table's order from 1, so reordering the table renames the blocks.
    int row = 1;
    for (const MapObstacle& block : DefaultMap::OBSTACLES) {
        boxes.push_back(obstacle_box(QStringLiteral("Block%1").arg(row++), block, SolidLook::Ice));
    }
}

void add_pyramid(std::vector<SolidBox>& boxes)
{
    using Pyramid = FrostPyramid;
    boxes.push_back(box(QStringLiteral("SnowFloor"), {0.0f, -0.2f, 0.0f}, {44.0f, 0.4f, 34.0f}, SolidLook::Snow));
    for (int s = 0; s < Pyramid::STEP_COUNT; ++s) {
        // tier_outer is measured from the middle, so the full side is twice that. Each tier is a
        // slab one step high, and its centre rises by the same step, so the slabs stack without
        // gaps or overlap.
        const float side = 2.0f * Pyramid::tier_outer(s);
        boxes.push_back(box(QStringLiteral("Tier%1").arg(s), {0.0f, Pyramid::STEP_HEIGHT * float(s) + 0.3f, 0.0f},
                            {side, Pyramid::STEP_HEIGHT, side}, SolidLook::Ice));
    }
    boxes.push_back(box(QStringLiteral("Altar"), {0.0f, 4.3f, 0.0f}, {4.2f, 0.2f, 4.2f}, SolidLook::Gold));
    for (const float x : {-1.7f, 1.7f}) {
        for (const float z : {-1.7f, 1.7f}) {
            // The columns run from 4.3 to 5.9, so their feet sink 0.1 into the altar, whose top is
            // at 4.4.
            boxes.push_back(box(QStringLiteral("AltarColumn"), {x, 5.1f, z}, {0.48f, 1.6f, 0.48f}, SolidLook::Gold));
        }
    }
    // Two torches at the foot of each stairway, one on each side of it.
    for (const float side : {-1.0f, 1.0f}) {
        for (const float foot : {-10.5f, 10.5f}) {
            // The first torch flanks the stairways along z; the second swaps x and z for those
            // along x.
            boxes.push_back(box(QStringLiteral("StairTorch"), {3.1f * side, 0.8f, foot}, {0.6f, 1.6f, 0.6f},
                                SolidLook::DarkIce));
            boxes.push_back(box(QStringLiteral("StairTorch"), {foot, 0.8f, 3.1f * side}, {0.6f, 1.6f, 0.6f},
                                SolidLook::DarkIce));
        }
    }
    for (const float z : {-6.0f, 6.0f}) {
        // The bridge's top lies at 0.08, barely above the snow floor at 0.
        boxes.push_back(box(QStringLiteral("RiverBridge"), {16.5f, 0.04f, z}, {6.4f, 0.08f, 4.6f}, SolidLook::LightWood));
    }
    int row = 1;
    for (const MapObstacle& block : Pyramid::PYRAMID_OBSTACLES) {
        boxes.push_back(obstacle_box(QStringLiteral("Block%1").arg(row++), block, SolidLook::DarkIce));
    }
    for (const float z : {-16.0f, 16.0f}) {
        boxes.push_back(box(QStringLiteral("BoundaryWall"), {0.0f, 0.35f, z}, {44.0f, 0.7f, 0.8f}, SolidLook::Wall));
    }
    for (const float x : {-21.0f, 21.0f}) {
        boxes.push_back(box(QStringLiteral("BoundaryWall"), {x, 0.35f, 0.0f}, {0.8f, 0.7f, 34.0f}, SolidLook::Wall));
    }
}

void add_canyon(std::vector<SolidBox>& boxes)
{
    boxes.push_back(box(QStringLiteral("NorthBank"), {0.0f, -0.3f, -9.9f}, {48.0f, 0.6f, 12.6f}, SolidLook::Snow));
    boxes.push_back(box(QStringLiteral("SouthBank"), {0.0f, -0.3f, 9.9f}, {48.0f, 0.6f, 12.6f}, SolidLook::Snow));
    // Top at -1.6. With a width of 7.6 the bed reaches 0.2 under the edge of each bank.
    boxes.push_back(box(QStringLiteral("Riverbed"), {0.0f, -1.8f, 0.0f}, {50.0f, 0.4f, 7.6f}, SolidLook::Rock));
    for (const float bridge : GlacierCanyon::BRIDGE_X) {
        const std::vector<SolidBox> parts = MapSolids::canyon_bridge(bridge);
        boxes.insert(boxes.end(), parts.begin(), parts.end());
    }
    int row = 1;
    for (const GlacierCanyon::Rock& rock : GlacierCanyon::CANYON_OBSTACLES) {
        // Rocks give edges and a height, so the centre lies at half the height and the rock stands
        // on the bank at 0.
        const QVector3D center((rock.min_x + rock.max_x) * 0.5f, rock.height * 0.5f, (rock.min_z + rock.max_z) * 0.5f);
        const QVector3D size(rock.max_x - rock.min_x, rock.height, rock.max_z - rock.min_z);
        boxes.push_back(box(QStringLiteral("CoverRock%1").arg(row++), center, size, SolidLook::Ice));
    }
    for (const float z : {-16.2f, 16.2f}) {
        boxes.push_back(box(QStringLiteral("Wall"), {0.0f, 0.35f, z}, {49.0f, 0.7f, 0.6f}, SolidLook::Wall));
    }
    // The ends of the banks are walled; the river's ends stay open.
    for (const float x : {-24.2f, 24.2f}) {
        // Each piece is 12 long around z = 10 or -10, covering 4 to 16 on its side, so the 8
        // metres between them have no wall.
        for (const float z : {-10.0f, 10.0f}) {
            boxes.push_back(box(QStringLiteral("Wall"), {x, 0.35f, z}, {0.6f, 0.7f, 12.0f}, SolidLook::Wall));
        }
    }
}

}  // namespace

// Returns a new list on each call, which the caller may extend or change.
std::vector<SolidBox> MapSolids::static_boxes(MapKind kind)
{
    std::vector<SolidBox> boxes;
    switch (kind) {
    case MapKind::DazudozizArena:
        add_default_map(boxes);
        break;
    case MapKind::FrostPyramid:
        add_pyramid(boxes);
        break;
    case MapKind::GlacierCanyon:
        add_canyon(boxes);
        break;
    }
    return boxes;
}

// The hull at x = 0 in the middle of the river. The caller adds the boat's x to the centre; y and
// z already fit. Its height is -0.41 - (-0.81) = 0.4, around a centre at -0.61.
SolidBox MapSolids::boat_box()
{
    return box(QStringLiteral("BoatHull"), {0.0f, (BOAT_BOTTOM_Y + BOAT_TOP_Y) * 0.5f, 0.0f},
               {BOAT_HULL_LENGTH, BOAT_TOP_Y - BOAT_BOTTOM_Y, BOAT_HULL_WIDTH}, SolidLook::DarkWood);
}

// Zero on the other maps, so a loop over the boats does nothing there.
int MapSolids::boat_count(MapKind kind)
{
    return kind == MapKind::GlacierCanyon ? GlacierCanyon::BOAT_COUNT : 0;
}

// One bridge across the river, with `pos_x` as its middle line. Its parts have the same names on
// every bridge, so a name alone does not tell two bridges apart.
std::vector<SolidBox> MapSolids::canyon_bridge(float pos_x)
{
    std::vector<SolidBox> parts;
    // At 8 long the deck rests 0.4 on each bank, and its top at 0.02 is nearly level with them.
    parts.push_back(box(QStringLiteral("Deck"), {pos_x, -0.06f, 0.0f}, {3.6f, 0.16f, 8.0f}, SolidLook::LightWood));
    for (const float side : {-1.68f, 1.68f}) {
        parts.push_back(box(QStringLiteral("Curb"), {pos_x + side, 0.12f, 0.0f}, {0.22f, 0.24f, 8.0f},
                            SolidLook::DarkWood));
        for (const float z : {-3.8f, 0.0f, 3.8f}) {
            parts.push_back(box(QStringLiteral("Post"), {pos_x + side, 0.25f, z}, {0.28f, 0.5f, 0.28f},
                                SolidLook::DarkWood));
        }
    }
    for (const float side : {-1.5f, 1.5f}) {
        for (const float z : {-3.6f, 3.6f}) {
            // Pillars run from -1.85 to -0.05, so they end inside the riverbed below and inside
            // the deck above, with no gap at either end.
            parts.push_back(box(QStringLiteral("Pillar"), {pos_x + side, -0.95f, z}, {0.35f, 1.8f, 0.35f},
                                SolidLook::DarkWood));
        }
    }
    return parts;
}

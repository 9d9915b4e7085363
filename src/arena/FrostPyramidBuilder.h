#pragma once
// Builds the map "Frost Pyramid": the snowfield, the stepped pyramid with its stairways and summit
// altar, the purple-snowball pickup, the river strip with its bridges, the blocks and the wall.

#include "arena/MapBuildResult.h"

#include <QVector3D>

class Node3D;
class PhysicsWorld;

// The pyramid's rules (ground and push-out) are FrostPyramidRules in the simulation library; this
// class makes what is seen and, for every solid of MapSolids, a static body that the aim ray and
// the snowballs meet. The tilted stair slabs are no boxes: the ground rules' ramp under them ends
// a ball that comes down on them.
class FrostPyramidBuilder {
public:
    FrostPyramidBuilder() = delete;

    static constexpr const char* ROOT_NAME = "FrostPyramidMapRoot";
    static constexpr QVector3D PICKUP_POSITION{0.0f, 4.4f, 0.0f};
    static constexpr float PICKUP_RESPAWN_SECONDS = 45.0f;
    static constexpr int PICKUP_AMMO = 10;
    static constexpr QVector3D SNOWMAN_POSITION{-13.5f, 0.0f, 8.5f};
    static constexpr float SNOWMAN_YAW_DEGREES = 45.0f;
    // The stair slabs rise at this angle from the foot of each side to the summit.
    static constexpr float STAIR_TILT_DEGREES = 26.8f;

    // Builds the map under `parent` (at the world's origin) and returns its nodes.
    static MapBuildResult build_pyramid_nodes(Node3D* parent, PhysicsWorld& physics);

private:
    static void add_base_trim(Node3D* root);
    static void add_stairways(Node3D* root);
    static void add_river(Node3D* root, MapBuildResult& result);
};

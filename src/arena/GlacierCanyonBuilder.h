#pragma once
// Builds the map "Glacier Canyon": banks, river, bridges, boats, rocks, walls, foam and its snowman.

#include "arena/MapBuildResult.h"

#include <QVector3D>


class Node3D;
class PhysicsWorld;

// The canyon's rules (ground, drift, boats over time, push-out) are GlacierCanyonRules in the
// simulation library; this class makes what is seen and what the aim ray and the snowballs meet.
// Every solid piece of MapSolids becomes a static body, the boats' bodies included; those move
// with their boat (StaticBody::follow_node after each placement).
class GlacierCanyonBuilder {
public:
    GlacierCanyonBuilder() = delete;

    static constexpr const char* ROOT_NAME = "GlacierCanyonMapRoot";
    static constexpr QVector3D SNOWMAN_POSITION{-14.0f, 0.0f, 9.5f};
    static constexpr float SNOWMAN_YAW_DEGREES = 35.0f;
    static constexpr float WATER_OPACITY = 0.82f;
    // How fast the water's texture offset grows, per second.
    static constexpr float WATER_FLOW_PER_SECOND = 0.4f;

    // Builds the map under `parent` (at the world's origin) and returns its nodes.
    static MapBuildResult build_canyon_nodes(Node3D* parent, PhysicsWorld& physics);

    // Puts boat i at (get_boat_x(i, time), 0, 0) with its body, and lets the water flow on by
    // `delta` seconds: what every user of the result does each frame while the map is shown.
    static void animate(const MapBuildResult& canyon, double time, double delta);

private:
    static Node3D* _build_bridge(Node3D* parent, float pos_x, PhysicsWorld& physics);
    static Node3D* _build_boat(Node3D* parent, PhysicsWorld& physics);
};

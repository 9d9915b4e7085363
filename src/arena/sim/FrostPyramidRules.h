#pragma once
// The pyramid's movement rules: the ground of its tiers, stairways, summit and blocks, and the push-out.

#include <QVector3D>

// Plain functions over FrostPyramid's tables, so the own player's step, its replay and the peer
// server move players alike. A tier blocks a player whose feet are more than 0.35 below its top,
// so tiers are climbed by jumping; the stairway corridors can be walked up to the summit.
class FrostPyramidRules {
public:
    static constexpr float PLAYER_RADIUS = 0.35f;

    // abs_x and abs_z are |x| and |z|: true on the whole of both strips along the axes.
    static bool is_in_stair_corridor(float abs_x, float abs_z);
    static float get_pyramid_ground_height(const QVector3D& pos);
    // Horizontally only; y comes back unchanged.
    static QVector3D resolve_pyramid_collision(const QVector3D& pos, float radius = PLAYER_RADIUS);
};

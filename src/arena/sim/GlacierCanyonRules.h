#pragma once
// The canyon's movement rules: the boats over match time, ground height, the river's drift, push-out.

#include <QVector3D>

// Plain functions over GlacierCanyon's tables, so the own player's step, its replay and the peer
// server move players alike. `time` is match time in seconds (the canyon clock): the boats move,
// so every query but the push-out depends on it.
class GlacierCanyonRules {
public:
    static constexpr float PLAYER_RADIUS = 0.35f;

    // The x of boat `index`'s centre: every boat runs from -26 to +26 at 4 m/s and starts again.
    static float get_boat_x(int index, double time);
    static bool is_on_boat(const QVector3D& pos, double time);
    // The height of the surface under the position: a bridge, a bank (or a rock on it), a boat's
    // deck, else the water.
    static float get_canyon_ground_height(const QVector3D& pos, double time);
    // The speed along +x (m/s) at which the river carries the position.
    static float get_river_current_drift(const QVector3D& pos, double time);
    // The position moved out of the rocks, held on a bridge by its rails and kept inside the map;
    // horizontally only.
    static QVector3D resolve_canyon_collision(const QVector3D& pos, float radius = PLAYER_RADIUS);

private:
    static bool over_bridge(float x);
};

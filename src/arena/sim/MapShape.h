#pragma once
// The solid shape of the map a player moves on: ground height, push-out and the river's drift.

#include <QVector3D>

// The own player's step, its replay and the peer server move players through this, so each map
// only has to answer three questions. A map with a moving part (the canyon's river and boats)
// reads its own clock, so every caller sees the same moment of it.
class MapShape {
public:
    virtual ~MapShape() = default;

    // The height a player standing at pos (feet) would stand on.
    virtual float ground_height(const QVector3D& pos) const = 0;
    // Moves a standing cylinder of `radius` out of the map's solids; y comes back unchanged.
    virtual QVector3D push_out(const QVector3D& pos, float radius) const = 0;
    // Sideways speed (m/s along x) the river gives a player at pos; 0 on maps without one.
    virtual float river_drift(const QVector3D& pos) const
    {
        (void)pos;
        return 0.0f;
    }
};

#pragma once
// The rules of the map a room plays on, chosen by its map flags: ground, push-out and the river's drift.

#include "arena/sim/MapFlags.h"
#include "arena/sim/MapShape.h"

// Ground height and push-out follow the map kind; the river's drift applies whenever the name is
// a canyon's (a name with both a pyramid and a canyon word plays the pyramid's ground with the
// river's drift). The canyon's rules read the room's canyon clock, which its owner keeps (the
// arena from ticks and frames, the peer server from its match clock); without one it reads 0.
class RoomMapShape : public MapShape {
public:
    explicit RoomMapShape(const MapFlags& flags = {}, const double* canyon_time = nullptr);

    const MapFlags& flags() const { return _flags; }
    void set_flags(const MapFlags& flags) { _flags = flags; }
    MapKind kind() const { return _flags.kind(); }
    // Seconds of match time at which the canyon's boats are placed.
    double canyon_time() const;

    float ground_height(const QVector3D& pos) const override;
    QVector3D push_out(const QVector3D& pos, float radius) const override;
    float river_drift(const QVector3D& pos) const override;

private:
    MapFlags _flags;
    const double* _canyon_time = nullptr;
};

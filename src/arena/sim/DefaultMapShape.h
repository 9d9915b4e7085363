#pragma once
// The default map, "Dazudoziz Arena", as a MapShape: its blocks, its play area, no river.

#include "arena/sim/MapShape.h"

class DefaultMapShape : public MapShape {
public:
    float ground_height(const QVector3D& pos) const override;
    QVector3D push_out(const QVector3D& pos, float radius) const override;
};

#pragma once
// One solid piece of a map as an axis-aligned box: its name, centre, size and the look it wears.

#include <QString>
#include <QVector3D>

// What a solid piece is made of, so the scenery can give each its material.
enum class SolidLook {
    Snow,
    Ice,
    DarkIce,
    Rock,
    LightWood,
    DarkWood,
    Gold,
    Wall,
};

struct SolidBox {
    QString name;
    QVector3D center;
    // Full size along x, y and z.
    QVector3D size;
    SolidLook look = SolidLook::Snow;

    QVector3D half_extents() const { return size * 0.5f; }
};

#pragma once
// Pushes a standing cylinder out of a block's footprint: away from its nearest point, or out of
// its nearest side when the centre lies inside.

#include <QVector3D>

// Shared by the maps whose blocks push the same way. Only x and z change.
class FootprintPushOut {
public:
    // Returns pos unchanged when the cylinder of `radius` does not reach into the footprint.
    static QVector3D push_out(const QVector3D& pos, float min_x, float max_x, float min_z, float max_z,
                              float radius);
    // Puts the point `margin` outside the nearest of the four sides: x = min_x - margin,
    // x = max_x + margin, z = min_z - margin or z = max_z + margin; ties go in that order. The
    // sides are compared before the margin is added, so equal distances stay equal.
    static QVector3D onto_nearest_side(QVector3D pos, float min_x, float max_x, float min_z, float max_z,
                                       float margin = 0.0f);
};

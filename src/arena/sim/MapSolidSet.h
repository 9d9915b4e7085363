#pragma once
// A map's solid boxes as plain data, with the canyon's boats placed at match time, and the segment test a ball ends by.

#include "arena/sim/MapKind.h"
#include "arena/sim/SolidBox.h"

#include <QVector3D>

#include <vector>

// The peer server's stand-in for the arena's physics world: the same boxes (MapSolids), so a
// snowball ends in the same solids on both sides.
class MapSolidSet {
public:
    explicit MapSolidSet(MapKind kind);

    // Puts the boats where they are at `canyon_time` (seconds of match time).
    void place_boats(double canyon_time);
    // Whether the segment from `from` to `to` meets a box; a start inside a box counts.
    bool blocks(const QVector3D& from, const QVector3D& to) const;

    const std::vector<SolidBox>& boxes() const { return _boxes; }

private:
    std::vector<SolidBox> _boxes;
    // Where the boats' boxes start in _boxes.
    size_t _first_boat = 0;
};

#pragma once
// The two map flags the arena reads from a room's map name, and the map kind they choose.

#include "arena/sim/MapKind.h"

#include <QString>

// The flags are decided independently: a name holding both a pyramid word and a canyon word
// plays the Frost Pyramid, while the steps that test is_canyon alone (river drift, the canyon
// clock, spawn and drop-start distances) still apply.
struct MapFlags {
    bool is_pyramid = false;
    bool is_canyon = false;

    // is_pyramid: the name holds "pyramid", "pramit" or "piramit"; is_canyon: "canyon" or
    // "glacier"; both on the lower-cased name.
    static MapFlags from_map_name(const QString& map_name);
    // Frost Pyramid before Glacier Canyon, else Dazudoziz Arena.
    MapKind kind() const;
    // How far (m) a snowball flies straight before it drops: 24 whenever the name is a canyon's,
    // else 20 on the pyramid, else 15.
    float snowball_drop_start_distance() const;

    friend bool operator==(const MapFlags&, const MapFlags&) = default;
};

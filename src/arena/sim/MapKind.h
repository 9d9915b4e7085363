#pragma once
// Which of the three maps a room plays on; building, ground height and collision follow it.

enum class MapKind {
    DazudozizArena,
    FrostPyramid,
    GlacierCanyon,
};

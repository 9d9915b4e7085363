#pragma once
// How a snowball starts its flight: where, how fast, whose, and of which kind.

#include "rules/TeamId.h"

#include <QVector3D>

#include <cstdint>

struct SnowballLaunch {
    QVector3D start;
    QVector3D velocity;
    // The thrower's team.
    TeamId team{};
    // The client has no mega launcher, so its own shots are never mega.
    bool is_mega = false;
    bool is_purple = false;
    // Milliseconds since the program started.
    int64_t spawn_ms = 0;
};

#pragma once
// A bot's mind: where it walks next and when it throws at an enemy.

#include "arena/sim/MapShape.h"

#include <QVector2D>
#include <QVector3D>

#include <random>
#include <vector>

// A bot wanders from one random spot to the next and now and then throws at the nearest enemy in
// range. Its body moves through the same MovementStep as every player; this class only wishes.
class PeerBot {
public:
    // Bots walk a little slower than a player at full speed.
    static constexpr float WALK_WISH = 0.6f;
    static constexpr float WAYPOINT_REACHED = 1.0f;
    // A waypoint not reached in this time (walking into a wall) is given up.
    static constexpr float WAYPOINT_SECONDS = 6.0f;
    static constexpr float WAYPOINT_MIN_DISTANCE = 4.0f;
    static constexpr float WAYPOINT_MAX_DISTANCE = 12.0f;
    static constexpr float THROW_MIN_SECONDS = 2.0f;
    static constexpr float THROW_MAX_SECONDS = 4.0f;
    static constexpr float THROW_RANGE = 20.0f;

    struct Decision {
        // The wished direction on world x (x) and z (y), length at most 1.
        QVector2D wish;
        // Index into the enemies to throw at this step; -1 for none.
        int throw_at = -1;
    };

    explicit PeerBot(std::mt19937& rng);

    // One step. `enemies` are the feet of the living enemies.
    Decision think(float dt, const QVector3D& position, const std::vector<QVector3D>& enemies, const MapShape& map,
                   std::mt19937& rng);

private:
    void pick_waypoint(const QVector3D& position, const MapShape& map, std::mt19937& rng);
    static float uniform(std::mt19937& rng, float low, float high);

    QVector3D _waypoint;
    bool _has_waypoint = false;
    float _waypoint_age = 0.0f;
    float _throw_timer = 0.0f;
};

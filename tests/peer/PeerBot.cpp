/*
 * Turns a bot's position and the enemies around it into one decision per step: a direction to walk
 * and, now and then, an enemy index to throw at. Walking and throwing run on separate clocks that
 * share nothing but the caller's random generator, so a bot keeps wandering while it waits to
 * throw.
 */
#include "peer/PeerBot.h"

#include <cmath>
#include <numbers>

PeerBot::PeerBot(std::mt19937& rng) : _throw_timer(uniform(rng, THROW_MIN_SECONDS, THROW_MAX_SECONDS)) {}

PeerBot::Decision PeerBot::think(float dt, const QVector3D& position, const std::vector<QVector3D>& enemies,
                                 const MapShape& map, std::mt19937& rng)
{
    Decision decision;

    _waypoint_age += dt;
    const QVector2D to_waypoint(_waypoint.x() - position.x(), _waypoint.z() - position.z());
    if (!_has_waypoint || to_waypoint.length() < WAYPOINT_REACHED || _waypoint_age > WAYPOINT_SECONDS) {
        pick_waypoint(position, map, rng);
    }
    // Measured again because pick_waypoint may just have changed the target; a waypoint within 1 m
    // leaves the wish at zero.
    const QVector2D heading(_waypoint.x() - position.x(), _waypoint.z() - position.z());
    if (heading.length() > WAYPOINT_REACHED) {
        decision.wish = heading.normalized() * WALK_WISH;
    }

    _throw_timer -= dt;
    // The timer is redrawn even when nobody is in range, so the next look comes 2 to 4 seconds
    // later.
    if (_throw_timer <= 0.0f) {
        _throw_timer = uniform(rng, THROW_MIN_SECONDS, THROW_MAX_SECONDS);
        float nearest = THROW_RANGE;
        for (int i = 0; i < static_cast<int>(enemies.size()); ++i) {
            const float distance = (enemies[i] - position).length();
            // Starting from THROW_RANGE makes one test do both jobs: an enemy at 25 m never
            // passes, and one at 8 m replaces one at 12 m.
            if (distance <= nearest) {
                nearest = distance;
                decision.throw_at = i;
            }
        }
    }
    return decision;
}

// A spot some metres away in a random direction, moved out of any block and into the play area.
void PeerBot::pick_waypoint(const QVector3D& position, const MapShape& map, std::mt19937& rng)
{
    const float angle = uniform(rng, 0.0f, 2.0f * std::numbers::pi_v<float>);
    const float distance = uniform(rng, WAYPOINT_MIN_DISTANCE, WAYPOINT_MAX_DISTANCE);
    const QVector3D spot(position.x() + std::sin(angle) * distance, 0.0f, position.z() + std::cos(angle) * distance);
    _waypoint = map.push_out(spot, WAYPOINT_REACHED);
    _has_waypoint = true;
    _waypoint_age = 0.0f;
}

float PeerBot::uniform(std::mt19937& rng, float low, float high)
{
    return std::uniform_real_distribution<float>(low, high)(rng);
}

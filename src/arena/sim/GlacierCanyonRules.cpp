#include "arena/sim/GlacierCanyonRules.h"

#include "arena/sim/FootprintPushOut.h"
#include "arena/sim/GlacierCanyon.h"

#include <algorithm>
#include <cmath>

namespace {

using Canyon = GlacierCanyon;

// A rock's footprint counts as ground this far beyond its sides...
constexpr float ROCK_EDGE_MARGIN = 0.15f;
// ...for a body no lower than this below its top.
constexpr float ROCK_STEP_UP = 0.6f;
// From this far below a rock's top a body is above it and is not pushed.
constexpr float ROCK_ABOVE_TOP_MARGIN = 0.45f;

bool on_bank(const QVector3D& pos)
{
    return std::fabs(pos.z()) >= Canyon::RIVER_HALF_WIDTH;
}

float rock_ground_height(const QVector3D& pos)
{
    float height = 0.0f;
    for (const Canyon::Rock& rock : Canyon::CANYON_OBSTACLES) {
        const bool over = pos.x() >= rock.min_x - ROCK_EDGE_MARGIN && pos.x() <= rock.max_x + ROCK_EDGE_MARGIN &&
                          pos.z() >= rock.min_z - ROCK_EDGE_MARGIN && pos.z() <= rock.max_z + ROCK_EDGE_MARGIN;
        if (over && pos.y() >= rock.height - ROCK_STEP_UP) {
            height = std::max(height, rock.height);
        }
    }
    return height;
}

}  // namespace

float GlacierCanyonRules::get_boat_x(int index, double time)
{
    const float start = Canyon::BOAT_START_X.at(size_t(std::clamp(index, 0, Canyon::BOAT_COUNT - 1)));
    const double half_track = Canyon::BOAT_TRACK_LEN * 0.5;
    double d = std::fmod(double(start) + double(Canyon::BOAT_SPEED) * time + half_track, double(Canyon::BOAT_TRACK_LEN));
    if (d < 0.0) {
        d += Canyon::BOAT_TRACK_LEN;
    }
    return float(d - half_track);
}

bool GlacierCanyonRules::is_on_boat(const QVector3D& pos, double time)
{
    if (std::fabs(pos.z()) > Canyon::BOAT_HALF_WID) {
        return false;
    }
    if (pos.y() < Canyon::BOAT_MIN_Y || pos.y() > Canyon::BOAT_MAX_Y) {
        return false;
    }
    for (int i = 0; i < Canyon::BOAT_COUNT; ++i) {
        if (std::fabs(pos.x() - get_boat_x(i, time)) <= Canyon::BOAT_HALF_LEN) {
            return true;
        }
    }
    return false;
}

bool GlacierCanyonRules::over_bridge(float x)
{
    return std::any_of(Canyon::BRIDGE_X.begin(), Canyon::BRIDGE_X.end(), [x](float bridge) {
        return x >= bridge - Canyon::BRIDGE_HALF_WIDTH && x <= bridge + Canyon::BRIDGE_HALF_WIDTH;
    });
}

// The first rule that applies: bridge, bank, boat, water. The banks have no wall toward the
// water, so a swimmer who reaches a bank stands on it at once.
float GlacierCanyonRules::get_canyon_ground_height(const QVector3D& pos, double time)
{
    if (over_bridge(pos.x()) && std::fabs(pos.z()) <= Canyon::BRIDGE_HALF_LENGTH && pos.y() >= Canyon::BRIDGE_MIN_Y) {
        return 0.0f;
    }
    if (on_bank(pos)) {
        return rock_ground_height(pos);
    }
    if (is_on_boat(pos, time)) {
        return Canyon::BOAT_DECK_Y;
    }
    return Canyon::WATER_Y;
}

// A rider drifts with the boat, a swimmer with the water until the river's end; nothing kills.
float GlacierCanyonRules::get_river_current_drift(const QVector3D& pos, double time)
{
    if (on_bank(pos)) {
        return 0.0f;
    }
    if (over_bridge(pos.x()) && pos.y() >= Canyon::BRIDGE_MIN_Y) {
        return 0.0f;
    }
    if (is_on_boat(pos, time)) {
        return Canyon::BOAT_SPEED;
    }
    if (pos.y() < Canyon::IN_WATER_Y) {
        return pos.x() >= Canyon::DRIFT_END_X ? 0.0f : Canyon::SWIM_DRIFT;
    }
    return 0.0f;
}

QVector3D GlacierCanyonRules::resolve_canyon_collision(const QVector3D& pos, float radius)
{
    QVector3D result = pos;
    for (const Canyon::Rock& rock : Canyon::CANYON_OBSTACLES) {
        if (result.y() >= rock.height - ROCK_ABOVE_TOP_MARGIN || result.y() < rock.min_y) {
            continue;
        }
        result = FootprintPushOut::push_out(result, rock.min_x, rock.max_x, rock.min_z, rock.max_z, radius);
    }
    // The rails keep a walker on the deck; one who jumps over them or swims below is not held.
    if (std::fabs(result.z()) <= Canyon::RAIL_HALF_LENGTH && result.y() >= Canyon::BRIDGE_MIN_Y &&
        result.y() <= Canyon::RAIL_MAX_Y) {
        for (const float bridge : Canyon::BRIDGE_X) {
            const float offset = result.x() - bridge;
            if (std::fabs(offset) <= Canyon::RAIL_CATCH_HALF_WIDTH) {
                result.setX(bridge + std::clamp(offset, -Canyon::RAIL_HOLD_HALF_WIDTH, Canyon::RAIL_HOLD_HALF_WIDTH));
            }
        }
    }
    result.setX(std::clamp(result.x(), -Canyon::BOUND_X, Canyon::BOUND_X));
    result.setZ(std::clamp(result.z(), -Canyon::BOUND_Z, Canyon::BOUND_Z));
    return result;
}

#pragma once
// The data of the map "Glacier Canyon": the river, the bridges, the boats, the rocks and the bounds.

#include <array>

// Two snow banks (top at y = 0) on either side of a river along x (|z| < 3.6) whose water lies
// 1.2 m lower; two bridges cross it and three boats drift down its middle line.
struct GlacierCanyon {
    static constexpr const char* NAME = "Glacier Canyon";

    // One rock of cover: its footprint, its height, and the lowest feet height it blocks.
    struct Rock {
        float min_x = 0.0f;
        float max_x = 0.0f;
        float min_z = 0.0f;
        float max_z = 0.0f;
        float height = 0.0f;
        float min_y = 0.0f;
    };

    static constexpr float BOAT_SPEED = 4.0f;
    static constexpr float BOAT_TRACK_LEN = 52.0f;
    static constexpr float BOAT_HALF_LEN = 1.8f;
    static constexpr float BOAT_HALF_WID = 1.3f;
    static constexpr float BOAT_DECK_Y = -0.45f;
    static constexpr int BOAT_COUNT = 3;
    // Where each boat starts along x at match time 0; any index past the last starts like it.
    static constexpr std::array<float, BOAT_COUNT> BOAT_START_X{-18.0f, 0.0f, 18.0f};
    // A body counts as on a boat only between these heights.
    static constexpr float BOAT_MIN_Y = -0.9f;
    static constexpr float BOAT_MAX_Y = 0.8f;

    // The river is |z| < RIVER_HALF_WIDTH; the banks are the rest.
    static constexpr float RIVER_HALF_WIDTH = 3.6f;
    static constexpr float WATER_Y = -1.2f;
    // Swimmers drift this fast along +x until they reach DRIFT_END_X.
    static constexpr float SWIM_DRIFT = 5.5f;
    static constexpr float DRIFT_END_X = 22.8f;
    // Below this height over the river a body is in the water.
    static constexpr float IN_WATER_Y = -0.3f;

    // The bridges' walkable decks: x in either range, |z| up to BRIDGE_HALF_LENGTH.
    static constexpr std::array<float, 2> BRIDGE_X{-9.0f, 9.0f};
    static constexpr float BRIDGE_HALF_WIDTH = 1.8f;
    static constexpr float BRIDGE_HALF_LENGTH = 4.0f;
    // A body at or above this height over a bridge's range stands on it; lower, it is under it.
    static constexpr float BRIDGE_MIN_Y = -0.25f;
    // The rails hold a walker whose feet are at most this high on the deck.
    static constexpr float RAIL_MAX_Y = 0.35f;
    static constexpr float RAIL_HALF_LENGTH = 3.65f;
    // A walker within this distance of a bridge's middle along x is held...
    static constexpr float RAIL_CATCH_HALF_WIDTH = 2.2f;
    // ...to this distance from it.
    static constexpr float RAIL_HOLD_HALF_WIDTH = 1.45f;

    static constexpr float BOUND_X = 23.0f;
    static constexpr float BOUND_Z = 14.8f;

    // Team starts lie this far out on the banks.
    static constexpr float START_DISTANCE = 11.0f;

    // The push-out walks them in this order.
    static constexpr std::array<Rock, 6> CANYON_OBSTACLES{{
        {-13.5f, -10.5f, -9.5f, -6.5f, 2.2f, 0.0f},
        {-1.5f, 1.5f, -9.5f, -6.5f, 2.2f, 0.0f},
        {10.5f, 13.5f, -9.5f, -6.5f, 2.2f, 0.0f},
        {-13.5f, -10.5f, 6.5f, 9.5f, 2.2f, 0.0f},
        {-1.5f, 1.5f, 6.5f, 9.5f, 2.2f, 0.0f},
        {10.5f, 13.5f, 6.5f, 9.5f, 2.2f, 0.0f},
    }};
};

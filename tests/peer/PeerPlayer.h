#pragma once
// One player of a room on the server, a person or a bot: body, health, score and input state.

#include "peer/PeerBot.h"

#include "arena/sim/MovementState.h"
#include "engine/json/Json.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

struct PeerPlayer {
    static constexpr int FULL_HP = 100;

    QString id;
    QString name;
    int team = 1;
    // Bots have a mind; people are moved by their input messages.
    std::unique_ptr<PeerBot> bot;
    // Bots of a team stand side by side at the start, each on its own place.
    int bot_slot = 0;
    // The WebSocket client the person plays through; 0 for bots.
    int connection = 0;

    MovementState body;
    // Degrees.
    float yaw = 0.0f;
    int hp = FULL_HP;
    // Fixed steps until a dead player comes back.
    int respawn_steps = 0;
    int kills = 0;
    int deaths = 0;
    // The worn items as the player's join listed them (objects only).
    Json::JsonValue cosmetics = Json::JsonValue::array();

    // The highest input seq applied, and the client's time of that input.
    int last_seq = 0;
    std::optional<int64_t> last_input_ts;
    // Client time of the last accepted shot.
    std::optional<int64_t> last_shot_ts;
    // One entry per accepted shot, the step it left on: each lets one hit report count.
    std::deque<int64_t> shots_in_flight;

    bool is_bot() const { return bot != nullptr; }
    bool is_alive() const { return hp > 0; }
};

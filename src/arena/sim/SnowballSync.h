#pragma once
// The snowballs in flight: the own predicted shots, and the server's balls tick by tick.

#include "arena/sim/RemotePlayerSet.h"
#include "arena/sim/SnowballHost.h"
#include "arena/sim/SnowballLaunch.h"
#include "arena/sim/TickSnowball.h"

#include <QByteArray>
#include <QString>
#include <QVector3D>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

// The own shot flies the moment it leaves and waits as a prediction; the first new server ball
// that belongs to the own player takes it over, so the shot never jumps or flies twice. Every
// other server ball is made when first listed, pulled toward the server's position on each
// tick and ended when a tick no longer lists it. Balls are known to the host by a key that the
// sync hands out.
class SnowballSync {
public:
    // A prediction no server ball took over within this time is ended at the next tick.
    static constexpr int64_t PREDICTION_LIFETIME_MS = 700;
    // While no ticks arrive nothing takes predictions over or ends them, so only this many wait;
    // a further shot ends the oldest.
    static constexpr int MAX_PREDICTED_SNOWBALLS = 6;
    // A new ball of the own team this near the own character counts as the own shot.
    static constexpr float OWN_BALL_DISTANCE = 4.5f;
    // A new ball this near its thrower's character starts at that character's muzzle.
    static constexpr float OWN_MUZZLE_DISTANCE = 2.5f;
    static constexpr float REMOTE_MUZZLE_DISTANCE = 3.2f;
    // Each tick moves a known ball this part of the way to the server's position.
    static constexpr float PULL_FRACTION = 0.4f;

    struct Context {
        QString local_player_id;
        TeamId local_team = TeamId::Penguins;
        // The own character's position while it is in the scene.
        std::optional<QVector3D> own_position;
        // The remote players whose characters are in the scene, after this tick's update.
        const RemotePlayerSet* remotes = nullptr;
        // Milliseconds since the program started.
        int64_t now_ms = 0;
    };

    // The own shot: the host makes its ball at once. Returns the ball's key.
    int add_prediction(const SnowballLaunch& shot, SnowballHost& host);

    // Applies a tick's balls: expires old predictions, adopts, makes and pulls balls, and ends
    // the ones no longer listed.
    void apply_tick(const std::vector<TickSnowball>& balls, const Context& context, SnowballHost& host);

    // Forgets every ball (the arena frees the nodes itself), as on a match reset.
    void clear();

    int predicted_count() const { return static_cast<int>(_predicted_snowballs.size()); }
    int held_count() const { return static_cast<int>(_active_snowballs.size()); }
    // The key of the ball held under a server id.
    std::optional<int> key_for(const QByteArray& id) const;

private:
    struct Prediction {
        int key = 0;
        int64_t spawn_ms = 0;
    };
    struct HeldBall {
        int key = 0;
        // The last tick that listed the ball.
        uint64_t listed_in = 0;
    };

    void expire_predictions(int64_t now_ms, SnowballHost& host);
    std::optional<int> adopt_prediction(const TickSnowball& ball, SnowballHost& host);
    int spawn_server_ball(const TickSnowball& ball, const Context& context, SnowballHost& host);
    static bool is_own_ball(const TickSnowball& ball, const Context& context);

    std::deque<Prediction> _predicted_snowballs;
    // Server id (as received) to the ball.
    std::map<QByteArray, HeldBall> _active_snowballs;
    uint64_t _tick_serial = 0;
    int _next_key = 1;
};

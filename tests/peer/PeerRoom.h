#pragma once
// One room of the peer server: who is in it, and the phases of its matches one after another.

#include "peer/PeerGameOptions.h"
#include "peer/PeerMatch.h"

#include "arena/sim/InputRecord.h"
#include "arena/sim/MapSolidSet.h"
#include "arena/sim/RoomMapShape.h"
#include "engine/json/Json.h"

#include <QString>

#include <random>
#include <vector>

// A standing room waits idle until a person joins, then counts down, plays its clock, shows the
// result and starts over in the same room for as long as people stay. A quick-match room first
// gathers people for the matchmaking countdown, then fills up with bots and plays the same way.
// Every timer counts whole fixed steps, so stepping the match by hand lands on exact seconds.
class PeerRoom {
public:
    static constexpr int STEPS_PER_SECOND = 60;

    enum class Kind { Standing, Quick };
    enum class Phase { Idle, Matchmaking, Countdown, Running, Ended };

    struct JoinResult {
        bool ok = false;
        // A person new to the room, not one joining again.
        bool is_new = false;
        int team = 0;
        // Why the join failed, as the client shows it.
        QString error;
        QString message;
    };

    struct StepResult {
        // The matchmaking countdown shows another whole second.
        bool matchmaking_changed = false;
        // The gathered people now play: they are told the match starts.
        bool match_started = false;
    };

    // The room plays on the rules of the map its name chooses, as the client does.
    PeerRoom(const QString& id, const QString& name, const QString& map_name, Kind kind,
             const PeerGameOptions& options, std::mt19937& rng);

    const QString& id() const { return _id; }
    const QString& name() const { return _name; }
    const QString& map_name() const { return _map_name; }
    const RoomMapShape& map() const { return _map; }
    // Seconds of match time at which the canyon's boats stand: what the clients take from each
    // tick, 300 minus the time left.
    double canyon_time() const { return _canyon_time; }
    Kind kind() const { return _kind; }
    Phase phase() const { return _phase; }
    PeerMatch& match() { return _match; }
    const PeerMatch& match() const { return _match; }
    int max_players() const { return 2 * _options.team_size; }
    // A private room's invite code; "" for a public room.
    const QString& invite_code() const { return _invite_code; }
    void set_invite_code(const QString& code) { _invite_code = code; }

    // Adds a person, or takes a person who is already here again: a re-join rebinds the
    // connection, starts its input numbering afresh, keeps the worn items unless new ones come
    // and changes the team when asked and there is room. `team` 1 or 2 is a wish; anything else
    // takes the team with fewer people. `cosmetics` is null when the join listed none.
    JoinResult join(const QString& player_id, const QString& name, int team, const Json::JsonValue* cosmetics,
                    int connection);
    // False when the player is not here.
    bool leave(const QString& player_id);
    void apply_input(const QString& player_id, const InputRecord& input);
    bool apply_hit(const QString& shooter_id, const QString& target_id, bool is_purple);
    StepResult step();

    // The tick's clock: seconds left to play (the full length before the start, 0 after the end).
    float time_left() const;
    float start_countdown() const;
    bool has_ended() const { return _phase == Phase::Ended; }
    // "Penguins", "Seals" or "Draw" once the match has ended; "" before.
    const QString& winner() const { return _winner; }
    // Whole seconds left of the matchmaking countdown.
    int matchmaking_countdown() const;
    // The WebSocket clients of the people here.
    std::vector<int> connections() const;

private:
    int choose_team(int wished) const;
    void start_countdown_phase();
    void end_match();
    void go_idle();
    void add_join_event(const PeerPlayer& player);
    static int steps_of(double seconds);
    void follow_canyon_clock();

    QString _id;
    QString _name;
    QString _map_name;
    Kind _kind;
    const PeerGameOptions& _options;
    // Declared before the match, which plays on them.
    double _canyon_time = 0.0;
    RoomMapShape _map;
    MapSolidSet _solids;
    PeerMatch _match;
    Phase _phase = Phase::Idle;
    // Fixed steps left of the current phase.
    int _steps_left = 0;
    QString _winner;
    QString _invite_code;
};

#pragma once
// The play of one room: its players and bots, their bodies, the snowballs, hits, deaths and scores.

#include "peer/PeerGameOptions.h"
#include "peer/PeerPlayer.h"
#include "peer/PeerSnowball.h"

#include "arena/sim/InputRecord.h"
#include "arena/sim/MapSolidSet.h"
#include "arena/sim/RoomMapShape.h"
#include "arena/sim/MatchEvent.h"

#include <QString>
#include <QVector3D>

#include <memory>
#include <random>
#include <vector>

// Every body moves through the client's own MovementStep on the same map rules, so the client's
// prediction and replay agree with what the server sends back. People move when their input
// arrives, one fixed step per step the client took; bots move in the server's fixed steps.
// Hits on people's word come from their hit reports; bots' snowballs are judged here.
class PeerMatch {
public:
    static constexpr float STEP = 1.0f / 60.0f;
    static constexpr float STEP_MS = 1000.0f / 60.0f;
    // One input message stands for at most this many steps, whatever its time stamp says.
    static constexpr int MAX_STEPS_PER_INPUT = 6;
    // The client sends a routine message every second step; the first one after a join counts so.
    static constexpr int STEPS_PER_ROUTINE_INPUT = 2;
    // Shots closer together than this (client time) are not thrown; the client's cooldown is 0.75 s.
    static constexpr int64_t MIN_SHOT_INTERVAL_MS = 700;
    // A shot can be reported as a hit this long after it left.
    static constexpr float SHOT_HIT_SECONDS = 5.0f;
    // The same hit test as the client's: a player's centre stands this high above its feet...
    static constexpr float CENTRE_HEIGHT = 0.6f;
    // ...and a ball this close to it hits.
    static constexpr float HIT_RADIUS = 1.45f;
    // A reported hit takes the shooter's ball nearest the target within this distance out of the air.
    static constexpr float REPORTED_BALL_DISTANCE = 4.0f;
    // Bots miss a little: their aim turns by up to this many degrees.
    static constexpr float BOT_AIM_ERROR = 4.0f;
    // Bots stand this far apart along x at their team's start, the people in the middle.
    static constexpr float BOT_SLOT_X[] = {-3.0f, 3.0f, -9.0f, 9.0f, 0.0f};
    static constexpr int MAX_EVENTS = 200;

    // `map` and `solids` are the room's: its rules and the boxes its snowballs end in.
    PeerMatch(const PeerGameOptions& options, const RoomMapShape& map, const MapSolidSet& solids, std::mt19937& rng);

    // Players ------------------------------------------------------------------------------------
    const std::vector<std::unique_ptr<PeerPlayer>>& players() const { return _players; }
    PeerPlayer* find(const QString& id);
    const PeerPlayer* find(const QString& id) const;
    int count(int team, bool people_only) const;
    int people() const;
    int bots() const;

    // A person placed at the team's start, alive.
    PeerPlayer& add_person(const QString& id, const QString& name, int team);
    void remove(const QString& id);
    // Moves a person to the other team (the caller has checked there is room) and to its start.
    void change_team(PeerPlayer& player, int team);
    // Tops both teams up to the team size with bots, or takes bots out where people need the
    // places; with filling off, only takes them out.
    void balance_bots();
    void remove_bots();
    // The next match: scores and counts cleared, everyone alive at the start, no balls.
    void restart();

    // Play ---------------------------------------------------------------------------------------
    // Applies one input message of a person. `can_play` is false while the match holds everyone
    // back (start countdown, end phase): the seq is still acknowledged, nothing moves or throws.
    void apply_input(PeerPlayer& player, const InputRecord& input, bool can_play);
    // A person's report that its snowball hit `target_id`. Counts only for a living shooter with
    // a shot in flight and a living enemy target. True when it counted.
    bool apply_hit(PeerPlayer& shooter, const QString& target_id, bool is_purple);
    // One fixed step: bots, snowballs and respawns while `running`; bots stand while not.
    void step(bool running);
    void clear_balls() { _balls.clear(); }
    const std::vector<PeerSnowball>& balls() const { return _balls; }

    // Scores and events --------------------------------------------------------------------------
    int score(int team) const;
    void add_event(const QString& type, const QString& source, const QString& target, const QString& msg);
    std::vector<MatchEvent> take_events();
    static QString team_name(int team);

private:
    void spawn(PeerPlayer& player);
    QVector3D start_position(const PeerPlayer& player) const;
    std::vector<QVector3D> pushing_positions(const PeerPlayer& except) const;
    void step_bot(PeerPlayer& bot, bool running);
    void step_balls();
    void throw_ball(PeerPlayer& thrower, const QVector3D& velocity, bool judged_here);
    void damage(PeerPlayer& target, int amount, const QString& source_id);
    void respawn_the_dead();
    void forget_old_shots(PeerPlayer& player);
    void add_bot(int team);
    int free_bot_slot(int team) const;

    const PeerGameOptions& _options;
    const RoomMapShape& _map;
    const MapSolidSet& _solids;
    std::mt19937& _rng;
    std::vector<std::unique_ptr<PeerPlayer>> _players;
    std::vector<PeerSnowball> _balls;
    std::vector<MatchEvent> _events;
    int _score_a = 0;
    int _score_b = 0;
    int _next_ball_id = 1;
    int _next_bot_id = 1;
    // Fixed steps since the room was made; the clock of shots in flight.
    int64_t _step = 0;
};

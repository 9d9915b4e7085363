#pragma once
// The match as the arena knows it: the own player's id, the last tick's numbers and players, the start countdown, the end phase.

#include "arena/sim/TickPlayerState.h"
#include "rules/MatchRules.h"

#include <QString>

#include <vector>

struct TickMessage;

// One per arena screen, owned by it and handed by reference to the collaborators that read or
// change the match: the tick handling writes the tick's part, the match-end flow the end phase,
// the screen the rest. Everything else only reads it. The own player's team, position and facing
// live in its simulation, the camera angles in the controls, the map's flags in the map
// environment: this object keeps no copy of them.
class ArenaMatchState {
public:
    // The player's id in ticks: from NetworkManager at start, then from each join confirmation
    // that carries one.
    const QString& local_player_id() const { return _local_player_id; }
    void set_local_player_id(const QString& id) { _local_player_id = id; }

    // The last tick's scores, clock and players, read once from it; the score board shows them.
    void take_tick(const TickMessage& tick);
    int latest_score_a() const { return _score_a; }
    int latest_score_b() const { return _score_b; }
    // Seconds left in the match; the whole match before the first tick.
    double latest_time_rem() const { return _time_rem; }
    const std::vector<TickPlayerState>& latest_players() const { return _players; }

    // Seconds of the pre-match countdown from the last tick, never below 0; above 0 holds the
    // play back.
    float start_countdown() const { return _start_countdown; }
    void set_start_countdown(float seconds);

    // The 15 s end phase after a match; set and cleared by the match-end flow alone.
    bool is_match_ended() const { return _is_match_ended; }
    void set_match_ended(bool ended) { _is_match_ended = ended; }

    // A phone: decided once when the screen starts.
    bool is_phone() const { return _is_phone; }
    void set_phone(bool phone) { _is_phone = phone; }
    // Whether the player wants the touch controls shown; true until the start-up decides.
    bool mobile_controls_visible() const { return _touch_controls_shown; }
    void set_mobile_controls_visible(bool shown) { _touch_controls_shown = shown; }

    // The canyon's clock in seconds, set from each tick and run on by the frame step. The own
    // player's map rules read it through canyon_clock(), which lives as long as this object.
    double canyon_time() const { return _canyon_time; }
    const double* canyon_clock() const { return &_canyon_time; }
    void set_canyon_time(double seconds) { _canyon_time = seconds; }

private:
    QString _local_player_id;
    int _score_a = 0;
    int _score_b = 0;
    double _time_rem = MatchRules::MATCH_SECONDS;
    std::vector<TickPlayerState> _players;
    float _start_countdown = 0.0f;
    bool _is_match_ended = false;
    bool _is_phone = false;
    bool _touch_controls_shown = true;
    double _canyon_time = 0.0;
};

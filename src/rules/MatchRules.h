#pragma once
// Rules of a match that the client's screens, its simulation and its services share.

namespace MatchRules {

// A match runs for five minutes of the server's clock.
inline constexpr double MATCH_SECONDS = 300.0;

}  // namespace MatchRules

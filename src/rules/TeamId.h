#pragma once
// The two teams of a match, with the numbers the server uses for them.

enum class TeamId : int {
    Penguins = 1,
    Seals = 2,
};

// The server's number of a team.
constexpr int team_number(TeamId team)
{
    return static_cast<int>(team);
}

// Whether a number from the server names one of the two teams.
bool is_team_number(long long number);

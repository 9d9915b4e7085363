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

// The team the server names by this number. A number of neither team keeps its value, so it
// compares equal to neither (is_team_number tells such a number).
constexpr TeamId team_from_number(int number)
{
    return static_cast<TeamId>(number);
}

// Whether a number from the server names one of the two teams.
bool is_team_number(long long number);

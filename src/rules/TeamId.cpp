/*
 * Accepts just 1 and 2, compared without narrowing the long long.
 */
#include "rules/TeamId.h"

bool is_team_number(long long number)
{
    return number == team_number(TeamId::Penguins) || number == team_number(TeamId::Seals);
}

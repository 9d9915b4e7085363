#pragma once
// The room, team and invite code of a join.

#include <QString>

struct JoinRequest {
    QString room_id;
    int team = 1;
    QString invite_code;
};

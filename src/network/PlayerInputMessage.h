#pragma once
// One input message of the own player, as it goes to the server 30 times a second.

#include <QtGlobal>

struct PlayerInputMessage {
    int seq = 0;
    double mx = 0.0;
    double mz = 0.0;
    double yaw = 0.0;
    double pitch = 0.0;
    bool jump = false;
    bool fire = false;
    bool sprint = false;
    qint64 ts = 0;
};

#pragma once
// A snowball of the own player that hit another player, as reported to the server.

#include <QString>
#include <QtGlobal>

struct HitReport {
    QString target_id;
    qint64 ts = 0;
    int damage = 28;
    bool is_purple = false;
};

#pragma once
// Another player of the room as the arena shows it: where it is drawn, where the server has it.

#include "rules/TeamId.h"

#include <QString>
#include <QVector3D>

struct RemotePlayer {
    QString id;
    // The team its character was made for: penguins, or seals for any other number.
    TeamId team = TeamId::Penguins;
    QString name;
    bool bot = false;

    // Where the character is drawn (feet) and its yaw in radians; glides toward the target.
    QVector3D position;
    float yaw = 0.0f;

    // The server's latest state: feet position, horizontal velocity, yaw in radians.
    QVector3D target_position;
    QVector3D target_velocity;
    float target_yaw = 0.0f;

    // For update_state(hp, max_hp, moving, false).
    int hp = 100;
    int max_hp = 100;
    bool moving = false;

    // The text form of the last cosmetics list attached; equal lists give equal texts.
    QString cosmetics_signature;

    bool is_dead() const { return hp <= 0; }
};

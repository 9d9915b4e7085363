#pragma once
// One snowball in flight as a tick lists it.

#include "engine/json/Json.h"
#include "rules/TeamId.h"

#include <QByteArray>
#include <QString>
#include <QVector3D>

struct TickSnowball {
    // The id exactly as received, in compact JSON ("7", "7.0" and "\"7\"" are three balls).
    QByteArray id = QByteArrayLiteral("0");
    QVector3D position{0.0f, 0.18f, 0.0f};
    QVector3D velocity;
    // The thrower's team.
    TeamId team = TeamId::Penguins;
    // The thrower's player id.
    QString owner;

    static TickSnowball from_json(const Json::JsonValue& entry);
};

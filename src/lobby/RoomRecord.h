#pragma once
// One room as the server lists it, read once with its defaults, and the room list's search rule.

#include "engine/json/Json.h"

#include <QList>
#include <QString>

struct RoomRecord {
    // Counts from the server are clamped to this before they become whole numbers.
    static constexpr int MAX_COUNT = 100000;
    static constexpr int MAX_TEXT_CHARS = 120;
    // Lists longer than this keep their first rooms only.
    static constexpr int MAX_ROOMS = 500;

    QString roomId;
    QString roomName = QStringLiteral("Arena");
    QString mapName = QStringLiteral("Dazudoziz Arena");
    int currentPlayers = 0;
    int maxPlayers = 10;
    int status = 1;
    int pingMs = 24;
    int teamACount = 0;
    int teamBCount = 0;
    bool hasInviteCode = false;
    QString inviteCode;

    bool is_full() const { return currentPlayers >= maxPlayers; }

    // Each key under its camelCase name, else under the PascalCase one, else the default.
    static RoomRecord from_json(const Json::JsonValue& element);
    // Every element that is an object, in list order; anything else in the list is dropped.
    static QList<RoomRecord> list_from_json(const Json::JsonValue& list);
    // The eleven keys, camelCase, in their fixed order.
    Json::JsonValue to_json() const;

    // What the list shows when no list ever arrived.
    static QList<RoomRecord> placeholder_rooms();

    // filter is already trimmed and lower-cased; localized_name is the room name in the current
    // language.
    bool matches(const QString& filter, const QString& localized_name) const;

    bool operator==(const RoomRecord&) const = default;
};

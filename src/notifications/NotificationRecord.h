#pragma once
// One notification as the feed, the toast and the centre hold it: a JSON object with every key
// present, read once from whatever the server or the device supplied.

#include "engine/json/Json.h"

#include <QString>

namespace NotificationRecord {

using JsonValue = Json::JsonValue;

// Server texts are folded to one line and cut to these lengths, so no reply or pushed message can
// grow the list or a label without bound.
inline constexpr int MAX_ID_LENGTH = 200;
inline constexpr int MAX_TITLE_LENGTH = 200;
inline constexpr int MAX_MESSAGE_LENGTH = 600;
inline constexpr int MAX_NAME_LENGTH = 120;

inline constexpr const char* CATEGORY_ROOM_CREATED = "room_created";
inline constexpr const char* CATEGORY_NEW_MAP = "new_map";
inline constexpr const char* CATEGORY_REWARD = "reward";
inline constexpr const char* CATEGORY_INVITE = "quick_play_invite";

// Every key of the record, camelCase first, then PascalCase, then the default; an empty or
// missing id takes default_id. Values become text (createdAtMs a whole number, default now_ms).
JsonValue normalise(const JsonValue& source, const QString& default_id, qint64 now_ms);

QString text(const JsonValue& record, const char* key);
qint64 created_at_ms(const JsonValue& record);

// Whether a room name, an invite flag or an invite code marks a private room.
bool is_private_room_name(const QString& room_name);
// A private room by the record's (or a room list entry's) roomName, hasInviteCode and inviteCode,
// in either spelling.
bool is_private_room(const JsonValue& record);

}  // namespace NotificationRecord

/*
 * Builds records from loose JSON and reads them back. normalise walks one table that gives each
 * text key its two spellings, default and length limit; find picks the spelling, and read_text
 * converts and cuts the value. The id and the creation time are handled apart because their
 * defaults come from the caller.
 */
#include "notifications/NotificationRecord.h"

#include <algorithm>

namespace NotificationRecord {

namespace {

// One row per text key. A new text key needs only a new row, as normalise has no code for single
// rows.
struct TextKey {
    const char* key;
    const char* pascal;
    const char* fallback;
    int max_length;
};

// The record's text keys in the order they are written.
const TextKey TEXT_KEYS[] = {
    {"category", "Category", CATEGORY_ROOM_CREATED, MAX_NAME_LENGTH},
    {"titleTr", "TitleTr", "🔥 Yeni Oyun Başladı!", MAX_TITLE_LENGTH},
    {"titleEn", "TitleEn", "🔥 New Match Started!", MAX_TITLE_LENGTH},
    {"messageTr", "MessageTr", "Hemen savaşa katıl!", MAX_MESSAGE_LENGTH},
    {"messageEn", "MessageEn", "Join the battle now!", MAX_MESSAGE_LENGTH},
    {"roomId", "RoomId", "", MAX_ID_LENGTH},
    {"roomName", "RoomName", "", MAX_NAME_LENGTH},
    {"mapName", "MapName", "Dazudoziz Arena", MAX_NAME_LENGTH},
};

// camelCase, else PascalCase, else nothing; any value converts to text.
const JsonValue* find(const JsonValue& source, const char* key, const char* pascal)
{
    if (!source.is_object()) {
        return nullptr;
    }
    for (const char* name : {key, pascal}) {
        const auto it = source.find(name);
        // Null counts as missing, so the other spelling still gets its turn: with titleTr null and
        // TitleTr "A", the result is "A".
        if (it != source.end() && !it->is_null()) {
            return &*it;
        }
    }
    return nullptr;
}

QString read_text(const JsonValue& source, const char* key, const char* pascal, const QString& fallback,
                  int max_length)
{
    const JsonValue* value = find(source, key, pascal);
    if (value == nullptr) {
        return fallback;
    }
    // One line, cut; of a long text only the head is decoded (max_length UTF-16 units never need
    // more than four bytes each).
    if (value->is_string()) {
        const std::string& utf8 = value->get_ref<const std::string&>();
        // With a limit of 120, at most 480 bytes are decoded, however long the string is.
        const size_t head = std::min(utf8.size(), static_cast<size_t>(max_length) * 4);
        return Json::one_line(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(head)), max_length);
    }
    return Json::one_line(Json::to_text(*value), max_length);
}

}  // namespace

JsonValue normalise(const JsonValue& source, const QString& default_id, qint64 now_ms)
{
    JsonValue record = JsonValue::object();
    QString id = read_text(source, "id", "Id", QString(), MAX_ID_LENGTH);
    if (id.isEmpty()) {
        id = default_id;
    }
    record["id"] = Json::from_qstring(id);
    for (const TextKey& key : TEXT_KEYS) {
        record[key.key] = Json::from_qstring(
            read_text(source, key.key, key.pascal, QString::fromUtf8(key.fallback), key.max_length));
    }
    qint64 created = now_ms;
    // find settles the spelling, but the lenient reader looks values up by key, so the value is
    // wrapped in a one-key object. What it cannot read as a number becomes now_ms.
    if (const JsonValue* value = find(source, "createdAtMs", "CreatedAtMs")) {
        JsonValue holder = JsonValue::object();
        holder["v"] = *value;
        created = Json::get_int_lenient(holder, "v", now_ms);
    }
    record["createdAtMs"] = created;
    return record;
}

QString text(const JsonValue& record, const char* key)
{
    return Json::get_text(record, key);
}

qint64 created_at_ms(const JsonValue& record)
{
    return Json::get_int(record, "createdAtMs");
}

bool is_private_room_name(const QString& room_name)
{
    // Matches the start of the name only, case-sensitively, in Turkish or English.
    return room_name.startsWith(QStringLiteral("Özel Oda")) || room_name.startsWith(QStringLiteral("Private Room"));
}

bool is_private_room(const JsonValue& record)
{
    // Any one sign is enough. normalise keeps only roomName of the three, so the invite signs show
    // only on the raw object.
    return is_private_room_name(Json::get_text(record, "roomName", {}, Json::PascalFallback))
        || Json::get_bool_lenient(record, "hasInviteCode", false, Json::PascalFallback)
        || !Json::get_text(record, "inviteCode", {}, Json::PascalFallback).isEmpty();
}

}  // namespace NotificationRecord

#pragma once
// Reading one field of a tick record: numbers kept in a safe range, ids as text.

#include "engine/json/Json.h"

#include <QString>

#include <string>
#include <string_view>

// A tick comes from the network, so no value in it may crash or poison the simulation: a
// number of any size is clamped before it becomes a float or an integer, and a wrong type
// takes the default.
namespace TickFields {

// Positions, speeds, angles and seconds beyond this are nonsense; keeping them inside it also
// keeps every product the simulation forms finite in float.
inline constexpr double MAX_MAGNITUDE = 1.0e6;

// Sizes a tick decides, bounded where it is read so that no tick can stall a frame or hold
// memory. A room holds two teams of five; the counts leave room for bots and spectators.
// Entries past a count are not read.
inline constexpr int MAX_TICK_PLAYERS = 32;
inline constexpr int MAX_TICK_BALLS = 128;
inline constexpr int MAX_TICK_EVENTS = 32;
inline constexpr int MAX_PLAYER_COSMETICS = 16;
// Texts are cut to these lengths (UTF-16 units) and folded to one line.
inline constexpr qsizetype MAX_NAME_CHARS = 40;
inline constexpr qsizetype MAX_ID_CHARS = 64;
inline constexpr qsizetype MAX_EVENT_TEXT_CHARS = 160;
// A ball id is kept as its compact JSON, cut to this many bytes.
inline constexpr qsizetype MAX_BALL_ID_BYTES = 64;

// A JSON number clamped to ±MAX_MAGNITUDE; the fallback for anything else.
float read_float(const Json::JsonValue& obj, std::string_view key, float fallback);
// A JSON number (a float cut toward zero) clamped to [min, max]; the fallback for anything else.
int read_int(const Json::JsonValue& obj, std::string_view key, int fallback, int min, int max);
// An integer within the range of int.
int read_int(const Json::JsonValue& obj, std::string_view key, int fallback);
// A player id: text (cut to MAX_ID_CHARS, on one line), a number in its text form; "" when
// absent, null or a container.
QString read_id(const Json::JsonValue& obj, std::string_view key);
// A short server text (a type, a team name) on one line, cut to MAX_ID_CHARS.
QString read_word(const Json::JsonValue& obj, std::string_view key, const QString& fallback = {});

// Calls read(entry) for each of the first max_count entries of the array at key, in order;
// nothing when the key is absent or not an array. The array is not copied.
template <class Read>
void for_each_entry(const Json::JsonValue& obj, std::string_view key, int max_count, Read read)
{
    if (!obj.is_object()) {
        return;
    }
    const auto found = obj.find(std::string(key));
    if (found == obj.end() || !found->is_array()) {
        return;
    }
    int count = 0;
    for (const Json::JsonValue& entry : *found) {
        if (count++ >= max_count) {
            break;
        }
        read(entry);
    }
}

}  // namespace TickFields

#pragma once
// Reading one field of a tick record: numbers kept in a safe range, ids as text.

#include "engine/json/Json.h"

#include <QString>

#include <string_view>

// A tick comes from the network, so no value in it may crash or poison the simulation: a
// number of any size is clamped before it becomes a float or an integer, and a wrong type
// takes the default.
namespace TickFields {

// Positions, speeds, angles and seconds beyond this are nonsense; keeping them inside it also
// keeps every product the simulation forms finite in float.
inline constexpr double MAX_MAGNITUDE = 1.0e6;

// A JSON number clamped to ±MAX_MAGNITUDE; the fallback for anything else.
float read_float(const Json::JsonValue& obj, std::string_view key, float fallback);
// A JSON number (a float cut toward zero) clamped to [min, max]; the fallback for anything else.
int read_int(const Json::JsonValue& obj, std::string_view key, int fallback, int min, int max);
// An integer within the range of int.
int read_int(const Json::JsonValue& obj, std::string_view key, int fallback);
// A player id: text as it is, a number in its text form; "" when absent, null or a container.
QString read_id(const Json::JsonValue& obj, std::string_view key);

}  // namespace TickFields

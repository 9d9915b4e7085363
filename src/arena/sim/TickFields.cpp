/*
 * Reads single fields out of a parsed tick record for the from_json functions of the tick types,
 * adding limits on size and length to what the Json helpers return.
 */
#include "arena/sim/TickFields.h"

#include <algorithm>
#include <limits>
#include <string>

namespace TickFields {

float read_float(const Json::JsonValue& obj, std::string_view key, float fallback)
{
    const double value = Json::get_float(obj, key, fallback);
    // Clamped while still a double, as casting one beyond float's range is undefined: 1e300
    // becomes 1000000.
    return static_cast<float>(std::clamp(value, -MAX_MAGNITUDE, MAX_MAGNITUDE));
}

int read_int(const Json::JsonValue& obj, std::string_view key, int fallback, int min, int max)
{
    return Json::get_int32(obj, key, fallback, min, max);
}

int read_int(const Json::JsonValue& obj, std::string_view key, int fallback)
{
    return Json::get_int32(obj, key, fallback);
}

QString read_id(const Json::JsonValue& obj, std::string_view key)
{
    if (!obj.is_object()) {
        return {};
    }
    const auto found = obj.find(std::string(key));
    if (found == obj.end() || found->is_array() || found->is_object()) {
        return {};
    }
    if (found->is_string()) {
        return Json::get_line(obj, key, MAX_ID_CHARS);
    }
    // An id sent as the number 7 becomes the text "7" and so equals one sent as a string.
    return Json::one_line(Json::to_text(*found), MAX_ID_CHARS);
}

QString read_word(const Json::JsonValue& obj, std::string_view key, const QString& fallback)
{
    return Json::get_line(obj, key, MAX_ID_CHARS, fallback);
}

}  // namespace TickFields

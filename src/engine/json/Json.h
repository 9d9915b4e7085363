#pragma once
// Readers and the writer for the JSON records the client exchanges with the server.
//
// Readers never throw and never trust the record: a missing key, a wrong type or a value that
// does not fit gives the caller's default. Numbers are strict: get_int takes JSON numbers only
// (an integer as is; a float truncated toward zero; anything beyond the 64-bit range clamped),
// never the text "42"; the *_lenient readers also accept numeric text and 0/1 for booleans.

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Json {

using JsonValue = nlohmann::ordered_json;

// Exact reads only "roomId"; PascalFallback reads "RoomId" when "roomId" is absent.
enum class KeyLookup { Exact, PascalFallback };
inline constexpr KeyLookup PascalFallback = KeyLookup::PascalFallback;

// A discarded value (is_discarded()) on bad or too deeply nested input.
JsonValue parse(const QByteArray& bytes);
JsonValue parse(const QString& text);

// How much of a document from the network is kept.
struct ParseBounds {
    std::size_t max_array_entries = 0;
    std::size_t max_object_members = 0;
};
// The same for a message from the network: every array keeps its first max_array_entries
// entries and every object its first max_object_members members; the rest is read past
// without being built, so neither a long list nor a wide object can stall a frame or hold
// memory.
JsonValue parse(const QString& text, const ParseBounds& bounds);
JsonValue parse(std::string_view utf8, const ParseBounds& bounds);

// No message of the protocol holds a longer list or a wider record; the readers cap their own
// lists lower still (a tick's players, balls and events).
inline constexpr ParseBounds MESSAGE_BOUNDS{256, 64};
// A document nested deeper than this is refused: no record of ours comes near it.
inline constexpr int MAX_DEPTH = 256;

bool has(const JsonValue& obj, std::string_view key, KeyLookup lookup = KeyLookup::Exact);

QString get_text(const JsonValue& obj, std::string_view key, const QString& fallback = {},
                 KeyLookup lookup = KeyLookup::Exact);

int64_t get_int(const JsonValue& obj, std::string_view key, int64_t fallback = 0,
                KeyLookup lookup = KeyLookup::Exact);
// The same, then clamped to [min, max] (the default too).
int64_t get_int(const JsonValue& obj, std::string_view key, int64_t fallback, int64_t min, int64_t max,
                KeyLookup lookup = KeyLookup::Exact);
// The same as an int, clamped to [min, max] within the range of int (the default too).
int get_int32(const JsonValue& obj, std::string_view key, int fallback, int min = INT32_MIN, int max = INT32_MAX,
              KeyLookup lookup = KeyLookup::Exact);
// Also takes numeric text ("42", "3.7") and booleans as 1/0.
int64_t get_int_lenient(const JsonValue& obj, std::string_view key, int64_t fallback = 0,
                        KeyLookup lookup = KeyLookup::Exact);

// Any finite JSON number.
double get_float(const JsonValue& obj, std::string_view key, double fallback = 0.0,
                 KeyLookup lookup = KeyLookup::Exact);

// JSON booleans only.
bool get_bool(const JsonValue& obj, std::string_view key, bool fallback = false,
              KeyLookup lookup = KeyLookup::Exact);
// Also takes the numbers 0 and 1 and the text "true" / "false".
bool get_bool_lenient(const JsonValue& obj, std::string_view key, bool fallback = false,
                      KeyLookup lookup = KeyLookup::Exact);

// One line of server text for the screen or the console, no longer than max_chars: every line
// break or other control character becomes a blank, and a longer text is cut (never inside a
// surrogate pair). A text of a million characters costs no more than one of max_chars.
QString get_line(const JsonValue& obj, std::string_view key, qsizetype max_chars, const QString& fallback = {},
                 KeyLookup lookup = KeyLookup::Exact);
QString one_line(QString text, qsizetype max_chars);
// The same for text already read as UTF-8.
QString line_from_utf8(std::string_view utf8, qsizetype max_chars);

// An empty array / object when absent or of another type.
JsonValue get_array(const JsonValue& obj, std::string_view key, KeyLookup lookup = KeyLookup::Exact);
JsonValue get_object(const JsonValue& obj, std::string_view key, KeyLookup lookup = KeyLookup::Exact);

// The value as text: a string as is, integers as "123" (also a whole float such as 123.0, so an id
// never reads "123.0"), other floats in shortest form, true/false, "" for null, compact JSON for
// arrays and objects.
QString to_text(const JsonValue& value);
// A float as to_text writes it.
QString number_text(double value);

// Compact JSON, keys in insertion order; invalid UTF-8 is replaced rather than thrown over.
QByteArray dump_compact(const JsonValue& value);

QString to_qstring(const std::string& utf8);
std::string from_qstring(const QString& text);

}  // namespace Json

/*
 * Parses JSON into values and reads fields out of them without throwing on bad input. The parse
 * overloads convert their text to UTF-8 where needed and meet in parse_utf8, which applies the
 * depth limit and, when given, the size bounds. The field readers go through find for the key,
 * check the type, and fall back to the caller's default; the integer readers share number_to_int
 * so that they clamp alike. Text for display passes through one_line, and to_text and dump_compact
 * turn values back into text.
 */
#include "engine/json/Json.h"

#include "engine/os/Log.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace Json {

namespace {

// Copying and printing a value recurse once per level, so a hostile record nested a million
// levels deep would overflow the stack: MAX_DEPTH refuses it.

constexpr int64_t INT_MAX_64 = std::numeric_limits<int64_t>::max();
constexpr int64_t INT_MIN_64 = std::numeric_limits<int64_t>::min();
// 2^63: the first double above the int64 range.
constexpr double INT_LIMIT = 9223372036854775808.0;

// The pointer leads into obj and is good only while obj lives unchanged. A key whose value is null
// is still found, so has() is true for it while the typed readers give their default.
const JsonValue* find(const JsonValue& obj, std::string_view key, KeyLookup lookup)
{
    if (!obj.is_object()) {
        return nullptr;
    }
    auto found = obj.find(std::string(key));
    if (found != obj.end()) {
        return &*found;
    }
    // Only a first letter from a to z is raised, and only after the exact key has failed, so
    // "roomId" wins when both spellings are present.
    if (lookup == KeyLookup::PascalFallback && !key.empty() && key.front() >= 'a' && key.front() <= 'z') {
        std::string pascal(key);
        pascal.front() = static_cast<char>(pascal.front() - 'a' + 'A');
        found = obj.find(pascal);
        if (found != obj.end()) {
            return &*found;
        }
    }
    return nullptr;
}

// Truncates toward zero, 3.7 to 3 and -3.7 to -3. The range checks come before the cast because
// casting a double outside the int64 range is undefined.
std::optional<int64_t> float_to_int(double value)
{
    if (std::isnan(value)) {
        return std::nullopt;
    }
    // The test is >= because 2^63 itself is one too many. Below, -2^63 is a valid int64, so that
    // test is a strict <.
    if (value >= INT_LIMIT) {
        return INT_MAX_64;
    }
    if (value < -INT_LIMIT) {
        return INT_MIN_64;
    }
    return static_cast<int64_t>(std::trunc(value));
}

std::optional<int64_t> number_to_int(const JsonValue& value)
{
    // Unsigned has to be asked first: is_number_integer is also true for unsigned values, and
    // reading 2^63 as int64_t would turn it negative.
    if (value.is_number_unsigned()) {
        const uint64_t number = value.get<uint64_t>();
        return number > static_cast<uint64_t>(INT_MAX_64) ? INT_MAX_64 : static_cast<int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<int64_t>();
    }
    if (value.is_number_float()) {
        return float_to_int(value.get<double>());
    }
    return std::nullopt;
}

}  // namespace

QString number_text(double value)
{
    // Whole values in the int64 range are printed as integers, so 123.0 gives "123" and 1e15 gives
    // all its digits rather than an exponent. The range test keeps the cast defined; 2.5 and
    // anything larger go to the shortest float form.
    if (std::isfinite(value) && value == std::trunc(value) && value >= -INT_LIMIT && value < INT_LIMIT) {
        return QString::number(static_cast<int64_t>(value));
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

namespace {

// What the parser has seen of the containers open at one nesting level.
struct Level {
    // False for the level of the root value, which therefore is never counted as an entry.
    bool is_array = false;
    // Entries of an array or keys of an object seen so far, the refused ones included.
    std::size_t count = 0;
    // The member whose key was refused: its value is skipped too.
    bool skip_next = false;
};

// Without bounds only the depth is limited. The callback answers for each parse event whether to
// keep it, and levels holds the running counts for the containers now open.
JsonValue parse_utf8(std::string_view text, const ParseBounds* bounds)
{
    bool too_deep = false;
    // Depths up to MAX_DEPTH pass the check below, and a container at that depth writes the slot
    // one further: index 257, so 258 slots. Without bounds the vector stays empty and is never
    // touched.
    std::vector<Level> levels(bounds ? MAX_DEPTH + 2 : 0);
    // Depth is the nesting level of the value an event is about: the children of a container
    // that opened at level L are at level L + 1. Refusing a value at its start means nothing
    // inside it is built.
    const JsonValue::parser_callback_t limit = [&](int depth, JsonValue::parse_event_t event, JsonValue&) {
        // This comes before levels is indexed, so a deeper value cannot reach past its end.
        if (depth > MAX_DEPTH) {
            too_deep = true;
            return false;
        }
        if (!bounds) {
            return true;
        }
        using Event = JsonValue::parse_event_t;
        Level& level = levels[static_cast<std::size_t>(depth)];
        switch (event) {
        case Event::key:
            // With a limit of 2, the third key makes the count 3 and is refused. A repeated key
            // counts again.
            level.skip_next = ++level.count > bounds->max_object_members;
            return !level.skip_next;
        case Event::object_start:
        case Event::array_start:
        case Event::value: {
            bool keep = !level.skip_next;
            if (level.is_array) {
                // Array entries have no key event, so they are counted here, at the start of the
                // value.
                keep = ++level.count <= bounds->max_array_entries;
            }
            // The flag covers one value only and is cleared before the next key.
            level.skip_next = false;
            if (event != Event::value) {
                // Containers side by side use the same slot, so each one starts it afresh;
                // otherwise a second list would inherit the count of the first.
                levels[static_cast<std::size_t>(depth) + 1] = Level{event == Event::array_start, 0, false};
            }
            return keep;
        }
        default: return true;
        }
    };
    // The last argument turns exceptions off: malformed text comes back as a discarded value.
    JsonValue value = JsonValue::parse(text, limit, false);
    // The parser has merely left out the deep values, so what it built is incomplete and is
    // dropped whole.
    if (too_deep) {
        Log::warning("Json: refused a document nested deeper than " + QString::number(MAX_DEPTH) + " levels.");
        return JsonValue(JsonValue::value_t::discarded);
    }
    return value;
}

}  // namespace

JsonValue parse(const QByteArray& bytes)
{
    // The temporary string lasts until the call has returned, which is as long as the view of it
    // is needed.
    return parse_utf8(bytes.toStdString(), nullptr);
}

JsonValue parse(const QString& text)
{
    return parse_utf8(from_qstring(text), nullptr);
}

JsonValue parse(const QString& text, const ParseBounds& bounds)
{
    return parse_utf8(from_qstring(text), &bounds);
}

JsonValue parse(std::string_view utf8, const ParseBounds& bounds)
{
    return parse_utf8(utf8, &bounds);
}

bool has(const JsonValue& obj, std::string_view key, KeyLookup lookup)
{
    return find(obj, key, lookup) != nullptr;
}

// Strict about type: a number such as 42 gives the fallback, not "42". The length is not limited;
// get_line does that.
QString get_text(const JsonValue& obj, std::string_view key, const QString& fallback, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    if (!value || !value->is_string()) {
        return fallback;
    }
    return to_qstring(value->get_ref<const std::string&>());
}

QString get_line(const JsonValue& obj, std::string_view key, qsizetype max_chars, const QString& fallback,
                 KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    if (!value || !value->is_string()) {
        // The fallback is cut and cleaned as well, so the result keeps to max_chars in both cases.
        return one_line(fallback, max_chars);
    }
    return line_from_utf8(value->get_ref<const std::string&>(), max_chars);
}

QString line_from_utf8(std::string_view utf8, qsizetype max_chars)
{
    // Only the head of a long text is decoded: max_chars UTF-16 units never need more than
    // four bytes each.
    const size_t head = std::min(utf8.size(), static_cast<size_t>(std::max<qsizetype>(max_chars, 0)) * 4);
    // The head may still be too long, as 40 bytes of ASCII are 40 characters where max_chars is
    // 10, so one_line makes the final cut.
    return one_line(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(head)), max_chars);
}

QString one_line(QString text, qsizetype max_chars)
{
    // Cutting first keeps the scan below short. A negative limit counts as 0 and gives an empty
    // text.
    text.truncate(std::max<qsizetype>(max_chars, 0));
    // An emoji takes two UTF-16 units: "ab" plus one emoji, cut to 3, would end in half of it, so
    // that half goes too and "ab" is left.
    if (!text.isEmpty() && text.back().isHighSurrogate()) {
        text.chop(1);
    }
    const auto breaks_line = [](QChar c) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            return false;  // printable ASCII, most of what a server sends
        }
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    };
    // A text on one line already is returned as it is, without a copy.
    if (std::none_of(text.cbegin(), text.cend(), breaks_line)) {
        return text;
    }
    // Each character is replaced one for one, so the length stays the same and CR LF becomes two
    // blanks.
    for (QChar& c : text) {
        if (breaks_line(c)) {
            c = QLatin1Char(' ');
        }
    }
    return text;
}

int64_t get_int(const JsonValue& obj, std::string_view key, int64_t fallback, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    if (!value) {
        return fallback;
    }
    return number_to_int(*value).value_or(fallback);
}

int64_t get_int(const JsonValue& obj, std::string_view key, int64_t fallback, int64_t min, int64_t max,
                KeyLookup lookup)
{
    // Limits given the wrong way round are swapped, since std::clamp is undefined when min exceeds
    // max.
    if (min > max) {
        std::swap(min, max);
    }
    // The fallback is clamped too: 5 with the limits 10 and 20 gives 10.
    return std::clamp(get_int(obj, key, fallback, lookup), min, max);
}

int get_int32(const JsonValue& obj, std::string_view key, int fallback, int min, int max, KeyLookup lookup)
{
    // Both limits are ints, so the clamped value fits and the cast loses nothing.
    return static_cast<int>(get_int(obj, key, fallback, min, max, lookup));
}

int64_t get_int_lenient(const JsonValue& obj, std::string_view key, int64_t fallback, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    if (!value) {
        return fallback;
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? 1 : 0;
    }
    if (value->is_string()) {
        const QString text = to_qstring(value->get_ref<const std::string&>()).trimmed();
        bool ok = false;
        // Whole numbers are tried first because a double holds only 53 bits: "9007199254740993"
        // would come back one lower.
        const qint64 integer = text.toLongLong(&ok);
        if (ok) {
            return integer;
        }
        // Reached by "3.7", which gives 3, and by integers too long for 64 bits, which
        // float_to_int clamps. Text that reads as infinity or NaN gives the fallback.
        const double number = text.toDouble(&ok);
        if (!ok || !std::isfinite(number)) {
            return fallback;
        }
        return float_to_int(number).value_or(fallback);
    }
    return number_to_int(*value).value_or(fallback);
}

double get_float(const JsonValue& obj, std::string_view key, double fallback, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    if (!value || !value->is_number()) {
        return fallback;
    }
    // Integers are accepted too, but beyond 2^53 they may be rounded.
    const double number = value->get<double>();
    return std::isfinite(number) ? number : fallback;
}

bool get_bool(const JsonValue& obj, std::string_view key, bool fallback, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    if (!value || !value->is_boolean()) {
        return fallback;
    }
    return value->get<bool>();
}

bool get_bool_lenient(const JsonValue& obj, std::string_view key, bool fallback, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    if (!value) {
        return fallback;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    if (value->is_number()) {
        const double number = value->get<double>();
        // Any other number, such as 2, gives the fallback rather than true.
        return (number == 0.0 || number == 1.0) ? number == 1.0 : fallback;
    }
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        // The match is exact: "True" or " true" gives the fallback.
        if (text == "true" || text == "false") {
            return text == "true";
        }
    }
    return fallback;
}

JsonValue get_array(const JsonValue& obj, std::string_view key, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    // Returns a copy of the whole array, so it outlives obj, and changing it leaves the record
    // alone.
    return (value && value->is_array()) ? *value : JsonValue::array();
}

JsonValue get_object(const JsonValue& obj, std::string_view key, KeyLookup lookup)
{
    const JsonValue* value = find(obj, key, lookup);
    return (value && value->is_object()) ? *value : JsonValue::object();
}

QString to_text(const JsonValue& value)
{
    switch (value.type()) {
    case JsonValue::value_t::string: return to_qstring(value.get_ref<const std::string&>());
    case JsonValue::value_t::number_integer: return QString::number(value.get<int64_t>());
    // Kept apart from the signed case so that ids above the int64 range do not print as negative.
    case JsonValue::value_t::number_unsigned: return QString::number(value.get<uint64_t>());
    case JsonValue::value_t::number_float: return number_text(value.get<double>());
    case JsonValue::value_t::boolean: return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::value_t::array:
    case JsonValue::value_t::object: return QString::fromUtf8(dump_compact(value));
    // Null ends up here, and so does a discarded value.
    default: return {};
    }
}

QByteArray dump_compact(const JsonValue& value)
{
    // dump() would write a discarded value as "<discarded>", which is not JSON, so it becomes
    // empty bytes.
    if (value.is_discarded()) {
        return {};
    }
    // The default error handler throws on invalid UTF-8; replace writes U+FFFD in its place.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString to_qstring(const std::string& utf8)
{
    // The size is passed along, so a zero character inside the text does not end it.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string from_qstring(const QString& text)
{
    return text.toStdString();
}

}  // namespace Json

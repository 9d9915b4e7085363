#include "arena/sim/TickTextReader.h"

#include "arena/sim/TickFields.h"

#include "engine/json/Json.h"

#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace od = simdjson::ondemand;
using simdjson::error_code;
using simdjson::SUCCESS;

static_assert(Json::PaddedText::PADDING >= simdjson::SIMDJSON_PADDING);

namespace {

// The socket accepts messages of up to 8 MB; a longer text is refused before it is indexed.
constexpr std::size_t MAX_TICK_BYTES = 16 * 1024 * 1024;
// The parser's buffers grow with the longest text it has read (about five bytes for each byte of
// text); after a long one they are given back once a tick of normal size follows, so one 8 MB
// message does not hold them for the rest of the match.
constexpr std::size_t KEPT_CAPACITY = 64 * 1024;

constexpr std::size_t MAX_OBJECT_MEMBERS = Json::MESSAGE_BOUNDS.max_object_members;
constexpr std::size_t MAX_ARRAY_ENTRIES = Json::MESSAGE_BOUNDS.max_array_entries;

constexpr int64_t INT_MAX_64 = std::numeric_limits<int64_t>::max();
constexpr int64_t INT_MIN_64 = std::numeric_limits<int64_t>::min();
// 2^63: the first double above the int64 range.
constexpr double INT_LIMIT = 9223372036854775808.0;

// Depth is the number of arrays and objects around a value: the tick itself is at 0.
error_code check_depth(int depth)
{
    return depth > Json::MAX_DEPTH ? simdjson::DEPTH_ERROR : SUCCESS;
}

// A number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view text)
{
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t start = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
        return at - start;
    };
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    if (at < text.size() && text[at] == '0') {
        ++at;
    } else if (digits() == 0) {
        return false;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        if (digits() == 0) {
            return false;
        }
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return at == text.size();
}

// The parser's value of a number with more than 19 digits can be far off (it reads
// 0.77777777777777777777 as 0.0399), and it refuses an exponent of more than 19 digits, so such
// a number is read from its text by the standard library, which rounds correctly and ignores the
// locale. As in the JSON library, a number too large for a double is refused and one too small
// is zero.
error_code read_double(od::value& value, double& out)
{
    constexpr std::size_t LONGEST_EXACT_TOKEN = 19;
    const std::string_view token = value.raw_json_token();
    const std::string_view text = token.substr(0, token.find_last_not_of(" \t\r\n") + 1);
    const error_code error = value.get_double().get(out);
    if (error == SUCCESS && text.size() <= LONGEST_EXACT_TOKEN) {
        return SUCCESS;
    }
    if (error != SUCCESS && (error != simdjson::NUMBER_ERROR || !is_json_number(text))) {
        return error;
    }
    double exact = 0.0;
    const auto [rest, status] = std::from_chars(text.data(), text.data() + text.size(), exact);
    if (status == std::errc() && rest == text.data() + text.size()) {
        out = exact;
        return SUCCESS;
    }
    const std::size_t exponent = text.find_first_of("eE");
    const bool tiny = exponent != std::string_view::npos && exponent + 1 < text.size() && text[exponent + 1] == '-';
    if (status == std::errc::result_out_of_range && tiny) {
        out = text.front() == '-' ? -0.0 : 0.0;
        return SUCCESS;
    }
    return error;
}

// Reads a value through without keeping it: every number, literal, string and key is checked
// as the full parse checks it, so a value the tick does not use cannot hide a fault.
error_code skip(od::value& value, int depth);

error_code skip_typed(od::value& value, od::json_type type, int depth)
{
    switch (type) {
    case od::json_type::array: {
        od::array array;
        if (auto error = value.get_array().get(array)) {
            return error;
        }
        for (auto element : array) {
            od::value entry;
            if (auto error = std::move(element).get(entry)) {
                return error;
            }
            if (auto error = skip(entry, depth + 1)) {
                return error;
            }
        }
        return SUCCESS;
    }
    case od::json_type::object: {
        od::object object;
        if (auto error = value.get_object().get(object)) {
            return error;
        }
        for (auto member : object) {
            od::field field;
            std::string_view key;
            if (auto error = std::move(member).get(field)) {
                return error;
            }
            if (auto error = field.unescaped_key().get(key)) {
                return error;
            }
            if (auto error = skip(field.value(), depth + 1)) {
                return error;
            }
        }
        return SUCCESS;
    }
    case od::json_type::number: {
        double number = 0.0;
        return read_double(value, number);
    }
    case od::json_type::string: {
        std::string_view text;
        return value.get_string().get(text);
    }
    case od::json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag);
    }
    case od::json_type::null: {
        bool is_null = false;
        if (auto error = value.is_null().get(is_null)) {
            return error;
        }
        return is_null ? SUCCESS : simdjson::N_ATOM_ERROR;
    }
    }
    return simdjson::INCORRECT_TYPE;
}

error_code skip(od::value& value, int depth)
{
    if (auto error = check_depth(depth)) {
        return error;
    }
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    return skip_typed(value, type, depth);
}

// A JSON number as the readers see it: an integer as is, a float cut toward zero, anything past
// the 64-bit range clamped; the form tells how the number is written back as text.
struct Number {
    enum class Form { Signed, Unsigned, Float };
    Form form = Form::Signed;
    int64_t integer = 0;
    uint64_t unsigned_integer = 0;
    double real = 0.0;
};

int64_t float_to_int(double value)
{
    if (value >= INT_LIMIT) {
        return INT_MAX_64;
    }
    if (value < -INT_LIMIT) {
        return INT_MIN_64;
    }
    return static_cast<int64_t>(std::trunc(value));
}

// value is a number. An integer without a fraction or exponent that fits 64 bits stays an
// integer; anything else (1e2, 7.0, 92233720368547758070) is read as a double, as the full
// parse reads it.
error_code read_number(od::value& value, Number& number)
{
    const std::string_view token = value.raw_json_token();
    const bool integral = std::none_of(token.begin(), token.end(), [](char c) { return c == '.' || c == 'e' || c == 'E'; });
    if (integral && !token.empty() && token.front() == '-') {
        int64_t integer = 0;
        if (value.get_int64().get(integer) == SUCCESS) {
            number.form = Number::Form::Signed;
            number.integer = integer;
            number.real = static_cast<double>(integer);
            return SUCCESS;
        }
    } else if (integral) {
        uint64_t unsigned_integer = 0;
        if (value.get_uint64().get(unsigned_integer) == SUCCESS) {
            number.form = Number::Form::Unsigned;
            number.unsigned_integer = unsigned_integer;
            number.integer = unsigned_integer > uint64_t(INT_MAX_64) ? INT_MAX_64 : int64_t(unsigned_integer);
            number.real = static_cast<double>(unsigned_integer);
            return SUCCESS;
        }
    }
    double real = 0.0;
    if (auto error = read_double(value, real)) {
        return error;
    }
    number.form = Number::Form::Float;
    number.real = real;
    number.integer = float_to_int(real);
    return SUCCESS;
}

// The member readers below take one member's value, read it through whatever its type, and set
// the field only when the type is the field's (a wrong type takes the default).

// A number, or nothing (and no error) for another type.
error_code read_optional_number(od::value& value, int depth, std::optional<Number>& out)
{
    out.reset();
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    if (type != od::json_type::number) {
        return skip_typed(value, type, depth);
    }
    return read_number(value, out.emplace());
}

float clamped_float(double value)
{
    return static_cast<float>(std::clamp(value, -TickFields::MAX_MAGNITUDE, TickFields::MAX_MAGNITUDE));
}

error_code read_float(od::value& value, int depth, float& out, float fallback)
{
    std::optional<Number> number;
    const error_code error = read_optional_number(value, depth, number);
    out = number ? clamped_float(number->real) : fallback;
    return error;
}

error_code read_optional_float(od::value& value, int depth, std::optional<float>& out)
{
    std::optional<Number> number;
    const error_code error = read_optional_number(value, depth, number);
    out = number ? std::optional<float>(clamped_float(number->real)) : std::nullopt;
    return error;
}

// Clamped to [min, max], the default too.
error_code read_int(od::value& value, int depth, int& out, int fallback, int min = std::numeric_limits<int>::min(),
                    int max = std::numeric_limits<int>::max())
{
    std::optional<Number> number;
    const error_code error = read_optional_number(value, depth, number);
    out = static_cast<int>(std::clamp<int64_t>(number ? number->integer : fallback, min, max));
    return error;
}

error_code read_optional_int(od::value& value, int depth, std::optional<int>& out)
{
    std::optional<Number> number;
    const error_code error = read_optional_number(value, depth, number);
    out.reset();
    if (number) {
        out = static_cast<int>(
            std::clamp<int64_t>(number->integer, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    return error;
}

error_code read_bool(od::value& value, int depth, bool& out, bool fallback)
{
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    out = fallback;
    if (type != od::json_type::boolean) {
        return skip_typed(value, type, depth);
    }
    return value.get_bool().get(out);
}

// A server text on one line, cut to max_chars.
error_code read_line(od::value& value, int depth, QString& out, qsizetype max_chars, const QString& fallback)
{
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    if (type != od::json_type::string) {
        out = Json::one_line(fallback, max_chars);
        return skip_typed(value, type, depth);
    }
    std::string_view text;
    if (auto error = value.get_string().get(text)) {
        return error;
    }
    out = Json::line_from_utf8(text, max_chars);
    return SUCCESS;
}

QString number_text(const Number& number)
{
    switch (number.form) {
    case Number::Form::Signed: return QString::number(number.integer);
    case Number::Form::Unsigned: return QString::number(number.unsigned_integer);
    case Number::Form::Float: return Json::number_text(number.real);
    }
    return {};
}

// A player id: text, a number or a flag in its text form; "" for null and containers.
error_code read_id(od::value& value, int depth, QString& out)
{
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    out.clear();
    switch (type) {
    case od::json_type::string: return read_line(value, depth, out, TickFields::MAX_ID_CHARS, {});
    case od::json_type::number: {
        Number number;
        if (auto error = read_number(value, number)) {
            return error;
        }
        out = Json::one_line(number_text(number), TickFields::MAX_ID_CHARS);
        return SUCCESS;
    }
    case od::json_type::boolean: {
        bool flag = false;
        if (auto error = value.get_bool().get(flag)) {
            return error;
        }
        out = flag ? QStringLiteral("true") : QStringLiteral("false");
        return SUCCESS;
    }
    default: return skip_typed(value, type, depth);
    }
}


// Calls read(key, value, depth) for each of the first members of an object value, and reads
// the others through.
template <class Member>
error_code read_members(od::value& value, int depth, Member member)
{
    od::object object;
    if (auto error = value.get_object().get(object)) {
        return error;
    }
    std::size_t count = 0;
    for (auto entry : object) {
        od::field field;
        std::string_view key;
        if (auto error = std::move(entry).get(field)) {
            return error;
        }
        if (auto error = field.unescaped_key().get(key)) {
            return error;
        }
        if (auto error = count++ < MAX_OBJECT_MEMBERS ? member(key, field.value(), depth + 1)
                                                      : skip(field.value(), depth + 1)) {
            return error;
        }
    }
    return SUCCESS;
}

// Calls read(entry, depth) for each of the first max_count entries of an array value, in order,
// and reads the rest through; nothing but the check for another type.
template <class Read>
error_code read_entries(od::value& value, int depth, int max_count, Read read)
{
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    if (type != od::json_type::array) {
        return skip_typed(value, type, depth);
    }
    od::array array;
    if (auto error = value.get_array().get(array)) {
        return error;
    }
    int count = 0;
    for (auto element : array) {
        od::value entry;
        if (auto error = std::move(element).get(entry)) {
            return error;
        }
        if (auto error = count++ < max_count ? read(entry, depth + 1) : skip(entry, depth + 1)) {
            return error;
        }
    }
    return SUCCESS;
}

// The value as the JSON library would hold it after the full parse: the same bounds on lists
// and records, the same kinds of numbers. For the few values kept whole (worn items, odd ball
// ids).
error_code to_json_value(od::value& value, int depth, Json::JsonValue& out)
{
    if (auto error = check_depth(depth)) {
        return error;
    }
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    switch (type) {
    case od::json_type::array:
        out = Json::JsonValue::array();
        return read_entries(value, depth, int(MAX_ARRAY_ENTRIES), [&out](od::value& entry, int entry_depth) {
            Json::JsonValue item;
            if (auto error = to_json_value(entry, entry_depth, item)) {
                return error;
            }
            out.push_back(std::move(item));
            return SUCCESS;
        });
    case od::json_type::object:
        out = Json::JsonValue::object();
        return read_members(value, depth, [&out](std::string_view key, od::value& member, int member_depth) {
            // The key is copied before the value is read: the value's strings reuse the buffer.
            std::string name(key);
            Json::JsonValue item;
            if (auto error = to_json_value(member, member_depth, item)) {
                return error;
            }
            out[name] = std::move(item);
            return SUCCESS;
        });
    case od::json_type::number: {
        Number number;
        if (auto error = read_number(value, number)) {
            return error;
        }
        switch (number.form) {
        case Number::Form::Signed: out = number.integer; break;
        case Number::Form::Unsigned: out = number.unsigned_integer; break;
        case Number::Form::Float: out = number.real; break;
        }
        return SUCCESS;
    }
    case od::json_type::string: {
        std::string_view text;
        if (auto error = value.get_string().get(text)) {
            return error;
        }
        out = std::string(text);
        return SUCCESS;
    }
    case od::json_type::boolean: {
        bool flag = false;
        if (auto error = value.get_bool().get(flag)) {
            return error;
        }
        out = flag;
        return SUCCESS;
    }
    case od::json_type::null: {
        out = nullptr;
        return skip_typed(value, type, depth);
    }
    }
    return simdjson::INCORRECT_TYPE;
}

// Calls read(key, value, depth) for each member of an entry that is an object; an entry of
// another type is read through and keeps every default.
template <class Member>
error_code read_entry(od::value& value, int depth, Member member)
{
    if (auto error = check_depth(depth)) {
        return error;
    }
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    if (type != od::json_type::object) {
        return skip_typed(value, type, depth);
    }
    return read_members(value, depth, member);
}

// The fields of the own entry that fall back on the own player when missing.
struct PlayerEntry {
    TickPlayerState state;
    std::optional<int> team;
    std::optional<float> px;
    std::optional<float> py;
    std::optional<float> pz;
};

error_code read_player_member(PlayerEntry& entry, std::string_view key, od::value& value, int depth)
{
    TickPlayerState& player = entry.state;
    if (key == "id") {
        return read_id(value, depth, player.id);
    }
    if (key == "team") {
        return read_optional_int(value, depth, entry.team);
    }
    if (key == "name") {
        return read_line(value, depth, player.name, TickFields::MAX_NAME_CHARS, QStringLiteral("Player"));
    }
    if (key == "bot") {
        return read_bool(value, depth, player.bot, false);
    }
    if (key == "px") {
        return read_optional_float(value, depth, entry.px);
    }
    if (key == "py") {
        return read_optional_float(value, depth, entry.py);
    }
    if (key == "pz") {
        return read_optional_float(value, depth, entry.pz);
    }
    if (key == "vx" || key == "vz") {
        float speed = 0.0f;
        const error_code error = read_float(value, depth, speed, 0.0f);
        if (key == "vx") {
            player.velocity.setX(speed);
        } else {
            player.velocity.setZ(speed);
        }
        return error;
    }
    if (key == "yaw") {
        return read_float(value, depth, player.yaw, 0.0f);
    }
    if (key == "hp") {
        return read_int(value, depth, player.hp, 100);
    }
    if (key == "max_hp") {
        return read_int(value, depth, player.max_hp, 100, 1);
    }
    if (key == "last_seq") {
        return read_int(value, depth, player.last_seq, 0);
    }
    if (key == "kills") {
        return read_int(value, depth, player.kills, 0);
    }
    if (key == "deaths") {
        return read_int(value, depth, player.deaths, 0);
    }
    if (key == "cosmetics") {
        player.cosmetics = Json::JsonValue::array();
        return read_entries(value, depth, TickFields::MAX_PLAYER_COSMETICS, [&player](od::value& item, int item_depth) {
            Json::JsonValue kept;
            const error_code error = to_json_value(item, item_depth, kept);
            player.cosmetics.push_back(std::move(kept));
            return error;
        });
    }
    return skip(value, depth);
}

TickPlayerState finish_player(PlayerEntry& entry, const QString& local_player_id, TeamId local_team,
                              const QVector3D& local_pos)
{
    const bool own = entry.state.id == local_player_id;
    const TeamId fallback_team = own ? local_team : TeamId::Penguins;
    const QVector3D fallback_position = own ? local_pos : QVector3D();
    TickPlayerState& player = entry.state;
    player.team = team_from_number(entry.team.value_or(team_number(fallback_team)));
    player.position = QVector3D(entry.px.value_or(fallback_position.x()), entry.py.value_or(fallback_position.y()),
                                entry.pz.value_or(fallback_position.z()));
    return std::move(player);
}

// A ball id is kept as its compact JSON, as the JSON library writes it.
error_code read_ball_id(od::value& value, int depth, QByteArray& out)
{
    od::json_type type;
    if (auto error = value.type().get(type)) {
        return error;
    }
    if (type == od::json_type::null) {
        out = QByteArrayLiteral("0");
        return skip_typed(value, type, depth);
    }
    if (type == od::json_type::string) {
        std::string_view text;
        if (auto error = value.get_string().get(text)) {
            return error;
        }
        const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\';
        });
        if (plain) {
            // Nothing to escape: the quotes around the text are its compact JSON.
            const qsizetype kept = qsizetype(std::min<std::size_t>(text.size(), TickFields::MAX_BALL_ID_BYTES - 1));
            out.resize(kept + 1);
            out[0] = '"';
            std::copy_n(text.data(), kept, out.data() + 1);
            if (out.size() < TickFields::MAX_BALL_ID_BYTES) {
                out.append('"');
            }
        } else {
            out = Json::dump_compact(Json::JsonValue(std::string(text))).left(TickFields::MAX_BALL_ID_BYTES);
        }
        return SUCCESS;
    }
    Json::JsonValue id;
    if (auto error = to_json_value(value, depth, id)) {
        return error;
    }
    out = Json::dump_compact(id).left(TickFields::MAX_BALL_ID_BYTES);
    return SUCCESS;
}

error_code read_ball_member(TickSnowball& ball, std::string_view key, od::value& value, int depth)
{
    if (key == "id") {
        return read_ball_id(value, depth, ball.id);
    }
    if (key.size() == 2 && (key[0] == 'p' || key[0] == 'v') && key[1] >= 'x' && key[1] <= 'z') {
        QVector3D& vector = key[0] == 'p' ? ball.position : ball.velocity;
        const int axis = key[1] - 'x';
        const float fallback = key == "py" ? 0.18f : 0.0f;
        float component = fallback;
        const error_code error = read_float(value, depth, component, fallback);
        vector[axis] = component;
        return error;
    }
    if (key == "team") {
        int team = team_number(TeamId::Penguins);
        const error_code error = read_int(value, depth, team, team_number(TeamId::Penguins));
        ball.team = team_from_number(team);
        return error;
    }
    if (key == "owner") {
        return read_id(value, depth, ball.owner);
    }
    return skip(value, depth);
}

error_code read_event_member(MatchEvent& event, std::string_view key, od::value& value, int depth)
{
    if (key == "type") {
        return read_line(value, depth, event.type, TickFields::MAX_ID_CHARS, {});
    }
    if (key == "source") {
        return read_id(value, depth, event.source);
    }
    if (key == "target") {
        return read_id(value, depth, event.target);
    }
    if (key == "msg") {
        return read_line(value, depth, event.msg, TickFields::MAX_EVENT_TEXT_CHARS, {});
    }
    return skip(value, depth);
}

struct TickContext {
    const QString& local_player_id;
    TeamId local_team;
    const QVector3D& local_pos;
};

error_code read_tick_member(TickMessage& message, const TickContext& context, std::string_view key, od::value& value,
                            int depth)
{
    if (key == "scoreA") {
        return read_int(value, depth, message.score_a, 0);
    }
    if (key == "scoreB") {
        return read_int(value, depth, message.score_b, 0);
    }
    if (key == "time") {
        return read_float(value, depth, message.time, 0.0f);
    }
    if (key == "startCountdown") {
        return read_float(value, depth, message.start_countdown, 0.0f);
    }
    if (key == "matchEnded") {
        return read_bool(value, depth, message.match_ended, false);
    }
    if (key == "winner") {
        return read_line(value, depth, message.winner, TickFields::MAX_ID_CHARS, {});
    }
    // A list named twice counts with its last value, as a repeated key does.
    if (key == "players") {
        message.players.clear();
        return read_entries(value, depth, TickFields::MAX_TICK_PLAYERS, [&](od::value& item, int item_depth) {
            PlayerEntry entry;
            const error_code error = read_entry(item, item_depth, [&entry](std::string_view name, od::value& field,
                                                                           int field_depth) {
                return read_player_member(entry, name, field, field_depth);
            });
            message.players.push_back(finish_player(entry, context.local_player_id, context.local_team,
                                                    context.local_pos));
            return error;
        });
    }
    if (key == "balls") {
        message.balls.clear();
        return read_entries(value, depth, TickFields::MAX_TICK_BALLS, [&message](od::value& item, int item_depth) {
            TickSnowball& ball = message.balls.emplace_back();
            return read_entry(item, item_depth, [&ball](std::string_view name, od::value& field, int field_depth) {
                return read_ball_member(ball, name, field, field_depth);
            });
        });
    }
    if (key == "events") {
        message.events.clear();
        return read_entries(value, depth, TickFields::MAX_TICK_EVENTS, [&message](od::value& item, int item_depth) {
            MatchEvent& event = message.events.emplace_back();
            return read_entry(item, item_depth, [&event](std::string_view name, od::value& field, int field_depth) {
                return read_event_member(event, name, field, field_depth);
            });
        });
    }
    return skip(value, depth);
}

}  // namespace

struct TickTextReader::Parser {
    od::parser parser{MAX_TICK_BYTES};
};

TickTextReader::TickTextReader() : _parser(std::make_unique<Parser>()) {}

TickTextReader::~TickTextReader() = default;

std::optional<TickMessage> TickTextReader::read(const Json::PaddedText& text, const QString& local_player_id,
                                                TeamId local_team, const QVector3D& local_pos)
{
    od::parser& parser = _parser->parser;
    if (parser.capacity() > KEPT_CAPACITY && text.size() <= KEPT_CAPACITY &&
        parser.allocate(KEPT_CAPACITY) != SUCCESS) {
        return std::nullopt;
    }
    od::document document;
    const std::string_view json = text.document();
    if (parser.iterate(json.data(), json.size(), json.size() + Json::PaddedText::PADDING).get(document) != SUCCESS) {
        return std::nullopt;
    }
    od::object root;
    if (document.get_object().get(root) != SUCCESS) {
        return std::nullopt;
    }
    TickMessage message;
    const TickContext context{local_player_id, local_team, local_pos};
    std::size_t count = 0;
    for (auto entry : root) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) != SUCCESS || field.unescaped_key().get(key) != SUCCESS) {
            return std::nullopt;
        }
        const error_code error = count++ < MAX_OBJECT_MEMBERS ? read_tick_member(message, context, key, field.value(), 1)
                                                              : skip(field.value(), 1);
        if (error != SUCCESS) {
            return std::nullopt;
        }
    }
    // Text after the object makes the whole message malformed.
    const char* rest = nullptr;
    if (document.current_location().get(rest) != simdjson::OUT_OF_BOUNDS) {
        return std::nullopt;
    }
    return message;
}

// The client's tick path: a ten-player, sixty-ball tick as the socket hands it on (a QString),
// made UTF-8, told to be a tick, read into the typed tick with simdjson's On-Demand parser, and
// applied to the own player (with thirty unacknowledged inputs replayed), the remote players and
// the snowballs; against a bare parse of the same text with simdjson (every value read once) and
// with the JSON library (the whole tree built). The same path through the JSON library's tree,
// as every other message goes, is printed too.
//
//   ./bench_tick [iterations]
//
// Prints "tick bytes=... parse_simdjson_us=... parse_nlohmann_us=... utf8_us=... read_us=...
// apply_us=... path_us=... ratio=... path_nlohmann_us=... ratio_nlohmann=... replay_us=...
// parse_simdjson_mb_s=... parse_nlohmann_mb_s=...".

#include "arena/sim/DefaultMapShape.h"
#include "arena/sim/LocalPlayerSim.h"
#include "arena/sim/Reconciler.h"
#include "arena/sim/RemotePlayerSet.h"
#include "arena/sim/SnowballHost.h"
#include "arena/sim/SnowballSync.h"
#include "arena/sim/TickMessage.h"
#include "arena/sim/TickTextReader.h"
#include "engine/json/Json.h"
#include "engine/json/MessageTypeReader.h"
#include "engine/json/PaddedText.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <simdjson.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <utility>

namespace {

constexpr int DEFAULT_ITERATIONS = 4000;
constexpr int PLAYERS = 10;
constexpr int BALLS = 60;
constexpr int UNACKNOWLEDGED_INPUTS = 30;
constexpr int ACKNOWLEDGED_SEQ = 500;
const QString LOCAL_ID = QStringLiteral("p_local");

// Rounded to a tenth of a millimetre, as the server writes positions.
double rounded(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

QString tick_text()
{
    Json::JsonValue players = Json::JsonValue::array();
    for (int i = 0; i < PLAYERS; ++i) {
        Json::JsonValue entry = Json::JsonValue::object();
        entry["id"] = i == 0 ? LOCAL_ID.toStdString() : "p_bot_" + std::to_string(1000 + i);
        entry["team"] = i % 2 + 1;
        entry["name"] = i == 0 ? "Frosty" : "Bot " + std::to_string(i);
        entry["bot"] = i != 0;
        entry["px"] = rounded(std::sin(i * 1.3) * 9.0);
        entry["py"] = 0.0;
        entry["pz"] = rounded(std::cos(i * 0.7) * 12.0);
        entry["vx"] = rounded(std::sin(i * 2.1) * 4.5);
        entry["vz"] = rounded(std::cos(i * 1.9) * 4.5);
        entry["yaw"] = rounded(i * 37.123);
        entry["hp"] = 100 - (i * 28) % 84;
        entry["max_hp"] = 100;
        entry["last_seq"] = i == 0 ? ACKNOWLEDGED_SEQ : 300 + i;
        entry["kills"] = i % 4;
        entry["deaths"] = i % 3;
        Json::JsonValue cosmetics = Json::JsonValue::array();
        if (i % 3 == 0) {
            cosmetics.push_back({{"id", "hat_" + std::to_string(i)}, {"slot", "head"}});
        }
        entry["cosmetics"] = cosmetics;
        players.push_back(entry);
    }
    Json::JsonValue balls = Json::JsonValue::array();
    for (int i = 0; i < BALLS; ++i) {
        Json::JsonValue entry = Json::JsonValue::object();
        entry["id"] = "b" + std::to_string(20000 + i);
        entry["px"] = rounded(std::sin(i * 0.37) * 10.0);
        entry["py"] = rounded(1.2 + std::abs(std::sin(i * 0.9)));
        entry["pz"] = rounded(std::cos(i * 0.41) * 14.0);
        entry["vx"] = rounded(std::sin(i * 1.7) * 6.0);
        entry["vy"] = rounded(std::cos(i * 0.3) * 2.0);
        entry["vz"] = rounded(std::cos(i * 1.1) * 29.0);
        entry["team"] = i % 2 + 1;
        entry["owner"] = "p_bot_" + std::to_string(1001 + i % (PLAYERS - 1));
        balls.push_back(entry);
    }
    Json::JsonValue tick = Json::JsonValue::object();
    tick["type"] = "tick";
    tick["scoreA"] = 7;
    tick["scoreB"] = 5;
    tick["time"] = 181.3167;
    tick["startCountdown"] = 0.0;
    tick["matchEnded"] = false;
    tick["winner"] = "";
    tick["players"] = players;
    tick["balls"] = balls;
    tick["events"] = Json::JsonValue::array();
    return QString::fromStdString(tick.dump());
}

// The balls as plain records: what the arena's nodes would hold.
class BallTable : public SnowballHost {
public:
    void spawn_ball(int key, const SnowballLaunch& launch, bool) override { _balls[key] = {launch.start, launch.velocity}; }
    void end_ball(int key) override { _balls.erase(key); }
    bool ball_exists(int key) const override { return _balls.count(key) != 0; }
    bool ball_exploded(int) const override { return false; }
    QVector3D ball_position(int key) const override
    {
        const auto found = _balls.find(key);
        return found != _balls.end() ? found->second.position : QVector3D();
    }
    void set_ball_position(int key, const QVector3D& position) override { _balls[key].position = position; }
    void set_ball_velocity(int key, const QVector3D& velocity) override { _balls[key].velocity = velocity; }
    std::optional<QVector3D> own_muzzle() const override { return QVector3D(0.0f, 0.9f, -9.6f); }
    std::optional<QVector3D> remote_muzzle(const QString&) const override { return std::nullopt; }
    void play_remote_fire(const QString&) override {}

private:
    struct Ball {
        QVector3D position;
        QVector3D velocity;
    };
    std::map<int, Ball> _balls;
};

std::deque<InputRecord> unacknowledged_inputs()
{
    std::deque<InputRecord> records;
    for (int i = 0; i < UNACKNOWLEDGED_INPUTS; ++i) {
        InputRecord record;
        record.seq = ACKNOWLEDGED_SEQ + 1 + i / 2;
        record.mx = 0.6f;
        record.mz = 0.8f;
        record.yaw = 12.0f;
        record.dt = LocalPlayerSim::FIXED_DT;
        records.push_back(record);
    }
    return records;
}

namespace od = simdjson::ondemand;

// Every value of the document read once, nothing kept: what simdjson's On-Demand parser costs
// for the whole text.
bool walk(od::value value)
{
    od::json_type type;
    if (value.type().get(type)) {
        return false;
    }
    switch (type) {
    case od::json_type::array: {
        od::array array;
        if (value.get_array().get(array)) {
            return false;
        }
        for (auto element : array) {
            od::value entry;
            if (std::move(element).get(entry) || !walk(entry)) {
                return false;
            }
        }
        return true;
    }
    case od::json_type::object: {
        od::object object;
        if (value.get_object().get(object)) {
            return false;
        }
        for (auto member : object) {
            std::string_view key;
            if (member.unescaped_key().get(key) || !walk(member.value())) {
                return false;
            }
        }
        return true;
    }
    case od::json_type::number: {
        double number = 0.0;
        return value.get_double().get(number) == simdjson::SUCCESS;
    }
    case od::json_type::string: {
        std::string_view text;
        return value.get_string().get(text) == simdjson::SUCCESS;
    }
    case od::json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag) == simdjson::SUCCESS;
    }
    case od::json_type::null: {
        bool is_null = false;
        return value.is_null().get(is_null) == simdjson::SUCCESS && is_null;
    }
    }
    return false;
}

int walk_document(od::parser& parser, const Json::PaddedText& text)
{
    od::document document;
    od::value root;
    if (parser.iterate(text.data(), text.size(), text.padded_size()).get(document) ||
        document.get_value().get(root)) {
        return 0;
    }
    return walk(root) ? 1 : 0;
}

struct TickPath {
    DefaultMapShape map;
    LocalPlayerSim own;
    RemotePlayerSet remotes;
    SnowballSync snowballs;
    BallTable ball_table;
    std::deque<InputRecord> inputs = unacknowledged_inputs();
    qint64 now_ms = 100000;
    Json::PaddedText text;
    Json::MessageTypeReader type_reader;
    TickTextReader reader;

    // What the socket and the arena do with one tick's text, the nodes left out.
    int receive(const QString& message)
    {
        text.assign(message);
        if (!type_reader.has_type(text, "tick")) {
            return 0;
        }
        const std::optional<TickMessage> tick = reader.read(text, LOCAL_ID, own.local_team, own.local_pos);
        return tick ? apply(*tick) : 0;
    }

    // The same through the JSON library's tree, as every other message is read.
    int receive_as_tree(const QString& message)
    {
        const Json::JsonValue data = Json::parse(message, Json::MESSAGE_BOUNDS);
        if (!data.is_object() || Json::get_text(data, "type") != QLatin1String("tick")) {
            return 0;
        }
        return apply(TickMessage::from_json(data, LOCAL_ID, own.local_team, own.local_pos));
    }

    int apply(const TickMessage& tick)
    {
        own._unacknowledged_inputs = inputs;
        if (const TickPlayerState* entry = tick.find_player(LOCAL_ID)) {
            Reconciler::apply(own, *entry, {map});
        }
        const RemotePlayerSet::Changes changes = remotes.apply_tick(tick.players, LOCAL_ID);
        SnowballSync::Context context;
        context.local_player_id = LOCAL_ID;
        context.local_team = own.local_team;
        context.own_position = own.local_pos;
        context.remotes = &remotes;
        context.now_ms = now_ms;
        snowballs.apply_tick(tick.balls, context, ball_table);
        return int(changes.spawned.size()) + snowballs.held_count();
    }
};

template <class Work>
double mean_us(int iterations, Work work)
{
    volatile int sink = 0;
    for (int i = 0; i < iterations / 10; ++i) {
        sink = sink + work();
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i) {
        sink = sink + work();
    }
    return double(timer.nsecsElapsed()) / 1e3 / iterations;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(10, std::atoi(argv[1])) : DEFAULT_ITERATIONS;
    const QString text = tick_text();

    Json::PaddedText padded(text);
    od::parser parser;
    const double parse_simdjson_us = mean_us(iterations, [&] { return walk_document(parser, padded); });
    const double parse_nlohmann_us = mean_us(iterations, [&] { return int(Json::parse(text).size()); });
    Json::PaddedText converted;
    const double utf8_us = mean_us(iterations, [&] {
        converted.assign(text);
        return int(converted.size());
    });
    TickTextReader reader;
    const double read_us = mean_us(iterations, [&] {
        return int(reader.read(padded, LOCAL_ID, TeamId::Penguins, {}).has_value());
    });
    TickPath path;
    const double path_us = mean_us(iterations, [&] { return path.receive(text); });
    TickPath tree_path;
    const double path_nlohmann_us = mean_us(iterations, [&] { return tree_path.receive_as_tree(text); });
    const TickMessage typed = *reader.read(padded, LOCAL_ID, TeamId::Penguins, {});
    TickPath apply_path;
    const double apply_us = mean_us(iterations, [&] { return apply_path.apply(typed); });

    // The replay alone: the own entry applied with thirty inputs the server has not seen.
    const Json::JsonValue data = Json::parse(text);
    const TickMessage tick = TickMessage::from_json(data, LOCAL_ID, TeamId::Penguins, {});
    const TickPlayerState own_entry = *tick.find_player(LOCAL_ID);
    TickPath replay;
    const double replay_us = mean_us(iterations * 10, [&] {
        replay.own._unacknowledged_inputs = replay.inputs;
        return int(Reconciler::apply(replay.own, own_entry, {replay.map}).died);
    });

    const double bytes = double(padded.size());
    std::printf("tick bytes=%.0f players=%d balls=%d inputs=%d parse_simdjson_us=%.2f parse_nlohmann_us=%.2f "
                "utf8_us=%.2f read_us=%.2f apply_us=%.2f path_us=%.2f ratio=%.2f path_nlohmann_us=%.2f "
                "ratio_nlohmann=%.2f replay_us=%.2f parse_simdjson_mb_s=%.0f parse_nlohmann_mb_s=%.0f\n",
                bytes, PLAYERS, BALLS, UNACKNOWLEDGED_INPUTS, parse_simdjson_us, parse_nlohmann_us, utf8_us, read_us,
                apply_us, path_us, path_us / parse_simdjson_us, path_nlohmann_us, path_nlohmann_us / parse_nlohmann_us,
                replay_us, bytes / parse_simdjson_us, bytes / parse_nlohmann_us);
    return 0;
}

// A match in the arena as the player sees it: a real NetworkManager and arena screen on a
// hand-stepped frame clock, playing against the peer server's own match on 127.0.0.1.

#include "arena/ArenaGame.h"
#include "arena/ArenaHud.h"
#include "arena/ArenaLocalPlayer.h"
#include "arena/ArenaRemotePlayers.h"
#include "arena/ArenaSnowballs.h"
#include "arena/ArenaWorld.h"
#include "arena/MapEnvironment.h"
#include "arena/PurpleAmmoUi.h"
#include "arena/PurpleSnowballPickup.h"
#include "arena/components/SnowballProjectile.h"
#include "arena/sim/GlacierCanyonRules.h"
#include "engine/Input.h"
#include "engine/SceneTree.h"
#include "network/NetworkManager.h"
#include "peer/PeerGame.h"
#include "peer/PeerServer.h"
#include "support/ClientFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <QWebSocket>
#include <QtMath>

#include <functional>
#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;
// The server moves on every third frame, so ticks come at 20 a second as in play.
constexpr int FRAMES_PER_SERVER_STEP = 3;
constexpr int MAX_FRAMES = 1200;
const QString PLAYER_ID = QStringLiteral("p_test");
const QString ROOM_ID = QStringLiteral("room_frostbite_1");

QByteArray message(const nlohmann::ordered_json& json)
{
    return QByteArray::fromStdString(json.dump());
}

}  // namespace

class TestArenaMatch : public QObject, protected ClientFixture {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void the_countdown_holds_the_play_and_the_clock_runs_after_it();
    void walking_moves_the_server_player_and_the_prediction_stays_close();
    void a_snowball_that_hits_a_bot_is_reported_and_costs_it_health();
    void the_player_dies_and_respawns_where_the_server_says();
    void a_silent_server_gets_a_new_connection_every_2_8_seconds();
    void the_canyon_bridge_is_crossed_with_the_server_following();
    void the_pyramid_stairs_lead_to_the_summit_and_its_purple_snowballs();

private:
    void start(const PeerGameOptions& options, const QString& room_id = ROOM_ID,
               const QString& map_name = QStringLiteral("Dazudoziz Arena"));
    // Walks toward the point on x and z, turning the camera to it each frame, until within
    // 0.4 m; the worst horizontal distance between the server's player and the own one grows.
    bool walk_to(float x, float z, float& worst_error, int max_frames = 400);
    // One client frame with the sockets pumped; the server's clock moves every third frame.
    void frame();
    bool play_until(const std::function<bool()>& done, int max_frames = MAX_FRAMES);
    const PeerPlayer* server_player(const QString& id) const;
    ArenaLocalPlayer& own() const { return _arena->local_player(); }
    int hits_sent() const { return sent("hit"); }
    int inputs_sent() const { return sent("input"); }
    int sent(const char* action) const;
    // The width the health text and bar ask of the bottom bar.
    int health_width() const;

    QPointer<ArenaGame> _arena;
    PeerGame* _game = nullptr;
    QString _room_id;
    int _frames = 0;
    // health_width() as the screen opened, before the server said anything.
    int _health_width_at_open = 0;
};

void TestArenaMatch::init()
{
    QVERIFY(set_up_client({.player_id = PLAYER_ID}));
    register_arena();
    _frames = 0;
    _room_id = ROOM_ID;
}

void TestArenaMatch::cleanup()
{
    Input::release_action(QStringLiteral("move_forward"));
    Input::release_action(QStringLiteral("fire"));
    _game = nullptr;
    tear_down_client();
}

void TestArenaMatch::start(const PeerGameOptions& options, const QString& room_id, const QString& map_name)
{
    // As the lobby leaves them once the player is in the room.
    _room_id = room_id;
    _nm->set_current_room_id(room_id);
    _nm->set_current_room_map(map_name);
    _game = &_server->enable_game(options);
    QVERIFY(_tree->change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    _tree->advance(FRAME);
    _arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(_arena);
    _health_width_at_open = health_width();
    QVERIFY(play_until([this] { return server_player(PLAYER_ID) && _arena->match_state().latest_players().size() > 0; }));
}

void TestArenaMatch::frame()
{
    QCoreApplication::processEvents();
    _tree->advance(FRAME);
    if (++_frames % FRAMES_PER_SERVER_STEP == 0 && _game) {
        _game->advance(FRAMES_PER_SERVER_STEP * FRAME);
    }
    QCoreApplication::processEvents();
}

int TestArenaMatch::health_width() const
{
    return _arena->hud().nodes().health_label->parentWidget()->sizeHint().width();
}

bool TestArenaMatch::play_until(const std::function<bool()>& done, int max_frames)
{
    for (int i = 0; i < max_frames; ++i) {
        if (done()) {
            return true;
        }
        frame();
    }
    return done();
}

const PeerPlayer* TestArenaMatch::server_player(const QString& id) const
{
    const PeerRoom* room = _game ? _game->room(_room_id) : nullptr;
    return room ? room->match().find(id) : nullptr;
}

bool TestArenaMatch::walk_to(float x, float z, float& worst_error, int max_frames)
{
    Input::press_action(QStringLiteral("move_forward"));
    const bool arrived = play_until([&] {
        const QVector3D at = own().sim.local_pos;
        if (const PeerPlayer* server = server_player(PLAYER_ID)) {
            const QVector3D there = server->body.position;
            worst_error = std::max(worst_error, QVector2D(there.x() - at.x(), there.z() - at.z()).length());
        }
        const QVector2D to(x - at.x(), z - at.z());
        _arena->controls().camera_yaw = qRadiansToDegrees(std::atan2(to.x(), to.y()));
        return to.length() < 0.4f;
    }, max_frames);
    Input::release_action(QStringLiteral("move_forward"));
    return arrived;
}

// What the client (the first connection) sent of this action.
int TestArenaMatch::sent(const char* action) const
{
    const int client = _server->client_ids().value(0, -1);
    int count = 0;
    for (const PeerFrame& frame : _server->received_frames()) {
        count += frame.connection_id == client && Json::get_text(frame.json, "action") == QLatin1String(action);
    }
    return count;
}

void TestArenaMatch::the_countdown_holds_the_play_and_the_clock_runs_after_it()
{
    PeerGameOptions options;
    options.fill_with_bots = false;
    options.start_countdown_seconds = 1.0;
    start(options);
    QLabel* clock = _arena->hud().nodes().match_timer;
    QVERIFY(clock);

    QVERIFY(_arena->match_state().start_countdown() > 0.0f);
    QCOMPARE(clock->text(), QStringLiteral("05:00"));
    // The first state writes the full health the screen opened with: the bottom bar keeps its width.
    QCOMPARE(_arena->hud().nodes().health_label->text(), QStringLiteral("100 / 100 HP"));
    QCOMPARE(health_width(), _health_width_at_open);
    // Held keys do nothing while the countdown runs.
    Input::press_action(QStringLiteral("move_forward"));
    const QVector3D before = own().sim.local_pos;
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    QVERIFY(_arena->match_state().start_countdown() > 0.0f);
    QCOMPARE(own().sim.local_pos, before);
    Input::release_action(QStringLiteral("move_forward"));

    QVERIFY(play_until([this] { return _arena->match_state().start_countdown() <= 0.0f; }));
    QVERIFY(play_until([clock] { return clock->text() == QLatin1String("04:58"); }, 200));
    QVERIFY(!_arena->match_state().is_match_ended());
}

void TestArenaMatch::walking_moves_the_server_player_and_the_prediction_stays_close()
{
    PeerGameOptions options;
    options.fill_with_bots = false;
    options.start_countdown_seconds = 0.2;
    start(options);
    QVERIFY(play_until([this] { return _arena->match_state().start_countdown() <= 0.0f; }));
    const QVector3D start_pos = server_player(PLAYER_ID)->body.position;

    // Penguins look along +z: walking forward for a second carries about 7 m.
    Input::press_action(QStringLiteral("move_forward"));
    float worst_error = 0.0f;
    for (int i = 0; i < 60; ++i) {
        frame();
        const QVector3D server = server_player(PLAYER_ID)->body.position;
        const QVector3D client = own().sim.local_pos;
        worst_error = std::max(worst_error, QVector2D(server.x() - client.x(), server.z() - client.z()).length());
    }
    Input::release_action(QStringLiteral("move_forward"));
    for (int i = 0; i < 45; ++i) {
        frame();
    }

    const QVector3D server = server_player(PLAYER_ID)->body.position;
    const QVector3D client = own().sim.local_pos;
    QVERIFY2(server.z() - start_pos.z() > 4.0f, qPrintable(QString::number(server.z() - start_pos.z())));
    // The server lags by the messages in flight, never by more than the blend distance.
    QVERIFY2(worst_error < 1.2f, qPrintable(QString::number(worst_error)));
    QVERIFY2((server - client).length() < 0.05f, qPrintable(QString::number((server - client).length())));
    // Ticks acknowledge the records: only the steps since the last tick wait.
    QVERIFY(own().sim._unacknowledged_inputs.size() < 10);
    // The camera and the own figure follow the player.
    QCOMPARE(_arena->local_character()->position(), client);
    QVERIFY(qAbs(_arena->world().camera_rig()->position().z() - client.z()) < 0.01f);
}

void TestArenaMatch::a_snowball_that_hits_a_bot_is_reported_and_costs_it_health()
{
    PeerGameOptions options;
    options.start_countdown_seconds = 0.2;
    options.team_size = 1;
    start(options);
    QVERIFY(play_until([this] { return _arena->match_state().start_countdown() <= 0.0f && !_arena->remote_players().set().players().empty(); }));
    const RemotePlayer bot = _arena->remote_players().set().players().front();
    QVERIFY(bot.bot);
    QVERIFY(bot.team != own().sim.local_team);

    // Walk toward the bot, then look at it and throw until a ball of ours hits it: the camera
    // looks from behind and above the own player down at the bot's middle.
    const auto face_bot = [this, &bot] {
        const RemotePlayer* now = _arena->remote_players().set().find(bot.id);
        const QVector3D to = now->position - own().sim.local_pos;
        _arena->controls().camera_yaw = qRadiansToDegrees(std::atan2(to.x(), to.z()));
        const QVector3D eye = _arena->world().camera()->global_position();
        const QVector3D middle = now->position + QVector3D(0.0f, 0.6f, 0.0f);
        const float across = QVector2D(middle.x() - eye.x(), middle.z() - eye.z()).length();
        _arena->controls().camera_pitch = qRadiansToDegrees(std::atan2(eye.y() - middle.y(), across));
        return to;
    };
    // Snowballs end in walls and blocks, so the bot must be in the open: near, and nothing solid
    // between the own launcher and the bot's middle.
    const auto in_the_open = [&] {
        const QVector3D to = face_bot();
        const QVector3D from = own().sim.local_pos + QVector3D(0.0f, 1.0f, 0.0f);
        return QVector2D(to.x(), to.z()).length() < 7.0f &&
               !_arena->solid_hit_between(from, from + to - QVector3D(0.0f, 0.4f, 0.0f));
    };
    Input::press_action(QStringLiteral("move_forward"));
    QVERIFY(play_until(in_the_open, 900));
    Input::release_action(QStringLiteral("move_forward"));
    Input::press_action(QStringLiteral("fire"));
    const bool hit = play_until([&] {
        face_bot();
        return hits_sent() > 0;
    }, 300);
    Input::release_action(QStringLiteral("fire"));
    QVERIFY(hit);
    // The thrower sees the hit marker at once.
    QVERIFY(_arena->hitmarker_timer() > 0.0);
    QVERIFY(!_arena->hud().nodes().hitmarker->isHidden());

    QVERIFY(play_until([&] {
        const RemotePlayer* seen = _arena->remote_players().set().find(bot.id);
        return seen && seen->hp < seen->max_hp;
    }, 60));
    QVERIFY(server_player(bot.id)->hp < PeerPlayer::FULL_HP);

    // The bot is drawn as a seal where the server has it.
    ArenaCharacter* figure = _arena->remote_players().character(bot.id);
    QVERIFY(figure && figure->inherits("SealCharacter"));
    QCOMPARE(figure->parent_node(), _arena->world().entities());
    const QVector3D server_bot = server_player(bot.id)->body.position;
    QVERIFY2((figure->position() - server_bot).length() < 1.0f,
             qPrintable(QString::number((figure->position() - server_bot).length())));
}

void TestArenaMatch::the_player_dies_and_respawns_where_the_server_says()
{
    PeerGameOptions options;
    options.fill_with_bots = false;
    options.start_countdown_seconds = 0.2;
    options.hit_damage = 100;
    options.respawn_seconds = 1.0;
    start(options);
    QVERIFY(play_until([this] { return _arena->match_state().start_countdown() <= 0.0f; }));

    // A second player on the other team throws and reports a hit on us.
    QWebSocket enemy;
    enemy.open(QUrl(_server->ws_url()));
    QVERIFY(play_until([&] { return enemy.state() == QAbstractSocket::ConnectedState; }, 300));
    enemy.sendTextMessage(QString::fromUtf8(message({{"action", "join"}, {"roomId", ROOM_ID.toStdString()},
                                                     {"team", 2}, {"playerId", "p_enemy"}, {"nickname", "Icy"}})));
    QVERIFY(play_until([this] { return server_player(QStringLiteral("p_enemy")) != nullptr; }, 300));
    enemy.sendTextMessage(QString::fromUtf8(message({{"action", "input"}, {"seq", 1}, {"fire", true}, {"ts", 1000}})));
    for (int i = 0; i < 6; ++i) {
        frame();
    }
    enemy.sendTextMessage(QString::fromUtf8(message({{"action", "hit"}, {"targetId", PLAYER_ID.toStdString()},
                                                     {"damage", 28}, {"isPurple", false}})));

    QWidget* overlay = _arena->hud().nodes().death_overlay;
    QVERIFY(overlay);
    QVERIFY(play_until([this] { return own().sim._is_local_dead; }, 120));
    QCOMPARE(own().sim.local_hp, 0);
    QCOMPARE(_arena->hud().nodes().health_label->text(), QStringLiteral("0 / 100 HP"));
    QVERIFY(!overlay->isHidden());
    QVERIFY(own().sim._unacknowledged_inputs.empty());
    QVERIFY(_arena->hud().nodes().respawn_timer_label->text().startsWith(QStringLiteral("Respawning in: ")));
    // A dead player still tells the server it is there, once per step.
    const int inputs_before = inputs_sent();
    for (int i = 0; i < 20; ++i) {
        frame();
    }
    QVERIFY(own().sim._is_local_dead);
    QVERIFY2(inputs_sent() - inputs_before >= 15, qPrintable(QString::number(inputs_sent() - inputs_before)));

    QVERIFY(play_until([this] { return !own().sim._is_local_dead; }, 200));
    QVERIFY(overlay->isHidden());
    QCOMPARE(own().sim.local_hp, 100);
    QCOMPARE(_arena->hud().nodes().health_label->text(), QStringLiteral("100 / 100 HP"));
    const QVector3D server = server_player(PLAYER_ID)->body.position;
    QVERIFY((QVector2D(server.x(), server.z()) - QVector2D(own().sim.local_pos.x(), own().sim.local_pos.z())).length() < 0.5f);
    enemy.close();
}

void TestArenaMatch::a_silent_server_gets_a_new_connection_every_2_8_seconds()
{
    // No game on the server: the join is heard, but no tick ever comes.
    QVERIFY(_tree->change_scene_to_file(QString::fromLatin1(ArenaGame::SCENE_PATH)));
    _tree->advance(FRAME);
    _arena = qobject_cast<ArenaGame*>(_tree->current_scene());
    QVERIFY(_arena);

    QList<int> opened_at;
    int connections = 0;
    for (int i = 0; i < 6 * 60 && opened_at.size() < 3; ++i) {
        frame();
        for (int id : _server->client_ids()) {
            if (id > connections) {
                connections = id;
                opened_at << _frames;
            }
        }
    }
    QCOMPARE(opened_at.size(), 3);
    // 2.8 s of frames between two openings, give or take the frames the handshake takes.
    for (int n = 1; n < opened_at.size(); ++n) {
        const int gap = opened_at.at(n) - opened_at.at(n - 1);
        QVERIFY2(gap >= 160 && gap <= 180, qPrintable(QString::number(gap)));
    }
    // Each new connection enters the room again.
    const QList<int> ids = _server->client_ids();
    QVERIFY(play_until([&] {
        for (const PeerFrame& sent : _server->received_frames()) {
            if (sent.connection_id == ids.last() && Json::get_text(sent.json, "action") == QLatin1String("join")) {
                return true;
            }
        }
        return false;
    }, 60));
    // The new socket opens, yet without ticks the status never claims a working connection.
    QLabel* status = _arena->hud().nodes().network_status;
    QVERIFY(status);
    QVERIFY(play_until([&] { return _nm->is_connected_to_server(); }, 60));
    QCOMPARE(status->text(), QStringLiteral("🟡 Connecting..."));

    // The first tick says it is connected again, in the tick's tint (0.3, 0.95, 0.45).
    const nlohmann::ordered_json tick = {{"type", "tick"}, {"time", 250}};
    QVERIFY(_server->push(ids.last(), message(tick)));
    QVERIFY(play_until([&] { return status->text() == QStringLiteral("🟢 Connected"); }, 60));
    status->ensurePolished();
    QCOMPARE(status->palette().color(status->foregroundRole()).name(), QColor::fromRgbF(0.3f, 0.95f, 0.45f).name());
}

// From the north bank onto the bridge at x = -9 and across to the south bank: the deck holds the
// player above the water all the way, the rails keep it on the deck, and the server's player,
// moved by the same rules, stays with the prediction. The boats move on the canyon's clock.
void TestArenaMatch::the_canyon_bridge_is_crossed_with_the_server_following()
{
    PeerGameOptions options;
    options.fill_with_bots = false;
    options.start_countdown_seconds = 0.2;
    start(options, QStringLiteral("room_glacier_1"), QStringLiteral("Glacier Canyon"));
    QVERIFY(_arena->map_environment().flags().is_canyon);
    QCOMPARE(own().sim.local_pos, QVector3D(0.0f, 0.0f, -11.0f));
    QCOMPARE(server_player(PLAYER_ID)->body.position, QVector3D(0.0f, 0.0f, -11.0f));
    QVERIFY(play_until([this] { return _arena->match_state().start_countdown() <= 0.0f; }));

    float worst_error = 0.0f;
    QVERIFY(walk_to(-9.0f, -5.0f, worst_error));
    float lowest = 0.0f;
    float widest = 0.0f;
    Input::press_action(QStringLiteral("move_forward"));
    QVERIFY(play_until([&] {
        // Straight across, leaning on the -x rail a little.
        _arena->controls().camera_yaw = -10.0f;
        const QVector3D at = own().sim.local_pos;
        lowest = std::min(lowest, at.y());
        if (std::fabs(at.z()) < 3.6f) {
            widest = std::min(widest, at.x());
        }
        const QVector3D server = server_player(PLAYER_ID)->body.position;
        worst_error = std::max(worst_error, QVector2D(server.x() - at.x(), server.z() - at.z()).length());
        return at.z() > 6.0f;
    }, 300));
    Input::release_action(QStringLiteral("move_forward"));
    for (int i = 0; i < 45; ++i) {
        frame();
    }
    QCOMPARE(lowest, 0.0f);
    QVERIFY2(widest >= -10.45f - 1e-4f, qPrintable(QString::number(widest)));
    QVERIFY2(worst_error < 1.2f, qPrintable(QString::number(worst_error)));
    const QVector3D server = server_player(PLAYER_ID)->body.position;
    const QVector3D client = own().sim.local_pos;
    QVERIFY2((server - client).length() < 0.05f, qPrintable(QString::number((server - client).length())));
    QCOMPARE(server.y(), 0.0f);

    // The boats stand where the canyon's clock puts them (a tick may have set the clock since the
    // last frame placed them: a fifth of a metre at most, across the wrap too).
    const MapBuildResult& canyon = _arena->map_environment().canyon_data();
    QCOMPARE(int(canyon.boats.size()), 3);
    for (int i = 0; i < 3; ++i) {
        const float apart = std::fabs(canyon.boats[size_t(i)]->position().x() -
                                      GlacierCanyonRules::get_boat_x(i, _arena->match_state().canyon_time()));
        QVERIFY2(std::min(apart, 52.0f - apart) < 0.3f, qPrintable(QString::number(apart)));
    }
    QVERIFY(std::fabs(_arena->match_state().canyon_time() - (300.0 - _arena->match_state().latest_time_rem())) < 0.1);
}

// Up the north stairway to the summit, where the player walks into the pile: ten purple
// snowballs on top of three make thirteen. The thirteen shots fly at 36 m/s and the next one is an
// ordinary 30 m/s ball; a purple hit reports 56.
void TestArenaMatch::the_pyramid_stairs_lead_to_the_summit_and_its_purple_snowballs()
{
    PeerGameOptions options;
    options.fill_with_bots = false;
    options.start_countdown_seconds = 0.2;
    start(options, QStringLiteral("perm_pyramid_1"), QStringLiteral("Frost Pyramid"));
    QVERIFY(_arena->map_environment().flags().is_pyramid);
    QVERIFY(play_until([this] { return _arena->match_state().start_countdown() <= 0.0f; }));
    _arena->add_purple_snowballs(3);
    PurpleAmmoUi* ui = _arena->purple_ammo_ui();
    QVERIFY(ui);

    float worst_error = 0.0f;
    QVERIFY(walk_to(0.0f, -1.0f, worst_error));
    for (int i = 0; i < 45; ++i) {
        frame();
    }
    QVERIFY2(worst_error < 1.2f, qPrintable(QString::number(worst_error)));
    QCOMPARE(own().sim.local_pos.y(), 4.2f);
    QCOMPARE(server_player(PLAYER_ID)->body.position.y(), 4.2f);

    QCOMPARE(_arena->purple_snowball_ammo(), 13);
    QVERIFY(!_arena->map_environment().pyramid_data().purple_pickup->is_active());
    QVERIFY(!ui->badge()->isHidden());
    QCOMPARE(ui->badge_label()->text(), QStringLiteral("13x MOR KAR TOPU\n(2 KAT HASAR)"));
    QVERIFY(!ui->banner()->isHidden());
    QCOMPARE(ui->banner_title_label()->text(), QStringLiteral("🔮 10x MOR KAR TOPU ALINDI!"));

    // Fourteen shots, each seen as it leaves.
    QList<QPointer<SnowballProjectile>> seen;
    QList<bool> purple;
    QList<float> speed;
    _arena->controls().camera_pitch = -10.0f;
    Input::press_action(QStringLiteral("fire"));
    QVERIFY(play_until([&] {
        for (Node3D* node : _arena->world().projectiles()->child_nodes()) {
            auto* ball = qobject_cast<SnowballProjectile*>(node);
            if (ball && ball->is_local() && !seen.contains(ball)) {
                seen.append(ball);
                purple.append(ball->is_purple());
                speed.append(ball->velocity.length());
            }
        }
        return seen.size() >= 14;
    }, 14 * 50));
    Input::release_action(QStringLiteral("fire"));
    QList<bool> expected_purple;
    for (int i = 0; i < 14; ++i) {
        expected_purple.append(i < 13);
    }
    QCOMPARE(purple, expected_purple);
    for (int i = 0; i < 14; ++i) {
        QVERIFY2(std::fabs(speed.at(i) - (i < 13 ? 36.0f : 30.0f)) < 0.01f, qPrintable(QString::number(speed.at(i))));
    }
    QCOMPARE(_arena->purple_snowball_ammo(), 0);
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    QVERIFY(ui->badge()->isHidden());

    // What the thrower reports of a purple hit and of an ordinary one.
    _arena->on_projectile_hit_enemy(QStringLiteral("p_other"), true);
    _arena->on_projectile_hit_enemy(QStringLiteral("p_other"), false);
    QList<std::pair<qint64, bool>> reported;
    QVERIFY(play_until([&] {
        reported.clear();
        for (const PeerFrame& sent : _server->received_frames()) {
            if (Json::get_text(sent.json, "action") == QLatin1String("hit")) {
                reported.append({Json::get_int(sent.json, "damage", 0), Json::get_bool(sent.json, "isPurple", false)});
            }
        }
        return reported.size() >= 2;
    }, 60));
    QCOMPARE(reported, (QList<std::pair<qint64, bool>>{{56, true}, {28, false}}));
}

QTEST_MAIN(TestArenaMatch)
#include "tst_arena_match.moc"

#include "network/PlayerSession.h"

#include "engine/SceneTimer.h"
#include "engine/SceneTree.h"
#include "engine/os/Log.h"
#include "engine/os/OsServices.h"
#include "engine/plugins/PlatformPlugin.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/JsonFile.h"
#include "engine/storage/UserData.h"
#include "network/GoogleAuthPlugin.h"
#include "network/HttpApi.h"
#include "network/SocketChannel.h"

#include <QList>
#include <QRandomGenerator>
#include <QVariant>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

using JsonValue = Json::JsonValue;

namespace {

const QString SETTINGS_FILE = QStringLiteral("settings.cfg");
const QString COINS_FILE = QStringLiteral("player_coins.json");
const QString COSMETICS_FILE = QStringLiteral("equipped_cosmetics.json");
const QString DND_FILE = QStringLiteral("dnd_mode.json");

const QString USER = QStringLiteral("user");
// The key older versions kept the token under in settings.cfg, in the clear.
const QString LEGACY_TOKEN_KEY = QStringLiteral("jwt_token");
// The round of the stored token that this session belongs to (see StoredSessionToken).
const QString ROUND_KEY = QStringLiteral("token_round");
// The identifier this device made for itself. "user_id" holds whatever identifier was saved last,
// which after a sign-in is the account's; the device's own is kept apart so that a guest after a
// logout never continues as the previous account.
const QString DEVICE_ID_KEY = QStringLiteral("device_id");
const QString ACTIVE_KEY = QStringLiteral("has_active_session");

const QString AUTH_SCENE = QStringLiteral("scenes/AuthScreen");
const QString GUEST = QStringLiteral("guest");
const QString GOOGLE = QStringLiteral("google");

constexpr int WINS_PER_LEVEL = 5;

QString settings_path()
{
    return UserData::path(SETTINGS_FILE);
}

bool is_android()
{
    return OsServices::platform_name() == QLatin1String("Android");
}

// RFC 4122 version 4, from the system's secure random source: the identifier names this device's
// account on the server, so it must not be guessable.
QString make_uuid_v4()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
    bytes[6] = static_cast<char>((static_cast<uchar>(bytes[6]) & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((static_cast<uchar>(bytes[8]) & 0x3F) | 0x80);
    const QString hex = QString::fromLatin1(bytes.toHex());
    return hex.mid(0, 8) + u'-' + hex.mid(8, 4) + u'-' + hex.mid(12, 4) + u'-' + hex.mid(16, 4) + u'-'
           + hex.mid(20, 12);
}

// A saved count, or the current value when the key is absent or unreadable; never outside 0..INT_MAX.
int read_count(const ConfigFile& config, const QString& key, int current, int minimum = 0)
{
    const qint64 value = config.get_int(USER, key, current);
    return static_cast<int>(std::clamp<qint64>(value, minimum, INT_MAX));
}

void increment(int& counter)
{
    if (counter < INT_MAX) {
        ++counter;
    }
}

}  // namespace

PlayerSession::PlayerSession(PlayerState& state, SocketChannel& channel, HttpApi& http)
    : _state(state), _channel(channel), _http(http)
{
}

PlayerSession::~PlayerSession() = default;

void PlayerSession::start_up()
{
    // Writes that a crash or a kill cut short leave their unfinished files behind.
    AtomicFile::remove_leftovers(UserData::dir());
    // The one read of the credential store, before the first frame.
    _token.read();
    _init_device_user_id();
    load_user_coins();
    load_equipped_cosmetics();
    load_dnd_mode();
    if (_state.player_id.isEmpty()) {
        _state.player_id = QStringLiteral("p_%1").arg(QRandomGenerator::system()->bounded(1000, 10000));
    }

    // Push messaging exists only in the phone build; desktops skip it.
    if (!is_android()) {
        return;
    }
    OsServices::request_permission(QStringLiteral("android.permission.POST_NOTIFICATIONS"));
    if (PlatformPlugin* plugin = GoogleAuthPlugin::find()) {
        // Connects once per context, so a second start-up would not register a second handler.
        plugin->connect_signal(GoogleAuthPlugin::FCM_TOKEN_RECEIVED, &_context, [this](const QVariantList& args) {
            _on_fcm_token_received(args.value(0).toString());
        });
        if (plugin->has_method(GoogleAuthPlugin::REQUEST_FCM_TOKEN)) {
            plugin->call(GoogleAuthPlugin::REQUEST_FCM_TOKEN);
        }
    }
}

// --- The session ---------------------------------------------------------------------------

void PlayerSession::save_session()
{
    // The token before the keys, so the keys carry the round of the token now in the store. It
    // is written only when it changed: most saves (match ends, profile replies) touch no store.
    _token.keep(_state.jwt_token);
    ConfigFile::update(settings_path(), [this](ConfigFile& config) { write_session_record(config); });

    save_equipped_cosmetics();
    push_step();
}

bool PlayerSession::load_session()
{
    load_equipped_cosmetics();

    ConfigFile config;
    if (load_settings(config) != ConfigFile::LoadResult::Ok) {
        return false;
    }
    if (!config.get_bool(USER, ACTIVE_KEY, false)) {
        return false;
    }
    if (config.get_text(USER, ROUND_KEY) != _token.round()) {
        // Saved around a sign-in or a logout that did not finish: the token in the store is not
        // this session's. The player signs in again rather than continuing with another's token.
        Log::warning(QStringLiteral("[NetworkManager] The saved session does not match the stored session token; "
                                    "it is not resumed."));
        return false;
    }

    // An empty saved identifier counts as absent: the one already held (the device's) stays.
    const QString saved_user_id = config.get_text(USER, QStringLiteral("user_id"));
    if (!saved_user_id.isEmpty()) {
        _state.user_id = saved_user_id;
    }
    const QString saved_player_id = config.get_text(USER, QStringLiteral("player_id"));
    if (!saved_player_id.isEmpty()) {
        _state.player_id = saved_player_id;
    }
    const QString saved_nickname = config.get_text(USER, QStringLiteral("nickname"));
    if (!saved_nickname.isEmpty()) {
        _state.nickname = saved_nickname;
    }
    const QString saved_provider = config.get_text(USER, QStringLiteral("auth_provider"));
    _state.auth_provider = saved_provider.isEmpty() ? GUEST : saved_provider;
    if (config.has_section_key(USER, QStringLiteral("user_email"))) {
        _state.user_email = config.get_text(USER, QStringLiteral("user_email"));
    }
    _state.matches_played = read_count(config, QStringLiteral("matches_played"), _state.matches_played);
    _state.matches_won = read_count(config, QStringLiteral("matches_won"), _state.matches_won);
    if (config.has_section_key(USER, QStringLiteral("player_level"))) {
        _state.player_level = read_count(config, QStringLiteral("player_level"), _state.player_level, 1);
    } else {
        _state.player_level = level_for_wins(_state.matches_won);
    }
    _state.next_level_wins_needed = wins_needed_for(_state.matches_won);

    if (!_token.token().isEmpty()) {
        _state.jwt_token = _token.token();
    }

    if (_state.nickname.isEmpty()) {
        return false;
    }
    if (_state.auth_provider == GUEST) {
        // With no user_id the HTTP side only sets the name locally.
        _http.set_nickname_http(_state.nickname, {}, nullptr);
    }
    push_step();
    return true;
}

void PlayerSession::clear_session()
{
    // The token goes first: should the program stop before the keys are saved, the session they
    // still mark active has no token of its round and is not resumed.
    _token.keep(QString());
    ConfigFile::update(settings_path(), [](ConfigFile& config) {
        config.erase_section_key(USER, LEGACY_TOKEN_KEY);
        config.erase_section_key(USER, ROUND_KEY);
        config.set_value(USER, ACTIVE_KEY, false);
    });
}

void PlayerSession::logout()
{
    // Replies still in flight belong to the session that ends here.
    ++_generation;
    clear_session();

    _state.jwt_token.clear();
    _state.user_id.clear();
    _state.auth_provider = GUEST;
    _state.user_email.clear();

    // Without a room and with nothing queued, the closed socket stays closed on the sign-in screen
    // instead of reconnecting and joining the room again under the next player.
    _state.current_room_id.clear();
    _state.current_invite_code.clear();
    _channel.clear_outgoing_queue();
    _channel.disconnect_websocket();

    if (PlatformPlugin* plugin = GoogleAuthPlugin::find()) {
        plugin->call(GoogleAuthPlugin::SIGN_OUT);
    }
    change_scene_safely(AUTH_SCENE);
}

void PlayerSession::set_nickname(const QString& new_nickname, DoneCallback callback, QObject* context)
{
    _state.nickname = new_nickname;
    save_session();

    // Only while connected: a name change is not worth opening the socket for.
    if (_channel.is_connected_to_server()) {
        JsonValue message = JsonValue::object();
        message["action"] = "set_nickname";
        message["nickname"] = Json::from_qstring(new_nickname);
        _channel.send_ws_json(message);
    }

    if (!_state.user_id.isEmpty()) {
        _http.set_nickname_http(new_nickname, std::move(callback), context);
    } else if (callback) {
        callback(true);
    }
}

void PlayerSession::record_local_match_result(bool won)
{
    increment(_state.matches_played);
    if (won) {
        increment(_state.matches_won);
    }
    // Overwrites a level the server gave until the profile reply below brings the server's.
    apply_level_rule(_state);
    save_session();
    emit player_stats_updated(_state.player_level, _state.matches_won, _state.matches_played);
    if (!_state.user_id.isEmpty()) {
        _http.fetch_user_profile({}, nullptr);
    }
}

// --- The guarded scene change ----------------------------------------------------------------

bool PlayerSession::change_scene_safely(const QString& scene_path)
{
    // A second request while a change is under way is dropped, not deferred: two quick presses
    // must not open two screens one after the other.
    if (scene_guard_active()) {
        return false;
    }
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        Log::warning(QStringLiteral("[NetworkManager] No scene tree to show ") + scene_path);
        _is_changing_scene = true;
        _guard_on_frame_clock = false;
        _guard_until_msec = OsServices::ticks_msec() + qint64(SCENE_CHANGE_GUARD_SECONDS * 1000.0);
        return false;
    }
    // The tree switches at the end of the frame, so the screen that asked is never freed under
    // its own handler. An unknown path switches nothing and so holds no guard.
    if (!tree->change_scene_to_file(scene_path)) {
        return false;
    }
    _is_changing_scene = true;
    _guard_on_frame_clock = true;
    // Runs while paused too: a change made from a paused screen must not lock out the next one.
    _guard_timer = tree->create_timer(
        SCENE_CHANGE_GUARD_SECONDS, &_context, [this] { _is_changing_scene = false; }, ProcessMode::Always);
    return true;
}

bool PlayerSession::scene_guard_active()
{
    if (!_is_changing_scene) {
        return false;
    }
    // A timer that is gone without firing went down with its tree: nothing holds the guard any more.
    const bool expired = _guard_on_frame_clock ? _guard_timer.isNull()
                                               : OsServices::ticks_msec() >= _guard_until_msec;
    if (expired) {
        _is_changing_scene = false;
    }
    return _is_changing_scene;
}

// --- The device identifier -------------------------------------------------------------------

void PlayerSession::_init_device_user_id()
{
    ConfigFile config;
    const bool loaded = load_settings(config) == ConfigFile::LoadResult::Ok;
    const QString saved_user_id = loaded ? config.get_text(USER, QStringLiteral("user_id")) : QString();
    const bool active = loaded && config.get_bool(USER, ACTIVE_KEY, false);
    QString device_id = loaded ? config.get_text(USER, DEVICE_ID_KEY) : QString();

    if (device_id.isEmpty() && active && !saved_user_id.isEmpty()) {
        // A file from before the device identifier had its own key: its "user_id" is the device's
        // only when it names a guest without a token (a sign-in always brings a token).
        const QString provider = config.get_text(USER, QStringLiteral("auth_provider"), GUEST);
        if (provider != GOOGLE && _token.token().isEmpty()) {
            device_id = saved_user_id;
        }
    }
    const bool new_device_id = device_id.isEmpty();
    if (new_device_id) {
        device_id = make_uuid_v4();
    }

    // The account saved last is resumed only while its session is active; otherwise this device
    // continues as itself.
    _state.user_id = (active && !saved_user_id.isEmpty()) ? saved_user_id : device_id;

    const bool device_id_saved = loaded && config.get_text(USER, DEVICE_ID_KEY) == device_id;
    if (!device_id_saved || saved_user_id != _state.user_id) {
        const QString user_id = _state.user_id;
        ConfigFile::update(settings_path(), [&user_id, &device_id](ConfigFile& file) {
            file.set_value(USER, QStringLiteral("user_id"), user_id);
            file.set_value(USER, DEVICE_ID_KEY, device_id);
        });
    }
}

// --- Local JSON files ------------------------------------------------------------------------

void PlayerSession::save_user_coins()
{
    JsonValue record = JsonValue::object();
    record["coins"] = _state.user_coins;
    JsonFile::write(UserData::path(COINS_FILE), record);
}

void PlayerSession::load_user_coins()
{
    const JsonValue record = JsonFile::read(UserData::path(COINS_FILE));
    if (!record.is_object()) {
        return;
    }
    _state.user_coins = static_cast<int>(Json::get_int(record, "coins", 100, 0, INT_MAX));
    Log::print(QStringLiteral("[NetworkManager] Loaded %1 coins from local cache").arg(_state.user_coins));
}

void PlayerSession::set_dnd_mode(bool enabled)
{
    _state.dnd_mode = enabled;
    JsonValue record = JsonValue::object();
    record["dnd"] = enabled;
    JsonFile::write(UserData::path(DND_FILE), record);
}

void PlayerSession::load_dnd_mode()
{
    const JsonValue record = JsonFile::read(UserData::path(DND_FILE));
    if (record.is_object()) {
        _state.dnd_mode = Json::get_bool(record, "dnd", false);
    }
}

void PlayerSession::save_equipped_cosmetics()
{
    JsonFile::write(UserData::path(COSMETICS_FILE), _state.equipped_cosmetics);
}

void PlayerSession::load_equipped_cosmetics()
{
    const JsonValue record = JsonFile::read(UserData::path(COSMETICS_FILE));
    if (!record.is_object()) {
        return;
    }
    if (!_state.equipped_cosmetics.is_object()) {
        _state.equipped_cosmetics = JsonValue::object();
    }
    // A merge: slots held in memory but absent from the file stay equipped.
    for (const auto& [slot, item] : record.items()) {
        _state.equipped_cosmetics[slot] = item;
    }
    Log::print(QStringLiteral("[NetworkManager] Loaded %1 equipped cosmetics from local cache")
                   .arg(static_cast<int>(_state.equipped_cosmetics.size())));
}

// --- Push messaging --------------------------------------------------------------------------

void PlayerSession::_on_fcm_token_received(const QString& token)
{
    if (token.isEmpty()) {
        return;
    }
    _fcm_token = token;
    _http.register_fcm_token_http(token);
}

void PlayerSession::push_step()
{
    if (!_fcm_token.isEmpty()) {
        _http.register_fcm_token_http(_fcm_token);
        return;
    }
    if (!is_android()) {
        return;
    }
    if (PlatformPlugin* plugin = GoogleAuthPlugin::find()) {
        plugin->call(GoogleAuthPlugin::REQUEST_FCM_TOKEN);
    }
}

// --- Level rule ------------------------------------------------------------------------------

int PlayerSession::level_for_wins(int matches_won)
{
    return 1 + std::max(matches_won, 0) / WINS_PER_LEVEL;
}

int PlayerSession::wins_needed_for(int matches_won)
{
    return WINS_PER_LEVEL - std::max(matches_won, 0) % WINS_PER_LEVEL;
}

void PlayerSession::apply_level_rule(PlayerState& state)
{
    state.player_level = level_for_wins(state.matches_won);
    state.next_level_wins_needed = wins_needed_for(state.matches_won);
}

// --- settings.cfg ----------------------------------------------------------------------------

ConfigFile::LoadResult PlayerSession::load_settings(ConfigFile& config)
{
    const QString path = settings_path();
    const ConfigFile::LoadResult result = config.load(path);
    if (result != ConfigFile::LoadResult::Ok || !config.has_section_key(USER, LEGACY_TOKEN_KEY)) {
        return result;
    }
    // Older versions kept the token in this file in the clear: it moves into the credential store
    // and leaves the file, which takes the token's round. Should the store refuse it, it still
    // leaves the file; the round then matches nothing and the player signs in again rather than
    // keeping a secret readable there.
    const QString legacy_token = config.get_text(USER, LEGACY_TOKEN_KEY);
    if (!legacy_token.isEmpty() && !_token.keep(legacy_token)) {
        Log::warning(QStringLiteral("[NetworkManager] The saved session token could not be moved into the "
                                    "credential store; it was discarded."));
    }
    const QString round = _token.round();
    const auto move_out = [&round](ConfigFile& file) {
        file.erase_section_key(USER, LEGACY_TOKEN_KEY);
        if (round.isEmpty()) {
            file.erase_section_key(USER, ROUND_KEY);
        } else {
            file.set_value(USER, ROUND_KEY, round);
        }
    };
    move_out(config);
    ConfigFile::update(path, move_out);
    return result;
}

void PlayerSession::write_session_record(ConfigFile& config) const
{
    const QList<std::pair<QString, QVariant>> record = {
        {QStringLiteral("user_id"), _state.user_id},
        {QStringLiteral("player_id"), _state.player_id},
        {QStringLiteral("nickname"), _state.nickname},
        {QStringLiteral("auth_provider"), _state.auth_provider},
        {QStringLiteral("user_email"), _state.user_email},
        {QStringLiteral("matches_played"), _state.matches_played},
        {QStringLiteral("matches_won"), _state.matches_won},
        {QStringLiteral("player_level"), _state.player_level},
        {ACTIVE_KEY, true},
    };
    config.erase_section_key(USER, LEGACY_TOKEN_KEY);
    for (const auto& [key, value] : record) {
        config.set_value(USER, key, value);
    }
    // Re-adding each key puts the record in its documented order, whatever order the file had,
    // with the device identifier after it; the section itself keeps its place in the file.
    const QString device_id = config.get_text(USER, DEVICE_ID_KEY);
    for (const auto& [key, value] : record) {
        config.erase_section_key(USER, key);
        config.set_value(USER, key, value);
    }
    if (!device_id.isEmpty()) {
        config.erase_section_key(USER, DEVICE_ID_KEY);
        config.set_value(USER, DEVICE_ID_KEY, device_id);
    }
    config.erase_section_key(USER, ROUND_KEY);
    if (!_token.round().isEmpty()) {
        config.set_value(USER, ROUND_KEY, _token.round());
    }
}

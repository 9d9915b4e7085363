#pragma once
// The player session and its per-user files: the session half of NetworkManager.

#include "engine/storage/ConfigFile.h"
#include "network/NetworkCallbacks.h"
#include "network/PlayerState.h"
#include "network/StoredSessionToken.h"

#include <QObject>
#include <QPointer>

class HttpApi;
class SceneTimer;
class SocketChannel;

class PlayerSession : public QObject {
    Q_OBJECT

public:
    using JsonCallback = NetworkCallbacks::JsonCallback;
    using TextCallback = NetworkCallbacks::TextCallback;
    using CountCallback = NetworkCallbacks::CountCallback;
    using DoneCallback = NetworkCallbacks::DoneCallback;

    // How long an accepted scene change blocks the next one.
    static constexpr double SCENE_CHANGE_GUARD_SECONDS = 0.35;

    // The session writes the state, closes the channel at logout and sends the name and the push
    // token over HTTP. It only keeps the references until start_up().
    PlayerSession(PlayerState& state, SocketChannel& channel, HttpApi& http);
    ~PlayerSession() override;
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // The service's start-up steps, run once when NetworkManager is created.
    void start_up();

    void save_session();
    bool load_session();
    void clear_session();
    void logout();
    void set_nickname(const QString& new_nickname, DoneCallback callback, QObject* context);
    void record_local_match_result(bool won);
    // Whether the change was taken (false while another change holds the guard, or for an
    // unknown path).
    bool change_scene_safely(const QString& scene_path);
    void _init_device_user_id();
    void save_user_coins();
    void load_user_coins();
    void set_dnd_mode(bool enabled);
    void load_dnd_mode();
    void save_equipped_cosmetics();
    void load_equipped_cosmetics();
    void _on_fcm_token_received(const QString& token);

    // Increases with every logout. A server reply that started under another generation belongs
    // to a session that has ended and must not save the session (which would mark it active).
    int generation() const { return _generation; }

    // The push-messaging token received in this run ("" when none); never written to disk.
    const QString& fcm_token() const { return _fcm_token; }

    // The level rule, used wherever the server gives no level: one level per 5 wins.
    static int level_for_wins(int matches_won);
    static int wins_needed_for(int matches_won);
    // Sets player_level and next_level_wins_needed from matches_won.
    static void apply_level_rule(PlayerState& state);

signals:
    void player_stats_updated(int level, int matches_won, int matches_played);

private:
    bool scene_guard_active();
    // Registers the known push token again, or asks the phone plug-in for one.
    void push_step();
    // Loads settings.cfg, first moving a token left there by older versions into the credential store.
    ConfigFile::LoadResult load_settings(ConfigFile& config);
    void write_session_record(ConfigFile& config) const;

    PlayerState& _state;
    SocketChannel& _channel;
    HttpApi& _http;
    // Owns this session's timers and plug-in connections, so none of them outlives it.
    QObject _context;
    StoredSessionToken _token;
    int _generation = 0;
    QString _fcm_token;

    bool _is_changing_scene = false;
    // With a scene tree the guard is cleared by a timer on the frame clock; without one (unit
    // tests that run no tree) it expires on the monotonic clock.
    bool _guard_on_frame_clock = false;
    QPointer<SceneTimer> _guard_timer;
    qint64 _guard_until_msec = 0;
};

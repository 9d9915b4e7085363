#pragma once
// The one global sound service: effects on a pool of voices, the snow ambience, the music with its fades, and the mute switch.

#include "engine/SceneTree.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <limits>
#include <memory>
#include <optional>

class AudioClip;
class AudioDevice;
class AudioVoice;
class ButtonClickSounds;
class EffectVoices;
class LobbyMusicCheck;
class MusicPlayer;
class Tween;

// Created at start-up before the first screen, after the frame clock, and reached through
// AudioManager::get(). Lives for the whole run and keeps sounding while the game is paused.
// Every button of the program clicks when pressed; the lobby music is compared with the game
// server's copy once, 0.4 s after start, and replaced when the server has a newer one.
class AudioManager : public QObject {
    Q_OBJECT

public:
    static constexpr int MAX_SFX_PLAYERS = 8;
    static constexpr double AMBIENT_TARGET_DB = -14.0;
    static constexpr double BGM_LOBBY_DB = -9.0;
    static constexpr double BGM_GAME_DB = -20.0;
    static constexpr double SERVER_MUSIC_CHECK_DELAY = 0.4;

    struct Settings {
        // Where the packaged sounds are (a resource folder or a folder on disk).
        QString sounds_dir = QStringLiteral(":/assets/audio");
        // The output to open; empty for the system's default.
        QString audio_device;
        // Where the server's copy of the music is asked for ("http://host"). Unset: the game
        // server's host on the default HTTP port. Empty: no check is made.
        std::optional<QString> music_server_url;
    };

    explicit AudioManager(QObject* parent = nullptr);
    explicit AudioManager(const Settings& settings, QObject* parent = nullptr);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // The live service, or nullptr before start-up and after shut-down.
    static AudioManager* get();

    bool is_muted() const { return _is_muted; }
    // Flips the mute switch and returns the new state.
    bool toggle_mute();
    // Mutes or unmutes the whole output, saves settings.cfg [audio] "muted" and emits mute_changed.
    void set_muted(bool muted);

    void play_bgm(double vol_db = BGM_LOBBY_DB, double fade_sec = 1.0);
    // Match music sits lower than lobby music.
    void set_in_game_music(bool in_game, double transition_sec = 1.2);
    void stop_bgm(double fade_sec = 0.8);

    void play_click(double volume_offset_db = 0.0, bool pitch_var = true);
    void play_snowball_impact(double volume_offset_db = 0.0);
    void play_footstep(bool is_sprint = false, double volume_offset_db = 0.0);
    // Two rising notes of the click, 0.11 s apart.
    void play_notification_chime();

    void play_arena_ambient();
    void stop_arena_ambient();
    void set_ambient_volume(double vol_db);

    // True while the server music check waits for an answer.
    bool is_syncing_bgm() const;

signals:
    void mute_changed(bool muted);

private:
    struct Sounds {
        std::shared_ptr<const AudioClip> click;
        std::shared_ptr<const AudioClip> ambience;
        std::shared_ptr<const AudioClip> impact;
        std::shared_ptr<const AudioClip> footsteps;
        std::shared_ptr<const AudioClip> music;
    };

    // Effects are decoded whole (short, and played at once when asked for); the music is kept
    // encoded and decoded as it plays.
    enum class Loading { Decoded, Streamed };
    std::shared_ptr<const AudioClip> load_packaged(const QString& file_name, Loading loading = Loading::Decoded) const;
    // The cached server music when it is usable, else nullptr.
    std::shared_ptr<const AudioClip> load_cached_music() const;
    void apply_saved_mute();
    void start_server_music_check();
    QString music_server_url() const;
    void use_downloaded_music(const QByteArray& music, const QString& name);

    // Seconds since the program started, on the frame clock.
    double now() const;
    // True (and the time noted) when the last accepted call lies at least min_gap back.
    bool accept_after_gap(double& last_accepted, double min_gap);
    static double random_in(double low, double high);

    Settings _settings;
    // Declared first so it closes last: every clip and voice goes before it.
    std::unique_ptr<AudioDevice> _device;
    Sounds _sounds;
    std::unique_ptr<EffectVoices> _effects;
    std::unique_ptr<AudioVoice> _ambient;
    std::unique_ptr<MusicPlayer> _music;
    std::unique_ptr<ButtonClickSounds> _button_clicks;
    std::unique_ptr<LobbyMusicCheck> _music_check;

    bool _is_muted = false;
    bool _is_ambient_active = false;
    bool _music_from_cache = false;
    NodeRef<Tween> _ambient_fade;
    QElapsedTimer _clock;  // only without a frame clock

    static constexpr double NEVER = -std::numeric_limits<double>::infinity();
    double _last_click_time = NEVER;
    double _last_impact_time = NEVER;
    double _last_footstep_time = NEVER;
};

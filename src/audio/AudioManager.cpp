/*
 * Plays the game's sound through one audio device: short effects on a pool of voices, a looping
 * ambience on its own voice, and music through a separate player. The constructor loads the clips,
 * applies the saved mute, starts music and ambience, and schedules a later check for newer music
 * from the server. Effect calls pass a check for their clip, and those that can come in bursts
 * also a minimum-gap check, before reaching the pool. A clip that fails to load is null, and the
 * effects and ambience treat that as silence rather than an error. Mute acts on the whole device
 * and is kept in the settings file.
 */
#include "audio/AudioManager.h"

#include "audio/ButtonClickSounds.h"
#include "audio/EffectVoices.h"
#include "audio/LobbyMusicCheck.h"
#include "audio/MusicPlayer.h"
#include "engine/SceneTimer.h"
#include "engine/Tween.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/os/Log.h"
#include "engine/storage/ConfigFile.h"
#include "engine/storage/UserData.h"
#include "network/NetworkManager.h"
#include "network/ServerAddress.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The most recently constructed manager, or null while there is none.
AudioManager* g_instance = nullptr;

const QString SETTINGS_FILE = QStringLiteral("settings.cfg");
const QString AUDIO_SECTION = QStringLiteral("audio");
const QString MUTED_KEY = QStringLiteral("muted");

// Minimum time between two accepted calls of one effect, in seconds.
constexpr double CLICK_GAP = 0.03;
constexpr double IMPACT_GAP = 0.035;
constexpr double WALK_STEP_GAP = 0.42;
constexpr double SPRINT_STEP_GAP = 0.28;
// Times read off the frame clock sum frame deltas, which land a hair short of round values.
constexpr double GAP_EPSILON = 1e-9;

// Base levels in decibels. A caller's offset is added to them, so a click with an offset of -3 is
// played at -7 dB.
constexpr double CLICK_DB = -4.0;
constexpr double IMPACT_DB = -1.5;
constexpr double WALK_STEP_DB = -12.5;
constexpr double SPRINT_STEP_DB = -10.5;
constexpr double CHIME_FIRST_DB = -2.5;
constexpr double CHIME_SECOND_DB = -1.5;
// The chime has no clip of its own: it is the click played twice at raised pitch, the second time
// higher and slightly louder.
constexpr double CHIME_FIRST_PITCH = 1.28;
constexpr double CHIME_SECOND_PITCH = 1.62;
constexpr double CHIME_SECOND_DELAY = 0.11;

constexpr double AMBIENT_FADE_OUT_SECONDS = 0.5;

// Decibels as the console lines show them: "-9.0", "-12.5".
QString db_text(double db)
{
    // The default number format would show a whole value without its decimal, "-9", so whole
    // values are given one digit explicitly.
    return db == std::floor(db) ? QString::number(db, 'f', 1) : QString::number(db);
}

}  // namespace

AudioManager::AudioManager(QObject* parent) : AudioManager(Settings{}, parent) {}

// The order of the steps matters: clips and voices are made on the device, so it comes first, and
// the music player must exist before a stream is set or play_bgm is called.
AudioManager::AudioManager(const Settings& settings, QObject* parent)
    : QObject(parent), _settings(settings), _device(std::make_unique<AudioDevice>(settings.audio_device))
{
    g_instance = this;
    // now() reads this clock when there is no scene tree, so it has to run before the first effect
    // is asked for.
    _clock.start();

    _sounds.click = load_packaged(QStringLiteral("ui_click.wav"));
    _sounds.ambience = load_packaged(QStringLiteral("snow_ambient.wav"));
    _sounds.impact = load_packaged(QStringLiteral("snowball_impact.mp3"));
    _sounds.footsteps = load_packaged(QStringLiteral("snow_footsteps.mp3"));
    // The music is streamed, while the other clips are decoded in full here, so that a short
    // effect has nothing left to decode when it is triggered.
    _sounds.music = load_packaged(QStringLiteral("lobby_theme.mp3"), Loading::Streamed);

    // Every voice is made now and reused: none is created while sounds play.
    _effects = std::make_unique<EffectVoices>(*_device, MAX_SFX_PLAYERS, QStringLiteral("SFXPlayer_"), this);
    _ambient = std::make_unique<AudioVoice>(*_device, this);
    _ambient->setObjectName(QStringLiteral("AmbientMusicPlayer"));
    _ambient->set_volume_db(AMBIENT_TARGET_DB);
    // The ambience loops over its whole length for as long as it is active.
    _ambient->set_looping(true);
    _music = std::make_unique<MusicPlayer>(*_device, QStringLiteral("BGMPlayer"), BGM_LOBBY_DB, this);

    // Done before anything starts to play, so a player who left the game muted hears nothing at
    // start-up.
    apply_saved_mute();

    // A track cached from an earlier download takes precedence over the packaged one. The flag is
    // handed to the server check later.
    if (std::shared_ptr<const AudioClip> cached = load_cached_music()) {
        _music->set_stream(std::move(cached));
        _music_from_cache = true;
    } else {
        _music->set_stream(_sounds.music);
    }

    play_bgm(BGM_LOBBY_DB);
    play_arena_ambient();

    _button_clicks = std::make_unique<ButtonClickSounds>([this] { play_click(); }, this);

    _music_check = std::make_unique<LobbyMusicCheck>(this);
    connect(_music_check.get(), &LobbyMusicCheck::music_downloaded, this, &AudioManager::use_downloaded_music);
    // Without a scene tree the delay falls back on a Qt timer, which counts in milliseconds, hence
    // the factor of 1000.
    if (SceneTree* tree = SceneTree::get()) {
        tree->create_timer(SERVER_MUSIC_CHECK_DELAY, this, [this] { start_server_music_check(); },
                           ProcessMode::Always);
    } else {
        QTimer::singleShot(int(SERVER_MUSIC_CHECK_DELAY * 1000), this, [this] { start_server_music_check(); });
    }
}

AudioManager::~AudioManager()
{
    // A manager made after this one has already taken the pointer, and destroying the older one
    // must not clear it.
    if (g_instance == this) {
        g_instance = nullptr;
    }
}

AudioManager* AudioManager::get()
{
    return g_instance;
}

// --- start-up ---

std::shared_ptr<const AudioClip> AudioManager::load_packaged(const QString& file_name, Loading loading) const
{
    const QString path = _settings.sounds_dir + u'/' + file_name;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::warning(QStringLiteral("[AudioManager] Sound %1 is missing; what uses it stays silent.").arg(path));
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    std::shared_ptr<const AudioClip> clip;
    // Both ways of failing, a decoder without a result and a clip that cannot be created, leave
    // the clip null and end in the one warning below.
    if (loading == Loading::Streamed) {
        clip = AudioClip::create_streamed(*_device, bytes, file_name);
    } else if (const std::optional<DecodedSound> sound = SoundDecoder::decode_bytes(bytes)) {
        clip = AudioClip::create(*_device, *sound, file_name);
    }
    if (!clip) {
        Log::warning(QStringLiteral("[AudioManager] Sound %1 cannot be decoded; what uses it stays silent.").arg(path));
    }
    return clip;
}

// Returns null when the cache cannot be used, and the caller then takes the packaged track.
std::shared_ptr<const AudioClip> AudioManager::load_cached_music() const
{
    const QString path = LobbyMusicCheck::cache_path();
    const QFileInfo info(path);
    // No cached file, or one too short to be music, is an ordinary case and passes without a
    // warning.
    if (path.isEmpty() || !info.isFile() || info.size() < LobbyMusicCheck::MIN_MUSIC_BYTES) {
        return nullptr;
    }
    // The file is held encoded and decoded as it plays; a file larger than any download could
    // be is not ours.
    QFile file(path);
    // The size is tested before opening, and the read is capped as well, because the file may have
    // grown since its size was taken.
    const bool readable = info.size() <= LobbyMusicCheck::MAX_MUSIC_BYTES && file.open(QIODevice::ReadOnly);
    const std::shared_ptr<const AudioClip> clip =
        readable ? AudioClip::create_streamed(*_device, file.read(std::min(file.size(), LobbyMusicCheck::MAX_MUSIC_BYTES)), path)
                 : nullptr;
    // Being decodable is not enough: a clip in another container is turned down too.
    if (!clip || clip->container() != DecodedSound::Container::Mp3) {
        Log::warning(QStringLiteral("[AudioManager] The cached BGM %1 is not a playable MP3; it is not used.").arg(path));
        return nullptr;
    }
    Log::print(QStringLiteral("[AudioManager] Loaded cached BGM (%1 KB) from %2").arg(info.size() / 1024).arg(path));
    return clip;
}

void AudioManager::apply_saved_mute()
{
    // If the settings cannot be loaded, the flag keeps the value it had. The device is set in
    // either case, so the two agree from the start.
    ConfigFile config;
    if (config.load(UserData::path(SETTINGS_FILE)) == ConfigFile::LoadResult::Ok) {
        _is_muted = config.get_bool(AUDIO_SECTION, MUTED_KEY, false);
    }
    _device->set_master_muted(_is_muted);
}

// --- mute ---

bool AudioManager::toggle_mute()
{
    // Goes through set_muted, so a toggle is also saved and signalled.
    set_muted(!_is_muted);
    return _is_muted;
}

void AudioManager::set_muted(bool muted)
{
    // The change takes effect before it is written. A failed save therefore only costs the setting
    // at the next start, not the mute itself.
    _is_muted = muted;
    _device->set_master_muted(muted);

    // Only our key changes: the other sections of the shared file are kept.
    const QString path = UserData::path(SETTINGS_FILE);
    // An empty path skips the update and counts as a failed save.
    const bool saved = !path.isEmpty() && ConfigFile::update(path, [muted](ConfigFile& config) {
        config.set_value(AUDIO_SECTION, MUTED_KEY, muted);
    });
    if (!saved) {
        Log::warning(QStringLiteral("[AudioManager] The mute setting could not be saved."));
    }

    // Emitted on every call, even when the value is the same as before or could not be saved.
    emit mute_changed(_is_muted);
    Log::print(QStringLiteral("[AudioManager] Mute state changed: is_muted=%1")
                   .arg(_is_muted ? QStringLiteral("true") : QStringLiteral("false")));
}

// --- music ---

void AudioManager::play_bgm(double vol_db, double fade_sec)
{
    if (!_music->play(vol_db, fade_sec)) {
        return;
    }
    Log::print(QStringLiteral("[AudioManager] BGM playing (Target Vol: %1 dB).").arg(db_text(vol_db)));
}

void AudioManager::set_in_game_music(bool in_game, double transition_sec)
{
    const double target = in_game ? BGM_GAME_DB : BGM_LOBBY_DB;
    // With nothing playing there is no level to move from, so the music is started at the target
    // instead.
    if (!_music->is_playing()) {
        play_bgm(target, transition_sec);
        return;
    }
    _music->fade_to(target, transition_sec);
    Log::print(QStringLiteral("[AudioManager] Transitioning music to in_game=%1 (target %2 dB).")
                   .arg(in_game ? QStringLiteral("true") : QStringLiteral("false"), db_text(target)));
}

void AudioManager::stop_bgm(double fade_sec)
{
    _music->fade_out_and_stop(fade_sec);
}

// --- effects ---

void AudioManager::play_click(double volume_offset_db, bool pitch_var)
{
    // The clip is tested first because accept_after_gap records the time when it accepts; a
    // missing clip must not use up the gap.
    if (!_sounds.click || !accept_after_gap(_last_click_time, CLICK_GAP)) {
        return;
    }
    _effects->play(_sounds.click, CLICK_DB + volume_offset_db, pitch_var ? random_in(0.97, 1.03) : 1.0);
}

void AudioManager::play_snowball_impact(double volume_offset_db)
{
    // Either clip will do, so the call is dropped only when both are missing or the last impact
    // was too recent.
    if ((!_sounds.impact && !_sounds.click) || !accept_after_gap(_last_impact_time, IMPACT_GAP)) {
        return;
    }
    if (_sounds.impact) {
        _effects->play(_sounds.impact, IMPACT_DB + volume_offset_db, random_in(0.95, 1.05));
    } else {
        // Played low, the click stands in for a thud.
        _effects->play(_sounds.click, IMPACT_DB + volume_offset_db, random_in(0.52, 0.68));
    }
}

// After a step accepted at 10.00 s, the next walking step is accepted from 10.42 s, but a
// sprinting one already from 10.28 s.
void AudioManager::play_footstep(bool is_sprint, double volume_offset_db)
{
    // Walking and sprinting share one last-step time, each with its own gap.
    if (!_sounds.footsteps || !accept_after_gap(_last_footstep_time, is_sprint ? SPRINT_STEP_GAP : WALK_STEP_GAP)) {
        return;
    }
    if (is_sprint) {
        _effects->play(_sounds.footsteps, SPRINT_STEP_DB + volume_offset_db, random_in(1.1, 1.25));
    } else {
        _effects->play(_sounds.footsteps, WALK_STEP_DB + volume_offset_db, random_in(0.92, 1.05));
    }
}

// There is no gap check here, so calls close together overlap. The click's own gap is neither
// tested nor used up.
void AudioManager::play_notification_chime()
{
    if (!_sounds.click) {
        return;
    }
    _effects->play(_sounds.click, CHIME_FIRST_DB, CHIME_FIRST_PITCH);
    // The second note takes whichever voice is next when it sounds.
    const auto second_note = [this] { _effects->play(_sounds.click, CHIME_SECOND_DB, CHIME_SECOND_PITCH); };
    if (SceneTree* tree = SceneTree::get()) {
        tree->create_timer(CHIME_SECOND_DELAY, this, second_note, ProcessMode::Always);
    } else {
        QTimer::singleShot(int(CHIME_SECOND_DELAY * 1000), this, second_note);
    }
}

// --- ambience ---

void AudioManager::play_arena_ambient()
{
    // Set even when the clip is missing, since the flag records what was asked for, not what is
    // heard.
    _is_ambient_active = true;
    if (!_sounds.ambience) {
        return;
    }
    // A fade left running would go on lowering the volume that is restored below.
    if (_ambient_fade) {
        _ambient_fade->kill();
        _ambient_fade = nullptr;
    }
    _ambient->set_clip(_sounds.ambience);
    _ambient->set_volume_db(AMBIENT_TARGET_DB);
    // A voice caught in the middle of its fade-out is still playing and is not started a second
    // time.
    if (!_ambient->is_playing()) {
        _ambient->play();
    }
    Log::print(QStringLiteral("[AudioManager] Arena ambient playing successfully (Vol: %1 dB).")
                   .arg(db_text(_ambient->volume_db())));
}

void AudioManager::stop_arena_ambient()
{
    // Cleared before the fade begins, because the callback at its end stops the voice only if the
    // flag is still false.
    _is_ambient_active = false;
    if (!_ambient->is_playing()) {
        return;
    }
    // A second stop during a fade replaces it with a new one, which takes its full half second
    // again.
    if (_ambient_fade) {
        _ambient_fade->kill();
    }
    SceneTree* tree = SceneTree::get();
    // Without a tree there is nothing to run the fade, so the sound is cut at once.
    if (!tree) {
        _ambient->stop();
        return;
    }
    _ambient_fade = tree->create_tween(this, ProcessMode::Always);
    _ambient_fade->tween_property(_ambient.get(), "volume_db", MusicPlayer::STOP_DB, AMBIENT_FADE_OUT_SECONDS);
    _ambient_fade->tween_callback([this] {
        // Started again while it faded: it keeps playing.
        if (!_is_ambient_active) {
            _ambient->stop();
        }
    });
}

// Lasts only until the next play_arena_ambient, which goes back to AMBIENT_TARGET_DB. A fade in
// progress is not cancelled.
void AudioManager::set_ambient_volume(double vol_db)
{
    _ambient->set_volume_db(vol_db);
}

// --- the server's music ---

bool AudioManager::is_syncing_bgm() const
{
    return _music_check->is_running();
}

// The first source that applies wins: the configured address, then the host the network manager
// holds, then the one resolved from the command line.
QString AudioManager::music_server_url() const
{
    if (_settings.music_server_url) {
        return *_settings.music_server_url;
    }
    if (const NetworkManager* network = NetworkManager::get(); network && !network->server_host().isEmpty()) {
        return network->http_default_port_url();
    }
    return QStringLiteral("http://") + ServerAddress::resolve(QCoreApplication::arguments()).host;
}

void AudioManager::start_server_music_check()
{
    const QString url = music_server_url();
    // An empty configured address is returned as it stands, and so turns the check off.
    if (url.isEmpty()) {
        return;
    }
    _music_check->start(url, _music_from_cache);
}

void AudioManager::use_downloaded_music(const QByteArray& music, const QString& name)
{
    // Data that gives no clip is dropped, and the current music carries on.
    std::shared_ptr<const AudioClip> stream = AudioClip::create_streamed(*_device, music, name);
    if (!stream) {
        return;
    }
    // Music that is already sounding is exchanged by the player without a restart; otherwise the
    // new track is set and started at the lobby level.
    if (_music->is_playing()) {
        _music->swap_under_dip(std::move(stream));
        Log::print(QStringLiteral("[AudioManager] Cross-faded to newly updated server BGM."));
        return;
    }
    _music->set_stream(std::move(stream));
    play_bgm(BGM_LOBBY_DB);
    Log::print(QStringLiteral("[AudioManager] Started newly downloaded server BGM."));
}

// --- helpers ---

double AudioManager::now() const
{
    if (const SceneTree* tree = SceneTree::get()) {
        return tree->time_since_start();
    }
    return double(_clock.elapsed()) / 1000.0;
}

// The stored time moves only on acceptance, so rejected calls do not prolong the wait. With a gap
// of 0.03 and the last click at 1.000, a call at 1.020 is refused and one at 1.030 accepted.
bool AudioManager::accept_after_gap(double& last_accepted, double min_gap)
{
    const double time = now();
    if (time - last_accepted + GAP_EPSILON < min_gap) {
        return false;
    }
    last_accepted = time;
    return true;
}

// The draw lies in [0, 1), so low can occur and high is the open end. For 0.95 to 1.05, a draw of
// 0.25 gives 0.975.
double AudioManager::random_in(double low, double high)
{
    return low + (high - low) * QRandomGenerator::global()->generateDouble();
}

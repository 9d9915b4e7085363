#include "audio/MusicPlayer.h"

#include "engine/Tween.h"
#include "engine/audio/AudioVoice.h"

#include <QTimer>

namespace {

// Without a frame clock the stream is fed on a timer of about a frame.
constexpr int FEED_INTERVAL_MS = 16;

}  // namespace

MusicPlayer::MusicPlayer(const AudioDevice& device, const QString& voice_name, double start_db, QObject* parent)
    : QObject(parent), _voice(new AudioVoice(device, this)), _target_db(start_db)
{
    _voice->setObjectName(voice_name);
    _voice->set_volume_db(start_db);
    // The music loops over its whole length for as long as it has a stream.
    _voice->set_looping(true);
    // The music is decoded a little at a time as it plays, every frame, paused or not.
    if (SceneTree* tree = SceneTree::get()) {
        connect(tree, &SceneTree::process_frame, this, [this] { _voice->feed(); });
    } else {
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { _voice->feed(); });
        timer->start(FEED_INTERVAL_MS);
    }
}

void MusicPlayer::set_stream(std::shared_ptr<const AudioClip> stream)
{
    _stream = std::move(stream);
}

bool MusicPlayer::play(double vol_db, double fade_seconds)
{
    if (!_stream && !_pending_swap) {
        return false;
    }
    Tween* fade = replace_fade();
    _voice->set_clip(_stream);
    if (!_voice->is_playing()) {
        _voice->set_volume_db(START_DB);
        _voice->play();
    }
    _target_db = vol_db;
    if (fade) {
        fade->tween_property(_voice, "volume_db", vol_db, fade_seconds);
    } else {
        _voice->set_volume_db(vol_db);
    }
    return true;
}

void MusicPlayer::fade_to(double vol_db, double fade_seconds)
{
    Tween* fade = replace_fade();
    _target_db = vol_db;
    if (fade) {
        fade->tween_property(_voice, "volume_db", vol_db, fade_seconds);
    } else {
        _voice->set_volume_db(vol_db);
    }
}

void MusicPlayer::fade_out_and_stop(double fade_seconds)
{
    if (!is_playing()) {
        return;
    }
    Tween* fade = replace_fade();
    if (!fade) {
        _voice->set_volume_db(STOP_DB);
        _voice->stop();
        return;
    }
    fade->tween_property(_voice, "volume_db", STOP_DB, fade_seconds);
    fade->tween_callback([this] { _voice->stop(); });
}

void MusicPlayer::swap_under_dip(std::shared_ptr<const AudioClip> stream)
{
    Tween* fade = replace_fade();
    // The level to come back to is where the music was going, not where a fade had got to.
    const double back_db = _target_db;
    _pending_swap = std::move(stream);
    if (!fade) {
        finish_pending_swap();
        _voice->set_volume_db(back_db);
        return;
    }
    fade->tween_property(_voice, "volume_db", DIP_DB, DIP_DOWN_SECONDS);
    fade->tween_callback([this] { finish_pending_swap(); });
    fade->tween_property(_voice, "volume_db", back_db, DIP_UP_SECONDS);
}

bool MusicPlayer::is_playing() const
{
    return _voice->is_playing();
}

Tween* MusicPlayer::replace_fade()
{
    if (_fade) {
        _fade->kill();
        _fade = nullptr;
    }
    finish_pending_swap();
    SceneTree* tree = SceneTree::get();
    if (!tree) {
        return nullptr;
    }
    // The service keeps sounding while the game is paused.
    _fade = tree->create_tween(this, ProcessMode::Always);
    return _fade;
}

void MusicPlayer::finish_pending_swap()
{
    if (!_pending_swap) {
        return;
    }
    _stream = std::move(_pending_swap);
    _pending_swap = nullptr;
    _voice->set_clip(_stream);
    _voice->play();
}

#include "engine/audio/AudioVoice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/os/Log.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

namespace {

// OpenAL clamps a source's gain to its maximum, 1.0 unless raised: raise it to the loudest
// volume a voice may be given.
const float MAX_GAIN = float(AudioVoice::db_to_gain(AudioVoice::MAX_DB));
// OpenAL refuses a pitch of zero or below.
constexpr double MIN_PITCH = 0.01;

}  // namespace

AudioVoice::AudioVoice(const AudioDevice& device, QObject* parent)
    : QObject(parent)
{
    if (!device.is_open()) {
        return;
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning(QStringLiteral("AudioVoice: no source could be made; this voice stays silent."));
        return;
    }
    _source = source;
    _alive = device.liveness();
    // Plain playback, not placed in space: the sound sits on the listener.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(_source, AL_MAX_GAIN, MAX_GAIN);
    alSourcef(_source, AL_GAIN, float(db_to_gain(_volume_db)));
    alGetError();
}

AudioVoice::~AudioVoice()
{
    if (is_live()) {
        const ALuint source = _source;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        alDeleteSources(1, &source);
    }
}

void AudioVoice::set_clip(std::shared_ptr<const AudioClip> clip)
{
    if (clip == _clip) {
        return;
    }
    stop();
    if (is_live()) {
        // A buffer can only be detached from a stopped source; it is freed once no voice holds it.
        alSourcei(_source, AL_BUFFER, 0);
        if (clip && clip->is_live()) {
            alSourcei(_source, AL_BUFFER, ALint(clip->buffer()));
        }
    }
    _clip = std::move(clip);
}

void AudioVoice::play()
{
    if (!_clip) {
        return;
    }
    _requested_playing = true;
    ++_plays;
    if (is_live() && _clip->is_live()) {
        // Playing a source that plays restarts it from the beginning.
        alSourcePlay(_source);
    }
}

void AudioVoice::stop()
{
    _requested_playing = false;
    if (is_live()) {
        alSourceStop(_source);
    }
}

bool AudioVoice::is_playing() const
{
    if (!is_live() || !_clip || !_clip->is_live()) {
        return _requested_playing;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioVoice::set_volume_db(double db)
{
    if (!std::isfinite(db)) {
        return;
    }
    _volume_db = std::clamp(db, MIN_DB, MAX_DB);
    if (is_live()) {
        alSourcef(_source, AL_GAIN, _volume_db <= MIN_DB ? 0.0f : float(db_to_gain(_volume_db)));
    }
}

void AudioVoice::set_pitch_scale(double pitch)
{
    if (!std::isfinite(pitch)) {
        return;
    }
    _pitch = std::max(pitch, MIN_PITCH);
    if (is_live()) {
        alSourcef(_source, AL_PITCH, float(_pitch));
    }
}

void AudioVoice::set_looping(bool looping)
{
    _looping = looping;
    if (is_live()) {
        alSourcei(_source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
}

double AudioVoice::db_to_gain(double db)
{
    return std::pow(10.0, db / 20.0);
}

/*
 * Builds clips in two forms that share the same descriptive fields: one uploads decoded samples
 * into an OpenAL buffer, the other keeps the encoded bytes and hands out readers over them. Both
 * tie the clip to its device through a weak liveness token, which decides whether the clip can
 * sound and whether its buffer may still be deleted.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundStream.h"
#include "engine/os/Log.h"

#include <AL/al.h>

std::shared_ptr<const AudioClip> AudioClip::create(const AudioDevice& device, const DecodedSound& sound,
                                                   const QString& name)
{
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = name;
    clip->_duration = sound.duration_seconds();
    clip->_channels = sound.channels;
    clip->_sample_rate = sound.sample_rate;
    clip->_container = sound.container;
    if (!device.is_open() || sound.frames() == 0 || (sound.channels != 1 && sound.channels != 2)) {
        return clip;
    }

    // OpenAL keeps an error until it is read; clearing it stops an earlier failure being blamed on
    // alGenBuffers.
    alGetError();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning(QStringLiteral("AudioClip: no buffer for %1; it stays silent.").arg(name));
        return clip;
    }
    const ALenum format = sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    // The size is in bytes: 2000 samples give 4000. OpenAL copies them, so the sound need not
    // outlive this call.
    alBufferData(buffer, format, sound.samples.data(), ALsizei(sound.samples.size() * sizeof(int16_t)),
                 sound.sample_rate);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning(QStringLiteral("AudioClip: %1 could not be uploaded; it stays silent.").arg(name));
        alDeleteBuffers(1, &buffer);
        return clip;
    }
    // Set only after a successful upload, so earlier returns leave the destructor nothing to
    // delete.
    clip->_buffer = buffer;
    clip->_alive = device.liveness();
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::create_streamed(const AudioDevice& device, const QByteArray& encoded,
                                                            const QString& name)
{
    std::unique_ptr<SoundStream> stream = SoundStream::open(encoded, name);
    if (!stream) {
        return nullptr;
    }
    // One small block shows that audio follows the header; the rest is read while it plays.
    if (!stream->has_audio_ahead()) {
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = name;
    clip->_channels = stream->channels();
    clip->_sample_rate = stream->sample_rate();
    clip->_duration = double(stream->frames_estimate()) / stream->sample_rate();
    clip->_container = stream->container();
    clip->_streamed = true;
    clip->_encoded = encoded;
    // Without a device the token stays empty, which counts as expired, so is_live() is false.
    if (device.is_open()) {
        clip->_alive = device.liveness();
    }
    return clip;
}

std::unique_ptr<SoundStream> AudioClip::open_stream() const
{
    return _streamed ? SoundStream::open(_encoded, _name) : nullptr;
}

AudioClip::~AudioClip()
{
    if (_buffer != 0 && !_alive.expired()) {
        const ALuint buffer = _buffer;
        alDeleteBuffers(1, &buffer);
    }
}

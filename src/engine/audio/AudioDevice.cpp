#include "engine/audio/AudioDevice.h"

#include "engine/os/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/efx.h>

AudioDevice::AudioDevice(const QString& device_name)
{
    const QByteArray requested = device_name.toUtf8();
    _device = alcOpenDevice(device_name.isEmpty() ? nullptr : requested.constData());
    if (!_device) {
        Log::warning(QStringLiteral("AudioDevice: no audio output could be opened%1; sound stays off.")
                         .arg(device_name.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(device_name)));
        return;
    }
    // The sources the program may make are capped at what it uses. (OpenAL Soft 1.19 still
    // sets aside mixing state for 256 voices in every context, about 7.6 MB, whatever is asked
    // here or in its "sources" setting.)
    // No effect sends: nothing plays through reverb or other effects, and each send is kept for
    // every voice.
    const ALCint attributes[] = {ALC_MONO_SOURCES,         MAX_MONO_SOURCES, ALC_STEREO_SOURCES, MAX_STEREO_SOURCES,
                                 ALC_MAX_AUXILIARY_SENDS, 0,                0};
    _context = alcCreateContext(_device, attributes);
    if (!_context || alcMakeContextCurrent(_context) != ALC_TRUE) {
        Log::warning(QStringLiteral("AudioDevice: the audio output could not be started; sound stays off."));
        if (_context) {
            alcDestroyContext(_context);
            _context = nullptr;
        }
        alcCloseDevice(_device);
        _device = nullptr;
        return;
    }
    const ALCchar* name = alcGetString(_device, ALC_DEVICE_SPECIFIER);
    _name = name ? QString::fromUtf8(name) : QString();
    _alive = std::make_shared<int>(0);
}

AudioDevice::~AudioDevice()
{
    // Voices and clips still alive now skip their OpenAL calls; the device frees their names.
    _alive.reset();
    if (_context) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(_context);
    }
    if (_device) {
        alcCloseDevice(_device);
    }
}

void AudioDevice::set_master_muted(bool muted)
{
    _muted = muted;
    if (is_open()) {
        alListenerf(AL_GAIN, muted ? 0.0f : 1.0f);
    }
}

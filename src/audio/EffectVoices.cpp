/*
 * Creates a fixed row of voices as children of the pool and hands them out round-robin, so
 * overlapping effects can sound together until the row is used up.
 */
#include "audio/EffectVoices.h"

#include "engine/audio/AudioVoice.h"

EffectVoices::EffectVoices(const AudioDevice& device, int count, const QString& name_prefix, QObject* parent)
    : QObject(parent)
{
    for (int i = 0; i < count; ++i) {
        auto* voice = new AudioVoice(device, this);
        voice->setObjectName(name_prefix + QString::number(i));
        _voices.append(voice);
    }
}

AudioVoice& EffectVoices::play(const std::shared_ptr<const AudioClip>& clip, double volume_db, double pitch)
{
    AudioVoice& voice = *_voices.at(_index);
    // With 8 voices, index 7 is followed by 0.
    _index = (_index + 1) % int(_voices.size());
    voice.set_clip(clip);
    voice.set_volume_db(volume_db);
    voice.set_pitch_scale(pitch);
    voice.play();
    return voice;
}

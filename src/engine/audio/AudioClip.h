#pragma once
// A decoded sound uploaded to the audio device, ready for any number of voices to play.

#include "engine/audio/DecodedSound.h"

#include <QString>

#include <memory>

class AudioDevice;

class AudioClip {
public:
    // On a closed device the clip holds no audio but keeps its name and length, so the code
    // that plays it runs the same way without sound.
    static std::shared_ptr<const AudioClip> create(const AudioDevice& device, const DecodedSound& sound,
                                                   const QString& name);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Where the sound came from, for console lines ("ui_click.wav", a cache path).
    QString name() const { return _name; }
    double duration_seconds() const { return _duration; }
    int channels() const { return _channels; }
    int sample_rate() const { return _sample_rate; }

    // The OpenAL buffer; 0 when the clip holds no audio.
    unsigned buffer() const { return _buffer; }
    // The device the buffer belongs to is still open.
    bool is_live() const { return _buffer != 0 && !_alive.expired(); }

private:
    AudioClip() = default;

    QString _name;
    double _duration = 0.0;
    int _channels = 0;
    int _sample_rate = 0;
    unsigned _buffer = 0;
    std::weak_ptr<const void> _alive;
};

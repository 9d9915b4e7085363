#pragma once
// A sound ready for voices to play: decoded and uploaded to the audio device, or kept encoded and decoded as it plays.

#include "engine/audio/DecodedSound.h"

#include <QByteArray>
#include <QString>

#include <memory>

class AudioDevice;
class SoundStream;

class AudioClip {
public:
    // On a closed device the clip holds no audio but keeps its name and length, so the code
    // that plays it runs the same way without sound.
    static std::shared_ptr<const AudioClip> create(const AudioDevice& device, const DecodedSound& sound,
                                                   const QString& name);
    // A clip that keeps the encoded bytes and is decoded a block at a time while it plays (long
    // music). nullptr when the bytes hold nothing that plays: unknown format, more than two
    // channels, no frame at the start.
    static std::shared_ptr<const AudioClip> create_streamed(const AudioDevice& device, const QByteArray& encoded,
                                                            const QString& name);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Where the sound came from, for console lines ("ui_click.wav", a cache path).
    QString name() const { return _name; }
    // For a streamed MP3 the length its header gives, an estimate.
    double duration_seconds() const { return _duration; }
    int channels() const { return _channels; }
    int sample_rate() const { return _sample_rate; }

    // The container the sound came in.
    DecodedSound::Container container() const { return _container; }

    // The OpenAL buffer; 0 when the clip holds no audio or is streamed.
    unsigned buffer() const { return _buffer; }
    bool is_streamed() const { return _streamed; }
    // A new reader at the start of a streamed clip's bytes; nullptr for other clips.
    std::unique_ptr<SoundStream> open_stream() const;
    // The clip can sound: its buffer, or its stream's, belongs to a device that is still open.
    bool is_live() const { return (_buffer != 0 || _streamed) && !_alive.expired(); }

private:
    AudioClip() = default;

    QString _name;
    double _duration = 0.0;
    int _channels = 0;
    int _sample_rate = 0;
    DecodedSound::Container _container = DecodedSound::Container::Other;
    unsigned _buffer = 0;
    bool _streamed = false;
    QByteArray _encoded;
    std::weak_ptr<const void> _alive;
};

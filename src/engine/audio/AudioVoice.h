#pragma once
// One playing voice (an OpenAL source): a clip, its volume in decibels, pitch and looping. A streamed clip is decoded a block at a time into a short queue.

#include <QObject>

#include <memory>

class AudioClip;
class AudioDevice;

// A QObject so that tweens can fade "volume_db" on the frame clock.
class AudioVoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(double volume_db READ volume_db WRITE set_volume_db)

public:
    // The range a volume is kept in: below the floor is silence, the ceiling leaves some headroom.
    static constexpr double MIN_DB = -80.0;
    static constexpr double MAX_DB = 24.0;

    // A streamed clip plays from a queue of this many blocks of decoded frames: about 0.75 s at
    // 44.1 kHz, so a frame that takes long does not let the music run dry.
    static constexpr int STREAM_BLOCKS = 8;
    static constexpr int STREAM_BLOCK_FRAMES = 4096;
    // play() decodes this many blocks before the voice starts; feed() decodes at most
    // STREAM_BLOCKS_PER_FEED, so neither holds a frame up for long.
    static constexpr int STREAM_START_BLOCKS = 2;
    static constexpr int STREAM_BLOCKS_PER_FEED = 2;

    explicit AudioVoice(const AudioDevice& device, QObject* parent = nullptr);
    ~AudioVoice() override;
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    // A different clip stops what is playing; the same clip again changes nothing.
    void set_clip(std::shared_ptr<const AudioClip> clip);
    std::shared_ptr<const AudioClip> clip() const { return _clip; }

    // Starts the clip from its beginning, cutting off what was playing. Nothing without a clip.
    void play();
    // Refills a streamed clip's queue with the blocks that have played out and starts the voice
    // again if the queue ran dry. To be called every frame; nothing for a clip held whole.
    void feed();
    // How many blocks of a streamed clip have been decoded since it was set, for tests.
    qint64 streamed_blocks() const;
    void stop();
    // While the device is closed this is the state last asked for: playing from play() until
    // stop() (a one-shot sound cannot be heard to end).
    bool is_playing() const;
    // How often play() started the clip, for telling a restart from a voice left alone.
    int plays() const { return _plays; }

    double volume_db() const { return _volume_db; }
    void set_volume_db(double db);
    double pitch_scale() const { return _pitch; }
    void set_pitch_scale(double pitch);
    bool is_looping() const { return _looping; }
    void set_looping(bool looping);

    static double db_to_gain(double db);

private:
    struct Stream;

    bool is_live() const { return _source != 0 && !_alive.expired(); }
    void start_stream();
    void release_stream();
    // Decodes the next block into a free buffer and queues it; false when there is none to give.
    bool queue_next_block();
    void apply_looping();

    std::shared_ptr<const AudioClip> _clip;
    std::unique_ptr<Stream> _stream;
    std::weak_ptr<const void> _alive;
    unsigned _source = 0;
    double _volume_db = 0.0;
    double _pitch = 1.0;
    bool _looping = false;
    bool _requested_playing = false;
    int _plays = 0;
};

#pragma once
// Reads a sound a block at a time from its encoded bytes (WAV, MP3, the other formats libsndfile reads).

#include "engine/audio/DecodedSound.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

struct sf_private_tag;

// Only what is asked for is decoded, so a long track costs its encoded bytes and one block,
// not minutes of samples. The bytes are shared with whoever gave them (no copy).
class SoundStream {
public:
    // Mono and stereo only: what the output takes without a mixing step of our own.
    static constexpr int MAX_CHANNELS = 2;

    // Opens the bytes; nullptr when nothing plays (unknown format, more than two channels, no
    // sample rate). Whether any audio follows shows at the first read.
    static std::unique_ptr<SoundStream> open(const QByteArray& bytes, const QString& what);
    // Whether the bytes start with audio that plays, read as far as one small block: their
    // container, or nullopt when nothing plays.
    static std::optional<DecodedSound::Container> probe(const QByteArray& bytes, const QString& what);
    // The same over a file on disk.
    static std::unique_ptr<SoundStream> open_file(const QString& path);
    ~SoundStream();
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    DecodedSound::Container container() const { return _container; }
    int channels() const { return _channels; }
    int sample_rate() const { return _sample_rate; }
    // The length the header gives; an estimate for MP3, 0 when it is not known.
    qint64 frames_estimate() const { return _frames_estimate; }

    // Decodes up to max_frames frames into out (max_frames * channels() values) and returns how
    // many came; 0 at the end of the stream or at its first unreadable part.
    qint64 read(int16_t* out, qint64 max_frames);
    // Back to the first frame; false when the stream cannot go back.
    bool rewind();
    // Reads one small block: true when audio follows where the stream stands.
    bool has_audio_ahead();

    // The read position inside in-memory bytes, for libsndfile's virtual I/O.
    struct MemoryReader {
        QByteArray bytes;
        qint64 position = 0;
    };

private:
    SoundStream() = default;
    // After libsndfile's open: false, with the reason logged, when it opened nothing or the
    // sound has a shape the client does not play.
    bool take_info(const QString& what, int format, int channels, int sample_rate, qint64 frames);

    sf_private_tag* _file = nullptr;
    QString _what;  // the sound's name in console lines
    std::unique_ptr<MemoryReader> _reader;  // unset for a file on disk
    DecodedSound::Container _container = DecodedSound::Container::Other;
    int _channels = 0;
    int _sample_rate = 0;
    qint64 _frames_estimate = 0;
};

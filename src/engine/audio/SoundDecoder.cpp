/*
 * Turns a whole encoded sound into one block of 16-bit samples. Both entry points open a
 * SoundStream and hand it to read_all, which owns it, copies its format and drains it chunk by
 * chunk until the stream ends or the sample cap is reached. A stream that failed to open arrives
 * as null and becomes nullopt.
 */
#include "engine/audio/SoundDecoder.h"

#include "engine/audio/SoundStream.h"
#include "engine/os/Log.h"

#include <algorithm>

namespace {

// Reads every frame of an opened stream, up to MAX_SAMPLES.
std::optional<DecodedSound> read_all(std::unique_ptr<SoundStream> stream, const QString& what)
{
    if (!stream) {
        return std::nullopt;
    }
    DecodedSound sound;
    sound.container = stream->container();
    sound.channels = stream->channels();
    sound.sample_rate = stream->sample_rate();

    // The frame count in an MP3 header is an estimate, so read in chunks until the stream ends.
    constexpr qint64 CHUNK_FRAMES = 16384;
    // The cap counts samples, so it is divided into frames: 57,600,000 samples are 28,800,000
    // stereo frames. take_info refuses fewer than one channel, so the divisor is never zero.
    const qint64 max_frames = SoundDecoder::MAX_SAMPLES / sound.channels;
    std::vector<int16_t> chunk(size_t(CHUNK_FRAMES * sound.channels));
    qint64 total = 0;
    while (total < max_frames) {
        const qint64 got = stream->read(chunk.data(), std::min(CHUNK_FRAMES, max_frames - total));
        if (got <= 0) {
            break;
        }
        // Only the frames just read are copied, since the rest of the chunk still holds older
        // samples: 5000 stereo frames append 10,000 values.
        sound.samples.insert(sound.samples.end(), chunk.begin(), chunk.begin() + got * sound.channels);
        total += got;
    }

    if (total == 0) {
        Log::warning(QStringLiteral("SoundDecoder: %1 holds no audio that can be decoded.").arg(what));
        return std::nullopt;
    }
    sound.samples.shrink_to_fit();
    return sound;
}

}  // namespace

std::optional<DecodedSound> SoundDecoder::decode_file(const QString& path)
{
    return read_all(SoundStream::open_file(path), path);
}

std::optional<DecodedSound> SoundDecoder::decode_bytes(const QByteArray& bytes)
{
    // Bytes have no path, so their size names them in the log.
    const QString what = QStringLiteral("a sound of %1 bytes").arg(bytes.size());
    return read_all(SoundStream::open(bytes, what), what);
}

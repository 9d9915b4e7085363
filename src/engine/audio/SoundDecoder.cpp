#include "engine/audio/SoundDecoder.h"

#include "engine/os/Log.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// The read position inside an in-memory file, for libsndfile's virtual I/O.
struct MemoryReader {
    const QByteArray* bytes = nullptr;
    sf_count_t position = 0;
};

sf_count_t memory_length(void* user)
{
    return static_cast<MemoryReader*>(user)->bytes->size();
}

sf_count_t memory_seek(sf_count_t offset, int whence, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    const sf_count_t size = reader->bytes->size();
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target = reader->position + offset;
    } else if (whence == SEEK_END) {
        target = size + offset;
    }
    reader->position = std::clamp<sf_count_t>(target, 0, size);
    return reader->position;
}

sf_count_t memory_read(void* destination, sf_count_t count, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    const sf_count_t available = reader->bytes->size() - reader->position;
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, reader->bytes->constData() + reader->position, size_t(taken));
        reader->position += taken;
    }
    return taken;
}

sf_count_t memory_write(const void* /*source*/, sf_count_t /*count*/, void* /*user*/)
{
    return 0;
}

sf_count_t memory_tell(void* user)
{
    return static_cast<MemoryReader*>(user)->position;
}

DecodedSound::Container container_of(int format)
{
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
        return DecodedSound::Container::Wav;
    case SF_FORMAT_MPEG:
        return DecodedSound::Container::Mp3;
    default:
        return DecodedSound::Container::Other;
    }
}

// Reads every frame of an opened file, then closes it.
std::optional<DecodedSound> read_all(SNDFILE* file, const SF_INFO& info, const QString& what)
{
    if (info.channels < 1 || info.channels > SoundDecoder::MAX_CHANNELS || info.samplerate <= 0) {
        Log::warning(QStringLiteral("SoundDecoder: %1 has %2 channels at %3 Hz; only mono and stereo play.")
                         .arg(what)
                         .arg(info.channels)
                         .arg(info.samplerate));
        sf_close(file);
        return std::nullopt;
    }

    DecodedSound sound;
    sound.container = container_of(info.format);
    sound.channels = info.channels;
    sound.sample_rate = info.samplerate;

    // The frame count in an MP3 header is an estimate, so read in chunks until the stream ends.
    constexpr sf_count_t CHUNK_FRAMES = 16384;
    const sf_count_t max_frames = SoundDecoder::MAX_SAMPLES / info.channels;
    std::vector<int16_t> chunk(size_t(CHUNK_FRAMES * info.channels));
    sf_count_t total = 0;
    while (total < max_frames) {
        const sf_count_t wanted = std::min(CHUNK_FRAMES, max_frames - total);
        const sf_count_t got = sf_readf_short(file, chunk.data(), wanted);
        if (got <= 0) {
            break;
        }
        sound.samples.insert(sound.samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
        total += got;
    }
    sf_close(file);

    if (total == 0) {
        Log::warning(QStringLiteral("SoundDecoder: %1 holds no audio that can be decoded.").arg(what));
        return std::nullopt;
    }
    return sound;
}

}  // namespace

std::optional<DecodedSound> SoundDecoder::decode_file(const QString& path)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        Log::warning(QStringLiteral("SoundDecoder: cannot decode %1: %2")
                         .arg(path, QString::fromUtf8(sf_strerror(nullptr))));
        return std::nullopt;
    }
    return read_all(file, info, path);
}

std::optional<DecodedSound> SoundDecoder::decode_bytes(const QByteArray& bytes)
{
    const QString what = QStringLiteral("a sound of %1 bytes").arg(bytes.size());
    SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
    MemoryReader reader{&bytes, 0};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file) {
        Log::warning(QStringLiteral("SoundDecoder: cannot decode %1: %2")
                         .arg(what, QString::fromUtf8(sf_strerror(nullptr))));
        return std::nullopt;
    }
    return read_all(file, info, what);
}

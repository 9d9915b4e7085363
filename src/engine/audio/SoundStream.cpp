/*
 * Wraps a libsndfile handle so that a sound can be pulled in blocks, from bytes in memory or from
 * a file. For bytes, libsndfile calls back into the memory_* functions, which share one
 * MemoryReader as their read position. Both open functions pass the result through take_info
 * before handing out a stream, so a stream a caller holds has an open file, one or two channels
 * and a positive sample rate. Reads, probes and rewinds all move the same position.
 */
#include "engine/audio/SoundStream.h"

#include "engine/os/Log.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

using MemoryReader = SoundStream::MemoryReader;

sf_count_t memory_length(void* user)
{
    return static_cast<MemoryReader*>(user)->bytes.size();
}

// The result is held within the bytes: in a buffer of 100, SEEK_END with -20 gives 80, and a
// target of 150 stops at 100. memory_read relies on this, as it subtracts the position from the
// size.
sf_count_t memory_seek(sf_count_t offset, int whence, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    const sf_count_t size = reader->bytes.size();
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target = reader->position + offset;
    } else if (whence == SEEK_END) {
        target = size + offset;
    }
    reader->position = std::clamp<sf_count_t>(target, 0, size);
    return reader->position;
}

// A request past the end is cut to what is left, and at the end the answer is 0.
sf_count_t memory_read(void* destination, sf_count_t count, void* user)
{
    auto* reader = static_cast<MemoryReader*>(user);
    const sf_count_t available = reader->bytes.size() - reader->position;
    const sf_count_t taken = std::clamp<sf_count_t>(count, 0, available);
    if (taken > 0) {
        std::memcpy(destination, reader->bytes.constData() + reader->position, size_t(taken));
        reader->position += taken;
    }
    return taken;
}

// Fills the write slot of the callback table; the stream is opened with SFM_READ, so nothing is
// written.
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
    // The format also carries the sample encoding in other bits, so the mask leaves the container
    // type alone for the comparison.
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

}  // namespace

std::unique_ptr<SoundStream> SoundStream::open(const QByteArray& bytes, const QString& what)
{
    std::unique_ptr<SoundStream> stream(new SoundStream());
    // The reader lives on the heap because libsndfile keeps its address for every later callback,
    // long after this function returns.
    stream->_reader = std::make_unique<MemoryReader>(MemoryReader{bytes, 0});
    SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
    SF_INFO info{};
    stream->_file = sf_open_virtual(&io, SFM_READ, &info, stream->_reader.get());
    // On refusal the stream is destroyed here, which also closes a file that did open.
    if (!stream->take_info(what, info.format, info.channels, info.samplerate, info.frames)) {
        return nullptr;
    }
    return stream;
}

std::optional<DecodedSound::Container> SoundStream::probe(const QByteArray& bytes, const QString& what)
{
    const std::unique_ptr<SoundStream> stream = open(bytes, what);
    // The probe uses up frames, which does no harm because this stream is dropped on return.
    if (!stream || !stream->has_audio_ahead()) {
        return std::nullopt;
    }
    return stream->container();
}

std::unique_ptr<SoundStream> SoundStream::open_file(const QString& path)
{
    std::unique_ptr<SoundStream> stream(new SoundStream());
    SF_INFO info{};
    stream->_file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!stream->take_info(path, info.format, info.channels, info.samplerate, info.frames)) {
        return nullptr;
    }
    return stream;
}

SoundStream::~SoundStream()
{
    // Closing comes first, while _reader still exists: members are destroyed only after this body
    // has run.
    if (_file) {
        sf_close(_file);
    }
}

bool SoundStream::take_info(const QString& what, int format, int channels, int sample_rate, qint64 frames)
{
    // With no handle to ask, sf_strerror(nullptr) gives the error of the last failed open, so this
    // has to run right after it.
    if (!_file) {
        Log::warning(QStringLiteral("SoundDecoder: cannot decode %1: %2")
                         .arg(what, QString::fromUtf8(sf_strerror(nullptr))));
        return false;
    }
    if (channels < 1 || channels > MAX_CHANNELS || sample_rate <= 0) {
        Log::warning(QStringLiteral("SoundDecoder: %1 has %2 channels at %3 Hz; only mono and stereo play.")
                         .arg(what)
                         .arg(channels)
                         .arg(sample_rate));
        return false;
    }
    _what = what;
    _container = container_of(format);
    _channels = channels;
    _sample_rate = sample_rate;
    // libsndfile gives SF_COUNT_MAX when a header does not say.
    _frames_estimate = frames > 0 && frames < SF_COUNT_MAX ? frames : 0;
    return true;
}

qint64 SoundStream::read(int16_t* out, qint64 max_frames)
{
    if (max_frames <= 0) {
        return 0;
    }
    // Counts are in frames, not values: 4096 stereo frames fill 8192 values of out.
    const sf_count_t got = sf_readf_short(_file, out, max_frames);
    return got > 0 ? got : 0;
}

bool SoundStream::has_audio_ahead()
{
    constexpr qint64 PROBE_FRAMES = 256;
    // Sized for the most channels a stream may have, 512 values; mono fills half.
    int16_t probe[PROBE_FRAMES * MAX_CHANNELS];
    // The frames read here are gone from the stream, so a caller that wants to play from the start
    // has to rewind.
    if (read(probe, PROBE_FRAMES) > 0) {
        return true;
    }
    Log::warning(QStringLiteral("SoundDecoder: %1 holds no audio that can be decoded.").arg(_what));
    return false;
}

bool SoundStream::rewind()
{
    return sf_seek(_file, 0, SEEK_SET) == 0;
}

#include "engine/audio/AudioVoice.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundStream.h"
#include "engine/os/Log.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// OpenAL clamps a source's gain to its maximum, 1.0 unless raised: raise it to the loudest
// volume a voice may be given.
const float MAX_GAIN = float(AudioVoice::db_to_gain(AudioVoice::MAX_DB));
// OpenAL refuses a pitch of zero or below.
constexpr double MIN_PITCH = 0.01;

}  // namespace

// The reader of a streamed clip and the OpenAL buffers its blocks take turns in.
struct AudioVoice::Stream {
    std::unique_ptr<SoundStream> reader;
    std::vector<ALuint> buffers;
    std::vector<ALuint> free_buffers;
    std::vector<int16_t> block;
    int queued = 0;
    // Nothing more to read: the end of a clip that does not loop, or an unreadable part.
    bool ended = false;
    qint64 blocks_decoded = 0;
};

AudioVoice::AudioVoice(const AudioDevice& device, QObject* parent)
    : QObject(parent)
{
    if (!device.is_open()) {
        return;
    }
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning(QStringLiteral("AudioVoice: no source could be made; this voice stays silent."));
        return;
    }
    _source = source;
    _alive = device.liveness();
    // Plain playback, not placed in space: the sound sits on the listener.
    alSourcei(_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(_source, AL_ROLLOFF_FACTOR, 0.0f);
    alSourcef(_source, AL_MAX_GAIN, MAX_GAIN);
    alSourcef(_source, AL_GAIN, float(db_to_gain(_volume_db)));
    alGetError();
}

AudioVoice::~AudioVoice()
{
    if (is_live()) {
        const ALuint source = _source;
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        release_stream();
        alDeleteSources(1, &source);
    }
}

void AudioVoice::set_clip(std::shared_ptr<const AudioClip> clip)
{
    if (clip == _clip) {
        return;
    }
    stop();
    if (is_live()) {
        // A buffer can only be detached from a stopped source; it is freed once no voice holds it.
        // This also takes a stream's queue off the source.
        alSourcei(_source, AL_BUFFER, 0);
        release_stream();
        if (clip && clip->is_live() && !clip->is_streamed()) {
            alSourcei(_source, AL_BUFFER, ALint(clip->buffer()));
        }
    }
    _clip = std::move(clip);
    if (is_live() && _clip && _clip->is_live() && _clip->is_streamed()) {
        start_stream();
    }
    apply_looping();
}

void AudioVoice::start_stream()
{
    auto stream = std::make_unique<Stream>();
    stream->reader = _clip->open_stream();
    if (!stream->reader) {
        return;
    }
    stream->buffers.resize(STREAM_BLOCKS);
    alGetError();
    alGenBuffers(STREAM_BLOCKS, stream->buffers.data());
    if (alGetError() != AL_NO_ERROR) {
        Log::warning(QStringLiteral("AudioVoice: no buffers to stream %1; it stays silent.").arg(_clip->name()));
        return;
    }
    stream->free_buffers = stream->buffers;
    stream->block.resize(size_t(STREAM_BLOCK_FRAMES) * size_t(stream->reader->channels()));
    _stream = std::move(stream);
}

void AudioVoice::release_stream()
{
    if (!_stream) {
        return;
    }
    // The caller has stopped the source and taken the queue off it.
    alDeleteBuffers(ALsizei(_stream->buffers.size()), _stream->buffers.data());
    alGetError();
    _stream.reset();
}

bool AudioVoice::queue_next_block()
{
    Stream& stream = *_stream;
    if (stream.ended || stream.free_buffers.empty()) {
        return false;
    }
    const int channels = stream.reader->channels();
    qint64 got = stream.reader->read(stream.block.data(), STREAM_BLOCK_FRAMES);
    if (got < STREAM_BLOCK_FRAMES && _looping && stream.reader->rewind()) {
        // The clip ends inside this block: it goes on from its start, so the loop has no gap.
        // One turn per block, so a clip that reads nothing after the turn cannot spin.
        got += stream.reader->read(stream.block.data() + got * channels, STREAM_BLOCK_FRAMES - got);
    }
    if (got == 0) {
        stream.ended = true;
        return false;
    }
    const ALuint buffer = stream.free_buffers.back();
    alGetError();
    alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, stream.block.data(),
                 ALsizei(got * channels * qint64(sizeof(int16_t))), stream.reader->sample_rate());
    alSourceQueueBuffers(_source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR) {
        Log::warning(QStringLiteral("AudioVoice: %1 could not be queued; it stops here.").arg(_clip->name()));
        stream.ended = true;
        return false;
    }
    stream.free_buffers.pop_back();
    ++stream.queued;
    ++stream.blocks_decoded;
    return true;
}

void AudioVoice::feed()
{
    if (!_stream || !_requested_playing || !is_live()) {
        return;
    }
    alGetError();
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(_source, 1, &buffer);
        if (alGetError() != AL_NO_ERROR) {
            break;
        }
        _stream->free_buffers.push_back(buffer);
        --_stream->queued;
    }
    for (int i = 0; i < STREAM_BLOCKS_PER_FEED && queue_next_block(); ++i) {
    }
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && _stream->queued > 0) {
        // The queue ran dry during a long frame, or the first blocks are in: play on.
        alSourcePlay(_source);
    }
}

qint64 AudioVoice::streamed_blocks() const
{
    return _stream ? _stream->blocks_decoded : 0;
}

void AudioVoice::apply_looping()
{
    // A streamed clip loops in its reader: a looping source would replay its queue instead.
    if (is_live()) {
        alSourcei(_source, AL_LOOPING, _looping && !_stream ? AL_TRUE : AL_FALSE);
    }
}

void AudioVoice::play()
{
    if (!_clip) {
        return;
    }
    _requested_playing = true;
    ++_plays;
    if (!is_live() || !_clip->is_live()) {
        return;
    }
    if (_stream) {
        // From the start of the clip: the queue is emptied and the first blocks decoded again.
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
        alGetError();
        _stream->free_buffers = _stream->buffers;
        _stream->queued = 0;
        _stream->ended = false;
        if (!_stream->reader->rewind()) {
            std::unique_ptr<SoundStream> reader = _clip->open_stream();
            _stream->ended = reader == nullptr;
            if (reader) {
                _stream->reader = std::move(reader);
            }
        }
        for (int i = 0; i < STREAM_START_BLOCKS && queue_next_block(); ++i) {
        }
        if (_stream->queued > 0) {
            alSourcePlay(_source);
        }
        return;
    }
    // Playing a source that plays restarts it from the beginning.
    alSourcePlay(_source);
}

void AudioVoice::stop()
{
    _requested_playing = false;
    if (is_live()) {
        alSourceStop(_source);
    }
}

bool AudioVoice::is_playing() const
{
    if (!is_live() || !_clip || !_clip->is_live()) {
        return _requested_playing;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    if (_stream) {
        // A queue that ran dry plays on at the next feed(); only the end of the clip stops it.
        return _requested_playing && (state == AL_PLAYING || !_stream->ended);
    }
    return state == AL_PLAYING;
}

void AudioVoice::set_volume_db(double db)
{
    if (!std::isfinite(db)) {
        return;
    }
    _volume_db = std::clamp(db, MIN_DB, MAX_DB);
    if (is_live()) {
        alSourcef(_source, AL_GAIN, _volume_db <= MIN_DB ? 0.0f : float(db_to_gain(_volume_db)));
    }
}

void AudioVoice::set_pitch_scale(double pitch)
{
    if (!std::isfinite(pitch)) {
        return;
    }
    _pitch = std::max(pitch, MIN_PITCH);
    if (is_live()) {
        alSourcef(_source, AL_PITCH, float(_pitch));
    }
}

void AudioVoice::set_looping(bool looping)
{
    _looping = looping;
    apply_looping();
}

double AudioVoice::db_to_gain(double db)
{
    return std::pow(10.0, db / 20.0);
}

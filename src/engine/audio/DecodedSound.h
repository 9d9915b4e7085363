#pragma once
// A sound decoded to 16-bit PCM: interleaved samples, channel count, sample rate and the container it came in.

#include <QtGlobal>

#include <cstdint>
#include <vector>

struct DecodedSound {
    enum class Container { Wav, Mp3, Other };

    Container container = Container::Other;
    int channels = 0;
    int sample_rate = 0;
    std::vector<int16_t> samples;  // frames() * channels values, channel by channel within a frame

    qint64 frames() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    double duration_seconds() const { return sample_rate > 0 ? double(frames()) / sample_rate : 0.0; }
};

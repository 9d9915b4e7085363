#pragma once
// Decodes WAV and MP3 (and the other formats libsndfile reads) from a file or from bytes in memory.

#include "engine/audio/DecodedSound.h"
#include "engine/audio/SoundStream.h"

#include <QByteArray>
#include <QString>

#include <optional>

class SoundDecoder {
public:
    SoundDecoder() = delete;

    static constexpr int MAX_CHANNELS = SoundStream::MAX_CHANNELS;
    // Ten minutes of 48 kHz stereo; a longer sound is cut there rather than filling memory.
    static constexpr qint64 MAX_SAMPLES = qint64(48000) * 2 * 600;

    // A damaged stream decodes up to its first unreadable part. nullopt when nothing plays:
    // missing or unreadable file, unknown format, more channels than MAX_CHANNELS, no frames.
    static std::optional<DecodedSound> decode_file(const QString& path);
    // The same from a copy of the bytes held in memory (a Qt resource, a download).
    static std::optional<DecodedSound> decode_bytes(const QByteArray& bytes);
};

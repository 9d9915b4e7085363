// The audio layer end to end: decoding WAV and MP3 from files and memory, whole or a block at a
// time, and real sound reaching OpenAL Soft's wave backend, which writes what it plays to a WAV
// file instead of a sound card.

#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/audio/SoundStream.h"
#include "engine/storage/ConfigFile.h"
#include "support/TempUserData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>
#include <sndfile.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using Container = DecodedSound::Container;
// Builds or loads sounds, sends them through SoundDecoder, AudioClip and AudioVoice, and checks
// either the decoded samples or the WAV file that the output wrote. initTestCase() must first
// point OpenAL Soft at that file, which the tests share. A test that measures sound lets its
// device go out of scope before read_output() opens the file, since it is complete only once the
// device is closed. Streamed voices also need feed() called again and again while they play. The
// metatype lets the container kind be a table column.
Q_DECLARE_METATYPE(Container)

namespace {

// An upper bound for waits on real playback; a wait ends as soon as its condition holds.
constexpr int WAIT_MS = 5000;

// A missing resource gives an empty array, which does not decode, so a row that expects sound
// fails instead of passing unnoticed.
QByteArray resource(const QString& name)
{
    QFile file(QStringLiteral(":/assets/audio/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lowest byte first, as WAV wants its numbers: 44100 is 0xAC44, so four bytes come out as 44 AC 00
// 00. The size must be at most 4, as a 32-bit value cannot be shifted further.
void append_le(QByteArray& bytes, quint32 value, int size)
{
    for (int i = 0; i < size; ++i) {
        bytes.append(char((value >> (8 * i)) & 0xff));
    }
}

// A 16-bit PCM WAV file holding a sine tone at half of full scale on every channel.
QByteArray tone_wav(int channels, int sample_rate, double seconds, double frequency = 440.0)
{
    const int frames = int(seconds * sample_rate);
    // Two bytes for each sample of each channel: 0.5 s of stereo at 48000 Hz is 24000 frames and
    // 96000 bytes.
    const quint32 data_size = quint32(frames * channels * 2);
    QByteArray bytes("RIFF");
    // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 of the format chunk and
    // 8 of the data chunk's head make 36, then the samples. With the 8 bytes up to here the header
    // is 44 bytes long, the number the tests use to cut files at the samples.
    append_le(bytes, 36 + data_size, 4);
    bytes.append("WAVEfmt ");
    append_le(bytes, 16, 4);
    append_le(bytes, 1, 2);  // PCM
    append_le(bytes, quint32(channels), 2);
    append_le(bytes, quint32(sample_rate), 4);
    // Bytes per second, then bytes per frame: 192000 and 4 for 48000 Hz stereo. They must agree
    // with the channel count and the 16 bits below.
    append_le(bytes, quint32(sample_rate * channels * 2), 4);
    append_le(bytes, quint32(channels * 2), 2);
    append_le(bytes, 16, 2);
    bytes.append("data");
    append_le(bytes, data_size, 4);
    for (int i = 0; i < frames; ++i) {
        const auto value = qint16(std::lround(16383.0 * std::sin(2.0 * std::numbers::pi * frequency * i / sample_rate)));
        for (int c = 0; c < channels; ++c) {
            // The cast keeps the bit pattern of a negative sample, so -1 is stored as FF FF.
            append_le(bytes, quint16(value), 2);
        }
    }
    return bytes;
}

// A sine tone at half of full scale encoded as a mono MP3 (libsndfile writes MP3 through LAME).
QByteArray tone_mp3(const QString& path, int sample_rate, double seconds)
{
    SF_INFO info{};
    info.samplerate = sample_rate;
    info.channels = 1;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // Without a usable MP3 encoder or a writable path the result is empty, and the caller's check
    // on the size catches it.
    if (!file) {
        return {};
    }
    std::vector<int16_t> second(size_t(sample_rate), 0);
    const int frames = int(seconds * sample_rate);
    for (int done = 0; done < frames; done += sample_rate) {
        for (int i = 0; i < sample_rate; ++i) {
            // The angle is taken from the position in the whole track, done + i, so the wave runs
            // on smoothly from one second's block to the next.
            second[size_t(i)] =
                int16_t(std::lround(16383.0 * std::sin(2.0 * std::numbers::pi * 440.0 * (done + i) / sample_rate)));
        }
        // The last block may be shorter: 2.5 s at 22050 Hz is written as 22050, 22050 and 11025
        // frames.
        sf_writef_short(file, second.data(), std::min(sample_rate, frames - done));
    }
    // The file has to be closed before it is read back, as closing writes out what the encoder
    // still holds.
    sf_close(file);
    QFile written(path);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

// Every frame of a streamed clip, read a voice's block at a time.
std::vector<int16_t> read_streamed(const AudioClip& clip)
{
    std::vector<int16_t> samples;
    const std::unique_ptr<SoundStream> stream = clip.open_stream();
    // No stream gives no samples, which a caller comparing with decoded sound sees as a mismatch.
    if (!stream) {
        return samples;
    }
    // Sized in samples, not frames: a stereo block needs two values for each frame.
    std::vector<int16_t> block(size_t(AudioVoice::STREAM_BLOCK_FRAMES * stream->channels()));
    qint64 got = 0;
    while ((got = stream->read(block.data(), AudioVoice::STREAM_BLOCK_FRAMES)) > 0) {
        // Takes just the frames read this time. A short last block leaves samples of the block
        // before it in the rest of the buffer, and those must not be added.
        samples.insert(samples.end(), block.begin(), block.begin() + got * stream->channels());
    }
    return samples;
}

// C heap in use, in bytes: what the program and the libraries it calls (OpenAL's buffers too) hold.
qint64 heap_in_use()
{
    const struct mallinfo2 info = mallinfo2();
    // The allocator counts blocks it maps on their own in hblkhd, not in uordblks. Large buffers
    // are often such blocks, so a track decoded whole could be missed without the second term.
    return qint64(info.uordblks + info.hblkhd);
}

// Feeds the voice for a stretch of wall time: the output mixes on its own clock.
void feed_for(AudioVoice& voice, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        // The short wait after each feed gives the output time to use up blocks, so the next feed
        // has something to refill.
        voice.feed();
        QTest::qWait(5);
    }
}

// What was measured in one output file. The two positions stay at -1 when no frame passes the
// threshold, while the peak takes in quieter frames too. If the file cannot be opened, `readable`
// stays false and the rest keeps its defaults, so a test checks `readable` before it trusts a peak
// of zero.
struct WaveOutput {
    bool readable = false;
    qint64 frames = 0;
    float peak = 0.0f;
    // Where sound (above a hundredth of full scale) first and last came, and the longest quiet
    // stretch between, in frames of the output.
    qint64 first_sound = -1;
    qint64 last_sound = -1;
    qint64 longest_gap = 0;
    int sample_rate = 0;
};

WaveOutput read_output(const QString& path)
{
    WaveOutput out;
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        return out;
    }
    out.readable = true;
    out.sample_rate = info.samplerate;
    std::vector<float> chunk(4096 * size_t(std::max(info.channels, 1)));
    sf_count_t got = 0;
    while ((got = sf_readf_float(file, chunk.data(), 4096)) > 0) {
        for (sf_count_t f = 0; f < got; ++f) {
            float loudest = 0.0f;
            for (int c = 0; c < info.channels; ++c) {
                // A frame counts as loud as its loudest channel, so sound on one side alone is
                // still found.
                loudest = std::max(loudest, std::abs(chunk[size_t(f * info.channels + c)]));
            }
            out.peak = std::max(out.peak, loudest);
            // Position in the whole file, not in the chunk: index 10 of the second full chunk is
            // frame 4106. This is why the total is raised only after the loop over the chunk.
            const qint64 frame = out.frames + f;
            if (loudest > 0.01f) {
                if (out.last_sound >= 0) {
                    // Counts the frames strictly between two sounding ones: after sound at 100 and
                    // next at 105 the gap is 4, and neighbours give 0. Silence before the first
                    // sound and after the last is left out, because a gap is measured when sound
                    // comes back.
                    out.longest_gap = std::max(out.longest_gap, frame - out.last_sound - 1);
                }
                if (out.first_sound < 0) {
                    out.first_sound = frame;
                }
                out.last_sound = frame;
            }
        }
        out.frames += got;
    }
    sf_close(file);
    return out;
}

}  // namespace

class TestAudioBackend : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void decodes_from_memory_and_file_alike_data();
    void decodes_from_memory_and_file_alike();
    void missing_file_does_not_decode();

    void streamed_voice_loops_without_a_gap_or_ends_data();
    void streamed_voice_loops_without_a_gap_or_ends();
    void long_streamed_track_holds_only_its_queue();
    void damaged_streams_neither_crash_nor_spin_data();
    void damaged_streams_neither_crash_nor_spin();
    void voice_output_reaches_the_wave_file_data();
    void voice_output_reaches_the_wave_file();
    void manager_mute_silences_the_whole_output_data();
    void manager_mute_silences_the_whole_output();
    void without_an_output_voices_keep_their_state_silently();

private:
    // The file the wave backend writes to, shared by the tests that open a device. Each reads it
    // after its own device is gone and before the next test opens another.
    QString _output_path;
    QTemporaryDir _dir;
};

void TestAudioBackend::initTestCase()
{
    // OpenAL Soft reads its configuration once, at the first call into it, so this runs before
    // anything in this process opens a device. CTest asks for the null backend; this test wants
    // the one that writes a file.
    QVERIFY(_dir.isValid());
    _output_path = _dir.filePath(QStringLiteral("out.wav"));
    const QString config_path = _dir.filePath(QStringLiteral("alsoft.conf"));
    QFile config(config_path);
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("[general]\ndrivers=wave\n[wave]\nfile=" + QFile::encodeName(_output_path) + "\n");
    // Closed here so that the settings are on disk before OpenAL Soft looks for them.
    config.close();
    // The environment variable takes precedence over the `drivers` line of the configuration file,
    // so the wave backend would not be chosen while it is set.
    qunsetenv("ALSOFT_DRIVERS");
    qputenv("ALSOFT_CONF", QFile::encodeName(config_path));
}

void TestAudioBackend::decodes_from_memory_and_file_alike_data()
{
    // Rows that do not decode carry filler in the columns after `decodes`, as the test returns
    // before it compares them.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<Container>("container");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("sample_rate");
    QTest::addColumn<double>("min_seconds");
    QTest::addColumn<double>("max_seconds");

    const QByteArray theme = resource(QStringLiteral("lobby_theme.mp3"));
    const QByteArray tone = tone_wav(2, 48000, 0.5);

    QTest::newRow("stereo WAV") << tone << true << Container::Wav << 2 << 48000 << 0.5 << 0.5;
    QTest::newRow("packaged click WAV") << resource(QStringLiteral("ui_click.wav")) << true << Container::Wav << 1
                                        << 44100 << 0.02 << 0.06;
    QTest::newRow("packaged impact MP3") << resource(QStringLiteral("snowball_impact.mp3")) << true << Container::Mp3
                                         << 1 << 22050 << 0.2 << 0.5;
    QTest::newRow("packaged theme MP3") << theme << true << Container::Mp3 << 1 << 44100 << 23.0 << 25.0;
    QTest::newRow("MP3 cut in half plays its first half")
        << theme.left(theme.size() / 2) << true << Container::Mp3 << 1 << 44100 << 11.0 << 13.0;
    // 48000 * 4 / 10 is 19200 bytes, at 4 bytes a frame 4800 frames or 0.1 s, while the header
    // still promises 0.5 s. The length has to come from the samples present, not from the header.
    QTest::newRow("WAV with its samples cut off plays what is there")
        << tone.left(44 + 48000 * 4 / 10) << true << Container::Wav << 2 << 48000 << 0.1 << 0.1;
    QTest::newRow("WAV header without samples") << tone.left(44) << false << Container::Other << 0 << 0 << 0.0 << 0.0;
    QTest::newRow("three channels are refused") << tone_wav(3, 22050, 0.1) << false << Container::Other << 0 << 0
                                                << 0.0 << 0.0;
    QTest::newRow("web page") << QByteArray("<html><body>502 Bad Gateway</body></html>").repeated(500) << false
                              << Container::Other << 0 << 0 << 0.0 << 0.0;
    QTest::newRow("empty") << QByteArray() << false << Container::Other << 0 << 0 << 0.0 << 0.0;
}

void TestAudioBackend::decodes_from_memory_and_file_alike()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, decodes);
    QFETCH(Container, container);
    QFETCH(int, channels);
    QFETCH(int, sample_rate);
    QFETCH(double, min_seconds);
    QFETCH(double, max_seconds);

    const QString path = _dir.filePath(QStringLiteral("sound.bin"));
    QFile file(path);
    // The rows share this path, so a shorter sound must not keep the tail of a longer one written
    // before it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    // Closing sends buffered bytes to the file before decode_file() opens it by name.
    file.close();

    const std::optional<DecodedSound> from_memory = SoundDecoder::decode_bytes(bytes);
    const std::optional<DecodedSound> from_file = SoundDecoder::decode_file(path);
    QCOMPARE(from_memory.has_value(), decodes);
    QCOMPARE(from_file.has_value(), decodes);
    if (!decodes) {
        // No output has this name, so the device stays closed. Bytes that do not decode must give
        // no streamed clip, even where nothing could be played.
        AudioDevice closed(QStringLiteral("Kelvora test: no such output"));
        QVERIFY(!AudioClip::create_streamed(closed, bytes, QStringLiteral("sound")));
        return;
    }
    QCOMPARE(from_memory->container, container);
    QCOMPARE(from_memory->channels, channels);
    QCOMPARE(from_memory->sample_rate, sample_rate);
    // The millisecond of slack is for rows whose two bounds are equal, such as 0.5 and 0.5, where
    // rounding could otherwise decide.
    QVERIFY2(from_memory->duration_seconds() >= min_seconds - 0.001 && from_memory->duration_seconds() <= max_seconds + 0.001,
             qPrintable(QString::number(from_memory->duration_seconds())));
    // Compared sample for sample, so both ways in must give the same sound and not just the same
    // length.
    QVERIFY(from_memory->samples == from_file->samples);
    QCOMPARE(from_file->container, container);

    // Streamed, block by block, the same samples come.
    AudioDevice closed(QStringLiteral("Kelvora test: no such output"));
    const std::shared_ptr<const AudioClip> streamed = AudioClip::create_streamed(closed, bytes, QStringLiteral("sound"));
    QVERIFY(streamed);
    QVERIFY(streamed->is_streamed());
    QCOMPARE(streamed->container(), container);
    QCOMPARE(streamed->channels(), channels);
    QCOMPARE(streamed->sample_rate(), sample_rate);
    // Equal vectors also mean that no frame is lost, doubled or added where one block meets the
    // next.
    QVERIFY(read_streamed(*streamed) == from_memory->samples);
}

void TestAudioBackend::missing_file_does_not_decode()
{
    QVERIFY(!SoundDecoder::decode_file(_dir.filePath(QStringLiteral("nothing-here.wav"))).has_value());
}

void TestAudioBackend::voice_output_reaches_the_wave_file_data()
{
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("volume_db");
    QTest::addColumn<float>("min_peak");
    QTest::addColumn<float>("max_peak");

    // The tone peaks at 0.5 of full scale; a mono voice spread over two output channels comes
    // out at about 0.3 on each.
    QTest::newRow("tone at 0 dB is heard") << false << 0.0 << 0.25f << 0.35f;
    // -20 dB is a factor of 10^(-20/20) = 0.1, so both bounds are a tenth of those at 0 dB.
    QTest::newRow("tone at -20 dB is a tenth as loud") << false << -20.0 << 0.025f << 0.035f;
    QTest::newRow("muted output is silent") << true << 0.0 << 0.0f << 0.0f;
}

void TestAudioBackend::voice_output_reaches_the_wave_file()
{
    QFETCH(bool, muted);
    QFETCH(double, volume_db);
    QFETCH(float, min_peak);
    QFETCH(float, max_peak);

    {
        // Declared first in the block and so destroyed last: the voice and clip go while their
        // device still exists.
        AudioDevice device;
        QVERIFY(device.is_open());
        device.set_master_muted(muted);
        const std::optional<DecodedSound> tone = SoundDecoder::decode_bytes(tone_wav(1, 44100, 0.15));
        QVERIFY(tone.has_value());
        const std::shared_ptr<const AudioClip> clip = AudioClip::create(device, *tone, QStringLiteral("tone"));
        QVERIFY(clip->is_live());
        AudioVoice voice(device);
        voice.set_clip(clip);
        voice.set_volume_db(volume_db);
        voice.play();
        QVERIFY(voice.is_playing());
        // Sound takes its own time to play out: wait for the voice to finish, then close the
        // device so the file is complete.
        QTRY_VERIFY_WITH_TIMEOUT(!voice.is_playing(), WAIT_MS);
    }

    const WaveOutput out = read_output(_output_path);
    QVERIFY(out.readable);
    // 44100 * 15 / 100 is 6615 frames, the 0.15 s of the tone. This holds for the muted row as
    // well: muting makes the output silent, not shorter.
    QVERIFY2(out.frames >= 44100 * 15 / 100, qPrintable(QString::number(out.frames)));
    QVERIFY2(out.peak >= min_peak && out.peak <= max_peak, qPrintable(QString::number(out.peak)));
}

void TestAudioBackend::streamed_voice_loops_without_a_gap_or_ends_data()
{
    QTest::addColumn<bool>("looping");

    QTest::newRow("looping: plays on past its end with no gap") << true;
    QTest::newRow("not looping: stops at its end") << false;
}

void TestAudioBackend::streamed_voice_loops_without_a_gap_or_ends()
{
    QFETCH(bool, looping);

    // 0.2 s of tone: about two blocks, so the loop's turn falls inside a block.
    qint64 blocks = 0;
    {
        AudioDevice device;
        QVERIFY(device.is_open());
        const std::shared_ptr<const AudioClip> clip =
            AudioClip::create_streamed(device, tone_wav(1, 44100, 0.2), QStringLiteral("tone"));
        QVERIFY(clip && clip->is_live());
        QCOMPARE(clip->duration_seconds(), 0.2);
        AudioVoice voice(device);
        voice.set_looping(looping);
        voice.set_clip(clip);
        voice.play();
        QVERIFY(voice.is_playing());
        // More than four times the tone's 0.2 s, so a voice that does not loop has ended by now,
        // and one that loops has gone round several times.
        feed_for(voice, 900);
        QCOMPARE(voice.is_playing(), looping);
        // Copied out here because the voice is gone when the file is checked.
        blocks = voice.streamed_blocks();
    }

    const WaveOutput out = read_output(_output_path);
    QVERIFY(out.readable && out.sample_rate > 0);
    QVERIFY2(out.peak >= 0.25f && out.peak <= 0.35f, qPrintable(QString::number(out.peak)));
    // Both ends are sounding frames, hence the 1: sound from frame 0 to frame 47999 is 48000
    // frames, one second at 48000 Hz.
    const double sounding = double(out.last_sound - out.first_sound + 1) / out.sample_rate;
    if (looping) {
        // Three times the tone's length, well under the 0.9 s it was fed, so a slow start of the
        // output does not fail the test.
        QVERIFY2(sounding > 0.6, qPrintable(QString::number(sounding)));
        // Within the tone a quiet stretch is under a millisecond (its zero crossings).
        QVERIFY2(out.longest_gap < out.sample_rate / 200, qPrintable(QString::number(out.longest_gap)));
        QVERIFY2(blocks > 4, qPrintable(QString::number(blocks)));
    } else {
        QVERIFY2(sounding > 0.19 && sounding < 0.21, qPrintable(QString::number(sounding)));
        // Three blocks are enough to carry the tone's 8820 frames once. A higher count would mean
        // that the voice went on reading after the end.
        QCOMPARE(blocks, 3);
    }
}

void TestAudioBackend::long_streamed_track_holds_only_its_queue()
{
    // Five minutes of 22.05 kHz mono: 300 * 22050 * 2 = 13 230 000 bytes when decoded whole.
    const QByteArray track = tone_mp3(_dir.filePath(QStringLiteral("long.mp3")), 22050, 300.0);
    QVERIFY(track.size() > 100000);

    AudioDevice device;
    QVERIFY(device.is_open());
    // Taken after the track is encoded and the device is open, so their memory does not count as
    // growth.
    const qint64 heap_before = heap_in_use();
    const std::shared_ptr<const AudioClip> clip = AudioClip::create_streamed(device, track, QStringLiteral("long"));
    QVERIFY(clip);
    // An MP3 is made of whole frames and the encoder pads it, so the length is near 300 s but not
    // exact.
    QVERIFY2(qAbs(clip->duration_seconds() - 300.0) < 1.0, qPrintable(QString::number(clip->duration_seconds())));
    AudioVoice voice(device);
    voice.set_looping(true);
    voice.set_clip(clip);
    voice.play();
    // A second of 22.05 kHz plays about five blocks: the queue's buffers are used again.
    feed_for(voice, 1000);
    QVERIFY(voice.is_playing());
    // More blocks than the queue has room for must have gone through it, so at least some of its
    // buffers were filled again.
    QVERIFY2(voice.streamed_blocks() > AudioVoice::STREAM_BLOCKS + 2, qPrintable(QString::number(voice.streamed_blocks())));
    // Measured while the voice still plays, so that its queue and decoder are counted. The bound
    // is less than a tenth of the 13 230 000 bytes that the decoded track would take.
    const qint64 grown = heap_in_use() - heap_before;
    QVERIFY2(grown < 1000000, qPrintable(QString::number(grown)));
}

void TestAudioBackend::damaged_streams_neither_crash_nor_spin_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray theme = resource(QStringLiteral("lobby_theme.mp3"));
    const qint64 middle = theme.size() / 2;
    QByteArray zeroed = theme;
    // As many bytes go in as come out, so the size and the start of the track stay as they were
    // and only the middle is damaged.
    zeroed.replace(middle, 20000, QByteArray(20000, '\0'));
    QByteArray noisy = theme;
    QByteArray noise(20000, '\0');
    for (int i = 0; i < noise.size(); ++i) {
        // A fixed formula instead of random numbers, so each run tests the same bytes: 13 first,
        // then 7932 % 251 = 151.
        noise[i] = char((i * 7919 + 13) % 251);
    }
    noisy.replace(middle, noise.size(), noise);
    const QByteArray tone = tone_wav(1, 44100, 10.0);

    QTest::newRow("MP3 cut after its first 3000 bytes") << theme.left(3000);
    QTest::newRow("MP3 with 20 000 zero bytes in its middle") << zeroed;
    QTest::newRow("MP3 with 20 000 bytes of noise in its middle") << noisy;
    QTest::newRow("MP3 that ends after its first frame header") << theme.left(420);
    // 4410 bytes are 2205 mono frames, or 0.05 s, behind a header that promises 10 s. The looping
    // voice meets the early end again and again.
    QTest::newRow("WAV header for 10 s with 0.05 s of samples") << tone.left(44 + 4410);
}

void TestAudioBackend::damaged_streams_neither_crash_nor_spin()
{
    QFETCH(QByteArray, bytes);

    AudioDevice device;
    QVERIFY(device.is_open());
    const std::shared_ptr<const AudioClip> clip = AudioClip::create_streamed(device, bytes, QStringLiteral("damaged"));
    // Both outcomes pass: a stream may be refused here, but one that is accepted has to keep
    // playing through the loop below.
    if (!clip) {
        return;  // nothing at its start plays: the music that was there stays
    }
    AudioVoice voice(device);
    voice.set_looping(true);
    voice.set_clip(clip);
    voice.play();
    // Each feed reads at most a few blocks and turns to the start at most once a block, so a
    // stream that breaks off keeps going round instead of holding the frame.
    for (int i = 0; i < 200; ++i) {
        // 200 rounds with a wait of 2 ms take at least 0.4 s, enough for the shortest WAV here to
        // break off and start over several times.
        voice.feed();
        QTest::qWait(2);
    }
    QVERIFY(voice.is_playing());
    voice.stop();
    QVERIFY(!voice.is_playing());
}

void TestAudioBackend::manager_mute_silences_the_whole_output_data()
{
    QTest::addColumn<bool>("saved_muted");
    QTest::addColumn<bool>("unmute");
    QTest::addColumn<bool>("heard");

    // The mute is saved before the service starts: the output mixes on its own thread from the
    // first sound on, so muting after start-up would let a moment of sound through.
    QTest::newRow("sound on: music, ambience and a click are heard") << false << false << true;
    QTest::newRow("saved muted: nothing is heard") << true << false << false;
    QTest::newRow("saved muted, then unmuted: heard again") << true << true << true;
}

void TestAudioBackend::manager_mute_silences_the_whole_output()
{
    QFETCH(bool, saved_muted);
    QFETCH(bool, unmute);
    QFETCH(bool, heard);

    {
        TempUserData user_data;
        // The setting goes into the same settings.cfg that the manager is expected to read as it
        // is built, inside the temporary folder, so the user's own settings are not touched.
        QVERIFY(ConfigFile::update(user_data.file(QStringLiteral("settings.cfg")), [saved_muted](ConfigFile& config) {
            config.set_value(QStringLiteral("audio"), QStringLiteral("muted"), saved_muted);
        }));
        SceneTree tree(SceneTree::ClockMode::Manual);
        AudioManager::Settings settings;
        settings.music_server_url = QString();
        AudioManager manager(settings);
        QCOMPARE(manager.is_muted(), saved_muted);
        if (unmute) {
            manager.set_muted(false);
        }
        tree.advance_seconds(1.0);  // the music has faded in
        manager.play_click();
        auto* click = manager.findChild<AudioVoice*>(QStringLiteral("SFXPlayer_0"));
        // Shows that the click went to this voice and started once. Without it a click that never
        // played would pass the wait below, since an idle voice is not playing either.
        QVERIFY(click && click->plays() == 1);
        // The click runs in real time on the output's clock, not on the tree's, so it has to be
        // waited for. Muting does not stop it, so the wait ends in the muted row too.
        QTRY_VERIFY_WITH_TIMEOUT(!click->is_playing(), WAIT_MS);
    }

    const WaveOutput out = read_output(_output_path);
    QVERIFY(out.readable);
    // An empty file has a peak of zero as well, so without this check it would pass as silence.
    QVERIFY(out.frames > 0);
    if (heard) {
        QVERIFY2(out.peak > 0.01f, qPrintable(QString::number(out.peak)));
    } else {
        // Exactly zero over the whole file, start-up included: a single sample let through before
        // the saved mute took hold fails the row.
        QCOMPARE(out.peak, 0.0f);
    }
}

void TestAudioBackend::without_an_output_voices_keep_their_state_silently()
{
    AudioDevice device(QStringLiteral("Kelvora test: no such output"));
    QVERIFY(!device.is_open());
    device.set_master_muted(true);
    // The mute is remembered by the device object, even with no output to apply it to.
    QVERIFY(device.is_master_muted());

    const std::optional<DecodedSound> tone = SoundDecoder::decode_bytes(tone_wav(1, 22050, 0.1));
    QVERIFY(tone.has_value());
    const std::shared_ptr<const AudioClip> clip = AudioClip::create(device, *tone, QStringLiteral("tone"));
    // The clip is still created without an output. It is not live, but its length is known from
    // the decoded samples: 2205 frames at 22050 Hz are 0.1 s.
    QVERIFY(!clip->is_live());
    QCOMPARE(clip->duration_seconds(), 0.1);

    AudioVoice voice(device);
    voice.set_clip(clip);
    voice.set_volume_db(-6.0);
    voice.set_pitch_scale(1.5);
    voice.play();
    // Playing a clip that is not live still counts as playing, so code that asks a voice for its
    // state gets the same kind of answer on a machine without sound.
    QVERIFY(voice.is_playing());
    QCOMPARE(voice.volume_db(), -6.0);
    QCOMPARE(voice.pitch_scale(), 1.5);
    // With no output to play to, the explicit stop is what must end the playing state here.
    voice.stop();
    QVERIFY(!voice.is_playing());
}

QTEST_MAIN(TestAudioBackend)
#include "tst_audio_backend.moc"

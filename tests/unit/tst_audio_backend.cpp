// The audio layer end to end: decoding WAV and MP3 from files and memory, and real sound reaching
// OpenAL Soft's wave backend, which writes what it plays to a WAV file instead of a sound card.

#include "audio/AudioManager.h"
#include "engine/SceneTree.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioVoice.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/storage/ConfigFile.h"
#include "support/TempUserData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

using Container = DecodedSound::Container;
Q_DECLARE_METATYPE(Container)

namespace {

constexpr int WAIT_MS = 5000;

QByteArray resource(const QString& name)
{
    QFile file(QStringLiteral(":/assets/audio/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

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
    const quint32 data_size = quint32(frames * channels * 2);
    QByteArray bytes("RIFF");
    append_le(bytes, 36 + data_size, 4);
    bytes.append("WAVEfmt ");
    append_le(bytes, 16, 4);
    append_le(bytes, 1, 2);  // PCM
    append_le(bytes, quint32(channels), 2);
    append_le(bytes, quint32(sample_rate), 4);
    append_le(bytes, quint32(sample_rate * channels * 2), 4);
    append_le(bytes, quint32(channels * 2), 2);
    append_le(bytes, 16, 2);
    bytes.append("data");
    append_le(bytes, data_size, 4);
    for (int i = 0; i < frames; ++i) {
        const auto value = qint16(std::lround(16383.0 * std::sin(2.0 * std::numbers::pi * frequency * i / sample_rate)));
        for (int c = 0; c < channels; ++c) {
            append_le(bytes, quint16(value), 2);
        }
    }
    return bytes;
}

struct WaveOutput {
    bool readable = false;
    qint64 frames = 0;
    float peak = 0.0f;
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
    std::vector<float> chunk(4096 * size_t(std::max(info.channels, 1)));
    sf_count_t got = 0;
    while ((got = sf_readf_float(file, chunk.data(), 4096)) > 0) {
        out.frames += got;
        for (sf_count_t i = 0; i < got * info.channels; ++i) {
            out.peak = std::max(out.peak, std::abs(chunk[size_t(i)]));
        }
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

    void voice_output_reaches_the_wave_file_data();
    void voice_output_reaches_the_wave_file();
    void manager_mute_silences_the_whole_output_data();
    void manager_mute_silences_the_whole_output();
    void without_an_output_voices_keep_their_state_silently();

private:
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
    config.close();
    qunsetenv("ALSOFT_DRIVERS");
    qputenv("ALSOFT_CONF", QFile::encodeName(config_path));
}

void TestAudioBackend::decodes_from_memory_and_file_alike_data()
{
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
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const std::optional<DecodedSound> from_memory = SoundDecoder::decode_bytes(bytes);
    const std::optional<DecodedSound> from_file = SoundDecoder::decode_file(path);
    QCOMPARE(from_memory.has_value(), decodes);
    QCOMPARE(from_file.has_value(), decodes);
    if (!decodes) {
        return;
    }
    QCOMPARE(from_memory->container, container);
    QCOMPARE(from_memory->channels, channels);
    QCOMPARE(from_memory->sample_rate, sample_rate);
    QVERIFY2(from_memory->duration_seconds() >= min_seconds - 0.001 && from_memory->duration_seconds() <= max_seconds + 0.001,
             qPrintable(QString::number(from_memory->duration_seconds())));
    QVERIFY(from_memory->samples == from_file->samples);
    QCOMPARE(from_file->container, container);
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
    QVERIFY2(out.frames >= 44100 * 15 / 100, qPrintable(QString::number(out.frames)));
    QVERIFY2(out.peak >= min_peak && out.peak <= max_peak, qPrintable(QString::number(out.peak)));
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
        QVERIFY(click && click->plays() == 1);
        QTRY_VERIFY_WITH_TIMEOUT(!click->is_playing(), WAIT_MS);
    }

    const WaveOutput out = read_output(_output_path);
    QVERIFY(out.readable);
    QVERIFY(out.frames > 0);
    if (heard) {
        QVERIFY2(out.peak > 0.01f, qPrintable(QString::number(out.peak)));
    } else {
        QCOMPARE(out.peak, 0.0f);
    }
}

void TestAudioBackend::without_an_output_voices_keep_their_state_silently()
{
    AudioDevice device(QStringLiteral("Kelvora test: no such output"));
    QVERIFY(!device.is_open());
    device.set_master_muted(true);
    QVERIFY(device.is_master_muted());

    const std::optional<DecodedSound> tone = SoundDecoder::decode_bytes(tone_wav(1, 22050, 0.1));
    QVERIFY(tone.has_value());
    const std::shared_ptr<const AudioClip> clip = AudioClip::create(device, *tone, QStringLiteral("tone"));
    QVERIFY(!clip->is_live());
    QCOMPARE(clip->duration_seconds(), 0.1);

    AudioVoice voice(device);
    voice.set_clip(clip);
    voice.set_volume_db(-6.0);
    voice.set_pitch_scale(1.5);
    voice.play();
    QVERIFY(voice.is_playing());
    QCOMPARE(voice.volume_db(), -6.0);
    QCOMPARE(voice.pitch_scale(), 1.5);
    voice.stop();
    QVERIFY(!voice.is_playing());
}

QTEST_MAIN(TestAudioBackend)
#include "tst_audio_backend.moc"

// libFuzzer: the lobby music as the server may send it and its cache meta file as the disk may
// hold it. The first byte picks which; the rest is the download's bytes (probed as the check
// probes a download before keeping it, then read block by block and round its loop as the music
// plays it) or the meta file's content.

#include "audio/MusicCacheMeta.h"
#include "engine/audio/SoundStream.h"
#include "FuzzApp.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

QString g_meta_path;
QString g_meta_again_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    g_meta_path = QDir(FuzzApp::user_folder()).filePath(QStringLiteral("lobby_theme_meta.json"));
    g_meta_again_path = QDir(FuzzApp::user_folder()).filePath(QStringLiteral("lobby_theme_meta_again.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if (data[0] % 2 == 0) {
        SoundStream::probe(bytes, QStringLiteral("download"));
        const std::unique_ptr<SoundStream> stream = SoundStream::open(bytes, QStringLiteral("download"));
        if (!stream) {
            return 0;
        }
        if (stream->channels() < 1 || stream->channels() > SoundStream::MAX_CHANNELS) {
            std::abort();
        }
        // Two passes, the second after a turn to the start, as a looping voice reads them.
        constexpr qint64 BLOCK_FRAMES = 4096;
        std::vector<int16_t> block(size_t(BLOCK_FRAMES * stream->channels()));
        for (int pass = 0; pass < 2; ++pass) {
            while (stream->read(block.data(), BLOCK_FRAMES) > 0) {
            }
            if (!stream->rewind()) {
                break;
            }
        }
        return 0;
    }
    QFile file(g_meta_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::abort();
    }
    file.close();
    const MusicCacheMeta meta = MusicCacheMeta::read(g_meta_path);
    // What was read is written and read back unchanged.
    if (!meta.write(g_meta_again_path)) {
        std::abort();
    }
    const MusicCacheMeta again = MusicCacheMeta::read(g_meta_again_path);
    if (again.etag != meta.etag || again.last_modified != meta.last_modified ||
        again.content_length != meta.content_length || again.downloaded_at != meta.downloaded_at) {
        std::abort();
    }
    return 0;
}

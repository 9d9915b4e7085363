// libFuzzer: a worn item's model as the server's file host may send it (a binary glTF), read as
// the cache reads a download before it keeps the file. Whatever parses stays within the model
// bounds, and every index names a vertex of its own mesh.

#include "cosmetics/CosmeticModelCache.h"
#include "FuzzApp.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::optional<CosmeticModelCache::Model> model = CosmeticModelCache::parse(bytes, &error);
    if (!model) {
        return 0;
    }
    size_t vertices = 0;
    for (const CosmeticModelCache::Piece& piece : *model) {
        if (!piece.mesh) {
            std::abort();
        }
        vertices += piece.mesh->vertices().size();
        for (const quint32 index : piece.mesh->indices()) {
            if (index >= piece.mesh->vertices().size()) {
                std::abort();
            }
        }
    }
    if (vertices > size_t(CosmeticModelCache::MAX_MODEL_VERTICES)) {
        std::abort();
    }
    return 0;
}

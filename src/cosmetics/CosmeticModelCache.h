#pragma once
// Worn-item models: where their files live, and each file parsed once per run and copied for every use.

#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"

#include <QByteArray>
#include <QMatrix4x4>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class Node3D;

class CosmeticModelCache {
public:
    CosmeticModelCache() = delete;

    // Bounds on what a model file may ask for: larger files and meshes are refused whole.
    static constexpr qint64 MAX_MODEL_BYTES = 8 * 1024 * 1024;
    static constexpr qsizetype MAX_MODEL_VERTICES = 200000;

    // One drawable piece of a parsed model, its node turns and moves already applied.
    struct Piece {
        std::shared_ptr<const Mesh> mesh;
        Material material;
    };
    using Model = std::vector<Piece>;

    // The last path part of the address, or "item_" + id + ".glb" when that is empty; empty when
    // the name does not pass CosmeticFileName's whitelist (the item then keeps its built-in shape).
    static QString file_name(const QString& model_url, const QString& item_id);
    // The per-user cache file in "cosmetics_cache" (made when missing); empty when no folder can be
    // made or the name is unsafe.
    static QString cache_path(const QString& file_name);
    // The packaged copy under assets/models, when the program ships one.
    static QString packaged_path(const QString& file_name);

    // A binary glTF parsed into pieces; nullopt (with the reason in `error`) when it does not parse
    // or holds nothing drawable within the bounds.
    static std::optional<Model> parse(const QByteArray& bytes, QString* error = nullptr);

    // Parses the file once per run (from the memory cache afterwards) and adds a fresh copy under
    // the parent. Returns the copy's root, or nullptr (with the console told why) when the file
    // cannot be read or parsed; a per-user cache file that does not parse is removed.
    static Node3D* instantiate(const QString& path, Node3D* parent);
};

/*
 * Turns GLB bytes into a flat list of meshes with materials and hands out nodes built from it.
 * file_name and cache_path turn a model address into a checked path. parse walks the default
 * scene: add_node multiplies the transforms down the tree, add_mesh bakes them into the vertices,
 * and read_vec3 and read_indices check an accessor before copying from it. Bad positions, indices
 * or node numbers drop the whole model. instantiate keeps a parsed model in memory_cache and
 * builds new nodes from it on each call.
 */
#include "cosmetics/CosmeticModelCache.h"

#include "cosmetics/CosmeticFileName.h"
#include "engine/os/Log.h"
#include "engine/render3d/MeshInstance3D.h"
#include "engine/render3d/Node3D.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/UserData.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QQuaternion>
#include <QUrl>

#include <tiny_gltf.h>

#include <cstring>
#include <utility>

namespace {

const QString CACHE_FOLDER = QStringLiteral("cosmetics_cache");

// Keyed by file path and kept for the whole run; nothing here removes an entry, so a file changed
// after its first successful load is not read again.
QHash<QString, CosmeticModelCache::Model>& memory_cache()
{
    static QHash<QString, CosmeticModelCache::Model> cache;
    return cache;
}

QMatrix4x4 node_matrix(const tinygltf::Node& node)
{
    QMatrix4x4 m;
    if (node.matrix.size() == 16) {
        // The QMatrix4x4 constructor reads its values row by row, so glTF's column order comes out
        // turned and transposed() turns it back: values 12 to 14, the translation, end in the last
        // column.
        float values[16];
        for (int i = 0; i < 16; ++i) {
            values[i] = float(node.matrix[size_t(i)]);
        }
        // glTF stores columns first, as QMatrix4x4's raw data does.
        m = QMatrix4x4(values).transposed();
        return m;
    }
    // Each call multiplies from the right, so a point is scaled first, then turned, then moved, as
    // glTF asks.
    if (node.translation.size() == 3) {
        m.translate(float(node.translation[0]), float(node.translation[1]), float(node.translation[2]));
    }
    // glTF writes a quaternion as x, y, z, w; QQuaternion takes w first.
    if (node.rotation.size() == 4) {
        m.rotate(QQuaternion(float(node.rotation[3]), float(node.rotation[0]), float(node.rotation[1]),
                             float(node.rotation[2])));
    }
    if (node.scale.size() == 3) {
        m.scale(float(node.scale[0]), float(node.scale[1]), float(node.scale[2]));
    }
    return m;
}

// The float triples of an accessor, or empty when it is not a checked VEC3 float view.
std::vector<QVector3D> read_vec3(const tinygltf::Model& model, int index)
{
    if (index < 0 || size_t(index) >= model.accessors.size()) {
        return {};
    }
    const tinygltf::Accessor& acc = model.accessors[size_t(index)];
    if (acc.type != TINYGLTF_TYPE_VEC3 || acc.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || acc.bufferView < 0 ||
        size_t(acc.bufferView) >= model.bufferViews.size() ||
        acc.count > size_t(CosmeticModelCache::MAX_MODEL_VERTICES)) {
        return {};
    }
    const tinygltf::BufferView& view = model.bufferViews[size_t(acc.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) {
        return {};
    }
    const std::vector<unsigned char>& data = model.buffers[size_t(view.buffer)].data;
    // A stride of 0 means tightly packed: three floats of 4 bytes are 12.
    const size_t stride = view.byteStride ? view.byteStride : 12;
    const size_t start = view.byteOffset + acc.byteOffset;
    // The last element needs 12 bytes, not a whole stride: 3 vertices at stride 16 need 2 * 16 +
    // 12 = 44. The test for 0 comes first because count - 1 would wrap around. The view's own
    // length is checked too, so the read stays within its view.
    if (acc.count == 0 || start + stride * (acc.count - 1) + 12 > data.size() ||
        acc.byteOffset + stride * (acc.count - 1) + 12 > view.byteLength) {
        return {};
    }
    std::vector<QVector3D> out(acc.count);
    for (size_t i = 0; i < acc.count; ++i) {
        float xyz[3];
        std::memcpy(xyz, data.data() + start + stride * i, sizeof(xyz));
        out[i] = QVector3D(xyz[0], xyz[1], xyz[2]);
    }
    return out;
}

// Indices of a primitive, checked against the vertex count; 0..n-1 when it has none.
std::optional<std::vector<quint32>> read_indices(const tinygltf::Model& model, int index, size_t vertex_count)
{
    std::vector<quint32> out;
    if (index < 0) {
        out.resize(vertex_count);
        for (size_t i = 0; i < vertex_count; ++i) {
            out[i] = quint32(i);
        }
        return out;
    }
    if (size_t(index) >= model.accessors.size()) {
        return std::nullopt;
    }
    const tinygltf::Accessor& acc = model.accessors[size_t(index)];
    const int size = acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT  ? 2
                     : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT  ? 4
                     : acc.componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ? 1
                                                                                   : 0;
    if (size == 0 || acc.type != TINYGLTF_TYPE_SCALAR || acc.bufferView < 0 ||
        size_t(acc.bufferView) >= model.bufferViews.size() ||
        acc.count > size_t(CosmeticModelCache::MAX_MODEL_VERTICES) * 3) {
        return std::nullopt;
    }
    const tinygltf::BufferView& view = model.bufferViews[size_t(acc.bufferView)];
    if (view.buffer < 0 || size_t(view.buffer) >= model.buffers.size()) {
        return std::nullopt;
    }
    const std::vector<unsigned char>& data = model.buffers[size_t(view.buffer)].data;
    const size_t stride = view.byteStride ? view.byteStride : size_t(size);
    const size_t start = view.byteOffset + acc.byteOffset;
    if (acc.count == 0 || start + stride * (acc.count - 1) + size_t(size) > data.size()) {
        return std::nullopt;
    }
    out.resize(acc.count);
    for (size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = data.data() + start + stride * i;
        quint32 v = 0;
        if (size == 1) {
            v = *p;
        } else if (size == 2) {
            quint16 s = 0;
            std::memcpy(&s, p, 2);
            v = s;
        } else {
            std::memcpy(&v, p, 4);
        }
        // An index past the last vertex would make the mesh refer to data it does not have, so one
        // is enough to refuse the list.
        if (v >= vertex_count) {
            return std::nullopt;
        }
        out[i] = v;
    }
    return out;
}

Material material_of(const tinygltf::Model& model, int index)
{
    Material material;
    if (index >= 0 && size_t(index) < model.materials.size()) {
        const std::vector<double>& c = model.materials[size_t(index)].pbrMetallicRoughness.baseColorFactor;
        // The fourth value, alpha, is not used. The others are clamped to the 0 to 1 range that
        // fromRgbF expects.
        if (c.size() == 4) {
            material.albedo = QColor::fromRgbF(float(qBound(0.0, c[0], 1.0)), float(qBound(0.0, c[1], 1.0)),
                                               float(qBound(0.0, c[2], 1.0)));
        }
    }
    return material;
}

bool add_mesh(const tinygltf::Model& model, int mesh_index, const QMatrix4x4& transform, CosmeticModelCache::Model& out,
              size_t& total_vertices)
{
    // A node without a mesh has the index -1 and is a plain grouping node, so this counts as
    // success.
    if (mesh_index < 0 || size_t(mesh_index) >= model.meshes.size()) {
        return true;
    }
    const QMatrix3x3 normal_matrix = transform.normalMatrix();
    const bool mirrored = transform.determinant() < 0.0f;
    for (const tinygltf::Primitive& primitive : model.meshes[size_t(mesh_index)].primitives) {
        // -1 is tinygltf's unset mode, read here as triangles, the glTF default. Lines, points and
        // strips are skipped without failing the model.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) {
            continue;
        }
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end()) {
            continue;
        }
        const std::vector<QVector3D> points = read_vec3(model, position->second);
        if (points.empty()) {
            return false;
        }
        // The sum runs over the whole scene, so a mesh used by many nodes counts once per use, as
        // its vertices are copied each time.
        total_vertices += points.size();
        if (total_vertices > size_t(CosmeticModelCache::MAX_MODEL_VERTICES)) {
            return false;
        }
        const auto normal = primitive.attributes.find("NORMAL");
        std::vector<QVector3D> normals =
            normal != primitive.attributes.end() ? read_vec3(model, normal->second) : std::vector<QVector3D>{};
        std::optional<std::vector<quint32>> indices = read_indices(model, primitive.indices, points.size());
        if (!indices || indices->size() % 3 != 0) {
            return false;
        }
        if (mirrored) {
            // A mirroring transform turns the faces inside out unless their winding turns too.
            for (size_t i = 0; i + 2 < indices->size(); i += 3) {
                std::swap((*indices)[i + 1], (*indices)[i + 2]);
            }
        }
        std::vector<Mesh::Vertex> vertices(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            vertices[i].position = transform.map(points[i]);
            // Normals are optional: when they are missing, unreadable or not as many as the
            // points, each vertex gets straight up instead.
            QVector3D n = normals.size() == points.size() ? normals[i] : QVector3D(0, 1, 0);
            // normalMatrix is the inverse transpose, which keeps normals at right angles to the
            // surface under uneven scaling. Its data is stored by columns, so m[0], m[3] and m[6]
            // form the first row; the scaling changes the length, hence normalized() below.
            const float* m = normal_matrix.constData();
            n = QVector3D(m[0] * n.x() + m[3] * n.y() + m[6] * n.z(), m[1] * n.x() + m[4] * n.y() + m[7] * n.z(),
                          m[2] * n.x() + m[5] * n.y() + m[8] * n.z());
            vertices[i].normal = n.normalized();
        }
        out.push_back({std::make_shared<const Mesh>(std::move(vertices), std::move(*indices)),
                       material_of(model, primitive.material)});
    }
    return true;
}

bool add_node(const tinygltf::Model& model, int index, const QMatrix4x4& parent, CosmeticModelCache::Model& out,
              size_t& total_vertices, int depth)
{
    // A cycle or an absurd depth in the node tree ends the walk instead of the program.
    constexpr int MAX_DEPTH = 32;
    // Depths 0 to 32 pass, 33 levels in all. The false travels up through each caller to parse,
    // which refuses the model.
    if (index < 0 || size_t(index) >= model.nodes.size() || depth > MAX_DEPTH) {
        return false;
    }
    const tinygltf::Node& node = model.nodes[size_t(index)];
    const QMatrix4x4 transform = parent * node_matrix(node);
    if (!add_mesh(model, node.mesh, transform, out, total_vertices)) {
        return false;
    }
    for (const int child : node.children) {
        if (!add_node(model, child, transform, out, total_vertices, depth + 1)) {
            return false;
        }
    }
    return true;
}

// Models carry their textures inside; nothing from outside the file is ever read.
bool no_external_files(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                       void*)
{
    // Reporting success without storing anything lets the load go on; a piece keeps just the flat
    // colour from material_of.
    return true;
}

}  // namespace

// "/cosmetics/hat.glb?v=2" gives "hat.glb", since path() leaves the query out, and "a%2Fb.glb"
// decodes to "a/b.glb" and is refused. An address that ends in "/" has an empty last part and
// takes its name from the item: "custom" gives "item_custom.glb".
QString CosmeticModelCache::file_name(const QString& model_url, const QString& item_id)
{
    // The last part as written, then decoded: an encoded "/" stays inside the name and fails below.
    const QString raw = QUrl(model_url).path(QUrl::FullyEncoded).section(u'/', -1);
    const QString name = QUrl::fromPercentEncoding(raw.toLatin1());
    if (name.isEmpty()) {
        return CosmeticFileName::is_safe_id(item_id) ? QStringLiteral("item_") + item_id + QStringLiteral(".glb")
                                                     : QString();
    }
    return CosmeticFileName::is_safe_file_name(name) ? name : QString();
}

QString CosmeticModelCache::cache_path(const QString& file_name)
{
    if (!CosmeticFileName::is_safe_file_name(file_name)) {
        return {};
    }
    return CosmeticFileName::path_inside(UserData::ensure_subdir(CACHE_FOLDER), file_name);
}

QString CosmeticModelCache::packaged_path(const QString& file_name)
{
    // The name is not checked here; load_model calls this after cache_path has accepted it.
    return QStringLiteral(":/assets/models/") + file_name;
}

std::optional<CosmeticModelCache::Model> CosmeticModelCache::parse(const QByteArray& bytes, QString* error)
{
    auto fail = [error](const QString& why) -> std::optional<Model> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    // Also catches a file that instantiate could not open, as it passes empty bytes on.
    if (bytes.isEmpty() || bytes.size() > MAX_MODEL_BYTES) {
        return fail(QStringLiteral("size %1").arg(bytes.size()));
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(no_external_files, nullptr);
    // FileExists, ReadWholeFile and WriteWholeFile refuse, so a buffer given as the name of an
    // outside file cannot be loaded.
    tinygltf::FsCallbacks no_files{};
    no_files.FileExists = [](const std::string&, void*) { return false; };
    no_files.ExpandFilePath = [](const std::string& p, void*) { return p; };
    no_files.ReadWholeFile = [](std::vector<unsigned char>*, std::string*, const std::string&, void*) {
        return false;
    };
    no_files.WriteWholeFile = [](std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
        return false;
    };
    loader.SetFsCallbacks(no_files);
    tinygltf::Model model;
    std::string err;
    std::string warn;
    bool ok = false;
    try {
        ok = loader.LoadBinaryFromMemory(&model, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                         unsigned(bytes.size()));
    } catch (...) {
        ok = false;
        err = "exception";
    }
    if (!ok) {
        return fail(QString::fromStdString(err).trimmed());
    }
    Model out;
    size_t total_vertices = 0;
    // defaultScene is -1 when the file names none; the first scene is used then. A file without
    // scenes skips the walk and fails as "no meshes".
    const int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (size_t(scene) < model.scenes.size()) {
        for (const int node : model.scenes[size_t(scene)].nodes) {
            if (!add_node(model, node, QMatrix4x4(), out, total_vertices, 0)) {
                return fail(QStringLiteral("bad mesh data"));
            }
        }
    }
    if (out.empty()) {
        return fail(QStringLiteral("no meshes"));
    }
    return out;
}

Node3D* CosmeticModelCache::instantiate(const QString& path, Node3D* parent)
{
    QHash<QString, Model>& cache = memory_cache();
    auto it = cache.find(path);
    if (it == cache.end()) {
        QFile file(path);
        QByteArray bytes;
        // The size is tested before reading, and one byte past the limit is read, so a file that
        // grew in between still fails in parse.
        if (file.size() <= MAX_MODEL_BYTES && file.open(QIODevice::ReadOnly)) {
            bytes = file.read(MAX_MODEL_BYTES + 1);
        }
        QString error;
        std::optional<Model> model = parse(bytes, &error);
        if (!model) {
            Log::print(QStringLiteral("Failed to parse GLTF from: %1 err: %2").arg(path, error));
            // A broken file in the per-user cache would fail the same way every time: dropping it
            // lets a later attach download a good copy.
            if (!path.startsWith(u':')) {
                QFile::remove(path);
            }
            return nullptr;
        }
        it = cache.insert(path, std::move(*model));
    }
    auto* root = new Node3D(parent);
    root->set_name(QStringLiteral("Model"));
    // Instances made from one path share the same const Mesh objects, so wearing an item twice
    // does not parse it again.
    for (const Piece& piece : *it) {
        new MeshInstance3D(piece.mesh, piece.material, root);
    }
    return root;
}

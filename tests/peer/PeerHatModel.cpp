/*
 * Builds the hat in memory as one binary glTF container, with no file or asset read. Two cylinders
 * fill their own vertex and index lists, which are then packed one after another into a single
 * binary buffer. While packing, the code records where each block starts, and the JSON part
 * describes those blocks as views, accessors and primitives. The JSON must therefore be written
 * out after the buffer is complete, since it also states the buffer's total length. Last come the
 * container header and the two chunks.
 */
#include "peer/PeerHatModel.h"

#include <nlohmann/json.hpp>

#include <QtMath>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int SEGMENTS = 20;

// Positions and normals run in parallel, three floats per vertex, so both must grow together. An
// index counts vertices, not floats.
struct Geometry {
    std::vector<float> positions;  // x, y, z
    std::vector<float> normals;
    std::vector<quint16> indices;
};

quint16 vertex(Geometry& g, float x, float y, float z, float nx, float ny, float nz)
{
    g.positions.insert(g.positions.end(), {x, y, z});
    g.normals.insert(g.normals.end(), {nx, ny, nz});
    // After the insert the new vertex is the last one: with 30 floats stored it is number 30 / 3 -
    // 1 = 9. The 16-bit result limits one Geometry to 65536 vertices.
    return quint16(g.positions.size() / 3 - 1);
}

// A closed upright cylinder from y0 to y1, with outward side normals and flat caps.
void cylinder(Geometry& g, float radius, float y0, float y1)
{
    // Each segment adds 10 vertices and 12 indices, so a cylinder has 200 vertices and 240
    // indices. Rim points are repeated for the side and the caps because their normals differ,
    // which keeps the edge sharp.
    for (int i = 0; i < SEGMENTS; ++i) {
        const float a0 = float(2.0 * M_PI * i / SEGMENTS);
        const float a1 = float(2.0 * M_PI * (i + 1) / SEGMENTS);
        const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        const quint16 b0 = vertex(g, radius * c0, y0, radius * s0, c0, 0, s0);
        const quint16 b1 = vertex(g, radius * c1, y0, radius * s1, c1, 0, s1);
        const quint16 t0 = vertex(g, radius * c0, y1, radius * s0, c0, 0, s0);
        const quint16 t1 = vertex(g, radius * c1, y1, radius * s1, c1, 0, s1);
        // Corners run counter-clockwise seen from outside, which glTF takes as the front face. The
        // top cap lists its rim points in the opposite order to the bottom cap for the same
        // reason.
        g.indices.insert(g.indices.end(), {b0, t0, t1, b0, t1, b1});
        const quint16 top_c = vertex(g, 0, y1, 0, 0, 1, 0);
        const quint16 top0 = vertex(g, radius * c0, y1, radius * s0, 0, 1, 0);
        const quint16 top1 = vertex(g, radius * c1, y1, radius * s1, 0, 1, 0);
        g.indices.insert(g.indices.end(), {top_c, top1, top0});
        const quint16 bot_c = vertex(g, 0, y0, 0, 0, -1, 0);
        const quint16 bot0 = vertex(g, radius * c0, y0, radius * s0, 0, -1, 0);
        const quint16 bot1 = vertex(g, radius * c1, y0, radius * s1, 0, -1, 0);
        g.indices.insert(g.indices.end(), {bot_c, bot0, bot1});
    }
}

void append(std::vector<char>& bin, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    bin.insert(bin.end(), p, p + size);
    // Padding with zeros up to a multiple of 4 lets the next block start aligned, as glTF requires
    // for float data. The views state the unpadded length.
    while (bin.size() % 4 != 0) {
        bin.push_back(0);
    }
}

float extent(const std::vector<float>& v, int axis, bool max)
{
    // Starts from the first value on this axis, so the list must hold at least one vertex.
    float out = v[size_t(axis)];
    for (size_t i = size_t(axis); i < v.size(); i += 3) {
        out = max ? std::max(out, v[i]) : std::min(out, v[i]);
    }
    return out;
}

}  // namespace

QByteArray PeerHatModel::glb()
{
    return glb(1.0f, 1.0f, 1.0f);
}

QByteArray PeerHatModel::glb(float x, float y, float z)
{
    Geometry parts[2];
    cylinder(parts[0], 0.22f, 0.03f, 0.36f);  // crown
    cylinder(parts[1], 0.36f, 0.0f, 0.03f);   // brim

    std::vector<char> bin;
    nlohmann::json views = nlohmann::json::array();
    nlohmann::json accessors = nlohmann::json::array();
    nlohmann::json primitives = nlohmann::json::array();
    for (int p = 0; p < 2; ++p) {
        const Geometry& g = parts[p];
        const size_t count = g.positions.size() / 3;
        const size_t pos_offset = bin.size();
        append(bin, g.positions.data(), g.positions.size() * sizeof(float));
        const size_t nrm_offset = bin.size();
        append(bin, g.normals.data(), g.normals.size() * sizeof(float));
        const size_t idx_offset = bin.size();
        append(bin, g.indices.data(), g.indices.size() * sizeof(quint16));
        const int view0 = int(views.size());
        // One part fills 2400 bytes of positions, 2400 of normals and 480 of indices, so the
        // second part's positions start at offset 5280.
        views.push_back({{"buffer", 0}, {"byteOffset", pos_offset}, {"byteLength", g.positions.size() * 4}});
        views.push_back({{"buffer", 0}, {"byteOffset", nrm_offset}, {"byteLength", g.normals.size() * 4}});
        views.push_back({{"buffer", 0}, {"byteOffset", idx_offset}, {"byteLength", g.indices.size() * 2}});
        const int acc0 = int(accessors.size());
        // glTF requires the bounds on a position accessor; the normals and indices go without
        // them.
        nlohmann::json lo = {extent(g.positions, 0, false), extent(g.positions, 1, false), extent(g.positions, 2, false)};
        nlohmann::json hi = {extent(g.positions, 0, true), extent(g.positions, 1, true), extent(g.positions, 2, true)};
        accessors.push_back({{"bufferView", view0}, {"componentType", 5126}, {"count", count}, {"type", "VEC3"},
                             {"min", lo}, {"max", hi}});
        accessors.push_back({{"bufferView", view0 + 1}, {"componentType", 5126}, {"count", count}, {"type", "VEC3"}});
        accessors.push_back(
            {{"bufferView", view0 + 2}, {"componentType", 5123}, {"count", g.indices.size()}, {"type", "SCALAR"}});
        // The part number doubles as the material number, so the order of the parts must match the
        // order of the materials below.
        primitives.push_back({{"attributes", {{"POSITION", acc0}, {"NORMAL", acc0 + 1}}},
                              {"indices", acc0 + 2},
                              {"material", p}});
    }
    nlohmann::json node = {{"name", "TopHat"}, {"mesh", 0}};
    // A scale of exactly 1 on all axes is left out, as that is the glTF default. The vertices
    // themselves stay unscaled.
    if (x != 1.0f || y != 1.0f || z != 1.0f) {
        node["scale"] = {x, y, z};
    }
    nlohmann::json doc = {
        {"asset", {{"version", "2.0"}, {"generator", "kelvora_peer"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes", {node}},
        {"meshes", {{{"name", "TopHat"}, {"primitives", primitives}}}},
        {"materials",
         {{{"name", "Crown"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.08, 0.08, 0.1, 1.0}}}}},
          {{"name", "Brim"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.85, 0.1, 0.12, 1.0}}}}}}},
        {"buffers", {{{"byteLength", bin.size()}}}},
        {"bufferViews", views},
        {"accessors", accessors},
    };
    std::string json = doc.dump();
    // The JSON chunk must also end on a multiple of 4, and glTF pads it with spaces so that it
    // still parses.
    while (json.size() % 4 != 0) {
        json.push_back(' ');
    }

    QByteArray out;
    auto u32 = [&out](quint32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(0x46546C67);  // "glTF"
    u32(2);
    // The total covers the 12-byte file header and an 8-byte length and type before each chunk.
    // Both sizes must already include their padding.
    u32(quint32(12 + 8 + json.size() + 8 + bin.size()));
    u32(quint32(json.size()));
    u32(0x4E4F534A);  // "JSON"
    out.append(json.data(), qsizetype(json.size()));
    u32(quint32(bin.size()));
    u32(0x004E4942);  // "BIN\0"
    out.append(bin.data(), qsizetype(bin.size()));
    return out;
}

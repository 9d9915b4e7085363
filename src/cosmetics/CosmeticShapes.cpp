/*
 * Turns an item's JSON record into a small group of coloured solids under the node it is given.
 * build makes one set of materials from the item's colours, picks a shape function by mesh type,
 * and that function places its parts through add. Positions are in the item node's own space, with
 * +z to the front, so moving that node carries the whole shape along. Nothing is remembered
 * between calls: building twice under one node leaves two sets of parts there.
 */
#include "cosmetics/CosmeticShapes.h"

#include "cosmetics/CosmeticItemReader.h"
#include "engine/render3d/Material.h"
#include "engine/render3d/Mesh.h"
#include "engine/render3d/MeshInstance3D.h"

#include <QtMath>

#include <memory>

namespace {

const QColor BONE = QColor::fromRgbF(0.92f, 0.88f, 0.76f);

// Made afresh for each build and lent to one shape function by reference; horn is the one colour
// the item cannot change.
struct Materials {
    Material primary;
    Material secondary;
    Material horn;
};

// The rotation is in degrees, and the defaults leave a part unturned and at its full size. The new
// node gets the parent in its constructor and no pointer to it is kept here.
void add(Node3D* parent, const QString& name, std::shared_ptr<const Mesh> mesh, const Material& material,
         const QVector3D& position, const QVector3D& rotation = {}, const QVector3D& scale = {1, 1, 1})
{
    auto* piece = new MeshInstance3D(std::move(mesh), material, parent);
    piece->set_name(name);
    piece->set_position(position);
    piece->set_rotation_degrees(rotation);
    piece->set_scale(scale);
}

Materials materials_of(const Json::JsonValue& item)
{
    Materials m;
    m.primary = Material::coloured(CosmeticItemReader::color(item, "primaryColor", QStringLiteral("#FF3333"), QColor(255, 0, 0)));
    // Set after coloured(), so the part counts as opaque whatever that call chose from the colour.
    m.primary.transparent = false;
    const float glow = CosmeticItemReader::glow_energy(item);
    // A glow of zero or less leaves the emission as coloured() made it. The secondary and horn
    // materials get no glow at all.
    if (glow > 0.0f) {
        m.primary.emission = CosmeticItemReader::color(item, "glowColor", QStringLiteral("#000000"), Qt::black);
        m.primary.emission_energy = glow;
    }
    m.secondary = Material::coloured(CosmeticItemReader::color(item, "secondaryColor", QStringLiteral("#FFFFFF"), Qt::white));
    m.secondary.transparent = false;
    m.horn = Material::coloured(BONE);
    return m;
}

void beanie(Node3D* n, const Materials& m)
{
    add(n, QStringLiteral("Cone"), Mesh::cylinder(0.05f, 0.38f, 0.45f), m.primary, {0, 0.22f, 0});
    add(n, QStringLiteral("Brim"), Mesh::torus(0.32f, 0.42f), m.secondary, {0, 0.03f, 0});
    add(n, QStringLiteral("Pompom"), Mesh::sphere(0.1f), m.secondary, {0, 0.46f, -0.05f});
}

void crown(Node3D* n, const Materials& m)
{
    add(n, QStringLiteral("Band"), Mesh::torus(0.3f, 0.36f), m.primary, {0, 0.05f, 0});
    for (int i = 0; i < 5; ++i) {
        // Five spikes share the circle, 72 degrees apart. The angle is kept twice because std::cos
        // takes radians and the node takes degrees: for i = 1 the spike stands at x 0.087, z 0.266
        // with a yaw of 18.
        const float a = 72.0f * float(i);
        const float r = qDegreesToRadians(a);
        add(n, QStringLiteral("Spike%1").arg(i), Mesh::prism({0.14f, 0.28f, 0.06f}), m.primary,
            {0.28f * std::cos(r), 0.33f, 0.28f * std::sin(r)}, {0, 90.0f - a, 0});
    }
}

void shades(Node3D* n, const Materials& m)
{
    add(n, QStringLiteral("Lenses"), Mesh::box({0.48f, 0.15f, 0.08f}), m.primary, {0, 0, 0});
    // The sign mirrors one temple into the other: -1 gives x -0.22 and yaw -8, +1 gives x 0.22 and
    // yaw 8.
    for (const float s : {-1.0f, 1.0f}) {
        add(n, s < 0 ? QStringLiteral("TempleL") : QStringLiteral("TempleR"), Mesh::box({0.04f, 0.06f, 0.35f}),
            m.secondary, {0.22f * s, 0, -0.16f}, {0, 8.0f * s, 0});
    }
}

void viking(Node3D* n, const Materials& m)
{
    // A sphere of radius 0.33 squashed to a height of 0.38.
    add(n, QStringLiteral("Dome"), Mesh::sphere(0.33f), m.primary, {0, 0.12f, 0}, {}, {1, 0.38f / 0.66f, 1});
    add(n, QStringLiteral("Rim"), Mesh::torus(0.3f, 0.36f), m.secondary, {0, 0.04f, 0});
    add(n, QStringLiteral("TopSpike"), Mesh::cylinder(0.01f, 0.06f, 0.14f), m.secondary, {0, 0.35f, 0});
    // Each horn is two tapered cylinders whose roll drops from 55 to 15 degrees, so it bends
    // upward. The radius 0.07 is common to both and has to change in both; the ring shares the
    // base's roll to sit square around it.
    for (const float s : {-1.0f, 1.0f}) {
        const QString side = s < 0 ? QStringLiteral("L") : QStringLiteral("R");
        add(n, QStringLiteral("HornBase") + side, Mesh::cylinder(0.07f, 0.09f, 0.18f), m.horn, {0.32f * s, 0.15f, 0},
            {-10, 0, -55.0f * s});
        add(n, QStringLiteral("HornTip") + side, Mesh::cylinder(0.01f, 0.07f, 0.2f), m.horn, {0.44f * s, 0.28f, 0.02f},
            {-15, 0, -15.0f * s});
        add(n, QStringLiteral("HornRing") + side, Mesh::torus(0.08f, 0.11f), m.secondary, {0.27f * s, 0.12f, 0},
            {0, 0, -55.0f * s});
    }
}

void pirate(Node3D* n, const Materials& m)
{
    // The crown spans heights 0.16 to 0.40 and the brim 0.155 to 0.205, so they overlap and no gap
    // shows between them.
    add(n, QStringLiteral("HatCrown"), Mesh::box({0.62f, 0.24f, 0.36f}), m.primary, {0, 0.28f, 0});
    add(n, QStringLiteral("Brim"), Mesh::box({0.72f, 0.05f, 0.46f}), m.secondary, {0, 0.18f, 0});
}

void scarf(Node3D* n, const Materials& m)
{
    add(n, QStringLiteral("Wrap"), Mesh::torus(0.28f, 0.44f), m.primary, {0, 0.02f, 0}, {-8, 0, 0});
    add(n, QStringLiteral("FrontTail"), Mesh::box({0.15f, 0.48f, 0.06f}), m.secondary, {0.14f, -0.18f, 0.32f},
        {10, 0, -14});
    add(n, QStringLiteral("BackTail"), Mesh::box({0.16f, 0.52f, 0.06f}), m.primary, {-0.1f, -0.2f, -0.36f},
        {-22, 0, 18});
}

}  // namespace

// The type must match exactly, capitals included. A null node or an unknown type returns false
// before any part is added, so the caller can rely on false meaning an unchanged node.
bool CosmeticShapes::build(Node3D* item_node, const Json::JsonValue& item)
{
    if (!item_node) {
        return false;
    }
    const QString type = CosmeticItemReader::mesh_type(item);
    const Materials m = materials_of(item);
    if (type == QLatin1String("beanie")) {
        beanie(item_node, m);
    } else if (type == QLatin1String("crown")) {
        crown(item_node, m);
    } else if (type == QLatin1String("shades")) {
        shades(item_node, m);
    } else if (type == QLatin1String("viking")) {
        viking(item_node, m);
    } else if (type == QLatin1String("pirate")) {
        pirate(item_node, m);
    } else if (type == QLatin1String("scarf")) {
        scarf(item_node, m);
    } else {
        return false;
    }
    return true;
}

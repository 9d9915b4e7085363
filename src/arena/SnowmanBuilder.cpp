#include "arena/SnowmanBuilder.h"

#include "arena/components/MeshParts.h"
#include "engine/render3d/Node3D.h"

namespace {

const QColor SNOW_WHITE(244, 248, 255);
const QColor CARROT_ORANGE(245, 120, 25);
const QColor COAL_BLACK(20, 20, 22);
const QColor HAT_GREY(45, 45, 50);
const QColor BAND_RED(200, 25, 30);
const QColor WOOD_BROWN(115, 75, 40);

// Arms tilt this far from the vertical, their upper ends away from the body.
constexpr float ARM_TILT_DEGREES = 42.0f;

}  // namespace

Node3D* SnowmanBuilder::create_snowman(const QVector3D& pos, float rot_y_deg)
{
    auto* snowman = new Node3D;
    snowman->set_name(QStringLiteral("Snowman"));
    snowman->set_position(pos);
    snowman->set_rotation_degrees({0.0f, rot_y_deg, 0.0f});

    // The renderer has no specular term, so the base's slight gloss cannot be shown: it is the
    // same snow white as the body and head.
    MeshParts::add_sphere(snowman, QStringLiteral("Base"), 0.62f, 1.2f, SNOW_WHITE, {0.0f, 0.6f, 0.0f});
    MeshParts::add_sphere(snowman, QStringLiteral("Body"), 0.44f, 0.86f, SNOW_WHITE, {0.0f, 1.4f, 0.0f});
    MeshParts::add_sphere(snowman, QStringLiteral("Head"), 0.3f, 0.58f, SNOW_WHITE, {0.0f, 2.02f, 0.0f});

    // A cylinder's top is +y; turned +90 degrees about x it points along +z, tip forward.
    MeshParts::add(snowman, QStringLiteral("Nose"), Mesh::cylinder(0.01f, 0.06f, 0.28f),
                   Material::coloured(CARROT_ORANGE), {0.0f, 2.02f, 0.36f}, {90.0f, 0.0f, 0.0f});

    MeshParts::add_sphere(snowman, QStringLiteral("EyeLeft"), 0.035f, 0.07f, COAL_BLACK, {-0.1f, 2.1f, 0.26f});
    MeshParts::add_sphere(snowman, QStringLiteral("EyeRight"), 0.035f, 0.07f, COAL_BLACK, {0.1f, 2.1f, 0.26f});

    MeshParts::add_sphere(snowman, QStringLiteral("Button1"), 0.04f, 0.08f, COAL_BLACK, {0.0f, 1.55f, 0.4f});
    MeshParts::add_sphere(snowman, QStringLiteral("Button2"), 0.04f, 0.08f, COAL_BLACK, {0.0f, 1.35f, 0.4f});
    MeshParts::add_sphere(snowman, QStringLiteral("Button3"), 0.04f, 0.08f, COAL_BLACK, {0.0f, 1.15f, 0.4f});

    MeshParts::add(snowman, QStringLiteral("HatBrim"), Mesh::cylinder(0.38f, 0.38f, 0.04f),
                   Material::coloured(HAT_GREY), {0.0f, 2.3f, 0.0f});
    MeshParts::add(snowman, QStringLiteral("HatCrown"), Mesh::cylinder(0.24f, 0.24f, 0.34f),
                   Material::coloured(HAT_GREY), {0.0f, 2.47f, 0.0f});
    MeshParts::add(snowman, QStringLiteral("HatBand"), Mesh::cylinder(0.245f, 0.245f, 0.07f),
                   Material::coloured(BAND_RED), {0.0f, 2.36f, 0.0f});

    // Turning about z by +a tips the top towards -x, by -a towards +x.
    const auto arm = Mesh::cylinder(0.025f, 0.035f, 0.65f);
    MeshParts::add(snowman, QStringLiteral("ArmLeft"), arm, Material::coloured(WOOD_BROWN), {-0.58f, 1.48f, 0.0f},
                   {0.0f, 0.0f, ARM_TILT_DEGREES});
    MeshParts::add(snowman, QStringLiteral("ArmRight"), arm, Material::coloured(WOOD_BROWN), {0.58f, 1.48f, 0.0f},
                   {0.0f, 0.0f, -ARM_TILT_DEGREES});
    return snowman;
}

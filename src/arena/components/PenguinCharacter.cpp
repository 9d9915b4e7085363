#include "arena/components/PenguinCharacter.h"

#include "arena/components/MeshParts.h"

namespace {

const QColor FEATHER_DARK(28, 32, 46);
const QColor BELLY_WHITE(246, 247, 250);
const QColor BEAK_ORANGE(255, 150, 30);
const QColor EYE_BLACK(12, 12, 16);
const QColor CHEEK_PINK(255, 170, 180);

constexpr float HEAD_Y = 1.02f;

}  // namespace

PenguinCharacter::PenguinCharacter(Node3D* parent) : ArenaCharacter(QStringLiteral("PenguinCharacter"), parent)
{
    Node3D* root = visual_root();

    // A plump body with a white belly bulging forward (+z).
    MeshParts::add(root, QStringLiteral("Body"), Mesh::capsule(0.34f, 0.92f), Material::coloured(FEATHER_DARK),
                   {0.0f, 0.47f, 0.0f}, {}, {1.0f, 1.0f, 0.95f});
    MeshParts::add(root, QStringLiteral("Belly"), Mesh::sphere(0.3f), Material::coloured(BELLY_WHITE),
                   {0.0f, 0.44f, 0.15f}, {}, {0.92f, 1.3f, 0.75f});

    MeshParts::add_sphere(root, QStringLiteral("Head"), 0.25f, 0.5f, FEATHER_DARK, {0.0f, HEAD_Y, 0.0f});
    MeshParts::add(root, QStringLiteral("Face"), Mesh::sphere(0.19f), Material::coloured(BELLY_WHITE),
                   {0.0f, HEAD_Y - 0.03f, 0.13f}, {}, {1.0f, 0.85f, 0.7f});
    for (const float side : {-1.0f, 1.0f}) {
        const QString suffix = side < 0.0f ? QStringLiteral("Right") : QStringLiteral("Left");
        MeshParts::add_sphere(root, QStringLiteral("Eye") + suffix, 0.04f, 0.08f, EYE_BLACK,
                              {side * 0.08f, HEAD_Y + 0.05f, 0.225f});
        MeshParts::add_sphere(root, QStringLiteral("EyeShine") + suffix, 0.014f, 0.028f, BELLY_WHITE,
                              {side * 0.07f, HEAD_Y + 0.065f, 0.26f});
        MeshParts::add(root, QStringLiteral("Cheek") + suffix, Mesh::sphere(0.035f), Material::coloured(CHEEK_PINK),
                       {side * 0.13f, HEAD_Y - 0.03f, 0.2f}, {}, {1.0f, 0.6f, 0.5f});
        // Flippers hang at the sides, tips turned slightly out.
        MeshParts::add(root, QStringLiteral("Flipper") + suffix, Mesh::capsule(0.065f, 0.46f),
                       Material::coloured(FEATHER_DARK), {side * 0.35f, 0.55f, 0.0f}, {0.0f, 0.0f, side * 16.0f},
                       {0.45f, 1.0f, 1.0f});
        MeshParts::add(root, QStringLiteral("Foot") + suffix, Mesh::sphere(0.09f), Material::coloured(BEAK_ORANGE),
                       {side * 0.13f, 0.03f, 0.12f}, {0.0f, side * 12.0f, 0.0f}, {1.0f, 0.35f, 1.5f});
    }

    // A cone stands along +y; turned +90 degrees about x its tip points forward.
    MeshParts::add(root, QStringLiteral("Beak"), Mesh::cone(0.06f, 0.15f), Material::coloured(BEAK_ORANGE),
                   {0.0f, HEAD_Y - 0.04f, 0.3f}, {90.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.7f});

    // The team's blue: a scarf round the neck with a tail down the back, and the launcher.
    MeshParts::add(root, QStringLiteral("Scarf"), Mesh::torus(0.19f, 0.3f), Material::coloured(TEAM_BLUE),
                   {0.0f, 0.8f, 0.0f}, {}, {1.0f, 1.3f, 1.0f});
    MeshParts::add(root, QStringLiteral("ScarfTail"), Mesh::box({0.1f, 0.26f, 0.04f}), Material::coloured(TEAM_BLUE),
                   {0.12f, 0.66f, -0.28f}, {-12.0f, 0.0f, 8.0f});

    // Held on the right shoulder (the figure's right is -x when it faces +z).
    build_launcher({-0.38f, 0.74f, 0.06f}, TEAM_BLUE);
    place_overhead(1.45f);
}

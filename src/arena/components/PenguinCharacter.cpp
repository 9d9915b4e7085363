#include "arena/components/PenguinCharacter.h"

#include "arena/components/MergedParts.h"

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
    // One merged mesh per colour: the body's pieces never move against each other.
    MergedParts feathers(QStringLiteral("Feathers"), Material::coloured(FEATHER_DARK));
    MergedParts white(QStringLiteral("White"), Material::coloured(BELLY_WHITE));
    MergedParts eyes(QStringLiteral("Eyes"), Material::coloured(EYE_BLACK));
    MergedParts cheeks(QStringLiteral("Cheeks"), Material::coloured(CHEEK_PINK));
    MergedParts orange(QStringLiteral("BeakAndFeet"), Material::coloured(BEAK_ORANGE));
    MergedParts scarf(QStringLiteral("Scarf"), Material::coloured(TEAM_BLUE));

    // A plump body with a white belly bulging forward (+z).
    feathers.add(Mesh::capsule(0.34f, 0.92f), {0.0f, 0.47f, 0.0f}, {}, {1.0f, 1.0f, 0.95f});
    white.add(Mesh::sphere(0.3f), {0.0f, 0.44f, 0.15f}, {}, {0.92f, 1.3f, 0.75f});

    feathers.add_sphere(0.25f, 0.5f, {0.0f, HEAD_Y, 0.0f});
    white.add(Mesh::sphere(0.19f), {0.0f, HEAD_Y - 0.03f, 0.13f}, {}, {1.0f, 0.85f, 0.7f});
    for (const float side : {-1.0f, 1.0f}) {
        eyes.add_sphere(0.04f, 0.08f, {side * 0.08f, HEAD_Y + 0.05f, 0.225f});
        white.add_sphere(0.014f, 0.028f, {side * 0.07f, HEAD_Y + 0.065f, 0.26f});
        cheeks.add(Mesh::sphere(0.035f), {side * 0.13f, HEAD_Y - 0.03f, 0.2f}, {}, {1.0f, 0.6f, 0.5f});
        // Flippers hang at the sides, tips turned slightly out.
        feathers.add(Mesh::capsule(0.065f, 0.46f), {side * 0.35f, 0.55f, 0.0f}, {0.0f, 0.0f, side * 16.0f},
                     {0.45f, 1.0f, 1.0f});
        orange.add(Mesh::sphere(0.09f), {side * 0.13f, 0.03f, 0.12f}, {0.0f, side * 12.0f, 0.0f}, {1.0f, 0.35f, 1.5f});
    }

    // A cone stands along +y; turned +90 degrees about x its tip points forward.
    orange.add(Mesh::cone(0.06f, 0.15f), {0.0f, HEAD_Y - 0.04f, 0.3f}, {90.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.7f});

    // The team's blue: a scarf round the neck with a tail down the back, and the launcher.
    scarf.add(Mesh::torus(0.19f, 0.3f), {0.0f, 0.8f, 0.0f}, {}, {1.0f, 1.3f, 1.0f});
    scarf.add(Mesh::box({0.1f, 0.26f, 0.04f}), {0.12f, 0.66f, -0.28f}, {-12.0f, 0.0f, 8.0f});

    MergedParts::add_figure(root, {&feathers, &white, &eyes, &cheeks, &orange, &scarf});

    // Held on the right shoulder (the figure's right is -x when it faces +z).
    build_launcher({-0.38f, 0.74f, 0.06f}, TEAM_BLUE);
    place_overhead(1.45f);
}

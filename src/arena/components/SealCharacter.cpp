#include "arena/components/SealCharacter.h"

#include "arena/components/MergedParts.h"

namespace {

const QColor FUR_GREY_BROWN(128, 112, 100);
const QColor BELLY_LIGHT(196, 182, 164);
const QColor SNOUT_LIGHT(214, 202, 186);
const QColor NOSE_BLACK(25, 22, 22);
const QColor EYE_BLACK(12, 12, 16);
const QColor WHISKER_WHITE(240, 240, 236);
const QColor SNOW(245, 248, 255);

constexpr float HEAD_Y = 1.08f;

}  // namespace

SealCharacter::SealCharacter(Node3D* parent) : ArenaCharacter(QStringLiteral("SealCharacter"), parent)
{
    Node3D* root = visual_root();
    const QVector3D along_z(90.0f, 0.0f, 0.0f);
    // One merged mesh per colour: the body's pieces never move against each other.
    MergedParts fur(QStringLiteral("Fur"), Material::coloured(FUR_GREY_BROWN));
    MergedParts belly(QStringLiteral("Belly"), Material::coloured(BELLY_LIGHT));
    MergedParts snout(QStringLiteral("Snout"), Material::coloured(SNOUT_LIGHT));
    MergedParts nose(QStringLiteral("Nose"), Material::coloured(NOSE_BLACK));
    MergedParts eyes(QStringLiteral("Eyes"), Material::coloured(EYE_BLACK));
    MergedParts shine(QStringLiteral("EyeShine"), Material::coloured(SNOW));
    MergedParts whiskers(QStringLiteral("Whiskers"), Material::coloured(WHISKER_WHITE));
    MergedParts collar(QStringLiteral("Collar"), Material::coloured(TEAM_ORANGE));

    // A long body: the hind part lies on the snow reaching back (-z), the fore part rises.
    fur.add(Mesh::capsule(0.3f, 1.0f), {0.0f, 0.3f, -0.3f}, along_z, {1.05f, 1.0f, 0.95f});
    fur.add(Mesh::capsule(0.3f, 0.86f), {0.0f, 0.6f, 0.04f}, {12.0f, 0.0f, 0.0f});
    belly.add(Mesh::sphere(0.26f), {0.0f, 0.55f, 0.2f}, {12.0f, 0.0f, 0.0f}, {0.9f, 1.35f, 0.6f});

    fur.add_sphere(0.24f, 0.46f, {0.0f, HEAD_Y, 0.1f});
    snout.add(Mesh::sphere(0.12f), {0.0f, HEAD_Y - 0.07f, 0.3f}, {}, {1.25f, 0.8f, 0.95f});
    nose.add_sphere(0.042f, 0.07f, {0.0f, HEAD_Y - 0.02f, 0.415f});

    for (const float side : {-1.0f, 1.0f}) {
        eyes.add_sphere(0.045f, 0.09f, {side * 0.1f, HEAD_Y + 0.06f, 0.28f});
        shine.add_sphere(0.015f, 0.03f, {side * 0.09f, HEAD_Y + 0.08f, 0.32f});
        // Two whiskers a side, fanning out from the snout.
        for (int i = 0; i < 2; ++i) {
            const float tilt = i == 0 ? 80.0f : 100.0f;
            whiskers.add(Mesh::cylinder(0.006f, 0.006f, 0.22f), {side * 0.2f, HEAD_Y - 0.08f + 0.03f * float(i), 0.33f},
                         {0.0f, side * -20.0f, side * tilt});
        }
        // Fore flippers splayed at the sides, hind flippers fanned behind.
        fur.add(Mesh::sphere(0.15f), {side * 0.3f, 0.28f, 0.2f}, {0.0f, side * -20.0f, side * 35.0f},
                {0.35f, 1.0f, 0.65f});
        fur.add(Mesh::sphere(0.14f), {side * 0.15f, 0.06f, -0.9f}, {0.0f, side * -30.0f, 0.0f}, {0.9f, 0.25f, 0.6f});
    }

    // The team's orange: a collar round the neck and the launcher.
    collar.add(Mesh::torus(0.2f, 0.3f), {0.0f, 0.88f, 0.08f}, {12.0f, 0.0f, 0.0f}, {1.0f, 1.2f, 1.0f});

    MergedParts::add_figure(root, {&fur, &belly, &snout, &nose, &eyes, &shine, &whiskers, &collar});

    // Held on the right shoulder (the figure's right is -x when it faces +z).
    build_launcher({-0.38f, 0.76f, 0.1f}, TEAM_ORANGE);
    place_overhead(1.5f);
}

#pragma once
// Makes the arena's prepared components by their layout path.

#include <QString>

class Node3D;

class ComponentFactory {
public:
    ComponentFactory() = delete;

    static constexpr const char* PENGUIN_CHARACTER = "scenes/components/PenguinCharacter";
    static constexpr const char* SEAL_CHARACTER = "scenes/components/SealCharacter";
    static constexpr const char* SNOWBALL_PROJECTILE = "scenes/components/SnowballProjectile";

    // A new component, owned by the caller; nullptr for an unknown path.
    static Node3D* create(const QString& layout_path);
};

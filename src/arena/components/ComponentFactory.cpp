/*
 * Matches the path exactly, case included, against the three known constants and returns a fresh
 * component built without a parent, so it stays the caller's until placed.
 */
#include "arena/components/ComponentFactory.h"

#include "arena/components/PenguinCharacter.h"
#include "arena/components/SealCharacter.h"
#include "arena/components/SnowballProjectile.h"

Node3D* ComponentFactory::create(const QString& layout_path)
{
    if (layout_path == QLatin1String(PENGUIN_CHARACTER)) {
        return new PenguinCharacter;
    }
    if (layout_path == QLatin1String(SEAL_CHARACTER)) {
        return new SealCharacter;
    }
    if (layout_path == QLatin1String(SNOWBALL_PROJECTILE)) {
        return new SnowballProjectile;
    }
    return nullptr;
}

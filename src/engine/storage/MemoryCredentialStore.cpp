/*
 * Keeps secrets in a hash for the life of the object; writing replaces an earlier secret, and
 * removing an absent key still returns true.
 */
#include "engine/storage/MemoryCredentialStore.h"

bool MemoryCredentialStore::write(const QString& key, const QString& secret)
{
    _secrets.insert(key, secret);
    return true;
}

std::optional<QString> MemoryCredentialStore::read(const QString& key)
{
    const auto found = _secrets.constFind(key);
    if (found == _secrets.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

bool MemoryCredentialStore::remove(const QString& key)
{
    _secrets.remove(key);
    return true;
}

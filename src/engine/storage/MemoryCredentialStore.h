#pragma once
// A credential store that lives in memory only: what tests use instead of the real stores.

#include "engine/storage/CredentialStore.h"

#include <QHash>

class MemoryCredentialStore : public CredentialStore {
public:
    bool write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    bool remove(const QString& key) override;

private:
    QHash<QString, QString> _secrets;
};

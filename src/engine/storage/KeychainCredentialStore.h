#pragma once
// A credential store over the system key store (QtKeychain). Reads wait for the answer (within a
// bound); writes and removals return at once and report a failure when the key store answers.

#include "engine/storage/CredentialStore.h"

class KeychainCredentialStore : public CredentialStore {
public:
    // A headless machine usually has no secret service; the probe must give up quickly.
    static constexpr int PROBE_TIMEOUT_MS = 1000;
    // How long a read waits: long enough for the system to ask the user to unlock the key
    // store, but never endless. Reads happen once, at start-up.
    static constexpr int OPERATION_TIMEOUT_MS = 10000;

    explicit KeychainCredentialStore(const QString& service_name);

    bool write(const QString& key, const QString& secret) override;
    std::optional<QString> read(const QString& key) override;
    bool remove(const QString& key) override;

    // True when a key store answers a read within the time-out (an absent entry counts).
    static bool probe(const QString& service_name, int timeout_ms = PROBE_TIMEOUT_MS);

private:
    QString _service_name;
};

#pragma once
// Where the client keeps secrets (session tokens): the system key store, or a private file.

#include <QString>

#include <memory>
#include <optional>

class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // A store that answers later (the system key store) returns true once the change is handed
    // over, and reports a failure on the console when it comes.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // nullopt when the key is absent or the store cannot be read.
    virtual std::optional<QString> read(const QString& key) = 0;
    // True when the key is absent afterwards (also when it never existed).
    virtual bool remove(const QString& key) = 0;

    // The system key store when one answers a quick probe (asked once per process), otherwise
    // the owner-only file in the per-user folder.
    static std::unique_ptr<CredentialStore> create_default(const QString& service_name);

    // The process-wide store, created on first use for the application's name.
    static CredentialStore& instance();
    // Replaces the process-wide store; nullptr goes back to creating the default on next use.
    static void set_instance_for_tests(std::unique_ptr<CredentialStore> store);
};

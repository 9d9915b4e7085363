/*
 * Chooses the place for secrets and holds the one store the process shares. The choice depends on
 * the calling thread and on a probe of the system key store, with the private file as the
 * fallback. Once instance() has made a store, it stays until it is replaced.
 */
#include "engine/storage/CredentialStore.h"

#include "engine/os/Log.h"
#include "engine/storage/FileCredentialStore.h"
#include "engine/storage/KeychainCredentialStore.h"

#include <QCoreApplication>
#include <QThread>

namespace {

std::unique_ptr<CredentialStore> g_instance;
// Empty until the probe has run.
std::optional<bool> g_keychain_answers;

bool keychain_answers(const QString& service_name)
{
    // The key store is asked from an event loop on the application's thread; without one it
    // cannot answer at all.
    const QCoreApplication* app = QCoreApplication::instance();
    // This "no" is not remembered, so a later call from the application's thread can still probe.
    if (!app || QThread::currentThread() != app->thread()) {
        return false;
    }
    if (!g_keychain_answers) {
        g_keychain_answers = KeychainCredentialStore::probe(service_name);
    }
    return *g_keychain_answers;
}

}  // namespace

std::unique_ptr<CredentialStore> CredentialStore::create_default(const QString& service_name)
{
    if (keychain_answers(service_name)) {
        return std::make_unique<KeychainCredentialStore>(service_name);
    }
    Log::print("[CredentialStore] No system key store answered; using the private credential file.");
    return std::make_unique<FileCredentialStore>();
}

CredentialStore& CredentialStore::instance()
{
    if (!g_instance) {
        g_instance = create_default(QCoreApplication::applicationName());
    }
    return *g_instance;
}

void CredentialStore::set_instance_for_tests(std::unique_ptr<CredentialStore> store)
{
    g_instance = std::move(store);
}

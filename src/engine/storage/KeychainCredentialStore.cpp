#include "engine/storage/KeychainCredentialStore.h"

#include "engine/os/Log.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

constexpr const char* PROBE_KEY = "credential_store_probe";

struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString error_text;
    QString secret;
};

// Runs one job to its end or to the time-out. A job that times out is left to finish and delete
// itself: deleting it while the key store still holds a call for it would crash later.
JobOutcome run_job(QKeychain::Job* job, int timeout_ms)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);

    JobOutcome outcome;
    QEventLoop loop;
    // The connections die with the loop, so a late answer touches nothing of ours.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.error_text = done->errorString();
        if (auto* read_job = qobject_cast<QKeychain::ReadPasswordJob*>(done)) {
            outcome.secret = read_job->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome.finished) {
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return outcome;
}

void warn_failure(const char* action, const JobOutcome& outcome)
{
    if (!outcome.finished) {
        Log::warning(QStringLiteral("KeychainCredentialStore: the key store did not answer a %1 in time.")
                         .arg(QLatin1String(action)));
        return;
    }
    Log::warning(QStringLiteral("KeychainCredentialStore: %1 failed: %2")
                     .arg(QLatin1String(action), outcome.error_text));
}

// Starts a change and returns at once: the key store may take its time (or ask the user to
// unlock it), and the caller may be in the middle of a frame. A failure is reported when the
// answer comes.
void start_change(QKeychain::Job* job, const char* action)
{
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [action](QKeychain::Job* done) {
        if (done->error() == QKeychain::NoError || done->error() == QKeychain::EntryNotFound) {
            return;
        }
        JobOutcome outcome;
        outcome.finished = true;
        outcome.error = done->error();
        outcome.error_text = done->errorString();
        warn_failure(action, outcome);
    });
    job->start();
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(const QString& service_name)
    : _service_name(service_name)
{
}

bool KeychainCredentialStore::write(const QString& key, const QString& secret)
{
    auto* job = new QKeychain::WritePasswordJob(_service_name);
    job->setKey(key);
    job->setTextData(secret);
    start_change(job, "write");
    return true;
}

std::optional<QString> KeychainCredentialStore::read(const QString& key)
{
    auto* job = new QKeychain::ReadPasswordJob(_service_name);
    job->setKey(key);
    const JobOutcome outcome = run_job(job, OPERATION_TIMEOUT_MS);
    if (outcome.finished && outcome.error == QKeychain::NoError) {
        return outcome.secret;
    }
    if (!outcome.finished || outcome.error != QKeychain::EntryNotFound) {
        warn_failure("read", outcome);
    }
    return std::nullopt;
}

bool KeychainCredentialStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(_service_name);
    job->setKey(key);
    start_change(job, "remove");
    return true;
}

bool KeychainCredentialStore::probe(const QString& service_name, int timeout_ms)
{
    auto* job = new QKeychain::ReadPasswordJob(service_name);
    job->setKey(QLatin1String(PROBE_KEY));
    const JobOutcome outcome = run_job(job, timeout_ms);
    return outcome.finished && (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound);
}

/*
 * Turns QtKeychain's asynchronous jobs into blocking calls that return a status. Read, write and
 * remove each set up a job and hand it to one shared runner, which checks the settings, starts the
 * job and waits in a local event loop until it ends or the timer fires. A switched-off store, a
 * time-out and a refusal all come back as Unavailable, so callers need a single fallback path.
 * secretStore() hands out this store unless an override is set.
 */
#include "accounts/SecretStore.h"

#include "store/AppPaths.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <functional>

namespace yq {

namespace {

using Status = SecretStore::Status;

class KeychainSecretStore : public SecretStore
{
public:
    Status read(const QString &service, const QString &key, QString *value) override
    {
        auto *job = new QKeychain::ReadPasswordJob(service);
        job->setKey(key);
        QString text;
        const Status status = run(
            job, [&text](QKeychain::Job *done) { text = static_cast<QKeychain::ReadPasswordJob *>(done)->textData(); });
        // The caller's value is written only on Ok; after any other status it keeps what it held.
        if (status == Status::Ok && value)
            *value = text;
        return status;
    }

    Status write(const QString &service, const QString &key, const QString &value) override
    {
        auto *job = new QKeychain::WritePasswordJob(service);
        job->setKey(key);
        job->setTextData(value);
        return run(job, {});
    }

    Status remove(const QString &service, const QString &key) override
    {
        auto *job = new QKeychain::DeletePasswordJob(service);
        job->setKey(key);
        const Status status = run(job, {});
        return status == Status::NotFound ? Status::Ok : status;
    }

private:
    static Status run(QKeychain::Job *job, const std::function<void(QKeychain::Job *)> &onSuccess)
    {
        const Settings &settings = Settings::instance();
        if (settings.value(kUseSystemSecretStore).trimmed() == QLatin1String("0")) {
            // The job was never started, so no finish will delete it; it has to be freed here.
            delete job;
            return Status::Unavailable;
        }
        // Never the plain-text file QtKeychain could fall back to.
        job->setInsecureFallback(false);
        // A job that outlives the wait (time-out) deletes itself when it ends.
        job->setAutoDelete(true);
        Status status = Status::Unavailable;
        bool finished = false;
        QEventLoop loop;
        // The loop is the connection's context object, so its destruction on return also cuts the
        // connection. A job that ends after a time-out therefore cannot reach the locals captured
        // by reference.
        QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job *done) {
            finished = true;
            switch (done->error()) {
            case QKeychain::NoError:
                status = Status::Ok;
                if (onSuccess)
                    onSuccess(done);
                break;
            case QKeychain::EntryNotFound: status = Status::NotFound; break;
            default: status = Status::Unavailable; break;
            }
            loop.quit();
        });
        // A setting of 0 or below becomes 1 ms, so the wait always has an end.
        QTimer::singleShot(qMax(1, settings.intValue(kSecretStoreTimeoutMs)), &loop, &QEventLoop::quit);
        job->start();
        // The caller is in the middle of a save or a login: paint, but take
        // no clicks that would start another one.
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return status;
    }
};

SecretStore *g_override = nullptr;

} // namespace

SecretStore &secretStore()
{
    static KeychainSecretStore system;
    return g_override ? *g_override : system;
}

void setSecretStore(SecretStore *store)
{
    g_override = store;
}

QString SecretServiceName()
{
    // Entries are found by this exact text, so the path is normalized: "/data/" and "/data/." both
    // give "Yunque /data".
    return QStringLiteral("Yunque ") + QDir::cleanPath(AppPaths::dataDir());
}

} // namespace yq

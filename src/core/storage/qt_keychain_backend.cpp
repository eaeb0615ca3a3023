#include "core/storage/qt_keychain_backend.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include <memory>

namespace brivo {
namespace {

struct DeleteLater {
    void operator()(QObject *o) const { o->deleteLater(); }
};

template <typename JobT>
std::unique_ptr<JobT, DeleteLater> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobT, DeleteLater> job(new JobT(service));
    job->setAutoDelete(false);
    // Never store secrets in a plain file when the Secret Service is missing.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits for its end.
QCoro::Task<void> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

KeychainError errorOf(const QKeychain::Job &job, const QString &what)
{
    return KeychainError(
        QStringLiteral("Trousseau : %1 impossible (%2).").arg(what, job.errorString()));
}

}  // namespace

QtKeychainBackend::QtKeychainBackend(QString service) : service_(std::move(service)) {}

QCoro::Task<std::optional<QString>> QtKeychainBackend::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(service_, key);
    co_await run(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job, QStringLiteral("lecture"));
    co_return job->textData();
}

QCoro::Task<void> QtKeychainBackend::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(service_, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw errorOf(*job, QStringLiteral("écriture"));
}

QCoro::Task<void> QtKeychainBackend::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(service_, key);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw errorOf(*job, QStringLiteral("suppression"));
}

QCoro::Task<std::map<QString, QString>> QtKeychainBackend::readAll()
{
    throw KeychainError(QStringLiteral("Ce trousseau ne sait pas lister ses éléments."));
    co_return {};
}

}  // namespace brivo

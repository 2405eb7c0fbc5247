/*
 * Reads, writes and removes text entries under the Vornick service in the system keychain through
 * QtKeychain jobs, each awaited by run(). Each method makes a job, awaits it, queues its deletion,
 * and turns its error into a result or a thrown std::runtime_error carrying the job's message.
 */
#include "secure_store_plugin.h"

#include "api/end_waiter.h"

#include <qt6keychain/keychain.h>
#include <stdexcept>

namespace {

const QString service = QStringLiteral("Vornick");

// Runs a keychain job to its end; the caller deletes the job.
QCoro::Task<QKeychain::Error> run(QKeychain::Job* job, QString* errorText)
{
    // Auto-deletion is turned off so the job, with its error and text, outlives the finished
    // signal; the callers release it with deleteLater.
    job->setAutoDelete(false);
    QPointer<QKeychain::Job> guard(job);
    job->start();
    co_await EndWaiter(job, &QKeychain::Job::finished);
    // A job destroyed while awaited reports OtherError and leaves the caller's message empty.
    if (!guard)
        co_return QKeychain::OtherError;
    const auto error = job->error();
    *errorText = job->errorString();
    co_return error;
}

} // namespace

QCoro::Task<std::optional<QString>> SecureStorePlugin::read(QString key)
{
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    QString message;
    const auto error = co_await run(job, &message);
    // The text is read before deleteLater is queued, and only when the job succeeded.
    const QString value = error == QKeychain::NoError ? job->textData() : QString();
    job->deleteLater();
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        throw std::runtime_error(message.toStdString());
    co_return value;
}

QCoro::Task<void> SecureStorePlugin::write(QString key, QString value)
{
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(value);
    QString message;
    const auto error = co_await run(job, &message);
    job->deleteLater();
    if (error != QKeychain::NoError)
        throw std::runtime_error(message.toStdString());
}

QCoro::Task<void> SecureStorePlugin::remove(QString key)
{
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    QString message;
    const auto error = co_await run(job, &message);
    job->deleteLater();
    // Removing an entry that is not there counts as done.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        throw std::runtime_error(message.toStdString());
}

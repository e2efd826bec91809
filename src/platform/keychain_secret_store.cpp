/*
 * Reads, writes and removes passwords in the desktop's keyring through QtKeychain, without
 * blocking the caller. Each operation makes a job for m_service with the user as its key and hands
 * it to run(), which starts it and passes the finished job to a callback. Results arrive through
 * the event loop, so the calling thread must run one. Only reads have a time-out.
 */
#include "platform/keychain_secret_store.h"

#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace relquill {

namespace {

// Starts a job that deletes itself when it has finished; `finished` runs then, on this thread.
void run(QKeychain::Job* job, std::function<void(QKeychain::Job&)> finished) {
    job->setAutoDelete(true);
    // The job is valid only during `finished`, so results have to be taken from it there.
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [finished = std::move(finished)](QKeychain::Job* done) { finished(*done); });
    job->start();
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int readTimeoutMs)
    : m_service(std::move(service))
    , m_readTimeoutMs(readTimeoutMs) {}

void KeychainSecretStore::readPassword(const QString& user, ReadDone done) {
    // The first of the answer and the time-out is delivered; a job that never finishes stays behind
    // and its late answer goes nowhere.
    auto pending = std::make_shared<ReadDone>(std::move(done));
    auto deliver = [pending](std::optional<QString> password) {
        if (!*pending)
            return;
        // Emptied before the call, so a second delivery finds nothing even if the callback itself
        // runs an event loop.
        const ReadDone call = std::exchange(*pending, nullptr);
        call(std::move(password));
    };
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(user);
    // A child of the job, so it is deleted along with it.
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [deliver] { deliver(std::nullopt); });
    timer->start(m_readTimeoutMs);
    run(job, [deliver](QKeychain::Job& finished) {
        auto& read = static_cast<QKeychain::ReadPasswordJob&>(finished);
        deliver(read.error() == QKeychain::NoError ? std::optional<QString>(read.textData()) : std::nullopt);
    });
}

void KeychainSecretStore::writePassword(const QString& user, const QString& password, Done done) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(user);
    job->setTextData(password);
    run(job, [done = std::move(done)](QKeychain::Job& finished) {
        if (done)
            done(finished.error() == QKeychain::NoError);
    });
}

void KeychainSecretStore::removePassword(const QString& user, Done done) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(user);
    run(job, [done = std::move(done)](QKeychain::Job& finished) {
        // An entry that was not there counts as removed.
        if (done)
            done(finished.error() == QKeychain::NoError || finished.error() == QKeychain::EntryNotFound);
    });
}

} // namespace relquill

#include "platform/keychain_secret_store.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace relquill {

namespace {

struct Outcome {
    bool finished = false;
    bool ok = false;
    QString text;
};

// Runs a job and waits for it, at most `timeoutMs`. A job that does not finish in time is left to
// finish (and delete itself) on its own; its late answer goes nowhere.
std::shared_ptr<Outcome> runJob(QKeychain::Job* job, int timeoutMs) {
    auto outcome = std::make_shared<Outcome>();
    QEventLoop loop;
    job->setAutoDelete(true);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [outcome, &loop](QKeychain::Job* done) {
        outcome->finished = true;
        outcome->ok = done->error() == QKeychain::NoError;
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
            outcome->text = read->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service))
    , m_timeoutMs(timeoutMs) {}

std::optional<QString> KeychainSecretStore::readPassword(const QString& user) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(user);
    const auto outcome = runJob(job, m_timeoutMs);
    if (!outcome->finished || !outcome->ok)
        return std::nullopt;
    return outcome->text;
}

void KeychainSecretStore::readPasswordLater(const QString& user,
                                            std::function<void(std::optional<QString>)> done) {
    // The first of the answer and the time-out is delivered; a job that never finishes stays behind
    // (its late answer goes nowhere), as in runJob.
    auto pending = std::make_shared<std::function<void(std::optional<QString>)>>(std::move(done));
    auto deliver = [pending](std::optional<QString> password) {
        if (!*pending)
            return;
        const auto call = std::move(*pending);
        *pending = nullptr;
        call(std::move(password));
    };
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(user);
    QObject::connect(job, &QKeychain::Job::finished, job, [deliver](QKeychain::Job* finished) {
        auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
        deliver(read->error() == QKeychain::NoError ? std::optional<QString>(read->textData())
                                                    : std::nullopt);
    });
    auto* timer = new QTimer(job);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, job, [deliver] { deliver(std::nullopt); });
    timer->start(m_timeoutMs);
    job->start();
}

bool KeychainSecretStore::writePassword(const QString& user, const QString& password) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(user);
    job->setTextData(password);
    const auto outcome = runJob(job, m_timeoutMs);
    return outcome->finished && outcome->ok;
}

bool KeychainSecretStore::removePassword(const QString& user) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(user);
    const auto outcome = runJob(job, m_timeoutMs);
    return outcome->finished && outcome->ok;
}

} // namespace relquill

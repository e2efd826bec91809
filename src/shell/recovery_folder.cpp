#include "shell/recovery_folder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace relquill {

namespace {

constexpr qint64 kLargestFile = 64LL * 1024 * 1024; // far above any release a member types
const QString kDamagedFolder = QStringLiteral("damaged");
const QString kSuffix = QStringLiteral(".rqr");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool belongsToAnotherMember(const QFileInfo& info) {
#ifdef Q_OS_UNIX
    return info.ownerId() != ::getuid();
#else
    (void)info;
    return false; // a Windows profile's data folder is the member's own
#endif
}

std::unique_ptr<QLockFile> lockFor(const QString& folder) {
    auto lock = std::make_unique<QLockFile>(folder + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // held for a whole run: only a lock whose program is gone is stale
    return lock;
}

} // namespace

RecoveryFolder::RecoveryFolder(QString folder)
    : m_folder(std::move(folder))
    , m_ownName(QStringLiteral("run-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QDateTime::currentMSecsSinceEpoch())) {
    m_worker.setMaxThreadCount(1); // one at a time, in the order asked for
    m_worker.setExpiryTimeout(-1);
}

RecoveryFolder::~RecoveryFolder() {
    m_worker.waitForDone();
    // An own folder with nothing left in it is no work to offer back.
    if (m_ownLock && m_ownLock->isLocked())
        QDir(m_folder).rmdir(m_ownName);
}

QString RecoveryFolder::ownFolder() const {
    return QDir(m_folder).filePath(m_ownName);
}

bool RecoveryFolder::openOwnFolder() {
    if (m_ownLock && m_ownLock->isLocked())
        return true;
    if (!QDir().mkpath(m_folder)) {
        qWarning("recovery: cannot make %s", qPrintable(m_folder));
        return false;
    }
    // The lock comes first: a folder without a live lock is free for the next start to take.
    m_ownLock = lockFor(ownFolder());
    if (!m_ownLock->tryLock(0) || !QDir(m_folder).mkpath(m_ownName)) {
        qWarning("recovery: cannot set up %s", qPrintable(ownFolder()));
        m_ownLock.reset();
        return false;
    }
    QFile::setPermissions(ownFolder(), kOwnerOnly | QFileDevice::ExeOwner);
    return true;
}

void RecoveryFolder::write(const QString& name, const RecoveryRecord& record) {
    const QByteArray bytes = QByteArray::fromStdString(serializeRecovery(record));
    m_worker.start([this, name, bytes] {
        if (!openOwnFolder())
            return;
        QSaveFile file(QDir(ownFolder()).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
            file.write(bytes) != bytes.size() || !file.commit())
            qWarning("recovery: cannot write %s: %s", qPrintable(file.fileName()),
                     qPrintable(file.errorString()));
    });
}

void RecoveryFolder::remove(const QString& name) {
    m_worker.start([this, name] {
        if (m_ownLock && m_ownLock->isLocked())
            QFile::remove(QDir(ownFolder()).filePath(name));
    });
}

void RecoveryFolder::removeAll() {
    m_worker.start([this] {
        if (!m_ownLock || !m_ownLock->isLocked())
            return;
        QDir(ownFolder()).removeRecursively();
        m_ownLock->unlock();
        m_ownLock.reset();
    });
    m_worker.waitForDone();
}

void RecoveryFolder::waitForDone() {
    m_worker.waitForDone();
}

RecoveryFolder::Found RecoveryFolder::claimLeftBehind() {
    Found found;
    const QDir dir(m_folder);
    if (!dir.exists())
        return found;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.fileName() == m_ownName || entry.fileName() == kDamagedFolder)
            continue;
        if (belongsToAnotherMember(entry)) {
            found.notes << QStringLiteral("%1: belongs to another member, left alone").arg(entry.filePath());
            continue;
        }
        Claim claim{entry.absoluteFilePath(), lockFor(entry.absoluteFilePath())};
        if (!claim.lock->tryLock(0))
            continue; // its program still runs, or another start is taking it right now
        readClaimed(claim, found);
        m_claims.push_back(std::move(claim));
    }
    // A lock whose folder is gone: a clean end that was cut short between the two.
    for (const QFileInfo& entry : dir.entryInfoList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden)) {
        const QString folder = entry.absoluteFilePath().chopped(5);
        if (QFileInfo::exists(folder) || belongsToAnotherMember(entry))
            continue;
        if (std::unique_ptr<QLockFile> lock = lockFor(folder); lock->tryLock(0))
            lock->unlock();
    }
    for (const QString& note : std::as_const(found.notes))
        qWarning("recovery: %s", qPrintable(note));
    return found;
}

void RecoveryFolder::readClaimed(Claim& claim, Found& found) {
    const QDir dir(claim.folder);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!file.fileName().endsWith(kSuffix))
            continue; // a write cut short: the file it was to replace is still there
        QString problem;
        QFile input(file.filePath());
        if (belongsToAnotherMember(file)) {
            found.notes << QStringLiteral("%1: belongs to another member, left alone").arg(file.filePath());
            continue;
        }
        if (file.size() > kLargestFile)
            problem = QStringLiteral("too large");
        else if (!input.open(QIODevice::ReadOnly))
            problem = QStringLiteral("cannot be read: ") + input.errorString();
        if (problem.isEmpty()) {
            RecoveryParse parse = parseRecovery(input.readAll().toStdString());
            if (parse.record) {
                found.records.push_back({file.filePath(), std::move(*parse.record)});
                continue;
            }
            problem = QString::fromStdString(parse.problem);
        }
        // Kept aside for whoever wants to look, and never offered again.
        const QString kept = QDir(m_folder).filePath(kDamagedFolder);
        QDir().mkpath(kept);
        const QString target = QDir(kept).filePath(dir.dirName() + QLatin1Char('-') + file.fileName());
        QFile::rename(file.filePath(), target);
        found.notes << QStringLiteral("%1: skipped, %2 (kept as %3)").arg(file.filePath(), problem, target);
    }
}

void RecoveryFolder::releaseClaimed() {
    auto claims = std::make_shared<std::vector<Claim>>(std::move(m_claims));
    m_claims.clear();
    m_worker.start([claims] {
        for (Claim& claim : *claims) {
            QDir(claim.folder).removeRecursively();
            claim.lock->unlock();
        }
    });
}

} // namespace relquill

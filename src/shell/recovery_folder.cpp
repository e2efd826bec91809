/*
 * Stores this run's recovery records in a locked folder of its own and collects those that ended
 * runs left beside it. Writes and removals are queued on a single worker thread, and the first
 * write makes the folder and its lock. Collecting runs on the caller's thread: claimLeftBehind()
 * locks the folders it finds and returns their records, and releaseClaimed() later queues the
 * clearing and gives the locks back. A folder without a live lock counts as left behind, so the
 * lock is taken before the folder is made and dropped after it is removed.
 */
#include "shell/recovery_folder.h"

#include "platform/folder_handle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace relquill {

namespace {

const QString kDamagedFolder = QStringLiteral("damaged");
const QString kRunPrefix = QStringLiteral("run-");
const QString kLockSuffix = QStringLiteral(".lock");
const QString kSuffix = QStringLiteral(".rqr");

// The lock file stands beside the folder, not in it: "run-7-9" is guarded by "run-7-9.lock", so it
// can exist before the folder does and outlive it.
std::unique_ptr<QLockFile> lockFor(const QString& folder) {
    auto lock = std::make_unique<QLockFile>(folder + kLockSuffix);
    lock->setStaleLockTime(0); // held for a whole run: only a lock whose program is gone is stale
    return lock;
}

} // namespace

// Process 4120 starting at millisecond 1700000000000 gets "run-4120-1700000000000". The time is
// part of the name because the system reuses process numbers. Nothing is made on disk here.
RecoveryFolder::RecoveryFolder(QString folder)
    : m_folder(std::move(folder))
    , m_ownName(QStringLiteral("run-%1-%2")
                    .arg(QCoreApplication::applicationPid())
                    .arg(QDateTime::currentMSecsSinceEpoch())) {
    m_worker.setMaxThreadCount(1); // one at a time, in the order asked for
    m_worker.setExpiryTimeout(-1);
}

RecoveryFolder::~RecoveryFolder() {
    // Queued jobs use this object and its folder handles, so they must finish first. After
    // removeAll() m_own is null and nothing is left to remove here.
    m_worker.waitForDone();
    // An own folder with nothing left in it is no work to offer back.
    if (m_own)
        m_base->removeFolder(m_ownName);
}

QString RecoveryFolder::ownFolder() const {
    return QDir(m_folder).filePath(m_ownName);
}

// Called before each write and cheap once m_own is set. A failure leaves nothing half open, so the
// next write tries again from the start.
bool RecoveryFolder::openOwnFolder() {
    if (m_own)
        return true;
    QString problem;
    if (QDir().mkpath(m_folder))
        m_base = FolderHandle::open(m_folder, &problem);
    if (!m_base) {
        qWarning("recovery: cannot use %s: %s", qPrintable(m_folder), qPrintable(problem));
        return false;
    }
    // The lock comes first: a folder without a live lock is free for the next start to take. The
    // folder is made new: whatever already stands under its name is not this program's.
    m_ownLock = lockFor(m_base->filePath(m_ownName));
    if (!m_ownLock->tryLock(0) || !m_base->makeFolder(m_ownName) ||
        !(m_own = m_base->openFolder(m_ownName))) {
        qWarning("recovery: cannot set up %s", qPrintable(ownFolder()));
        // Dropping the lock object also releases a lock it already holds, in case the lock was
        // taken but the folder could not be made or opened.
        m_ownLock.reset();
        m_base.reset();
        return false;
    }
    return true;
}

void RecoveryFolder::write(const QString& name, const RecoveryRecord& record) {
    // Turned into bytes on the caller's thread, so the job owns its data and the record may change
    // or go as soon as this returns.
    const QByteArray bytes = QByteArray::fromStdString(serializeRecovery(record));
    m_worker.start([this, name, bytes] {
        QString problem;
        if (openOwnFolder() && !m_own->write(name, bytes, &problem))
            qWarning("recovery: cannot write %s: %s", qPrintable(m_own->filePath(name)), qPrintable(problem));
    });
}

void RecoveryFolder::remove(const QString& name) {
    m_worker.start([this, name] {
        // Without an own folder nothing has been written, so there is nothing to remove. A write
        // of the same name asked for earlier has already run by now.
        if (m_own)
            m_own->removeFile(name);
    });
}

void RecoveryFolder::removeAll() {
    m_worker.start([this] {
        if (!m_own)
            return;
        // The handle on the folder is closed before the folder is removed, and the lock goes last:
        // released earlier, it would let another start claim a folder that is still being deleted.
        m_own.reset();
        m_base->removeTree(m_ownName);
        m_base.reset();
        m_ownLock->unlock();
        m_ownLock.reset();
    });
    m_worker.waitForDone();
}

void RecoveryFolder::waitForDone() {
    m_worker.waitForDone();
}

// Works in stages: claim folders and list their files, sort the list, read up to `most` records,
// then clear orphaned locks. The claims stay in m_claims, locked, until releaseClaimed() is
// called.
RecoveryFolder::Found RecoveryFolder::claimLeftBehind(int most) {
    Found found;
    QString problem;
    const std::unique_ptr<FolderHandle> base = FolderHandle::open(m_folder, &problem);
    if (!base) {
        // When the folder cannot be opened but no problem is given, the result is empty and no
        // note is made.
        if (!problem.isEmpty()) {
            found.notes << QStringLiteral("%1: %2, nothing taken from it").arg(m_folder, problem);
            qWarning("recovery: %s", qPrintable(found.notes.back()));
        }
        return found;
    }
    const std::vector<FolderHandle::Entry> entries = base->entries();
    std::set<QString> names;
    for (const FolderHandle::Entry& entry : entries)
        names.insert(entry.name);

    // Every record of every folder claimed, looked at (not read) first.
    struct Candidate {
        // One index serves both m_claims and `folders`. They grow together below, so they match as
        // long as m_claims is empty on entry, as releaseClaimed() leaves it.
        std::size_t claim;
        FolderHandle::Entry file;
    };
    std::vector<Candidate> candidates;
    std::vector<std::unique_ptr<FolderHandle>> folders; // beside m_claims
    int notClaimed = 0;
    for (const FolderHandle::Entry& entry : entries) {
        if (!entry.name.startsWith(kRunPrefix) || entry.name.endsWith(kLockSuffix) || entry.name == m_ownName)
            continue;
        const QString path = base->filePath(entry.name);
        if (entry.kind != FolderHandle::Kind::Folder || !entry.own) {
            found.notes << QStringLiteral("%1: %2, left alone")
                               .arg(path, entry.own ? QStringLiteral("not a real folder (a link or a file)")
                                                    : QStringLiteral("belongs to another member"));
            continue;
        }
        // Looked at through the folder handle before QLockFile is used, because QLockFile works on
        // the bare path.
        if (const auto lock = base->entry(entry.name + kLockSuffix);
            lock && (lock->kind != FolderHandle::Kind::File || !lock->own)) {
            found.notes
                << QStringLiteral("%1: its lock is not a real file of the member's, left alone").arg(path);
            continue;
        }
        // Only folders actually claimed and opened use up the limit; those skipped or found locked
        // do not.
        if (folders.size() >= kMostClaimed) {
            ++notClaimed;
            continue;
        }
        Claim claim{entry.name, lockFor(path), {}, false};
        if (!claim.lock->tryLock(0))
            continue; // its program still runs, or another start is taking it right now
        // If this fails, `claim` goes out of scope and its lock is released, so the folder stays
        // open to a later start.
        std::unique_ptr<FolderHandle> folder = base->openFolder(entry.name, &problem);
        if (!folder) {
            found.notes << QStringLiteral("%1: %2, left alone").arg(path, problem);
            continue;
        }
        for (const FolderHandle::Entry& file : folder->entries()) {
            // Not a write cut short (the file it was to replace is still there), nor a folder.
            if (!file.name.endsWith(kSuffix) || file.kind == FolderHandle::Kind::Folder)
                continue;
            if (file.kind != FolderHandle::Kind::File || !file.own) {
                found.notes << QStringLiteral("%1: %2, skipped")
                                   .arg(folder->filePath(file.name),
                                        file.own ? QStringLiteral("not a real file (a link or a pipe)")
                                                 : QStringLiteral("belongs to another member"));
                continue;
            }
            // The claim is not in m_claims yet; its index will be the present size.
            candidates.push_back({m_claims.size(), file});
        }
        // A folder without any record is claimed too, so that releaseClaimed() clears it away.
        m_claims.push_back(std::move(claim));
        folders.push_back(std::move(folder));
    }
    if (notClaimed > 0)
        found.notes
            << QStringLiteral("%1: %2 more folders left for a later start").arg(m_folder).arg(notClaimed);

    // The newest first; the same moment in folder and name order.
    std::sort(candidates.begin(), candidates.end(), [this](const Candidate& a, const Candidate& b) {
        if (a.file.modified != b.file.modified)
            return a.file.modified > b.file.modified;
        if (a.claim != b.claim)
            return m_claims[a.claim].name < m_claims[b.claim].name;
        return a.file.name < b.file.name;
    });
    for (const Candidate& candidate : candidates) {
        Claim& claim = m_claims[candidate.claim];
        const FolderHandle& folder = *folders[candidate.claim];
        // Damaged files do not count towards `most`. With `most` 20 and 25 files, two of the first
        // 22 damaged, 20 records are returned and leftOver is 3. keepFolder stops releaseClaimed()
        // from deleting the unread ones with the folder.
        if (std::ssize(found.records) >= most) {
            ++found.leftOver;
            claim.keepFolder = true;
            continue;
        }
        const FolderHandle::Read read = folder.read(candidate.file.name, kLargestRecord);
        problem = read.problem;
        if (problem.isEmpty()) {
            RecoveryParse parse = parseRecovery(
                std::string_view(read.bytes.constData(), static_cast<std::size_t>(read.bytes.size())));
            if (parse.record) {
                found.records.push_back({folder.filePath(candidate.file.name), std::move(*parse.record)});
                // Only files listed here can be removed singly by releaseClaimed() when their
                // folder has to stay.
                claim.taken << candidate.file.name;
                continue;
            }
            problem = QString::fromStdString(parse.problem);
        }
        setAside(*base, folder, claim, candidate.file.name, problem, found.notes);
    }

    // A lock whose folder is gone: a clean end that was cut short between the two.
    for (const FolderHandle::Entry& entry : entries) {
        // "run-7-9.lock" becomes "run-7-9", which is then looked up among the names listed at the
        // start. The minimum is needed because chopped() must not be asked for more characters
        // than the name has.
        const QString folder = entry.name.chopped(std::min(entry.name.size(), kLockSuffix.size()));
        if (!entry.name.startsWith(kRunPrefix) || !entry.name.endsWith(kLockSuffix) || names.count(folder) ||
            entry.kind != FolderHandle::Kind::File || !entry.own)
            continue;
        // Getting the lock shows that no running program holds it, and unlock() then deletes the
        // file.
        if (std::unique_ptr<QLockFile> lock = lockFor(base->filePath(folder)); lock->tryLock(0))
            lock->unlock();
    }
    found.notes.sort(); // by file
    for (const QString& note : std::as_const(found.notes))
        qWarning("recovery: %s", qPrintable(note));
    return found;
}

// Kept aside for whoever wants to look, and never offered again.
void RecoveryFolder::setAside(const FolderHandle& base, const FolderHandle& folder, const Claim& claim,
                              const QString& file, const QString& problem, QStringList& notes) {
    QString why;
    // The result of makeFolder() is not needed: if the folder is not there, openFolder() fails and
    // no move is tried.
    if (!base.entry(kDamagedFolder))
        base.makeFolder(kDamagedFolder);
    const std::unique_ptr<FolderHandle> damaged = base.openFolder(kDamagedFolder, &why);
    // Different runs use the same file names, so the run's name goes in front: "post.rqr" from
    // "run-7-9" becomes "run-7-9-post.rqr".
    const QString target = claim.name + QLatin1Char('-') + file;
    if (damaged && folder.moveInto(file, *damaged, target))
        why = QStringLiteral("kept as ") + damaged->filePath(target);
    else
        why = QStringLiteral("not kept: ") + (why.isEmpty() ? QStringLiteral("cannot be moved") : why);
    notes << QStringLiteral("%1: skipped, %2 (%3)").arg(folder.filePath(file), problem, why);
}

void RecoveryFolder::releaseClaimed(const QStringList& keep) {
    for (Claim& claim : m_claims) {
        for (const QString& file : std::as_const(claim.taken)) {
            // `keep` holds paths as claimLeftBehind() returned them in Left::path. They are
            // compared as text, so another spelling of the same path would not match and the file
            // would be removed.
            if (keep.contains(m_folder + QLatin1Char('/') + claim.name + QLatin1Char('/') + file))
                claim.keepFolder = true;
        }
    }
    // The thread pool takes a copyable function, but a Claim holds a unique_ptr and can only be
    // moved; the shared pointer lets the job carry the claims, locks included.
    auto claims = std::make_shared<std::vector<Claim>>(std::move(m_claims));
    m_claims.clear();
    m_worker.start([claims, keep, folder = m_folder] {
        const std::unique_ptr<FolderHandle> base = FolderHandle::open(folder);
        for (Claim& claim : *claims) {
            const std::unique_ptr<FolderHandle> inner = base ? base->openFolder(claim.name) : nullptr;
            // The whole tree goes, including files that were never offered, such as an unfinished
            // temporary one.
            if (inner && !claim.keepFolder) {
                base->removeTree(claim.name);
            } else if (inner) {
                // Here something must stay, so only records that were handed out and are not in
                // `keep` go; unread ones are not in `taken`.
                for (const QString& file : std::as_const(claim.taken)) {
                    if (!keep.contains(inner->filePath(file)))
                        inner->removeFile(file);
                }
            }
            // Released even if the folder could not be opened, and only after the clearing, so
            // another start cannot claim it halfway.
            claim.lock->unlock();
        }
    });
}

} // namespace relquill

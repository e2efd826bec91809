#pragma once

#include "core/recovery_record.h"

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <limits>
#include <memory>
#include <vector>

namespace relquill {

class FolderHandle;

// The recovery folder of one program folder. Every running program keeps its files in a folder of its
// own, beside a lock file that says that program is alive; so two programs that share a program folder
// (two members of one portable copy, two starts at once) never take each other's files. Writes and
// removals run in the order they were asked for, on a worker thread of their own: the windows never
// wait for the disk. Nothing is made on disk before the first write.
//
// A program folder may be shared or handed over, so nothing found in the recovery folder is trusted:
// it is read and cleared through folder handles that never follow a link, and only real folders and
// files of the member's are taken.
class RecoveryFolder {
public:
    static constexpr qint64 kLargestRecord = qint64{8} << 20; // far above any release a member types
    static constexpr std::size_t kMostClaimed = 100;          // left-behind folders taken by one start
    explicit RecoveryFolder(QString folder);
    // Waits for the writes asked for; the files stay for the next start (the program did not end
    // cleanly: a session that ends, a signal).
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder&) = delete;
    RecoveryFolder& operator=(const RecoveryFolder&) = delete;

    QString folder() const { return m_folder; }
    // This program's own folder inside it.
    QString ownFolder() const;

    // `name` is a plain file name inside the own folder. The file is written whole (a temporary file
    // renamed over it), readable by the member alone.
    void write(const QString& name, const RecoveryRecord& record);
    void remove(const QString& name);
    // The clean end: every file of this program goes, then its folder and its lock.
    void removeAll();
    void waitForDone();

    // What programs that are no longer running left behind, at most `most` records, the newest first.
    // Each "run-*" folder found is claimed (locked), so that no other start takes it as well. Links,
    // and folders and files of another member, are skipped with a note, as are files that cannot be
    // read, are too large or are damaged (those are moved into "damaged" and kept). Records beyond
    // `most` are not read; they stay for a later start.
    struct Left {
        QString path;
        RecoveryRecord record;
    };
    struct Found {
        std::vector<Left> records;
        int leftOver = 0; // records not read
        QStringList notes;
    };
    Found claimLeftBehind(int most = std::numeric_limits<int>::max());
    // Once the member has answered: the records found go, except those in `keep`, which stay for a later
    // start with the ones not read. A claimed folder with nothing left to keep goes whole.
    void releaseClaimed(const QStringList& keep = {});

private:
    struct Claim {
        QString name; // inside the recovery folder
        std::unique_ptr<QLockFile> lock;
        QStringList taken; // the records found in it
        bool keepFolder = false;
    };
    bool openOwnFolder(); // on the worker
    void setAside(const FolderHandle& base, const FolderHandle& folder, const Claim& claim,
                  const QString& file, const QString& problem, QStringList& notes);

    QString m_folder;
    QString m_ownName;
    // Used on the worker only.
    std::unique_ptr<FolderHandle> m_base;
    std::unique_ptr<FolderHandle> m_own;
    std::unique_ptr<QLockFile> m_ownLock;
    std::vector<Claim> m_claims;
    QThreadPool m_worker;
};

} // namespace relquill

#pragma once

#include "core/recovery_record.h"

#include <QLockFile>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace relquill {

// The recovery folder of one program folder. Every running program keeps its files in a folder of its
// own, beside a lock file that says that program is alive; so two programs that share a program folder
// (two members of one portable copy, two starts at once) never take each other's files. Writes and
// removals run in the order they were asked for, on a worker thread of their own: the windows never
// wait for the disk. Nothing is made on disk before the first write.
class RecoveryFolder {
public:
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

    // What programs that are no longer running left behind. Each folder found is claimed (locked), so
    // that no other start takes it as well. Files that cannot be read, are damaged or belong to another
    // member are skipped with a note (damaged ones are moved into "damaged" and kept).
    struct Left {
        QString path;
        RecoveryRecord record;
    };
    struct Found {
        std::vector<Left> records;
        QStringList notes;
    };
    Found claimLeftBehind();
    // The claimed files and folders go, once the member has answered.
    void releaseClaimed();

private:
    struct Claim {
        QString folder;
        std::unique_ptr<QLockFile> lock;
    };
    bool openOwnFolder(); // on the worker
    void readClaimed(Claim& claim, Found& found);

    QString m_folder;
    QString m_ownName;
    std::unique_ptr<QLockFile> m_ownLock; // used on the worker only
    std::vector<Claim> m_claims;
    QThreadPool m_worker;
};

} // namespace relquill

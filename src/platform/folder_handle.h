#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace relquill {

// A folder held open, whose entries are looked at, read, written and removed through the open folder
// itself and never through a link: a link planted in it stays a link (removing it removes the link),
// and a folder swapped for a link after it was opened leads nowhere else. For folders of the program
// folder that a member may share or hand over. Names are plain names inside the folder, never paths.
class FolderHandle {
public:
    enum class Kind { Folder, File, Other }; // Other: a link, a pipe, a device, a socket
    struct Entry {
        QString name;
        Kind kind = Kind::Other;
        bool own = false; // the member's (on systems without owners, always)
        qint64 size = 0;
        qint64 modified = 0; // the last write, in nanoseconds: later writes have larger ones
    };
    struct Read {
        QByteArray bytes;
        QString problem; // empty when read
    };

    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // `path` itself when it is a real folder (not a link) of the member's; nothing, with the reason in
    // `problem`, otherwise ("" when nothing is there).
    static std::unique_ptr<FolderHandle> open(const QString& path, QString* problem = nullptr);
    std::unique_ptr<FolderHandle> openFolder(const QString& name, QString* problem = nullptr) const;

    QString path() const { return m_path; }
    QString filePath(const QString& name) const;

    std::vector<Entry> entries() const;
    std::optional<Entry> entry(const QString& name) const;

    // A new folder for the member alone; false when anything, a link too, is in the way.
    bool makeFolder(const QString& name) const;
    // A real file of the member's of at most `limit` bytes; a pipe is never waited on.
    Read read(const QString& name, qint64 limit) const;
    // Written whole beside `name` (for the member alone) and renamed over it.
    bool write(const QString& name, const QByteArray& bytes, QString* problem = nullptr) const;
    bool removeFile(const QString& name) const;   // a link goes itself
    bool removeFolder(const QString& name) const; // only when empty
    // A real folder with everything in it; a link (in it, or at `name`) goes itself.
    bool removeTree(const QString& name) const;
    bool moveInto(const QString& name, const FolderHandle& target, const QString& newName) const;

private:
    FolderHandle(QString path, int fd);
    bool removeTree(const QString& name, int depth) const;

    QString m_path;
    int m_fd = -1; // on systems without folder handles, unused: every call checks the path for links
};

} // namespace relquill

/*
 * Works on the entries of one folder without following links, in two implementations chosen by
 * Q_OS_UNIX. On Unix a handle owns a descriptor, and each operation names its entry relative to
 * it, so a changed path does not redirect the work. Elsewhere there is only the path, and the kind
 * of an entry is looked up before it is used. Handles come from open() and openFolder(), which
 * return null on refusal, and names pass isPlainName() before an operation acts on them. Deleting
 * a tree combines these operations recursively, with a depth limit.
 */
#include "platform/folder_handle.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <system_error>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QSaveFile>

#include <filesystem>
#include <fstream>
#endif

namespace relquill {

namespace {

constexpr int kDeepest = 16; // a tree deeper than this is nothing the program made

// Keeps a name inside its folder: "..", "a/b" and "a\b" are all refused. A null character is
// refused too, because the system calls take C strings and would see only the part before it.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(u'\0'));
}

QString temporaryName(const QString& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString suffix;
    // sizeof counts the terminating null, so bounded() gets 62 and picks an index from 0 to 61.
    // "a.txt" may become "a.txt.k3ZqP0".
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return name + QLatin1Char('.') + suffix; // never ends in the name's own suffix
}

void say(QString* problem, const QString& text) {
    if (problem)
        *problem = text;
}

} // namespace

// Takes over fd, which the destructor closes; -1 stands for no descriptor.
FolderHandle::FolderHandle(QString path, int fd)
    : m_path(std::move(path))
    , m_fd(fd) {}

// Only joins text and does not check the name. The Unix operations use the result to label a
// handle, not to reach a file.
QString FolderHandle::filePath(const QString& name) const {
    return m_path + QLatin1Char('/') + name;
}

#ifdef Q_OS_UNIX

namespace {

QString reason(int error) {
    return QString::fromStdString(std::generic_category().message(error));
}

QString openFailure(int error) {
    // O_NOFOLLOW refuses a link with ELOOP (EMLINK on some BSDs).
    if (error == ELOOP || error == EMLINK || error == ENOTDIR)
        return QStringLiteral("not a real folder (a link or a file)");
    // A missing folder gives an empty reason, so callers can tell "nothing there" from a refusal.
    // Failure itself shows in the null pointer, not in this text.
    return error == ENOENT ? QString() : reason(error);
}

FolderHandle::Entry entryOf(const QString& name, const struct stat& status) {
    FolderHandle::Entry entry;
    entry.name = name;
    // Callers take the status without following links or from an open descriptor, so a link ends
    // up as Other, not as the kind of its target.
    entry.kind = S_ISDIR(status.st_mode)   ? FolderHandle::Kind::Folder
                 : S_ISREG(status.st_mode) ? FolderHandle::Kind::File
                                           : FolderHandle::Kind::Other;
    entry.own = status.st_uid == ::getuid();
    entry.size = status.st_size;
#ifdef __APPLE__
    const struct timespec& time = status.st_mtimespec;
#else
    const struct timespec& time = status.st_mtim;
#endif
    // Widened before multiplying, so the product is computed in 64 bits even where time_t is
    // smaller. 2 s and 5 ns give 2000000005.
    entry.modified = qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
    return entry;
}

// O_DIRECTORY makes opening a file fail with ENOTDIR instead of succeeding, and O_CLOEXEC keeps
// the descriptor from programs started later.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

} // namespace

FolderHandle::~FolderHandle() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<FolderHandle> FolderHandle::open(const QString& given, QString* problem) {
    // Without a trailing "/", which would have a link at the end followed.
    const QString path = QDir::cleanPath(given);
    const int fd = ::open(QFile::encodeName(path).constData(), kFolderFlags);
    if (fd < 0) {
        say(problem, openFailure(errno));
        return nullptr;
    }
    // From here the handle owns fd, so the early return below closes it too.
    std::unique_ptr<FolderHandle> folder(new FolderHandle(path, fd));
    struct stat status {};
    // The owner is read from the open descriptor, not from the path, so the folder checked is the
    // very one that is held.
    if (::fstat(fd, &status) != 0 || status.st_uid != ::getuid()) {
        say(problem, QStringLiteral("belongs to another member"));
        return nullptr;
    }
    return folder;
}

std::unique_ptr<FolderHandle> FolderHandle::openFolder(const QString& name, QString* problem) const {
    if (!isPlainName(name)) {
        say(problem, QStringLiteral("not a plain name"));
        return nullptr;
    }
    // Resolved from the held folder: this still finds the right entry when the folder has been
    // renamed since and m_path is out of date.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(), kFolderFlags);
    if (fd < 0) {
        say(problem, openFailure(errno));
        return nullptr;
    }
    std::unique_ptr<FolderHandle> folder(new FolderHandle(filePath(name), fd));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::getuid()) {
        say(problem, QStringLiteral("belongs to another member"));
        return nullptr;
    }
    return folder;
}

// A folder that cannot be listed gives an empty list, just like one with nothing in it.
std::vector<FolderHandle::Entry> FolderHandle::entries() const {
    std::vector<Entry> found;
    // A handle of its own, so that the listing starts at the beginning whatever listed before.
    const int fd = ::openat(m_fd, ".", kFolderFlags);
    if (fd < 0)
        return found;
    // On success the stream takes over fd and closedir() closes both; only when fdopendir() fails
    // must fd be closed separately.
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return found;
    }
    while (const dirent* item = ::readdir(dir)) {
        const QString name = QFile::decodeName(item->d_name);
        if (name == QStringLiteral(".") || name == QStringLiteral(".."))
            continue;
        struct stat status {};
        // Uses the raw d_name, so the lookup does not depend on decoding the name and encoding it
        // back. An entry that vanished since readdir() is left out.
        if (::fstatat(m_fd, item->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
            found.push_back(entryOf(name, status));
    }
    ::closedir(dir);
    return found;
}

std::optional<FolderHandle::Entry> FolderHandle::entry(const QString& name) const {
    struct stat status {};
    if (!isPlainName(name) ||
        ::fstatat(m_fd, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return entryOf(name, status);
}

bool FolderHandle::makeFolder(const QString& name) const {
    // mkdirat() fails when the name is taken, even by a folder, so true means that this call made
    // it.
    return isPlainName(name) && ::mkdirat(m_fd, QFile::encodeName(name).constData(), 0700) == 0;
}

FolderHandle::Read FolderHandle::read(const QString& name, qint64 limit) const {
    Read result;
    if (!isPlainName(name)) {
        result.problem = QStringLiteral("not a plain name");
        return result;
    }
    // O_NONBLOCK lets the open return at once on a pipe without a writer; the check for a regular
    // file then turns the pipe away. O_NOCTTY keeps a terminal from becoming the program's
    // controlling one.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, since later calls may change errno.
        const int error = errno;
        result.problem = error == ELOOP || error == EMLINK ? QStringLiteral("a link") : reason(error);
        return result;
    }
    struct stat status {};
    // These checks look at the opened file, so swapping the name afterwards changes nothing. The
    // first that fails sets the problem, which also skips the read loop and leads straight to the
    // close.
    if (::fstat(fd, &status) != 0)
        result.problem = reason(errno);
    else if (!S_ISREG(status.st_mode))
        result.problem = QStringLiteral("not a regular file");
    else if (status.st_uid != ::getuid())
        result.problem = QStringLiteral("belongs to another member");
    else if (status.st_size > limit)
        result.problem = QStringLiteral("too large (%1 bytes, at most %2)").arg(status.st_size).arg(limit);
    // The size check above is only a first look, so the limit is applied again to each block. With
    // a limit of 10 and 8 bytes held, a block of 2 is taken and one of 3 is refused.
    while (result.problem.isEmpty()) {
        char buffer[65536];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result.problem = reason(errno);
        else if (got == 0)
            break;
        else if (result.bytes.size() + got > limit) // grew while it was read
            result.problem = QStringLiteral("too large (more than %1 bytes)").arg(limit);
        else
            result.bytes.append(buffer, got);
    }
    ::close(fd);
    // A failure halfway leaves no partial content for the caller to mistake for the file.
    if (!result.problem.isEmpty())
        result.bytes.clear();
    return result;
}

// The bytes go to a temporary file in the same folder, which takes the final name only once it is
// complete. Until the rename, a file already under that name stays as it was.
bool FolderHandle::write(const QString& name, const QByteArray& bytes, QString* problem) const {
    if (!isPlainName(name)) {
        say(problem, QStringLiteral("not a plain name"));
        return false;
    }
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = QFile::encodeName(temporaryName(name));
        // O_EXCL makes the open fail if the name exists, even as a link. Only that case is worth
        // another random name; other errors end the loop.
        fd =
            ::openat(m_fd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        say(problem, reason(errno));
        return false;
    }
    qint64 written = 0;
    int error = 0;
    // write() may take fewer bytes than offered: of 100 it may take 60, and the next turn offers
    // the other 40. After EINTR neither branch applies, and the same bytes are offered again.
    while (written < bytes.size() && !error) {
        const ssize_t put = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (put < 0 && errno != EINTR)
            error = errno;
        else if (put > 0)
            written += put;
    }
    // Flushed before the rename, so that the final name does not come to stand for data not yet
    // written out. fchmod() sets the mode whatever the umask took away at creation.
    if (!error && (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0))
        error = errno;
    // close() stands first in the condition so that it runs even after an earlier error. Its own
    // error counts only if there was none before.
    if (::close(fd) != 0 && !error)
        error = errno;
    // Replaces what has the name in one step; a link there is replaced itself and its target stays
    // untouched.
    if (!error && ::renameat(m_fd, temporary.constData(), m_fd, QFile::encodeName(name).constData()) != 0)
        error = errno;
    if (error) {
        ::unlinkat(m_fd, temporary.constData(), 0);
        say(problem, reason(error));
        return false;
    }
    return true;
}

bool FolderHandle::removeFile(const QString& name) const {
    return isPlainName(name) && ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0) == 0;
}

bool FolderHandle::removeFolder(const QString& name) const {
    // AT_REMOVEDIR accepts only an empty folder, and removeTree() relies on that to report
    // leftovers.
    return isPlainName(name) && ::unlinkat(m_fd, QFile::encodeName(name).constData(), AT_REMOVEDIR) == 0;
}

bool FolderHandle::removeTree(const QString& name, int depth) const {
    const std::optional<Entry> found = entry(name);
    if (!found)
        return false;
    if (found->kind != Kind::Folder)
        return removeFile(name);
    // The starting entry has depth 0, so folders at depths 0 to 15 are entered and one at 16 is
    // left alone. Its parents then cannot be removed either, and the whole call returns false,
    // although other entries may already be gone.
    if (depth >= kDeepest)
        return false;
    // Opened directly because openFolder() would turn down a folder with another owner. O_NOFOLLOW
    // still stops a link put here since entry() looked.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(), kFolderFlags);
    if (fd < 0)
        return false;
    const FolderHandle inner(filePath(name), fd); // the member's or not: it goes as asked
    // Single results are ignored: whatever stays behind keeps the folder from being empty, so
    // removeFolder() below fails for it.
    for (const Entry& item : inner.entries())
        inner.removeTree(item.name, depth + 1);
    return removeFolder(name);
}

// A file already at newName is replaced. A rename does not cross file systems, so a target on
// another one gives false.
bool FolderHandle::moveInto(const QString& name, const FolderHandle& target, const QString& newName) const {
    return isPlainName(name) && isPlainName(newName) &&
           ::renameat(m_fd, QFile::encodeName(name).constData(), target.m_fd,
                      QFile::encodeName(newName).constData()) == 0;
}

#else // no folder handles: each call checks the path for links first

namespace {

namespace fs = std::filesystem;

fs::path nativePath(const QString& path) {
    // Goes through UTF-16, so that names do not pass through an 8-bit code page and lose
    // characters.
    return fs::path(path.toStdU16String());
}

FolderHandle::Kind kindOf(const fs::file_status& status) {
    // The status comes from symlink_status(), which describes a link itself; a link is therefore
    // neither folder nor file here.
    if (status.type() == fs::file_type::directory)
        return FolderHandle::Kind::Folder;
    return status.type() == fs::file_type::regular ? FolderHandle::Kind::File : FolderHandle::Kind::Other;
}

} // namespace

FolderHandle::~FolderHandle() = default;

std::unique_ptr<FolderHandle> FolderHandle::open(const QString& given, QString* problem) {
    const QString path = QDir::cleanPath(given);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(nativePath(path), error);
    if (status.type() != fs::file_type::directory) {
        say(problem, fs::exists(status) ? QStringLiteral("not a real folder (a link or a file)") : QString());
        return nullptr;
    }
    return std::unique_ptr<FolderHandle>(new FolderHandle(path, -1));
}

std::unique_ptr<FolderHandle> FolderHandle::openFolder(const QString& name, QString* problem) const {
    if (!isPlainName(name)) {
        say(problem, QStringLiteral("not a plain name"));
        return nullptr;
    }
    // Checks the joined path anew, so a link under this name is refused just as in open().
    return open(filePath(name), problem);
}

std::vector<FolderHandle::Entry> FolderHandle::entries() const {
    std::vector<Entry> found;
    std::error_code error;
    // The error_code overloads report failures without throwing. An error during the listing ends
    // it, and the entries found so far are returned.
    for (fs::directory_iterator it(nativePath(m_path), error), end; !error && it != end;
         it.increment(error)) {
        if (std::optional<Entry> item =
                entry(QString::fromStdU16String(it->path().filename().generic_u16string())))
            found.push_back(std::move(*item));
    }
    return found;
}

std::optional<FolderHandle::Entry> FolderHandle::entry(const QString& name) const {
    std::error_code error;
    const fs::path path = nativePath(filePath(name));
    const fs::file_status status = fs::symlink_status(path, error);
    if (!isPlainName(name) || !fs::exists(status))
        return std::nullopt;
    Entry item;
    item.name = name;
    item.kind = kindOf(status);
    item.own = true;
    if (item.kind == Kind::File)
        item.size = qint64(fs::file_size(path, error));
    // Counted from the epoch of the library's file clock, which need not be 1970: use the values
    // to compare entries with each other, not as dates.
    item.modified = qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                               fs::last_write_time(path, error).time_since_epoch())
                               .count());
    return item;
}

bool FolderHandle::makeFolder(const QString& name) const {
    std::error_code error;
    // create_directory() gives false when a folder of that name exists already, matching mkdirat()
    // in the Unix half.
    return isPlainName(name) && fs::create_directory(nativePath(filePath(name)), error);
}

FolderHandle::Read FolderHandle::read(const QString& name, qint64 limit) const {
    Read result;
    const std::optional<Entry> item = entry(name);
    if (!item || item->kind != Kind::File) {
        result.problem = QStringLiteral("not a regular file");
        return result;
    }
    if (item->size > limit) {
        result.problem = QStringLiteral("too large (%1 bytes, at most %2)").arg(item->size).arg(limit);
        return result;
    }
    std::ifstream in(nativePath(filePath(name)), std::ios::binary);
    // One byte more than allowed, to notice a file that grew after entry() measured it: with a
    // limit of 100, receiving 101 bytes means too large, while 100 is still accepted.
    result.bytes.resize(limit + 1);
    in.read(result.bytes.data(), limit + 1);
    result.bytes.resize(qint64(in.gcount()));
    if (in.bad())
        result.problem = QStringLiteral("cannot be read");
    else if (result.bytes.size() > limit)
        result.problem = QStringLiteral("too large (more than %1 bytes)").arg(limit);
    if (!result.problem.isEmpty())
        result.bytes.clear();
    return result;
}

bool FolderHandle::write(const QString& name, const QByteArray& bytes, QString* problem) const {
    const std::optional<Entry> item = entry(name);
    // A link or a folder under the name is refused here, whereas the Unix half lets its rename
    // decide.
    if (!isPlainName(name) || (item && item->kind != Kind::File)) {
        say(problem, QStringLiteral("something else is in the way"));
        return false;
    }
    QSaveFile file(filePath(name));
    // The order matters: commit() runs only after all bytes were accepted, and it is what replaces
    // the old file. Without it QSaveFile drops its temporary file and the old content stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        say(problem, file.errorString());
        return false;
    }
    return true;
}

bool FolderHandle::removeFile(const QString& name) const {
    std::error_code error;
    const std::optional<Entry> item = entry(name);
    // fs::remove() would also delete an empty folder, so the kind is checked first to keep the two
    // remove methods apart.
    return item && item->kind != Kind::Folder && fs::remove(nativePath(filePath(name)), error);
}

bool FolderHandle::removeFolder(const QString& name) const {
    std::error_code error;
    const std::optional<Entry> item = entry(name);
    return item && item->kind == Kind::Folder && fs::remove(nativePath(filePath(name)), error);
}

bool FolderHandle::removeTree(const QString& name, int depth) const {
    const std::optional<Entry> item = entry(name);
    if (!item)
        return false;
    if (item->kind != Kind::Folder) {
        std::error_code error;
        return fs::remove(nativePath(filePath(name)), error); // a link or a junction goes itself
    }
    if (depth >= kDeepest)
        return false;
    const FolderHandle inner(filePath(name), -1);
    // As in the Unix half, single failures show up only through removeFolder(), which refuses a
    // folder that still holds something.
    for (const Entry& inside : inner.entries())
        inner.removeTree(inside.name, depth + 1);
    return removeFolder(name);
}

bool FolderHandle::moveInto(const QString& name, const FolderHandle& target, const QString& newName) const {
    std::error_code error;
    if (!isPlainName(name) || !isPlainName(newName) || !entry(name))
        return false;
    // Replaces an existing file at newName, as the Unix rename does.
    fs::rename(nativePath(filePath(name)), nativePath(target.filePath(newName)), error);
    return !error;
}

#endif

// Shared by both halves; it starts the depth count at 0 for whichever private removeTree() was
// built.
bool FolderHandle::removeTree(const QString& name) const {
    return removeTree(name, 0);
}

} // namespace relquill

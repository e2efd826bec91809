/*
 * Writes a whole file under a name that must be new, and takes it away again if writing or closing
 * fails. Opening and closing differ by platform; the flow in writeNewFile is shared and reads the
 * cause from errno.
 */
#include "shots/shot_files.h"

#include "core/write_all.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace relquill {

namespace {

#ifdef _WIN32
int openNew(const std::filesystem::path& path, bool) {
    int file = -1;
    // Without _O_BINARY each line-feed byte would be written as two bytes, which would spoil a
    // PNG.
    if (_wsopen_s(&file, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _SH_DENYRW,
                  _S_IREAD | _S_IWRITE) != 0)
        return -1;
    return file;
}

bool closeFile(int file) {
    return _close(file) == 0;
}
#else
int openNew(const std::filesystem::path& path, bool privateFile) {
    // O_EXCL alone refuses a link already (even one to nowhere); O_NOFOLLOW says so twice.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  privateFile ? 0600 : 0666);
}

bool closeFile(int file) {
    return ::close(file) == 0;
}
#endif

} // namespace

NewFile writeNewFile(const std::filesystem::path& path, std::string_view bytes, bool privateFile,
                     std::error_code* error) {
    const auto failedWith = [error](int code) {
        if (error)
            *error = {code, std::generic_category()};
        return NewFile::Failed;
    };
    const int file = openNew(path, privateFile);
    // A taken name is an outcome of its own, so `error` is left untouched for it.
    if (file < 0)
        return errno == EEXIST ? NewFile::Exists : failedWith(errno);
    const bool written = writeAll(file, bytes);
    // Saved at once, because closing the file may overwrite errno.
    const int writeError = errno;
    // Closing counts as part of writing, since some systems report a failed write only here.
    const bool closed = closeFile(file);
    if (closed && written)
        return NewFile::Written;
    const int cause = written ? errno : writeError;
    std::error_code ignored;
    std::filesystem::remove(path, ignored); // made above by this call, so ours
    return failedWith(cause);
}

} // namespace relquill

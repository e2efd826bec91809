#include "core/file_io.h"

#include "core/write_all.h"

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace relquill {

FileRead readStream(std::istream& in, std::uintmax_t limit) {
    FileRead result;
    // istream::read turns a failing read into badbit; reading through the stream buffer directly
    // (istreambuf_iterator) lets the buffer's exception escape instead.
    std::array<char, 64 * 1024> chunk{};
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (result.bytes.size() + got > limit) {
            result.bytes.clear();
            result.failure = ReadFailure::TooLarge;
            return result;
        }
        result.bytes.append(chunk.data(), got);
    }
    if (in.bad()) {
        result.bytes.clear();
        result.failure = ReadFailure::Unreadable;
    }
    return result;
}

FileRead readFile(const std::filesystem::path& path, std::uintmax_t limit) {
    namespace fs = std::filesystem;
    FileRead result;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found) {
        result.failure = ReadFailure::Missing; // a dangling link too
        return result;
    }
    if (status.type() == fs::file_type::none) {
        result.failure = ReadFailure::Unreadable; // the path itself cannot be looked at
        return result;
    }
    if (!fs::is_regular_file(status)) {
        result.failure = ReadFailure::NotAFile;
        return result;
    }
    // The size the system states is only a hint: kernel files state none, and a file may grow.
    const std::uintmax_t size = fs::file_size(path, error);
    if (!error && size > limit) {
        result.failure = ReadFailure::TooLarge;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.failure = ReadFailure::Unreadable;
        return result;
    }
    return readStream(in, limit);
}

std::string readFailureMessage(const std::filesystem::path& path, ReadFailure failure) {
    const char* reason = nullptr;
    switch (failure) {
    case ReadFailure::None:
        return {};
    case ReadFailure::Missing:
        reason = "нет такого файла";
        break;
    case ReadFailure::NotAFile:
        reason = "это не обычный файл";
        break;
    case ReadFailure::TooLarge:
        reason = "слишком большой";
        break;
    case ReadFailure::Unreadable:
        reason = "ошибка чтения";
        break;
    }
    std::string message = "не удалось прочитать ";
    message += pathToUtf8(path);
    message += ": ";
    message += reason;
    return message;
}

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    FileRead read = readFile(path);
    if (!read.ok())
        return std::nullopt;
    return std::move(read.bytes);
}

std::optional<std::uint64_t> allocatedBytes(const std::filesystem::path& path) {
#ifdef _WIN32
    (void)path; // NTFS keeps sparse files too, but a member's release seldom holds one there
    return std::nullopt;
#else
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    // st_blocks counts 512-byte units whatever the file system's block size.
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
#endif
}

namespace {

#ifndef _WIN32
std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Makes a rename in `folder` last through a power cut. The file is in place whatever this gives: a
// file system that cannot sync a folder is no reason to call the write failed.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Creates `temp` (only if nothing is there: `created` tells) with the bytes and `mode`, on the disk
// when it returns. `mode` empty: as the system creates files.
std::error_code writeTemp(const std::filesystem::path& temp, std::string_view bytes,
                          std::optional<std::filesystem::perms> mode, bool& created) {
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return lastError();
    created = true;
    struct stat fresh {};
    if (!mode && ::fstat(fd, &fresh) == 0)
        mode = static_cast<std::filesystem::perms>(fresh.st_mode & 07777);
    // Nobody else reads along while the bytes go in; the mode is set before the sync so that it lasts.
    const bool done =
        ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) &&
        ::fchmod(fd, static_cast<mode_t>(mode.value_or(std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_write))) == 0 &&
        ::fsync(fd) == 0;
    const std::error_code failure = done ? std::error_code() : lastError();
    if (::close(fd) != 0 && done)
        return lastError();
    return failure;
}
#else
std::error_code writeTemp(const std::filesystem::path& temp, std::string_view bytes,
                          std::optional<std::filesystem::perms> mode, bool& created) {
    namespace fs = std::filesystem;
    std::error_code error;
    created = true;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            return std::make_error_code(std::errc::io_error);
    }
    if (mode)
        fs::permissions(temp, *mode, error);
    return error;
}

void syncFolder(const std::filesystem::path&) {}
#endif

} // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, NewFileAccess access,
                         std::string* error) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path temp = path;
    temp += ".tmp" + std::to_string(stamp) + "-" + std::to_string(counter++);
    std::error_code code;
    // The target itself, not what a link points at: rename() replaces a link, so a link's target is
    // neither written nor asked for its permissions.
    const fs::file_status target = fs::symlink_status(path, code);
    std::optional<fs::perms> mode;
    if (fs::is_regular_file(target))
        mode = target.permissions();
    else if (access == NewFileAccess::OwnerOnly)
        mode = fs::perms::owner_read | fs::perms::owner_write;
    bool created = false;
    code = writeTemp(temp, bytes, mode, created);
    if (!code)
        fs::rename(temp, path, code);
    if (code) {
        if (error)
            *error = systemReason(code);
        std::error_code ignored;
        if (created)
            fs::remove(temp, ignored);
        return false;
    }
    syncFolder(path.parent_path());
    return true;
}

} // namespace relquill

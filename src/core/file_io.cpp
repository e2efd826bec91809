#include "core/file_io.h"

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace relquill {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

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
        reason = "no such file";
        break;
    case ReadFailure::NotAFile:
        reason = "not a regular file";
        break;
    case ReadFailure::TooLarge:
        reason = "too large";
        break;
    case ReadFailure::Unreadable:
        reason = "read failed";
        break;
    }
    return "cannot read " + pathToUtf8(path) + ": " + reason;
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

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, NewFileAccess access) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path temp = path;
    temp += ".tmp" + std::to_string(stamp) + "-" + std::to_string(counter++);
    std::error_code error;
    // The target itself, not what a link points at: rename() replaces a link, so a link's target is
    // neither written nor asked for its permissions.
    const fs::file_status target = fs::symlink_status(path, error);
    std::optional<fs::perms> mode;
    if (fs::is_regular_file(target))
        mode = target.permissions();
    else if (access == NewFileAccess::OwnerOnly)
        mode = fs::perms::owner_read | fs::perms::owner_write;
    const auto discard = [&temp] {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    };
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        if (!mode)
            mode = fs::status(temp, error).permissions();
        // Nobody else reads along while the bytes go in.
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, error);
        if (error)
            return discard();
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out)
            return discard();
    }
    fs::permissions(temp, *mode, error);
    if (error)
        return discard();
    fs::rename(temp, path, error);
    if (error)
        return discard();
    return true;
}

} // namespace relquill

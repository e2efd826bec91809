/*
 * Wraps one system file handle with reads that carry their own offset, in a Windows and a POSIX
 * version. Because no read depends on a shared file position, threads can read through the same
 * object, provided none opens or closes it meanwhile. Opening again closes the previous file
 * first, and the destructor closes the last one.
 */
#include "torrent/read_only_file.h"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace relquill {

ReadOnlyFile::~ReadOnlyFile() {
    close();
}

#ifdef _WIN32

bool ReadOnlyFile::open(const std::filesystem::path& file, std::error_code& error) {
    close();
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = std::error_code(static_cast<int>(GetLastError()), std::system_category());
        return false;
    }
    // Stored after the check, so INVALID_HANDLE_VALUE never gets into m_handle and null alone
    // means closed.
    m_handle = handle;
    return true;
}

void ReadOnlyFile::close() {
    if (m_handle)
        CloseHandle(m_handle);
    m_handle = nullptr;
}

bool ReadOnlyFile::isOpen() const {
    return m_handle != nullptr;
}

long long ReadOnlyFile::readAt(std::uint64_t offset, char* buffer, std::size_t size,
                               std::error_code& error) const {
    OVERLAPPED at{};
    // The offset is split into halves: 5 GiB is 0x140000000, giving OffsetHigh 1 and Offset
    // 0x40000000.
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    if (!ReadFile(m_handle, buffer, static_cast<DWORD>(size), &read, &at)) {
        const DWORD code = GetLastError();
        // With an explicit offset, Windows reports the end of the file as an error; here it
        // becomes the 0 that callers expect.
        if (code == ERROR_HANDLE_EOF)
            return 0;
        error = std::error_code(static_cast<int>(code), std::system_category());
        return -1;
    }
    return read;
}

#else

bool ReadOnlyFile::open(const std::filesystem::path& file, std::error_code& error) {
    close();
    // O_NOFOLLOW makes a link as the last path component fail with ELOOP, which PieceHasher
    // reports as a vanished file.
    m_fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    return true;
}

void ReadOnlyFile::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool ReadOnlyFile::isOpen() const {
    return m_fd >= 0;
}

long long ReadOnlyFile::readAt(std::uint64_t offset, char* buffer, std::size_t size,
                               std::error_code& error) const {
    for (;;) {
        const ssize_t read = ::pread(m_fd, buffer, size, static_cast<off_t>(offset));
        if (read >= 0)
            return read;
        // A signal that interrupts the read is no failure, so the same read is tried again.
        if (errno != EINTR) {
            error = std::error_code(errno, std::generic_category());
            return -1;
        }
    }
}

#endif

} // namespace relquill

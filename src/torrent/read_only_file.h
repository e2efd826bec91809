#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace relquill {

// A file opened for reading at any offset, from several threads at once.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // False, with the system's reason in `error`, when the file cannot be opened. A link is not opened.
    bool open(const std::filesystem::path& file, std::error_code& error);
    void close();
    bool isOpen() const;
    // Reads up to `size` bytes at `offset`; the count read (0 at the end of the file), or -1 with the
    // system's reason in `error`.
    long long readAt(std::uint64_t offset, char* buffer, std::size_t size, std::error_code& error) const;

private:
#ifdef _WIN32
    void* m_handle = nullptr;
#else
    int m_fd = -1;
#endif
};

} // namespace relquill

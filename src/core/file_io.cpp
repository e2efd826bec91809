#include "core/file_io.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <system_error>

namespace relquill {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::optional<std::string> readFileBytes(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes;
    const auto size = std::filesystem::file_size(path, error);
    if (!error)
        bytes.reserve(static_cast<std::size_t>(size));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, NewFileAccess access) {
    namespace fs = std::filesystem;
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path temp = path;
    temp += ".tmp" + std::to_string(stamp) + "-" + std::to_string(counter++);
    std::error_code error;
    const fs::file_status target = fs::status(path, error);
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

/*
 * Reads a saved secret through a separately loaded keychain module, so the tool itself does not
 * link to one. loadReader finds the module's C function, and readDesktopSecret calls it with a
 * buffer and a time limit. A missing module and a failed read both come back as nullopt.
 */
#include "cli/cli_secret.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <vector>

namespace relquill {

namespace {

using ReadSecret = int (*)(const char* service, const char* key, int timeoutMs, char* out, int size);

constexpr int kReadTimeoutMs = 5000;
constexpr int kLongestSecret = 64 * 1024;

#ifdef _WIN32
constexpr const char* kModuleFile = "relquill-keychain.dll";
#else
constexpr const char* kModuleFile = "relquill-keychain.so";
#endif

// The module's reading function; the module stays loaded to the end, as the program's modules do.
ReadSecret loadReader(const std::filesystem::path& executableFolder) {
    // A file that loads but lacks the function does not end the search; the next place is tried.
    for (const std::filesystem::path& file :
         {executableFolder / kModuleFile, executableFolder / ".." / "lib" / "relquill" / kModuleFile}) {
#ifdef _WIN32
        if (HMODULE module = LoadLibraryW(file.c_str()))
            if (auto read = reinterpret_cast<ReadSecret>(GetProcAddress(module, "relquill_keychain_read")))
                return read;
#else
        // RTLD_NOW makes a module with unresolved symbols fail here instead of during the call.
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (auto read = reinterpret_cast<ReadSecret>(dlsym(module, "relquill_keychain_read")))
                return read;
#endif
    }
    return nullptr;
}

} // namespace

std::optional<std::string> readDesktopSecret(const std::filesystem::path& executableFolder,
                                             const std::string& key) {
    const ReadSecret read = loadReader(executableFolder);
    if (!read)
        return std::nullopt;
    std::vector<char> secret(kLongestSecret);
    const int length = read("relquill", key.c_str(), kReadTimeoutMs, secret.data(), kLongestSecret);
    if (length < 0)
        return std::nullopt;
    // Built from the returned length, not up to a zero byte; a length of 0 gives an empty string,
    // which differs from nullopt.
    return std::string(secret.data(), static_cast<std::size_t>(length));
}

} // namespace relquill

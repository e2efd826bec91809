#pragma once

// Writing a whole buffer to a file, inline so that the libraries loaded as modules of their own (which
// link nothing of the program's) share it too.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string_view>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace relquill {

// Writes all of `bytes` to the open file `fd`, going on after a short write or a signal; false on an
// error (errno says which).
inline bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
#ifdef _WIN32
        const int written =
            _write(fd, bytes.data(), static_cast<unsigned int>(std::min<std::size_t>(bytes.size(), 1 << 30)));
#else
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
#endif
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace relquill

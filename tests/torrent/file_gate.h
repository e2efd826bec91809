#pragma once

// A file held shut: whoever opens it waits in open() until the test opens the gate, so work that reads
// the file can be stopped while it is certainly under way. The gate is a write lease, which the system
// breaks for an opener only once its holder gives it up (Linux; the holder is told by SIGIO, ignored
// while a gate is up).
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace relquill::test {

class FileGate {
public:
    explicit FileGate(const std::filesystem::path& file)
        : m_oldSigio(std::signal(SIGIO, SIG_IGN))
        , m_fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
        m_held = m_fd >= 0 && ::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
        EXPECT_TRUE(m_held) << file << ": no lease (is the file open elsewhere?)";
    }
    ~FileGate() {
        open();
        if (m_fd >= 0)
            ::close(m_fd);
        std::signal(SIGIO, m_oldSigio);
    }
    FileGate(const FileGate&) = delete;
    FileGate& operator=(const FileGate&) = delete;

    // Whether someone waits at the gate: the system then asks the holder to give the lease up.
    bool someoneWaits() const { return m_held && ::fcntl(m_fd, F_GETLEASE) != F_WRLCK; }

    // Lets whoever waits, and whoever comes later, open the file.
    void open() {
        if (m_held)
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
        m_held = false;
    }

private:
    void (*m_oldSigio)(int);
    int m_fd;
    bool m_held = false;
};

} // namespace relquill::test

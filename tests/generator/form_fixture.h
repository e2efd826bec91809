#pragma once

#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace relquill::test {

// A program folder in a temporary directory. Texts are given in UTF-8 and written as windows-1251
// bytes, as members' data files are; file names stay UTF-8.
class ProgramFolder {
public:
    ProgramFolder();
    std::filesystem::path path() const;
    std::string pathText() const;
    // Writes `text` (UTF-8) as windows-1251 to `relative`, creating folders.
    void writeText(const std::string& relative, const std::string& text) const;
    void writeBytes(const std::string& relative, const std::string& bytes) const;
    void makeFolder(const std::string& relative) const;

private:
    QTemporaryDir m_dir;
};

// Puts the current folder back after a test that lets a form move it.
struct CurrentFolderGuard {
    std::filesystem::path saved = std::filesystem::current_path();
    ~CurrentFolderGuard() { std::filesystem::current_path(saved); }
};

} // namespace relquill::test

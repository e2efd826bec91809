#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace relquill {

// What the member's folder was last given of each bundled file: the file's hash, by its path relative
// to the folder. Kept in the folder as kRecordName, one "HASH PATH" line each, so that a newer bundled
// version can tell a copy the member left alone from one the member changed.
class SeedRecord {
public:
    static constexpr const char* kRecordName = ".bundled-files";

    static SeedRecord read(const std::filesystem::path& folder);
    bool write(const std::filesystem::path& folder) const;

    std::optional<std::string> hashOf(const std::string& relativePath) const;
    void set(const std::string& relativePath, const std::string& hash) {
        std::string& kept = m_hashes[relativePath];
        m_changed = m_changed || kept != hash;
        kept = hash;
    }
    bool changed() const { return m_changed; }

    // A file's contents as the record keeps them (FNV-1a, 64 bits, in hex): enough to notice a change,
    // which is all it is for. Nothing when the file cannot be read.
    static std::optional<std::string> hashFile(const std::filesystem::path& path);

private:
    std::map<std::string, std::string> m_hashes;
    bool m_changed = false;
};

// One bundled file whose member's copy already exists. When the bundled file is not what was seeded
// before, it replaces a copy the member left alone, or goes beside a copy the member changed as
// NAME.new. Gives the relative path of the member's file when a NAME.new was written beside it (the
// member is told of it), and fills `failure` with the first error.
std::optional<std::string> upgradeSeededFile(const std::filesystem::path& bundledFile,
                                             const std::filesystem::path& memberFile,
                                             const std::string& relativePath, SeedRecord& record,
                                             std::string& failure);

} // namespace relquill

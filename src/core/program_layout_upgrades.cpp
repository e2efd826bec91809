/*
 * Settles what happens to a member's existing copy when the bundled file changes, by comparing
 * three hashes: the bundled file's, the member's copy's and the one recorded when the copy was
 * last given. upgradeSeededFile consults and updates a SeedRecord in memory only. The record
 * therefore has to be read from the folder before the files are gone through and written back
 * afterwards.
 */
#include "core/program_layout_upgrades.h"

#include "core/file_io.h"

#include <cstdint>
#include <sstream>

namespace relquill {

namespace fs = std::filesystem;

std::optional<std::string> SeedRecord::hashFile(const fs::path& path) {
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes)
        return std::nullopt;
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : *bytes) {
        // Without the cast, a byte from 0x80 up would be sign-extended where char is signed and
        // would flip the upper bits too, giving another hash on such platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    // Filled from the last digit backwards, so leading zeros stay and the text has 16 characters
    // whatever the hash; read() relies on that width.
    for (int i = 15; i >= 0; --i, hash >>= 4)
        text[static_cast<std::size_t>(i)] = kDigits[hash & 15];
    return text;
}

SeedRecord SeedRecord::read(const fs::path& folder) {
    SeedRecord record;
    const std::optional<std::string> text = readFileBytes(folder / kRecordName);
    if (!text)
        return record;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        // Only the first space splits the line, so a path may hold spaces itself. A line of
        // another shape is skipped, and its file then counts as never recorded.
        if (space == 16 && space + 1 < line.size())
            record.m_hashes[line.substr(space + 1)] = line.substr(0, space);
    }
    return record;
}

bool SeedRecord::write(const fs::path& folder) const {
    std::string text;
    for (const auto& [path, hash] : m_hashes)
        text += hash + ' ' + path + '\n';
    return writeFileAtomically(folder / kRecordName, text);
}

std::optional<std::string> SeedRecord::hashOf(const std::string& relativePath) const {
    const auto found = m_hashes.find(relativePath);
    if (found == m_hashes.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> upgradeSeededFile(const fs::path& bundledFile, const fs::path& memberFile,
                                             const std::string& relativePath, SeedRecord& record,
                                             std::string& failure) {
    const auto note = [&failure](const fs::path& path, const char* what) {
        if (failure.empty())
            failure = pathToUtf8(path) + ": " + what;
    };
    const std::optional<std::string> bundled = SeedRecord::hashFile(bundledFile);
    const std::optional<std::string> seeded = record.hashOf(relativePath);
    // Without a record `seeded` is empty, which differs from any hash, so the file goes on to the
    // comparison with the member's copy.
    if (!bundled || bundled == seeded)
        return std::nullopt; // nothing new
    const std::optional<std::string> member = SeedRecord::hashFile(memberFile);
    if (member == bundled) {
        record.set(relativePath, *bundled); // already the new version
        return std::nullopt;
    }
    const std::optional<std::string> bytes = readFileBytes(bundledFile);
    if (!bytes) {
        note(bundledFile, "не читается");
        return std::nullopt;
    }
    // Left as it was seeded: the newer version takes its place. Changed by the member (or of an
    // install that kept no record): the member's stays, the newer one goes beside it.
    const bool untouched = seeded && member == seeded;
    // A member's copy that cannot be read has no hash, so it counts as changed and is not
    // overwritten.
    fs::path target = memberFile;
    if (!untouched)
        target += ".new";
    if (std::string why; !writeFileAtomically(target, *bytes, &why)) {
        note(target, ("не записывается: " + why).c_str());
        return std::nullopt;
    }
    // Recorded only after the write succeeded, so a failed one is tried again at the next call.
    // After a NAME.new this also keeps the same version from being placed and reported again.
    record.set(relativePath, *bundled);
    if (untouched)
        return std::nullopt;
    return relativePath;
}

} // namespace relquill

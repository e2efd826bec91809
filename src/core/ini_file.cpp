#include "core/ini_file.h"

#include "core/file_io.h"
#include "core/ini_document.h"
#include "core/text.h"

#include <list>
#include <memory>
#include <mutex>

namespace relquill::ini {

namespace {

struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const std::filesystem::path& file) {
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    stamp.time = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    return stamp;
}

// A few recently read files, most recent first.
class DocumentCache {
public:
    std::shared_ptr<const IniDocument> get(const std::filesystem::path& file) {
        const auto stamp = stampOf(file);
        if (!stamp)
            return std::make_shared<IniDocument>();
        std::lock_guard lock(m_mutex);
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->file == file) {
                if (it->stamp == *stamp) {
                    m_entries.splice(m_entries.begin(), m_entries, it);
                    return it->document;
                }
                m_entries.erase(it);
                break;
            }
        }
        const auto bytes = readFileBytes(file);
        auto document =
            std::make_shared<const IniDocument>(IniDocument::parse(bytes ? *bytes : std::string()));
        m_entries.push_front({file, *stamp, document});
        if (m_entries.size() > kCapacity)
            m_entries.pop_back();
        return document;
    }

    void forget(const std::filesystem::path& file) {
        std::lock_guard lock(m_mutex);
        m_entries.remove_if([&](const Entry& entry) { return entry.file == file; });
    }

private:
    static constexpr std::size_t kCapacity = 16;
    struct Entry {
        std::filesystem::path file;
        FileStamp stamp;
        std::shared_ptr<const IniDocument> document;
    };
    std::mutex m_mutex;
    std::list<Entry> m_entries;
};

DocumentCache& cache() {
    static DocumentCache instance;
    return instance;
}

} // namespace

std::string readString(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    return cache().get(file)->readString(section, key);
}

std::string readWholeString(const std::filesystem::path& file, std::string_view section,
                            std::string_view key) {
    return cache().get(file)->readWholeString(section, key);
}

long long readInt(const std::filesystem::path& file, std::string_view section, std::string_view key,
                  long long fallback) {
    const auto document = cache().get(file);
    return document->hasKey(section, key) ? textToInt(document->readString(section, key)) : fallback;
}

bool hasKey(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    return cache().get(file)->hasKey(section, key);
}

std::vector<std::string> sectionNames(const std::filesystem::path& file) {
    return cache().get(file)->sectionNames();
}

bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value) {
    if (!IniDocument::isWritableSectionName(section) || !IniDocument::isWritableKeyName(key))
        return false; // before the file is touched: a refused name must not create it
    const auto bytes = readFileBytes(file);
    std::error_code error;
    if (!bytes && std::filesystem::exists(file, error))
        return false; // there but unreadable: never replace what we could not read
    IniDocument document = IniDocument::parse(bytes ? *bytes : std::string());
    if (!document.writeString(section, key, value))
        return false;
    cache().forget(file);
    return writeFileAtomically(file, document.serialize());
}

void forget(const std::filesystem::path& file) {
    cache().forget(file);
}

} // namespace relquill::ini

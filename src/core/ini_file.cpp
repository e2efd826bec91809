#include "core/ini_file.h"

#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/ini_document.h"
#include "core/text.h"

#include <list>
#include <memory>
#include <mutex>

namespace relquill::ini {

namespace {

// The desktop's profile functions also read a file saved as "Unicode": UTF-16LE behind the bytes FF FE.
// Such a file is parsed as the windows-1251 text it holds (a character windows-1251 lacks becomes "?")
// and written back in its own encoding, so that the editor that saved it still opens it as before.
// Any other file is windows-1251 as it stands; a UTF-8 byte order mark stays part of the first line.
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

struct IniBytes {
    std::string cp1251;
    bool utf16 = false;
};

IniBytes decodeIniFile(std::string bytes) {
    if (!bytes.starts_with(kUtf16Mark))
        return {std::move(bytes), false};
    std::string utf8;
    utf8.reserve(bytes.size());
    const auto unit = [&](std::size_t at) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[at]) |
                                     static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // An odd last byte is no character and is dropped.
    for (std::size_t at = kUtf16Mark.size(); at + 1 < bytes.size(); at += 2) {
        char32_t code = unit(at);
        if (code >= 0xD800 && code <= 0xDBFF && at + 3 < bytes.size() && unit(at + 2) >= 0xDC00 &&
            unit(at + 2) <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
            at += 2;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = U'?'; // half a pair
        }
        appendUtf8(utf8, code);
    }
    return {utf8ToCp1251(utf8), true};
}

std::string encodeIniFile(const std::string& cp1251, bool utf16) {
    if (!utf16)
        return cp1251;
    std::string out(kUtf16Mark);
    out.reserve(kUtf16Mark.size() + 2 * cp1251.size());
    for (char byte : cp1251) {
        const char32_t code = cp1251ToCodePoint(static_cast<unsigned char>(byte)); // always below U+10000
        out += static_cast<char>(code & 0xFF);
        out += static_cast<char>(code >> 8);
    }
    return out;
}

IniBytes readIniFile(const std::filesystem::path& file, bool& readable) {
    std::optional<std::string> bytes = readFileBytes(file);
    readable = bytes.has_value();
    return bytes ? decodeIniFile(std::move(*bytes)) : IniBytes{};
}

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
        bool readable = false;
        auto document =
            std::make_shared<const IniDocument>(IniDocument::parse(readIniFile(file, readable).cp1251));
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
                 std::string_view value, NewFileAccess access) {
    if (!IniDocument::isWritableSectionName(section) || !IniDocument::isWritableKeyName(key))
        return false; // before the file is touched: a refused name must not create it
    bool readable = false;
    const IniBytes bytes = readIniFile(file, readable);
    std::error_code error;
    if (!readable && std::filesystem::exists(file, error))
        return false; // there but unreadable: never replace what we could not read
    IniDocument document = IniDocument::parse(bytes.cp1251);
    if (!document.writeString(section, key, value))
        return false;
    cache().forget(file);
    return writeFileAtomically(file, encodeIniFile(document.serialize(), bytes.utf16), access);
}

void forget(const std::filesystem::path& file) {
    cache().forget(file);
}

} // namespace relquill::ini

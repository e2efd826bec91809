#include "torrent/torrent_content.h"

#include "core/file_io.h"
#include "core/ini_file.h"
#include "core/text_safety.h"
#include "media/media_format.h"

#include <algorithm>
#include <system_error>

namespace relquill {

namespace {

namespace fs = std::filesystem;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool globMatches(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string utf8Of(const fs::path& path) {
    const std::u8string text = path.generic_u8string();
    return {text.begin(), text.end()};
}

std::string failureText(const fs::path& path, const std::error_code& error) {
    return utf8Of(path) + ": " + error.message();
}

// Torrent order: path by path, each compared folder by folder in byte order.
bool torrentOrder(const ContentFile& a, const ContentFile& b) {
    return std::lexicographical_compare(
        a.file.begin(), a.file.end(), b.file.begin(), b.file.end(),
        [](const fs::path& x, const fs::path& y) { return utf8Of(x) < utf8Of(y); });
}

// "NAME: в имени перевод строки — …", naming the path as a terminal can show it.
std::string nameFailure(std::string_view path) {
    const std::string problem = torrentNameProblem(path);
    return problem.empty() ? std::string()
                           : terminalSafe(path) + ": " + problem +
                                 " — такое имя в торрент не записать, переименуйте файл или папку";
}

struct Walk {
    const std::vector<std::string>& leaveOut;
    TorrentContent& content;
    std::size_t entryLimit;
    std::size_t entries = 0;

    // False when the walk must stop (content.error says why).
    bool folder(const fs::path& dir, const std::string& relative) {
        std::error_code error;
        fs::directory_iterator it(dir, error);
        if (error) {
            content.error = failureText(dir, error);
            return false;
        }
        for (; it != fs::directory_iterator(); it.increment(error)) {
            if (++entries > entryLimit) {
                content.error = terminalSafe(content.name) + ": в папке больше " +
                                std::to_string(entryLimit) + " файлов и папок, торрент из такой не делается";
                return false;
            }
            if (!entry(*it, relative))
                return false;
        }
        if (error) {
            content.error = failureText(dir, error);
            return false;
        }
        return true;
    }

    bool entry(const fs::directory_entry& entry, const std::string& relative) {
        const std::string name = utf8Of(entry.path().filename());
        const std::string path = relative.empty() ? name : relative + "/" + name;
        std::error_code error;
        const fs::file_status status = entry.symlink_status(error);
        if (error) {
            content.error = failureText(entry.path(), error);
            return false;
        }
        if (fs::is_symlink(status)) {
            content.leftOut.push_back({path, LeftOut::Reason::SymbolicLink});
            return true;
        }
        if (matchesLeaveOut(name, leaveOut)) {
            content.leftOut.push_back({path, LeftOut::Reason::Junk});
            return true;
        }
        if (fs::is_directory(status))
            return folder(entry.path(), path);
        if (!fs::is_regular_file(status)) {
            content.leftOut.push_back({path, LeftOut::Reason::NotAFile});
            return true;
        }
        return file(entry.path(), path);
    }

    bool file(const fs::path& file, const std::string& path) {
        std::error_code error;
        const std::uint64_t size = fs::file_size(file, error);
        const fs::file_time_type modified = error ? fs::file_time_type{} : fs::last_write_time(file, error);
        if (error) {
            content.error = failureText(file, error);
            return false;
        }
        content.error = nameFailure(path);
        if (!content.error.empty())
            return false;
        const std::optional<std::uint64_t> allocated = allocatedBytes(file);
        if (allocated && *allocated < size / 2 && size - *allocated >= kSparseNoticeBytes)
            content.sparse.push_back({path.empty() ? content.name : path, size, *allocated});
        content.files.push_back({file, path, size, modified});
        content.totalSize += size;
        return true;
    }
};

// The holes of sparse files beyond the limit, naming the file with the most.
std::string sparseFailure(const std::vector<SparseFile>& sparse) {
    std::uint64_t holes = 0;
    const SparseFile* largest = nullptr;
    for (const SparseFile& file : sparse) {
        holes += file.size - file.allocated;
        if (!largest || file.size - file.allocated > largest->size - largest->allocated)
            largest = &file;
    }
    if (holes <= kSparseHoleLimit)
        return {};
    std::string text = terminalSafe(largest->path) + ": разреженный файл — " +
                       formatMediaSize(largest->size) + " по размеру, " +
                       formatMediaSize(largest->allocated) + " на диске";
    if (sparse.size() > 1)
        text += " (и ещё таких файлов: " + std::to_string(sparse.size() - 1) + ")";
    return text + ". Пропуски в нём читаются как нули; такой файл (скорее всего, не докачанный) в торрент не "
                  "берётся";
}

} // namespace

std::string torrentNameProblem(std::string_view name) {
    if (!isValidUtf8(name))
        return "имя не в UTF-8";
    if (name.find_first_of("\r\n") != std::string_view::npos)
        return "в имени перевод строки";
    if (terminalSafe(name) != name) // what a terminal would need escaped: a control character
        return "в имени управляющий символ";
    return {};
}

bool matchesLeaveOut(std::string_view name, const std::vector<std::string>& patterns) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return globMatches(name, pattern); });
}

std::vector<std::string> configuredLeaveOut(const std::filesystem::path& configFile) {
    return ini::hasKey(configFile, "torrent", "leaveout")
               ? leaveOutPatterns(ini::readString(configFile, "torrent", "leaveout"))
               : kDefaultLeaveOut;
}

std::vector<std::string> leaveOutPatterns(std::string_view setting) {
    std::vector<std::string> patterns;
    while (!setting.empty()) {
        const std::size_t end = std::min(setting.find(';'), setting.size());
        std::string_view pattern = setting.substr(0, end);
        setting.remove_prefix(std::min(end + 1, setting.size()));
        while (!pattern.empty() && (pattern.front() == ' ' || pattern.front() == '\t'))
            pattern.remove_prefix(1);
        while (!pattern.empty() && (pattern.back() == ' ' || pattern.back() == '\t'))
            pattern.remove_suffix(1);
        if (!pattern.empty())
            patterns.emplace_back(pattern);
    }
    return patterns;
}

TorrentContent findTorrentContent(const fs::path& given, const std::vector<std::string>& leaveOut,
                                  std::size_t entryLimit) {
    TorrentContent content;
    std::error_code error;
    const fs::path path = fs::absolute(given, error).lexically_normal();
    const fs::path named = path.has_filename() ? path : path.parent_path();
    content.name = utf8Of(named.filename());
    const fs::file_status status = fs::symlink_status(named, error);
    if (status.type() == fs::file_type::not_found) {
        content.error = utf8Of(given) + ": no such file or folder";
        return content;
    }
    if (error) {
        content.error = failureText(given, error);
        return content;
    }
    Walk walk{leaveOut, content, entryLimit};
    const std::string badName = nameFailure(content.name);
    if (fs::is_symlink(status)) {
        content.error = utf8Of(given) + ": a symbolic link (links are never followed)";
    } else if (!badName.empty()) {
        content.error = badName;
    } else if (fs::is_regular_file(status)) {
        content.singleFile = true;
        content.base = named.parent_path();
        walk.file(named, "");
    } else if (fs::is_directory(status)) {
        content.base = named;
        if (walk.folder(named, "") && content.files.empty())
            content.error = utf8Of(given) + ": the folder holds no file to share";
    } else {
        content.error = utf8Of(given) + ": not a regular file or folder";
    }
    if (content.error.empty() && content.totalSize == 0)
        content.error = utf8Of(given) + ": every file is empty, there is nothing to share";
    if (content.error.empty())
        content.error = sparseFailure(content.sparse);
    std::sort(content.files.begin(), content.files.end(), torrentOrder);
    std::sort(content.sparse.begin(), content.sparse.end(),
              [](const SparseFile& a, const SparseFile& b) { return a.path < b.path; });
    return content;
}

std::string leftOutReasonText(LeftOut::Reason reason) {
    switch (reason) {
    case LeftOut::Reason::SymbolicLink:
        return "symbolic link";
    case LeftOut::Reason::Junk:
        return "on the leave-out list";
    case LeftOut::Reason::NotAFile:
        return "not a regular file";
    }
    return {};
}

} // namespace relquill

/*
 * Keeps uploader files in one folder under the program folder and remembers the chosen one by name
 * in config.ini. Nothing is cached: each call looks at the disk again, so files added or removed
 * by hand are noticed. Reading goes from names() to chosen() to chosenUploader(), while keep()
 * checks a file, copies it in and then chooses it.
 */
#include "hosting/uploader_shelf.h"

#include "core/case_fold.h"
#include "core/file_io.h"
#include "core/ini_file.h"
#include "hosting/uploader_file.h"

#include <algorithm>
#include <system_error>

namespace relquill {

namespace {

constexpr std::uintmax_t kLargestUploaderFile = 256 * 1024;

bool isUploaderFile(const std::filesystem::path& file) {
    return equalsNoCase(file.extension().string(), ".sxcu");
}

} // namespace

UploaderShelf::UploaderShelf(std::filesystem::path programFolder)
    : m_programFolder(std::move(programFolder)) {}

std::filesystem::path UploaderShelf::folder() const {
    return m_programFolder / "uploaders";
}

// A folder that is missing or cannot be listed gives an empty list, not an error, and a failure
// midway ends the list early.
std::vector<std::string> UploaderShelf::names() const {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder(), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind;
        if (it->is_regular_file(kind) && isUploaderFile(it->path()))
            names.push_back(pathToUtf8(it->path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string UploaderShelf::chosen() const {
    const std::vector<std::string> kept = names();
    const std::string named = ini::readString(m_programFolder / "config.ini", "hosting", "uploader");
    // The configured name counts only if it is among the kept files, so a stale entry, or one that
    // holds a path, falls back to the first name.
    if (std::find(kept.begin(), kept.end(), named) != kept.end())
        return named;
    return kept.empty() ? std::string() : kept.front();
}

bool UploaderShelf::choose(const std::string& name) {
    return ini::writeString(m_programFolder / "config.ini", "hosting", "uploader", name);
}

std::string UploaderShelf::keep(const std::filesystem::path& file) {
    const FileRead read = readFile(file, kLargestUploaderFile);
    if (!read.ok())
        return readFailureMessage(file, read.failure);
    // The file is parsed before anything is written, so a refused one leaves the shelf and the
    // choice as they were.
    const UploaderRead uploader = readCustomUploader(read.bytes);
    if (!uploader.uploader)
        return pathToUtf8(file.filename()) + ": " + uploader.error;
    std::filesystem::path name = file.filename();
    // Without this suffix names() would not list the copy: my.json is kept as my.json.sxcu, while
    // my.SXCU stays as it is.
    if (!isUploaderFile(name))
        name += ".sxcu";
    std::error_code error;
    std::filesystem::create_directories(folder(), error);
    std::string why;
    if (!writeFileAtomically(folder() / name, read.bytes, NewFileAccess::OwnerOnly,
                             &why)) // it may hold a key
        return "не записать " + pathToUtf8(folder() / name) + ": " + why;
    choose(pathToUtf8(name));
    return {};
}

UploaderRead UploaderShelf::chosenUploader() const {
    const std::string name = chosen();
    UploaderRead none;
    if (name.empty()) {
        none.error = "нет загрузчика картинок: добавьте файл .sxcu своего хостинга";
        return none;
    }
    const std::filesystem::path file = folder() / pathFromUtf8(name);
    const FileRead read = readFile(file, kLargestUploaderFile);
    if (!read.ok()) {
        none.error = readFailureMessage(file, read.failure);
        return none;
    }
    // The kept copy is checked again at each use, since it may have been edited after keep()
    // accepted it.
    UploaderRead uploader = readCustomUploader(read.bytes);
    if (!uploader.uploader)
        uploader.error = name + ": " + uploader.error;
    return uploader;
}

} // namespace relquill

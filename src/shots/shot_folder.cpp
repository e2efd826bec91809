/*
 * Creates a run's private folder and later deletes it. Possible parents are tried in order, and
 * the first in which a new folder can be made wins. Creation never takes over an existing folder,
 * and the removal relies on that when it deletes the files it finds.
 */
#include "shots/shot_folder.h"

#include <cstdlib>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <stdlib.h> // mkdtemp
#endif

namespace relquill {

namespace {

constexpr char kPrefix[] = "relquill-shots-";

#ifdef _WIN32
// Without mkdtemp: random names until one is new (create_directory fails on a name that is taken);
// the member's own profile folder keeps others out.
std::filesystem::path madeUnder(const std::filesystem::path& parent) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = kPrefix;
        for (int i = 0; i < 6; ++i)
            name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
        std::error_code error;
        const std::filesystem::path folder = parent / name;
        // False without an error means the folder already existed, so another name is tried; a
        // real error ends the search under this parent.
        if (std::filesystem::create_directory(folder, error))
            return folder;
        if (error)
            return {};
    }
    return {};
}
#else
std::filesystem::path madeUnder(const std::filesystem::path& parent) {
    // mkdtemp writes the chosen letters over the X's in place, so the pattern must be a modifiable
    // string.
    std::string pattern = (parent / (std::string(kPrefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) // 0700, and only a name nothing held
        return {};
    return pattern;
}
#endif

std::vector<std::filesystem::path> candidates() {
    std::vector<std::filesystem::path> parents;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::filesystem::path folder(runtime);
        std::error_code error;
        // A relative path would depend on the working directory, so it is passed over.
        if (folder.is_absolute() && std::filesystem::is_directory(folder, error))
            parents.push_back(folder);
    }
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (!error)
        parents.push_back(temp);
    return parents;
}

} // namespace

std::filesystem::path makeShotFolder(const std::filesystem::path& parent) {
    // A given parent is the sole candidate: if it fails, there is no falling back to the others.
    for (const std::filesystem::path& candidate :
         parent.empty() ? candidates() : std::vector<std::filesystem::path>{parent}) {
        if (std::filesystem::path folder = madeUnder(candidate); !folder.empty())
            return folder;
    }
    return {};
}

void removeShotFolder(const std::filesystem::path& folder) {
    if (folder.empty())
        return;
    std::error_code error;
    // The names are gathered first and deleted afterwards, so that the folder does not change
    // while it is being walked.
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kindError;
        // is_directory follows links, so a link to a folder needs the second test to be gathered
        // as well.
        if (!it->is_directory(kindError) || it->is_symlink(kindError))
            files.push_back(it->path());
    }
    for (const std::filesystem::path& file : files)
        std::filesystem::remove(file, error); // unlinks a link itself
    // A subfolder was not gathered, so if there is one this fails and the folder stays.
    std::filesystem::remove(folder, error);   // only when empty
}

} // namespace relquill

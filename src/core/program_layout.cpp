#include "core/program_layout.h"

#include "core/file_io.h"
#include "core/program_layout_upgrades.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>
#include <thread>

namespace relquill {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCatalogue = "release/conf.ini";
// Copies are written here first; it lives inside the member's folder so that linking a finished copy
// into place never crosses file systems.
constexpr const char* kSeedingFolder = ".seeding";
constexpr int kCopyAttempts = 8; // each other start that begins meanwhile may clear one copy

std::string describe(const fs::path& path, const std::error_code& error) {
    return pathToUtf8(path) + ": " + error.message();
}

fs::path uniqueName(const fs::path& folder, const char* prefix) {
    thread_local std::mt19937_64 random{std::random_device{}() ^
                                        std::hash<std::thread::id>{}(std::this_thread::get_id())};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name = prefix;
    for (std::uint64_t bits = random(), i = 0; i < 16; ++i, bits >>= 4)
        name += kDigits[bits & 15];
    return folder / name;
}

bool present(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

// One missing file: a complete copy under a temporary name, then a hard link under the final name.
// Linking fails when the final name exists, so whatever got there first (the member's own file, or a
// copy by another start) stays. Another start may clear the temporary folder meanwhile: try again.
std::error_code copyIn(const fs::path& source, const fs::path& target, const fs::path& seeding) {
    std::error_code error;
    for (int attempt = 0; attempt < kCopyAttempts; ++attempt) {
        if (present(target))
            return {};
        fs::create_directories(seeding, error);
        const fs::path temp = uniqueName(seeding, "part-");
        if (!error)
            fs::copy_file(source, temp, error);
        if (!error) // the member may edit it, whatever the bundled file's mode
            fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                            error);
        if (!error) {
            fs::create_hard_link(temp, target, error);
            if (error && !present(target) && error != std::errc::no_such_file_or_directory) {
                // A file system without hard links: a rename, which could replace a file that
                // appeared a moment ago, so only after a last look.
                error.clear();
                fs::rename(temp, target, error);
            }
        }
        std::error_code ignored;
        fs::remove(temp, ignored);
        if (!error || present(target))
            return {};
    }
    return error;
}

// The probe lies in the folder itself under a name of its own: the temporary folder may be cleared
// by another start at any moment.
std::string writeProbe(const fs::path& folder) {
    std::error_code error;
    const fs::path probe = uniqueName(folder, ".probe-");
    // The stream keeps no reason of its own; errno holds the system's, as left by the failed call.
    errno = 0;
    std::ofstream out(probe, std::ios::binary);
    out << "relquill";
    out.close();
    if (!out) {
        const std::error_code reason(errno != 0 ? errno : EIO, std::generic_category());
        fs::remove(probe, error);
        return describe(folder, reason);
    }
    fs::remove(probe, error);
    return {};
}

fs::path sharedData(const fs::path& executableFolder) {
    return (executableFolder / "..").lexically_normal() / "share" / "relquill";
}

ProgramLayout portable(const fs::path& folder) {
    ProgramLayout layout;
    layout.programFolder = folder;
    layout.bundledData = folder;
    return layout;
}

} // namespace

bool ProgramLayout::hasData(const fs::path& folder) {
    std::error_code ignored;
    return fs::is_regular_file(folder / kCatalogue, ignored);
}

fs::path ProgramLayout::defaultDataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg);
    if (const char* home = std::getenv("HOME"); home && fs::path(home).is_absolute())
        return fs::path(home) / ".local" / "share";
    return {};
}

ProgramLayout ProgramLayout::locate(const fs::path& executableFolder, const fs::path& dataHome) {
    const fs::path bundled = sharedData(executableFolder);
    if (hasData(executableFolder) || !hasData(bundled))
        return portable(executableFolder);
    ProgramLayout layout;
    layout.kind = Kind::Installed;
    layout.bundledData = bundled;
    const fs::path own = dataHome / "relquill";
    layout.programFolder = !dataHome.empty() && hasData(own) ? own : bundled;
    return layout;
}

ProgramLayout ProgramLayout::prepare(const fs::path& executableFolder, const fs::path& dataHome) {
    ProgramLayout layout = locate(executableFolder, dataHome);
    if (layout.kind == Kind::Portable)
        return layout;
    layout.programFolder = layout.bundledData;
    layout.problem = Problem::FolderUnusable;
    if (!dataHome.is_absolute()) {
        layout.detail = "$XDG_DATA_HOME/relquill: " +
                        std::make_error_code(std::errc::no_such_file_or_directory).message();
        return layout;
    }
    const fs::path own = dataHome / "relquill";
    std::error_code error;
    fs::create_directories(own, error);
    if (error) {
        layout.detail = describe(own, error);
        return layout;
    }
    if (std::string failure = writeProbe(own); !failure.empty()) {
        layout.detail = std::move(failure);
        return layout;
    }
    layout.programFolder = own;
    SeedOutcome seeded = seedFolder(layout.bundledData, own);
    layout.detail = std::move(seeded.failure);
    layout.newerBeside = std::move(seeded.newerBeside);
    layout.problem = layout.detail.empty() ? Problem::None : Problem::Incomplete;
    return layout;
}

std::string ProgramLayout::problemText() const {
    switch (problem) {
    case Problem::None:
        return {};
    case Problem::FolderUnusable:
        return "Папку данных relquill не удалось создать или записать:\n" + detail +
               "\n\nrelquill работает с данными из " + pathToUtf8(programFolder) +
               ", но сохранить настройки и релизы в этот раз не сможет.";
    case Problem::Incomplete:
        return "Не все файлы данных удалось скопировать в " + pathToUtf8(programFolder) + ":\n" + detail +
               "\n\nНедостающие файлы будут скопированы при следующем запуске.";
    }
    return {};
}

std::string ProgramLayout::newerBesideText() const {
    if (newerBeside.empty())
        return {};
    std::string list;
    for (const std::string& name : newerBeside)
        list += "\n" + name;
    return "В новой версии relquill есть обновлённые файлы данных, которые вы изменяли у себя:" + list +
           "\n\nВаши файлы оставлены как есть; новые версии лежат рядом с ними, с окончанием .new, в " +
           pathToUtf8(programFolder) + ".";
}

SeedOutcome seedFolder(const fs::path& from, const fs::path& to) {
    const fs::path seeding = to / kSeedingFolder;
    std::error_code error;
    // Copies a start left behind when it was interrupted; one that another start is making right now
    // is simply made again by that start (copyIn tries again).
    fs::remove_all(seeding, error);

    SeedOutcome outcome;
    std::string& failure = outcome.failure;
    auto note = [&failure](const fs::path& path, const std::error_code& reason) {
        if (failure.empty())
            failure = describe(path, reason);
    };
    SeedRecord record = SeedRecord::read(to);
    fs::recursive_directory_iterator it(from, fs::directory_options::skip_permission_denied, error);
    if (error)
        note(from, error);
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path target = to / it->path().lexically_relative(from);
        std::error_code entryError;
        if (it->is_directory(entryError)) {
            fs::create_directories(target, entryError);
            if (entryError && !fs::is_directory(target))
                note(target, entryError);
        } else if (it->is_regular_file(entryError)) {
            const std::string relative = pathToUtf8(it->path().lexically_relative(from));
            if (present(target)) {
                if (auto beside = upgradeSeededFile(it->path(), target, relative, record, failure))
                    outcome.newerBeside.push_back(std::move(*beside));
            } else if (const std::error_code copyError = copyIn(it->path(), target, seeding)) {
                note(target, copyError);
            } else if (const auto hash = SeedRecord::hashFile(it->path())) {
                record.set(relative, *hash);
            }
        }
    }
    if (error)
        note(from, error);
    fs::remove(seeding, error); // only when empty: another start may be using it
    std::sort(outcome.newerBeside.begin(), outcome.newerBeside.end());
    if (record.changed() && !record.write(to))
        note(to / SeedRecord::kRecordName, std::make_error_code(std::errc::io_error));
    return outcome;
}

} // namespace relquill

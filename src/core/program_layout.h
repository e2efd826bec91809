#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace relquill {

// Where the program folder is. Portable: the data lies beside the executable, which is then the
// program folder (config.ini, curdir and relative data names all start there). Installed: the
// executable is in <prefix>/bin and the bundled data in <prefix>/share/relquill; the program folder
// is the member's own <data home>/relquill, completed from the bundled data at every start.
struct ProgramLayout {
    enum class Kind { Portable, Installed };
    enum class Problem {
        None,
        FolderUnusable, // the member's folder cannot be made or written: the bundled data is used
        Incomplete,     // some bundled files could not be copied into the member's folder
    };

    Kind kind = Kind::Portable;
    std::filesystem::path programFolder;
    std::filesystem::path bundledData; // equals programFolder when portable
    Problem problem = Problem::None;
    std::string detail; // the folder or file and the system's reason, for the member
    // Files of the member's folder that the member changed and that have a newer bundled version,
    // placed beside them as NAME.new at this start (relative paths, "/" between folders).
    std::vector<std::string> newerBeside;

    // Decides the layout from where the executable lies; `dataHome` is $XDG_DATA_HOME or its
    // default. Touches nothing: when installed, the program folder is the member's folder if it
    // already holds a catalogue, the bundled data otherwise (what relquill-cli reads).
    static ProgramLayout locate(const std::filesystem::path& executableFolder,
                                const std::filesystem::path& dataHome);
    // The same decision, and when installed the member's folder is created and completed with every
    // bundled file it lacks. A folder that cannot be used falls back to the bundled data.
    static ProgramLayout prepare(const std::filesystem::path& executableFolder,
                                 const std::filesystem::path& dataHome);

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    static std::filesystem::path defaultDataHome();
    // True when `folder` holds the data (its section catalogue).
    static bool hasData(const std::filesystem::path& folder);

    // The message box text that tells the member about the problem; empty without one.
    std::string problemText() const;
    // The message that tells the member, once, which files have newer bundled versions beside them;
    // empty when there are none.
    std::string newerBesideText() const;
};

// Copies every file of `from` that `to` lacks into `to`, keeping the folder structure. Each copy is
// written under a temporary name and then linked in under its final name, so nobody (another start
// seeding at the same moment included) sees a partial file, and an interrupted copy is completed by the
// next call. What was seeded is recorded in `to` (SeedRecord): a file of `from` that changed since
// replaces a copy in `to` that is still as seeded, and is placed beside one the member changed as
// NAME.new.
struct SeedOutcome {
    std::string failure; // the first failure, "" when none
    std::vector<std::string> newerBeside;
};
SeedOutcome seedFolder(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace relquill

/*
 * Exercises the choice of the folder the program works from and the copying of bundled data into
 * the member's own folder. ProgramLayout::prepare takes the executable's folder and the data home,
 * may write, and returns the layout; locate answers the same question without writing. The tests
 * build a throwaway Installed tree, alter it, run prepare, and compare the files on disk with the
 * returned kind, problem and list of newer files. One test races several prepare calls in threads,
 * another runs it in a forked child without root rights, so POSIX calls are needed.
 */
#include "core/file_io.h"
#include "core/program_layout.h"
#include "core/program_layout_upgrades.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using namespace relquill;
namespace fs = std::filesystem;

namespace {

// Owns a folder under the system's temporary path for as long as the object lives. The process id
// keeps test processes running side by side apart, and the counter keeps folders within one
// process apart.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        m_path = fs::temp_directory_path() /
                 ("relquill-layout-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::create_directories(m_path);
        // Open to everyone, so that a child running as another user can reach what lies below.
        fs::permissions(m_path, fs::perms::all);
    }
    ~TempFolder() {
        std::error_code ignored;
        // Tests take rights away below this folder, and a directory without owner rights could not
        // be emptied. The iterator names a directory before it descends into it, so the rights are
        // back in time. Errors go into a code because a destructor must not throw.
        for (auto it = fs::recursive_directory_iterator(m_path, ignored);
             it != fs::recursive_directory_iterator(); it.increment(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// Creates missing parent folders and replaces a file that is already there, which is how the tests
// edit a copy or bring out a newer bundled version. The stream is a temporary, so the bytes are
// written and the file closed before the call returns. Binary mode keeps \r\n as given.
void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::error_code error;
    const auto size = fs::file_size(file, error);
    // A file that cannot be opened or measured gives this marker instead of an exception, so a
    // comparison with the expected bytes fails and shows why.
    if (!in || error)
        return "<missing>";
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    return bytes;
}

// Every regular file below `folder`, by its relative name, with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    // Folders are not listed, so an empty folder left behind does not show up when two of these
    // maps are compared.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[pathToUtf8(entry.path().lexically_relative(folder))] = read(entry.path());
    return files;
}

// A small installed tree: <prefix>/bin (the executable's folder) and the bundled data in
// <prefix>/share/relquill, with a Cyrillic section folder and one larger file.
struct Installed {
    // Must stay the first member: the paths below are computed from it in order of declaration,
    // and own in turn needs dataHome.
    TempFolder root;
    fs::path bin = root.path() / "usr" / "bin";
    fs::path bundled = root.path() / "usr" / "share" / "relquill";
    fs::path dataHome = root.path() / "home" / ".local" / "share";
    fs::path own = dataHome / "relquill";

    // Only the executable's folder and the bundled data are made here. dataHome and own do not
    // exist yet, so a test starts as a fresh account unless it creates them itself.
    Installed() {
        fs::create_directories(bin);
        put(bundled / "release" / "conf.ini", "[Фильмы]\r\nDir=films\r\n");
        put(bundled / "release" / "films" / "null.ini", "[title]\r\nCaption=Название\r\n");
        put(bundled / "release" / "films" / "tpl" / "post.tpl", "[b]%title%[/b]");
        put(bundled / pathFromUtf8("release/Музыка/null.ini"), "[artist]\r\n");
        put(bundled / "help" / "index.htm", "<html></html>");
        put(bundled / "help.chm", std::string(1 << 21, 'c')); // 2 MB: copying it takes a while
    }
};

// Each row says where data lies and what must be chosen. With data in both places the layout is
// Portable, the program folder is bin, and the bundled data is left alone: no member's folder
// appears.
TEST(ProgramLayout, ChoosesFromWhereTheExecutableLies) {
    struct Case {
        const char* name;
        bool dataBeside;
        bool dataShared;
        ProgramLayout::Kind kind;
        bool inOwnFolder;
    };
    const Case cases[] = {
        {"data beside the executable", true, false, ProgramLayout::Kind::Portable, false},
        {"data in <prefix>/share/relquill", false, true, ProgramLayout::Kind::Installed, true},
        {"data in both places: beside wins", true, true, ProgramLayout::Kind::Portable, false},
        {"data nowhere: the executable's folder, as always", false, false, ProgramLayout::Kind::Portable,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each row, since an installed start creates the member's folder and the
        // next row checks whether it exists.
        Installed tree;
        if (!c.dataShared)
            fs::remove_all(tree.bundled);
        if (c.dataBeside)
            put(tree.bin / "release" / "conf.ini", "[Игры]\r\nDir=games\r\n");

        const ProgramLayout layout = ProgramLayout::prepare(tree.bin, tree.dataHome);
        EXPECT_EQ(layout.kind, c.kind);
        EXPECT_EQ(layout.problem, ProgramLayout::Problem::None) << layout.detail;
        EXPECT_EQ(layout.programFolder, c.inOwnFolder ? tree.own : tree.bin);
        EXPECT_EQ(fs::exists(tree.own), c.inOwnFolder) << "only an installed start makes the member's folder";
        // Asked after prepare on purpose: before it, an installed tree would still make locate
        // answer with the bundled folder.
        EXPECT_EQ(ProgramLayout::locate(tree.bin, tree.dataHome).programFolder, layout.programFolder);
    }
}

// The order of calls matters: the first locate must come before prepare, because its answer
// changes from the bundled folder to the member's once that folder has been made.
TEST(ProgramLayout, LocateReadsTheBundledDataUntilTheMembersFolderHasBeenMade) {
    Installed tree;
    const ProgramLayout before = ProgramLayout::locate(tree.bin, tree.dataHome);
    EXPECT_EQ(before.kind, ProgramLayout::Kind::Installed);
    EXPECT_EQ(before.programFolder, tree.bundled);
    EXPECT_FALSE(fs::exists(tree.own)) << "locate writes nothing";
    ProgramLayout::prepare(tree.bin, tree.dataHome);
    EXPECT_EQ(ProgramLayout::locate(tree.bin, tree.dataHome).programFolder, tree.own);
}

TEST(ProgramLayout, AFreshFolderGetsEveryBundledFileAndNothingElse) {
    Installed tree;
    // Set before prepare so that a copy which simply took over the permissions would be read-only,
    // which the last check of this test would notice.
    fs::permissions(tree.bundled / "release" / "conf.ini", fs::perms::owner_read | fs::perms::group_read);

    const ProgramLayout layout = ProgramLayout::prepare(tree.bin, tree.dataHome);
    ASSERT_EQ(layout.problem, ProgramLayout::Problem::None) << layout.detail;
    auto seeded = filesBelow(tree.own);
    // The record has no bundled counterpart, so it must leave the map before the two trees can be
    // equal; erase returning 1 also proves it was there.
    EXPECT_EQ(seeded.erase(SeedRecord::kRecordName), 1u) << "what was seeded is recorded";
    EXPECT_EQ(seeded, filesBelow(tree.bundled));
    EXPECT_TRUE(layout.newerBeside.empty());
    // The comparison of file maps would miss an empty folder, hence a check of its own.
    EXPECT_FALSE(fs::exists(tree.own / ".seeding")) << "no temporary folder is left behind";
    // The member edits the data: a copy of a read-only bundled file is writable by its owner.
    EXPECT_NE(fs::status(tree.own / "release" / "conf.ini").permissions() & fs::perms::owner_write,
              fs::perms::none);
}

// An interrupted start left some files, a half copy under a temporary name and no tpl folder; the
// member meanwhile changed the catalogue and added a section of their own.
TEST(ProgramLayout, APartlySeededFolderIsCompletedAndTheMembersFilesAreKept) {
    Installed tree;
    // No record exists in this folder yet. conf.ini and films/null.ini have bundled counterparts
    // with other bytes, so they will be reported; mine/null.ini and config.ini have none, so they
    // must only survive.
    put(tree.own / "release" / "conf.ini", "[Мой раздел]\r\nDir=mine\r\n");
    put(tree.own / "release" / "mine" / "null.ini", "[x]\r\n");
    put(tree.own / "release" / "films" / "null.ini", "changed by the member");
    put(tree.own / ".seeding" / "part-0123456789abcdef", "half a cop");
    put(tree.own / "config.ini", "[general]\r\nupdate_time=60000\r\n");

    // The second start runs on what the first one left. The files must read the same both times,
    // while the list of newer files goes from two names to none.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const ProgramLayout layout = ProgramLayout::prepare(tree.bin, tree.dataHome);
        ASSERT_EQ(layout.problem, ProgramLayout::Problem::None) << layout.detail;
        EXPECT_EQ(layout.programFolder, tree.own);
        EXPECT_EQ(read(tree.own / "release" / "conf.ini"), "[Мой раздел]\r\nDir=mine\r\n");
        EXPECT_EQ(read(tree.own / "release" / "films" / "null.ini"), "changed by the member");
        EXPECT_EQ(read(tree.own / "release" / "mine" / "null.ini"), "[x]\r\n");
        EXPECT_EQ(read(tree.own / "config.ini"), "[general]\r\nupdate_time=60000\r\n");
        EXPECT_EQ(read(tree.own / "release" / "films" / "tpl" / "post.tpl"), "[b]%title%[/b]");
        EXPECT_EQ(read(tree.own / pathFromUtf8("release/Музыка/null.ini")), "[artist]\r\n");
        EXPECT_EQ(read(tree.own / "help.chm"), read(tree.bundled / "help.chm"));
        EXPECT_FALSE(fs::exists(tree.own / ".seeding"));
        // Whether the member changed them or an older version seeded them cannot be told: the bundled
        // versions go beside them, and the member hears of it once.
        EXPECT_EQ(read(tree.own / "release" / "films" / "null.ini.new"), "[title]\r\nCaption=Название\r\n");
        const std::vector<std::string> told =
            start == 1 ? std::vector<std::string>{"release/conf.ini", "release/films/null.ini"}
                       : std::vector<std::string>{};
        EXPECT_EQ(layout.newerBeside, told);
    }
}

// Installed from version A; the member edits one file; version B changes that file and another one.
// The untouched file becomes B's, the edited one stays and gets B's beside it, the member is told once.
TEST(ProgramLayout, ANewerBundledFileReplacesAnUntouchedCopyAndGoesBesideAnEditedOne) {
    Installed tree;
    // This first start seeds the folder and records what it seeded. Without it a copy that differs
    // from the bundled file would be kept, as in the test before, and post.tpl would not be
    // replaced.
    ASSERT_EQ(ProgramLayout::prepare(tree.bin, tree.dataHome).problem, ProgramLayout::Problem::None);
    put(tree.own / "release" / "films" / "null.ini", "[title]\r\nCaption=Моё название\r\n");

    // Three cases in one update: null.ini differs from a copy the member has edited, post.tpl
    // differs from an untouched copy, and new.tpl has no copy at all. Only the first may be
    // reported; the other two end up under their own names.
    put(tree.bundled / "release" / "films" / "null.ini", "[title]\r\nCaption=Название\r\nMedia=1\r\n");
    put(tree.bundled / "release" / "films" / "tpl" / "post.tpl", "[b]%title%[/b] %media%");
    put(tree.bundled / "release" / "films" / "tpl" / "new.tpl", "[i]%title%[/i]");

    const ProgramLayout b = ProgramLayout::prepare(tree.bin, tree.dataHome);
    ASSERT_EQ(b.problem, ProgramLayout::Problem::None) << b.detail;
    EXPECT_EQ(read(tree.own / "release" / "films" / "tpl" / "post.tpl"), "[b]%title%[/b] %media%");
    EXPECT_EQ(read(tree.own / "release" / "films" / "tpl" / "new.tpl"), "[i]%title%[/i]");
    EXPECT_EQ(read(tree.own / "release" / "films" / "null.ini"), "[title]\r\nCaption=Моё название\r\n");
    EXPECT_EQ(read(tree.own / "release" / "films" / "null.ini.new"),
              "[title]\r\nCaption=Название\r\nMedia=1\r\n");
    EXPECT_FALSE(fs::exists(tree.own / "release" / "films" / "tpl" / "post.tpl.new"));
    EXPECT_EQ(b.newerBeside, (std::vector<std::string>{"release/films/null.ini"}));
    EXPECT_NE(b.newerBesideText().find("release/films/null.ini"), std::string::npos);
    EXPECT_NE(b.newerBesideText().find(".new"), std::string::npos);

    // Told once: the next start of B finds nothing new, and the member's file is still theirs.
    const ProgramLayout again = ProgramLayout::prepare(tree.bin, tree.dataHome);
    EXPECT_TRUE(again.newerBeside.empty());
    EXPECT_TRUE(again.newerBesideText().empty());
    EXPECT_EQ(read(tree.own / "release" / "films" / "null.ini"), "[title]\r\nCaption=Моё название\r\n");
}

// Several starts on a fresh account at the same moment: all of them succeed, and a file that exists
// under its final name is complete at every moment somebody looks.
TEST(ProgramLayout, StartsAtTheSameMomentNeverShowAPartialFile) {
    Installed tree;
    const std::map<std::string, std::string> bundled = filesBelow(tree.bundled);
    // Shared between threads, hence atomic: the test clears the flag to stop the watcher, and the
    // watcher counts.
    std::atomic<bool> seeding{true};
    std::atomic<int> partialSeen{0};
    std::thread watcher([&] {
        while (seeding) {
            for (const auto& [name, bytes] : bundled) {
                std::error_code absent;
                const auto size = fs::file_size(tree.own / pathFromUtf8(name), absent);
                // A name that does not exist yet is fine; one that exists with another size is a
                // partial file. For help.chm anything but 2097152 bytes counts.
                if (!absent && size != bytes.size())
                    ++partialSeen;
            }
        }
    });
    // Sized before the threads start and not resized afterwards, so each thread can write its
    // result into its own element without a lock.
    std::vector<ProgramLayout> layouts(3);
    std::vector<std::thread> starts;
    for (ProgramLayout& layout : layouts)
        starts.emplace_back([&] { layout = ProgramLayout::prepare(tree.bin, tree.dataHome); });
    for (std::thread& start : starts)
        start.join();
    // Cleared only after all starts have finished, so the watcher looks during the whole copying,
    // and before its join, which would otherwise wait forever.
    seeding = false;
    watcher.join();

    EXPECT_EQ(partialSeen, 0);
    for (const ProgramLayout& layout : layouts) {
        EXPECT_EQ(layout.problem, ProgramLayout::Problem::None) << layout.detail;
        EXPECT_EQ(layout.programFolder, tree.own);
        // A start may find files that another start has just put there; it must not take them for
        // files the member changed.
        EXPECT_TRUE(layout.newerBeside.empty()) << "another start's copy taken for the member's";
    }
    auto seeded = filesBelow(tree.own);
    seeded.erase(SeedRecord::kRecordName);
    EXPECT_EQ(seeded, bundled);
}

// Runs prepare() as the unprivileged user "nobody" in a child process (the tests may run as root,
// for whom no folder is read-only) and reports what it chose.
struct ChildResult {
    // Stays false unless the child ended normally and sent a complete report; the test then skips
    // instead of judging an empty result.
    bool ran = false;
    std::string folder, detail;
    ProgramLayout::Problem problem = ProgramLayout::Problem::None;
};

ChildResult prepareAsNobody(const fs::path& bin, const fs::path& dataHome) {
    // A pipe carries the report, because the child has its own copy of memory and nothing it
    // stores is visible to the parent.
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The group goes first: once the user id is given up, the process no longer has the right
        // to change its group. When the tests do not run as root, the child simply keeps its user.
        // It leaves through _exit, so exit handlers and buffered output inherited from the test
        // process are not run a second time.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(3);
        const ProgramLayout layout = ProgramLayout::prepare(bin, dataHome);
        // Three parts divided by newlines, with the detail last so that it may contain newlines
        // itself.
        const std::string report = std::to_string(static_cast<int>(layout.problem)) + "\n" +
                                   pathToUtf8(layout.programFolder) + "\n" + layout.detail;
        const bool written = ::write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        ::_exit(written ? 0 : 4);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    // read returns 0 only when no write end is open any more, so the parent has closed its own
    // copy first; otherwise this loop would not end. Reading comes before waitpid so that a child
    // waiting on a full pipe can finish.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ChildResult result;
    // Covers a child stopped by a signal as well as exit codes 3, rights not given up, and 4,
    // report not fully written.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return result;
    // For the report 1\n/a\nno the newlines are at 1 and 4: the folder is the 4 - 1 - 1 = 2
    // characters from position 2, and the detail starts at 5.
    const auto first = report.find('\n'), second = report.find('\n', first + 1);
    result.ran = first != std::string::npos && second != std::string::npos;
    if (result.ran) {
        result.problem = static_cast<ProgramLayout::Problem>(std::stoi(report.substr(0, first)));
        result.folder = report.substr(first + 1, second - first - 1);
        result.detail = report.substr(second + 1);
    }
    return result;
}

TEST(ProgramLayout, AFolderThatCannotBeWrittenFallsBackToTheBundledData) {
    Installed tree;
    // The data home exists but nobody may write in it, its owner included, so the test also works
    // when the child keeps the user who made the folder.
    fs::create_directories(tree.dataHome);
    fs::permissions(tree.dataHome, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);

    const ChildResult result = prepareAsNobody(tree.bin, tree.dataHome);
    if (!result.ran)
        GTEST_SKIP() << "cannot run a child as an unprivileged user here";
    EXPECT_EQ(result.problem, ProgramLayout::Problem::FolderUnusable);
    EXPECT_EQ(result.folder, pathToUtf8(tree.bundled));
    EXPECT_NE(result.detail.find(pathToUtf8(tree.own)), std::string::npos) << result.detail;
    // The reason is looked up through the library, so the check does not depend on how the system
    // words it.
    EXPECT_NE(result.detail.find(std::make_error_code(std::errc::permission_denied).message()),
              std::string::npos)
        << result.detail;
    EXPECT_FALSE(fs::exists(tree.own));
}

// Also for root: the data home is a file, or the member's folder is one.
TEST(ProgramLayout, AFolderThatCannotBeMadeFallsBackToTheBundledData) {
    for (const bool homeIsFile : {true, false}) {
        SCOPED_TRACE(homeIsFile ? "data home is a file" : "the member's folder is a file");
        Installed tree;
        // A file in the way stops even root, which missing rights would not. In the first round it
        // takes the place of the data home, in the second that of relquill inside it.
        put(homeIsFile ? tree.dataHome : tree.own, "not a folder");

        const ProgramLayout layout = ProgramLayout::prepare(tree.bin, tree.dataHome);
        EXPECT_EQ(layout.kind, ProgramLayout::Kind::Installed);
        EXPECT_EQ(layout.problem, ProgramLayout::Problem::FolderUnusable);
        EXPECT_EQ(layout.programFolder, tree.bundled);
        EXPECT_NE(layout.detail.find(pathToUtf8(tree.own)), std::string::npos) << layout.detail;
        const std::string text = layout.problemText();
        EXPECT_NE(text.find(layout.detail), std::string::npos) << text;
        EXPECT_NE(text.find("сохранить настройки и релизы"), std::string::npos) << text;
        // The obstacle belongs to the member, so the fallback must leave it as it was and not
        // clear it away.
        EXPECT_EQ(read(homeIsFile ? tree.dataHome : tree.own), "not a folder");
    }
}

// A file where the data has a folder: what can be copied is, the member hears what could not.
TEST(ProgramLayout, AFileThatCannotBeCopiedIsReportedAndTheRestIsSeeded) {
    Installed tree;
    // The bundled release/films is a folder, so null.ini and the tpl folder below it have nowhere
    // to go. Unlike an unusable folder, this keeps the member's folder as the program folder and
    // reports Incomplete.
    put(tree.own / "release" / "films", "the member's file, not a folder");

    const ProgramLayout layout = ProgramLayout::prepare(tree.bin, tree.dataHome);
    EXPECT_EQ(layout.problem, ProgramLayout::Problem::Incomplete);
    EXPECT_EQ(layout.programFolder, tree.own);
    EXPECT_NE(layout.detail.find("films"), std::string::npos) << layout.detail;
    EXPECT_NE(layout.problemText().find(layout.detail), std::string::npos);
    EXPECT_EQ(read(tree.own / "release" / "films"), "the member's file, not a folder");
    EXPECT_EQ(read(tree.own / "release" / "conf.ini"), read(tree.bundled / "release" / "conf.ini"));
    EXPECT_EQ(read(tree.own / "help.chm"), read(tree.bundled / "help.chm"));
}

} // namespace

// Where screenshot files go: each made new, never through what lies there already, and the window's
// pictures in a new folder of the member's own for each run.
#include "shots/shot_files.h"
#include "shots/shot_folder.h"
#include "variable_guard.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace relquill {
namespace {

namespace fs = std::filesystem;

// Exercises writeNewFile, makeShotFolder and removeShotFolder on a real temporary folder, which
// the fixture makes afresh for each test. A test first lays out files, folders and symbolic links,
// then calls the function, and then looks both at its result and at what the neighbouring files
// hold afterwards. Links are judged through symlink_status where the link itself matters and not
// its target. The test of run folders also steers TMPDIR and XDG_RUNTIME_DIR through guards that
// put the former values back at the end of their scope.
std::string readAll(const fs::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

// The mask keeps the setuid, setgid and sticky bits too, so equality with owner_all also says that
// none of those is set.
fs::perms permissionsOf(const fs::path& path) {
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

struct ShotFiles : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(temp.isValid()); }
    fs::path path(const std::string& name) const { return fs::path(temp.path().toStdString()) / name; }
    void write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before the next line reads it.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    QTemporaryDir temp;
};

TEST_F(ShotFiles, ANewFileIsNeverWrittenThroughWhatHoldsItsName) {
    write("secret", "the member's own");
    fs::permissions(path("secret"), fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(path("folder"));
    write("older.png", "older picture");
    fs::create_symlink(path("secret"), path("link.png"));
    // The target does not exist: an open that creates and follows links would make it, which the
    // check of "made-through-link" below would catch.
    fs::create_symlink(path("made-through-link"), path("dangling.png"));
    const struct {
        const char* name;
        NewFile result;
    } cases[] = {
        {"new.png", NewFile::Written},  {"link.png", NewFile::Exists}, {"dangling.png", NewFile::Exists},
        {"older.png", NewFile::Exists}, {"folder", NewFile::Exists},   {"missing/new.png", NewFile::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name held by anything at all gives Exists, while a parent that is missing gives Failed
        // and is not made on the way.
        EXPECT_EQ(writeNewFile(path(c.name), "PNG bytes", true), c.result);
    }
    EXPECT_EQ(readAll(path("new.png")), "PNG bytes");
    EXPECT_EQ(permissionsOf(path("new.png")), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readAll(path("secret")), "the member's own");
    EXPECT_EQ(permissionsOf(path("secret")), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(fs::symlink_status(path("made-through-link"))));
    EXPECT_TRUE(fs::is_symlink(path("link.png")));
    EXPECT_EQ(readAll(path("older.png")), "older picture");
    EXPECT_FALSE(fs::exists(path("missing")));

    // Not private: as the member's umask says.
    const mode_t umaskNow = ::umask(022);
    // EXPECT and not ASSERT: a failed ASSERT would leave the test before the umask, which the
    // whole process shares, is put back.
    EXPECT_EQ(writeNewFile(path("shared.png"), "PNG bytes", false), NewFile::Written);
    ::umask(umaskNow);
    // 0666 less the umask 022 is 0644.
    EXPECT_EQ(permissionsOf(path("shared.png")), fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read | fs::perms::others_read);
}

TEST_F(ShotFiles, EachRunHasANewFolderOfItsOwnWhereTheRuntimeFolderIsUsable) {
    fs::create_directories(path("runtime"));
    fs::create_directories(path("tmp"));
    write("file", "");
    // What a run before used, planted by someone else: a shared name pointing at another folder.
    fs::create_directories(path("elsewhere"));
    fs::create_directory_symlink(path("elsewhere"), path("tmp/relquill-shots"));
    fs::create_directory_symlink(path("elsewhere"), path("runtime/relquill-shots"));
    const test::VariableGuard tmp("TMPDIR", path("tmp").string());
    const struct {
        const char* name;
        std::optional<std::string> runtime;
        const char* parent;
    } cases[] = {
        {"runtime folder", path("runtime").string(), "runtime"},
        {"none", std::nullopt, "tmp"},
        {"empty", "", "tmp"},
        {"missing", path("missing").string(), "tmp"},
        {"a file", path("file").string(), "tmp"},
        {"relative", "runtime", "tmp"},
    };
    // Only the first row names a usable folder. Unset, empty, missing, not a folder and relative
    // values all fall back to TMPDIR.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside the loop, so each row's value is undone before the next is set. nullopt unsets
        // the variable, while "" leaves it set but empty.
        const test::VariableGuard runtime("XDG_RUNTIME_DIR", c.runtime);
        const fs::path first = makeShotFolder();
        const fs::path second = makeShotFolder();
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(first.parent_path(), path(c.parent));
        // Both folders exist at this point, so the second call had to find another name than the
        // first.
        EXPECT_NE(first, second);
        for (const fs::path& folder : {first, second}) {
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
            EXPECT_EQ(permissionsOf(folder), fs::perms::owner_all);
            EXPECT_TRUE(fs::is_empty(folder));
            EXPECT_TRUE(folder.filename().string().starts_with("relquill-shots-"));
            removeShotFolder(folder);
            EXPECT_FALSE(fs::exists(folder));
        }
    }
    EXPECT_TRUE(fs::is_empty(path("elsewhere")));
    // Failure comes back as an empty path, which a caller must check before writing into it.
    EXPECT_EQ(makeShotFolder(path("missing")), fs::path()) << "a folder that cannot be made is said";
}

TEST_F(ShotFiles, RemovingARunsFolderTakesItsPicturesButNothingALinkPointsTo) {
    write("outside.png", "not the run's");
    const fs::path folder = makeShotFolder(path(""));
    ASSERT_FALSE(folder.empty());
    ASSERT_EQ(writeNewFile(folder / "Фильм 00-00-01.png", "PNG", true), NewFile::Written);
    // Removal has to delete this link as an entry of the folder, without opening or deleting its
    // target.
    fs::create_symlink(path("outside.png"), folder / "link.png");
    removeShotFolder(folder);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder)));
    EXPECT_EQ(readAll(path("outside.png")), "not the run's");
    removeShotFolder({}); // no run: nothing to do
    // The folder is already gone here, so removing it twice must do no harm.
    removeShotFolder(folder);
}

} // namespace
} // namespace relquill

/*
 * Reads, replaces and measures real files in a scratch folder: plain files, links, a pipe, devices
 * and a sparse file. The table tests first lay out the folder, then run each row through one call
 * and compare both the outcome and what is left on disk. A failed read has to come with empty
 * bytes, and a failed write with an unchanged target. Folder entries are counted after the atomic
 * writes, since a stray temporary file would show nowhere else.
 */
#include "core/file_io.h"

#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace relquill;
namespace fs = std::filesystem;
using relquill::test::TempFolder;

namespace {

// The stream is a temporary: it is flushed and closed when the statement ends, so the next line
// can already read the file. Older content is truncated.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Shared section packs and release files may hold links to anything; no read may throw or hang.
TEST(FileRead, EveryKindOfPathGivesBytesOrAFailure) {
    TempFolder folder;
    writeBytes(folder.file("table.tbl"), "[b];<b>\r\n");
    // Eleven bytes, read below with limits of 11 and 10: the limit itself is still allowed, one
    // byte more is not.
    writeBytes(folder.file("eleven"), "01234567890");
    fs::create_directory(folder.file("folder"));
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0600), 0); // opening it for reading would wait
    fs::create_symlink(folder.file("table.tbl"), folder.file("link"));
    fs::create_symlink(folder.file("nothing"), folder.file("dangling"));
    fs::create_symlink("/proc/self/mem", folder.file("mem"));         // every read fails
    fs::create_symlink("/proc/self/pagemap", folder.file("pagemap")); // states no size, never ends
    fs::create_symlink("/dev/zero", folder.file("zero"));

    struct Case {
        const char* name;
        // The most bytes the read may return, inclusive.
        std::uintmax_t limit;
        ReadFailure failure;
        // Empty for each failure: a read that stops halfway hands out no partial bytes.
        const char* bytes;
    };
    // The two /proc entries count as regular files, so a check of the file type lets them through
    // and only reading shows the trouble. As pagemap states no size, the limit has to be applied
    // to the bytes that really arrive; 1 << 20 keeps that row to about 1 MiB.
    const Case cases[] = {
        {"table.tbl", kLargestDataFile, ReadFailure::None, "[b];<b>\r\n"},
        {"link", kLargestDataFile, ReadFailure::None, "[b];<b>\r\n"},
        {"eleven", 11, ReadFailure::None, "01234567890"},
        {"eleven", 10, ReadFailure::TooLarge, ""},
        {"missing", kLargestDataFile, ReadFailure::Missing, ""},
        {"dangling", kLargestDataFile, ReadFailure::Missing, ""},
        {"folder", kLargestDataFile, ReadFailure::NotAFile, ""},
        {"pipe", kLargestDataFile, ReadFailure::NotAFile, ""},
        {"zero", kLargestDataFile, ReadFailure::NotAFile, ""},
        {"mem", kLargestDataFile, ReadFailure::Unreadable, ""},
        {"pagemap", 1 << 20, ReadFailure::TooLarge, ""},
    };
    for (const Case& c : cases) {
        const FileRead read = readFile(folder.file(c.name), c.limit);
        EXPECT_EQ(read.failure, c.failure) << c.name;
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
        // readFileBytes is called without a limit, so the rows with a limit of their own cannot be
        // compared: "eleven" is too large only for the 10 given in its row.
        if (c.limit == kLargestDataFile) {
            EXPECT_EQ(readFileBytes(folder.file(c.name)).has_value(), c.failure == ReadFailure::None)
                << c.name;
        }
        // Success gives an empty message; a failure has to name the path, while its wording is
        // left open here.
        const std::string message = readFailureMessage(folder.file(c.name), c.failure);
        if (c.failure == ReadFailure::None)
            EXPECT_EQ(message, "") << c.name;
        else
            EXPECT_NE(message.find(pathToUtf8(folder.file(c.name))), std::string::npos) << message;
    }
}

TEST(FileRead, StreamsAreBoundedToo) {
    std::istringstream small("abc");
    EXPECT_EQ(readStream(small).bytes, "abc");
    // One byte over the limit of 99. The bytes already taken from the stream must be dropped, not
    // returned cut short.
    std::istringstream large(std::string(100, 'x'));
    const FileRead read = readStream(large, 99);
    EXPECT_EQ(read.failure, ReadFailure::TooLarge);
    EXPECT_TRUE(read.bytes.empty());
}

// lstat looks at the link itself, so a link left in place cannot pass with its target's mode. The
// mask 07777 drops the file type and keeps the permission, set-id and sticky bits.
unsigned modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// A replaced file keeps its permissions; a link in the target's place is replaced by a file of its
// own, whatever the link points at, which keeps its bytes and its permissions.
TEST(AtomicWrite, TakesThePermissionsOfTheFileItReplacesNeverOfALinksTarget) {
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this is 0644, what a plainly created file gets.
    const unsigned created = 0666 & ~mask;
    TempFolder folder;
    writeBytes(folder.file("shared.sh"), "#!/bin/sh\n");
    // The execute bits make a mode copied through a link visible: no row expects 0755.
    fs::permissions(folder.file("shared.sh"), static_cast<fs::perms>(0755));
    fs::create_directory(folder.file("folder"));

    struct Case {
        const char* name;
        // Counts only where no regular file stands yet: "kept private" asks for OwnerOnly and
        // still stays 0640.
        NewFileAccess access;
        unsigned mode;
    };
    const Case cases[] = {
        {"kept", NewFileAccess::Default, 0640},
        {"kept private", NewFileAccess::OwnerOnly, 0640},
        {"new", NewFileAccess::Default, created},
        {"new private", NewFileAccess::OwnerOnly, 0600},
        {"link to a program", NewFileAccess::Default, created},
        {"private link to a program", NewFileAccess::OwnerOnly, 0600},
        {"dangling link", NewFileAccess::Default, created},
        {"link to a folder", NewFileAccess::Default, created},
    };
    writeBytes(folder.file("kept"), "old");
    fs::permissions(folder.file("kept"), static_cast<fs::perms>(0640));
    writeBytes(folder.file("kept private"), "old");
    fs::permissions(folder.file("kept private"), static_cast<fs::perms>(0640));
    fs::create_symlink(folder.file("shared.sh"), folder.file("link to a program"));
    fs::create_symlink(folder.file("shared.sh"), folder.file("private link to a program"));
    fs::create_symlink(folder.file("nothing"), folder.file("dangling link"));
    fs::create_directory_symlink(folder.file("folder"), folder.file("link to a folder"));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileAtomically(folder.file(c.name), "new", c.access));
        // symlink_status does not follow links, so a link that survived the write fails here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.file(c.name))));
        EXPECT_EQ(readFile(folder.file(c.name)).bytes, "new");
        EXPECT_EQ(modeOf(folder.file(c.name)), c.mode);
    }
    EXPECT_EQ(readFile(folder.file("shared.sh")).bytes, "#!/bin/sh\n");
    EXPECT_EQ(modeOf(folder.file("shared.sh")), 0755u);
    EXPECT_FALSE(fs::exists(folder.file("nothing")));
    EXPECT_TRUE(fs::is_empty(folder.file("folder")));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path()))
        ++entries;
    // Eight rows, each leaving one entry, plus shared.sh and the folder: ten in all.
    EXPECT_EQ(entries, std::size(cases) + 2) << "a temporary file was left behind";
}

// A failed write names the system's reason, so the member learns whether the disk is full or a folder
// is missing; the target stays as it was and no temporary file is left beside it.
TEST(FileWrite, AFailedWriteSaysTheSystemsReasonAndLeavesNothingBehind) {
    TempFolder folder;
    writeBytes(folder.file("plain"), "a file");
    // The entry inside keeps this folder from being empty, so its survival can be checked after
    // the failed write.
    fs::create_directories(folder.file("full") / "inside");
    const struct {
        fs::path target;
        const char* reason;
    } cases[] = {
        {folder.file("missing") / "x.torrent", "нет такого файла или папки"},
        {folder.file("plain") / "x.torrent", "часть пути — не папка"},
        {folder.file("full"), "на этом месте папка"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        // Filled beforehand, so a failure that sets no reason is noticed.
        std::string why = "untouched";
        EXPECT_FALSE(writeFileAtomically(c.target, "new", &why));
        EXPECT_EQ(why, c.reason);
    }
    EXPECT_EQ(readFile(folder.file("plain")).bytes, "a file");
    EXPECT_TRUE(fs::exists(folder.file("full") / "inside"));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path()))
        ++entries;
    // Only "plain" and "full"; the "missing" folder must not have been created on the way.
    EXPECT_EQ(entries, 2u) << "a temporary file was left behind";

    std::string why;
    EXPECT_TRUE(writeFileAtomically(folder.file("plain"), "new", &why));
    EXPECT_EQ(why, "");
    EXPECT_EQ(readFile(folder.file("plain")).bytes, "new");
}

// The codes come from both the generic and the system category, as errno values and library errors
// do; the wording must not depend on which. An empty code means no error and gives an empty
// reason.
TEST(FileWrite, TheUsualReasonsAreWordedForTheMember) {
    EXPECT_EQ(systemReason(std::make_error_code(std::errc::no_space_on_device)), "нет места на диске");
    EXPECT_EQ(systemReason(std::error_code(EACCES, std::system_category())), "нет доступа");
    EXPECT_EQ(systemReason(std::error_code(EROFS, std::generic_category())), "диск только для чтения");
    // Anything else as the system words it, never an empty reason.
    EXPECT_EQ(systemReason(std::make_error_code(std::errc::protocol_error)),
              std::make_error_code(std::errc::protocol_error).message());
    EXPECT_EQ(systemReason({}), "");
}

TEST(AllocatedBytes, ASparseFileTakesFarLessThanItsSize) {
    TempFolder folder;
    writeBytes(folder.file("full"), std::string(64 * 1024, 'x'));
    writeBytes(folder.file("sparse"), "x");
    // Growing the file leaves a hole: its size becomes 1 GiB while only the one written byte needs
    // storage, hence the bound of 1 MiB below.
    fs::resize_file(folder.file("sparse"), std::uint64_t{1} << 30);
    fs::create_symlink(folder.file("full"), folder.file("link"));
    ASSERT_TRUE(allocatedBytes(folder.file("full")).has_value());
    EXPECT_GE(*allocatedBytes(folder.file("full")), 64u * 1024);
    EXPECT_LT(*allocatedBytes(folder.file("sparse")), 1u << 20);
    EXPECT_LT(*allocatedBytes(folder.file("link")), 64u * 1024) << "the link was followed";
    EXPECT_FALSE(allocatedBytes(folder.file("missing")).has_value());
}

} // namespace

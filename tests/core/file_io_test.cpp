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

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// Shared section packs and release files may hold links to anything; no read may throw or hang.
TEST(FileRead, EveryKindOfPathGivesBytesOrAFailure) {
    TempFolder folder;
    writeBytes(folder.file("table.tbl"), "[b];<b>\r\n");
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
        std::uintmax_t limit;
        ReadFailure failure;
        const char* bytes;
    };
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
        if (c.limit == kLargestDataFile) {
            EXPECT_EQ(readFileBytes(folder.file(c.name)).has_value(), c.failure == ReadFailure::None)
                << c.name;
        }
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
    std::istringstream large(std::string(100, 'x'));
    const FileRead read = readStream(large, 99);
    EXPECT_EQ(read.failure, ReadFailure::TooLarge);
    EXPECT_TRUE(read.bytes.empty());
}

} // namespace

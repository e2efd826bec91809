#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/ini_document.h"
#include "core/ini_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

using namespace relquill;
namespace fs = std::filesystem;
using relquill::test::TempFolder;

namespace {

void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string get(const fs::path& file) {
    return readFileBytes(file).value_or("<missing>");
}

} // namespace

TEST(IniDocument, ReadRules) {
    const auto doc = IniDocument::parse(utf8ToCp1251("; comment\r\n"
                                                     "[Net]\r\n"
                                                     "  UserName =  Вася  \r\n"
                                                     "quoted=\"  a b \"\n"
                                                     "single='x'\r"
                                                     "half=\"x\r\n"
                                                     "dup=first\r\n"
                                                     "dup=second\r\n"
                                                     " [ Фильмы ] \r\n"
                                                     "Dir=films\r\n"
                                                     "[net]\r\n"
                                                     "other=hidden\r\n"
                                                     "[Empty]"));
    const struct {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"net", "username", "Вася"}, {"NET", " USERNAME ", "Вася"}, {"net", "quoted", "  a b "},
        {"net", "single", "x"},      {"net", "half", "\"x"},        {"net", "dup", "first"},
        {"фильмы", "dir", "films"},  {"net", "other", ""},          {"missing", "x", ""},
        {"net", "missing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc.readString(c.section, c.key), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"Net", "Фильмы", "Empty"}));
}

TEST(IniDocument, LongValuesAreCutAt2047Characters) {
    const std::string longValue(3000, 'x');
    const auto doc = IniDocument::parse("[a]\r\nk=" + longValue + "\r\n");
    EXPECT_EQ(doc.readString("a", "k").size(), 2047u);
    EXPECT_EQ(doc.readWholeString("a", "k"), longValue);
}

TEST(IniDocument, WriteChangesOnlyItsLine) {
    auto doc = IniDocument::parse("; keep me\r\n[general]\r\nupdate_time=20000\r\n\r\n[net]\nusername=a\n");
    doc.writeString("General", "UPDATE_TIME", "60000");
    doc.writeString("general", "autoconnect", "1");
    doc.writeString("new", "key", "v\r\nx");
    EXPECT_EQ(doc.serialize(), "; keep me\r\n[general]\r\nUPDATE_TIME=60000\r\nautoconnect=1\r\n\r\n"
                               "[net]\r\nusername=a\r\n[new]\r\nkey=vx\r\n");
}

// A name comes from data members pass around: written out it must read back as that name and as
// nothing else, so a name that could not is refused and the document stays as it was.
TEST(IniDocument, NamesThatWouldNotReadBackAreRefused) {
    const std::string original = "[net]\r\nusername=a\r\n";
    const struct {
        std::string section;
        std::string key;
    } refused[] = {
        {"net", "x\r\n[general]\r\nautoconnect"}, // would add a section and a key nobody wrote
        {"net", "x\rautoconnect"},
        {"net", "x\nautoconnect"},
        {"net", std::string("user\0name", 9)},
        {"net\r\n[general", "autoconnect"},
        {"net\n", "k"},
        {std::string("n\0t", 3), "k"},
        {"a]b", "k"},         // the header would end at the first "]"
        {"net", "a=b"},       // the key line would split at the first "="
        {"net", "[general]"}, // a key line that reads as a header
        {"net", " ;note"},    // ... or as a comment
        {"net", ""},          // nothing to read back
        {"net", " \t "},
        {"", "k"},
        {"  ", "k"},
        {"net", "日本"},   // windows-1251 lacks it: it would be written as another name, "??"
        {"\xFF\xFE", "k"}, // not UTF-8
    };
    for (const auto& c : refused) {
        auto doc = IniDocument::parse(original);
        EXPECT_FALSE(doc.writeString(c.section, c.key, "1")) << c.section << "/" << c.key;
        EXPECT_EQ(doc.serialize(), original) << c.section << "/" << c.key;
    }
}

TEST(IniDocument, UnusualNamesReadBackAsWritten) {
    const struct {
        const char* section;
        const char* key;
    } accepted[] = {
        {"[net", "k"},         {";net", "k"},  {"net", "a]"},    {"net", "a;b"},
        {"Фильмы ёЁ", "Ключ"}, {"a b", "c d"}, {"net", "\"q\""}, {"=", "k"},
    };
    for (const auto& c : accepted) {
        auto doc = IniDocument::parse("[net]\r\nusername=a\r\n");
        ASSERT_TRUE(doc.writeString(c.section, c.key, "value")) << c.section << "/" << c.key;
        const auto again = IniDocument::parse(doc.serialize());
        EXPECT_EQ(again.serialize(), doc.serialize()) << c.section << "/" << c.key;
        EXPECT_EQ(again.readString(c.section, c.key), "value") << c.section << "/" << c.key;
        EXPECT_EQ(again.readString("net", "username"), "a") << c.section << "/" << c.key;
        auto expected = std::vector<std::string>{"net"};
        if (std::string(c.section) != "net")
            expected.push_back(c.section);
        EXPECT_EQ(again.sectionNames(), expected) << c.section << "/" << c.key;
    }
}

TEST(IniFile, MissingFileReadsEmptyAndWriteCreatesIt) {
    TempFolder folder;
    const auto file = folder.file("config.ini");
    EXPECT_EQ(ini::readString(file, "net", "username"), "");
    EXPECT_EQ(ini::readInt(file, "general", "update_time", 20000), 20000);
    EXPECT_TRUE(ini::writeString(file, "net", "username", "Пётр"));
    EXPECT_EQ(get(file), "[net]\r\nusername=\xCF\xB8\xF2\xF0\r\n");
    EXPECT_EQ(ini::readString(file, "NET", "USERNAME"), "Пётр");
    // The cache notices a change made behind its back.
    put(file, "[net]\r\nusername=other one\r\n");
    EXPECT_EQ(ini::readString(file, "net", "username"), "other one");
}

TEST(IniFile, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root can write into read-only folders";
    TempFolder folder;
    const auto file = folder.file("config.ini");
    put(file, "[general]\r\nautoconnect=0\r\n");
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(ini::writeString(file, "general", "autoconnect", "1"));
    EXPECT_EQ(get(file), "[general]\r\nautoconnect=0\r\n");
}

TEST(IniFile, ARefusedNameTouchesNoFile) {
    TempFolder folder;
    const auto file = folder.file("config.ini");
    EXPECT_FALSE(ini::writeString(file, "net", "a\r\nb", "c"));
    EXPECT_FALSE(fs::exists(file));
    put(file, "[net]\r\nusername=a\r\n");
    EXPECT_FALSE(ini::writeString(file, "net]\r\n[x", "b", "c"));
    EXPECT_EQ(get(file), "[net]\r\nusername=a\r\n");
}

TEST(IniFile, AWriteThatFailsLeavesNoHalfFile) {
    TempFolder folder;
    const auto target = folder.file("sub"); // a folder stands where the file should go
    fs::create_directories(target / "x");
    EXPECT_FALSE(ini::writeString(target, "a", "b", "c"));
    EXPECT_TRUE(fs::is_directory(target));
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "sub");
}

TEST(IniFile, GarbageAndLargeFilesNeverCrash) {
    TempFolder folder;
    const auto file = folder.file("garbage.ini");
    std::mt19937 random(7);
    std::string bytes(5 * 1024 * 1024, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(random());
    bytes += "\n[ok]\nkey=value"; // no final line break
    put(file, bytes);
    EXPECT_EQ(ini::readString(file, "ok", "key"), "value");
    EXPECT_FALSE(ini::sectionNames(file).empty());
    EXPECT_TRUE(ini::writeString(file, "ok", "key", "new"));
    EXPECT_EQ(ini::readString(file, "ok", "key"), "new");
}

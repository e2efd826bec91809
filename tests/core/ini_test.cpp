/*
 * Checks the settings format at two levels: IniDocument parses and serializes bytes in memory, and
 * the ini functions apply the same rules to files on disk. Text goes in as UTF-8 and is stored as
 * windows-1251, or as UTF-16LE where the file already was. Most tests write, then look at the raw
 * bytes and read the value again, so that a mistake shared by reader and writer still shows. The
 * file tests also cover the cache, permissions and writes that cannot succeed.
 */
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/ini_document.h"
#include "core/ini_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace relquill;
namespace fs = std::filesystem;
using relquill::test::TempFolder;

namespace {

// Writes the bytes directly, past the ini functions, so the cache hears nothing of the change.
void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A read that fails becomes a text no test expects, so the comparison fails with a readable
// message.
std::string get(const fs::path& file) {
    return readFileBytes(file).value_or("<missing>");
}

// Runs `body` in this process, or, when the tests run as root, in a child process that has dropped
// to the user "nobody". Returns what `body` returns (0-2), or 3 when the privileges could not be dropped.
int asUnprivileged(const std::function<int()>& body) {
    // Permission bits do not hold root back, but they do bind any other user, who can run the body
    // directly.
    if (::geteuid() != 0)
        return body();
    // Looked up before the fork, so the child has only to switch over.
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return 3;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // The child works on a copy of the memory: a failed EXPECT inside the body would be lost with
    // it, and only the returned number reaches the parent. Files on disk are shared.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: changing groups takes root's rights, so the user is given up last.
        // The final check makes sure that root is really gone.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            ::_exit(3);
        ::_exit(body());
    }
    int status = 0;
    // A child killed by a signal has no exit status and also counts as 3, so a crash cannot pass
    // for a result of the body.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 3;
    return WEXITSTATUS(status);
}

// UTF-8 text as UTF-16LE bytes behind the FF FE mark, as an editor saves a file as "Unicode".
std::string utf16File(std::string_view utf8) {
    std::string out = "\xFF\xFE";
    // The loop has no step of its own: decodeUtf8 moves `at` past the character it reads.
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code = decodeUtf8(utf8, at);
        // Low byte first: Ф, U+0424, becomes 24 04.
        const auto unit = [&](char32_t u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        };
        // Beyond U+FFFF a character takes two units. For 🎵, U+1F3B5, the rest is 0xF3B5: its upper
        // bits, 0x3C, give D83C and its lower ten, 0x3B5, give DFB5.
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
    }
    return out;
}

} // namespace

TEST(IniDocument, ReadRules) {
    // The text mixes CRLF, a lone LF and a lone CR, and each ends a line. Names are trimmed and
    // compared without case; of two equal keys or sections the first wins, so "other" under the
    // second [net] cannot be reached. One matching pair of quotes is removed and the spaces inside
    // it stay, while a single quote is part of the value.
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
    // Names keep the case of the file, the repeated [net] is listed once, and [Empty] counts
    // although nothing follows it, not even a line break.
    EXPECT_EQ(doc.sectionNames(), (std::vector<std::string>{"Net", "Фильмы", "Empty"}));
}

TEST(IniDocument, LongValuesAreCutAt2047Characters) {
    // 3000 characters are well past the cut: readString returns the first 2047, readWholeString
    // all of them.
    const std::string longValue(3000, 'x');
    const auto doc = IniDocument::parse("[a]\r\nk=" + longValue + "\r\n");
    EXPECT_EQ(doc.readString("a", "k").size(), 2047u);
    EXPECT_EQ(doc.readWholeString("a", "k"), longValue);
}

TEST(IniDocument, WriteChangesOnlyItsLine) {
    auto doc = IniDocument::parse("; keep me\r\n[general]\r\nupdate_time=20000\r\n\r\n[net]\nusername=a\n");
    // The section is found without regard to case and its header stays as it was, but the key line
    // takes the spelling of the call.
    doc.writeString("General", "UPDATE_TIME", "60000");
    // A new key goes behind the section's last key line, ahead of the blank line that separates it
    // from [net].
    doc.writeString("general", "autoconnect", "1");
    // Line breaks are dropped from a value, so "v\r\nx" is stored as "vx" and cannot start a line
    // of its own.
    doc.writeString("new", "key", "v\r\nx");
    // The LF endings of [net] come out as CRLF: the text of the other lines is kept, their line
    // endings are made alike.
    EXPECT_EQ(doc.serialize(), "; keep me\r\n[general]\r\nUPDATE_TIME=60000\r\nautoconnect=1\r\n\r\n"
                               "[net]\r\nusername=a\r\n[new]\r\nkey=vx\r\n");
}

// A name comes from data members pass around: written out it must read back as that name and as
// nothing else, so a name that could not is refused and the document stays as it was.
TEST(IniDocument, NamesThatWouldNotReadBackAreRefused) {
    const std::string original = "[net]\r\nusername=a\r\n";
    const struct {
        // std::string with a stated length, because a C string would end at the zero byte:
        // "user\0name" is 4 + 1 + 4 = 9 characters.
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
        // Parsed afresh for each row, so one name that slipped through cannot change the next
        // comparison.
        auto doc = IniDocument::parse(original);
        EXPECT_FALSE(doc.writeString(c.section, c.key, "1")) << c.section << "/" << c.key;
        EXPECT_EQ(doc.serialize(), original) << c.section << "/" << c.key;
    }
}

TEST(IniDocument, UnusualNamesReadBackAsWritten) {
    // These only look like syntax. "[net" is written as "[[net]", which ends at its first "]" and
    // gives the name back; ";net" stands behind a bracket and so is no comment; "a]" and "a;b" do
    // not start with a special character; quotes are removed from values, not from keys.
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
        // Parsing and serializing again must change nothing, or a file would drift with each save.
        EXPECT_EQ(again.serialize(), doc.serialize()) << c.section << "/" << c.key;
        EXPECT_EQ(again.readString(c.section, c.key), "value") << c.section << "/" << c.key;
        EXPECT_EQ(again.readString("net", "username"), "a") << c.section << "/" << c.key;
        // A section not yet there is added behind [net]; for the rows that use "net" itself the
        // list stays at one.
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
    // With no file there is no value, and the caller's default comes back.
    EXPECT_EQ(ini::readInt(file, "general", "update_time", 20000), 20000);
    EXPECT_TRUE(ini::writeString(file, "net", "username", "Пётр"));
    // Stored in windows-1251, one byte a letter: П is CF, ё is B8, т is F2 and р is F0.
    EXPECT_EQ(get(file), "[net]\r\nusername=\xCF\xB8\xF2\xF0\r\n");
    EXPECT_EQ(ini::readString(file, "NET", "USERNAME"), "Пётр");
    // The cache notices a change made behind its back.
    put(file, "[net]\r\nusername=other one\r\n");
    // The lengths differ too, 22 bytes before and 27 now, so the change does not show in a time
    // stamp alone.
    EXPECT_EQ(ini::readString(file, "net", "username"), "other one");
}

TEST(IniFile, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    TempFolder folder;
    const auto file = folder.file("config.ini");
    put(file, "[general]\r\nautoconnect=0\r\n");
    // Mode 0555: the execute bits are needed to reach the file inside, and the bits for others are
    // the ones that apply to "nobody".
    const auto readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                          fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(folder.path(), readOnly);
    // Root writes into read-only folders: the write then runs as an unprivileged user.
    const int status = asUnprivileged([&] {
        if (ini::readString(file, "general", "autoconnect") != "0")
            return 2; // the folder must still be readable, so that only the write can fail
        return ini::writeString(file, "general", "autoconnect", "1") ? 1 : 0;
    });
    // A 3, when the privileges could not be dropped, fails here as well: the test does not pass
    // without having tried the write.
    EXPECT_EQ(status, 0) << "1: the write claimed success; 2: the file could not be read";
    EXPECT_EQ(get(file), "[general]\r\nautoconnect=0\r\n");
}

TEST(IniFile, ARewriteKeepsTheFilesPermissionsAndANewFileGetsWhatItAsksFor) {
    const fs::perms ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    // Reading the mask means setting it; the old one is put back on the next line.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // For example 0644 with a mask of 022.
    const auto systemDefault = static_cast<fs::perms>(0666 & ~mask);
    struct Case {
        const char* name;
        std::optional<fs::perms> before; // none: no file yet
        // Matters only for a file that does not exist yet; in the rows with a `before` mode it
        // must have no effect.
        NewFileAccess access;
        fs::perms after;
    };
    // The 0400 row has to succeed as well: replacing a file takes write permission on its folder,
    // not on the file.
    const Case cases[] = {
        {"owner only stays owner only", ownerOnly, NewFileAccess::Default, ownerOnly},
        {"group-readable stays so", static_cast<fs::perms>(0640), NewFileAccess::OwnerOnly,
         static_cast<fs::perms>(0640)},
        {"world-readable stays so", static_cast<fs::perms>(0644), NewFileAccess::OwnerOnly,
         static_cast<fs::perms>(0644)},
        {"read-only stays read-only", static_cast<fs::perms>(0400), NewFileAccess::Default,
         static_cast<fs::perms>(0400)},
        {"a new settings file", std::nullopt, NewFileAccess::OwnerOnly, ownerOnly},
        {"a new file as the system makes it", std::nullopt, NewFileAccess::Default, systemDefault},
    };
    for (const Case& c : cases) {
        // A folder for each row, so the rows without a `before` mode really start with no file.
        TempFolder folder;
        const auto file = folder.file("config.ini");
        if (c.before) {
            put(file, "[general]\r\nautoconnect=0\r\n");
            fs::permissions(file, *c.before);
        }
        ASSERT_TRUE(ini::writeString(file, "general", "autoconnect", "1", c.access)) << c.name;
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, c.after) << c.name;
        EXPECT_EQ(get(file), "[general]\r\nautoconnect=1\r\n") << c.name;
    }
}

TEST(IniFile, ARefusedNameTouchesNoFile) {
    TempFolder folder;
    const auto file = folder.file("config.ini");
    // The name is refused before anything is created: a write that opened the file first would
    // leave an empty one behind.
    EXPECT_FALSE(ini::writeString(file, "net", "a\r\nb", "c"));
    EXPECT_FALSE(fs::exists(file));
    put(file, "[net]\r\nusername=a\r\n");
    EXPECT_FALSE(ini::writeString(file, "net]\r\n[x", "b", "c"));
    EXPECT_EQ(get(file), "[net]\r\nusername=a\r\n");
}

// A catalogue re-saved as "Unicode" reads like its windows-1251 original; a UTF-8 byte order mark is
// part of the first line, as the desktop reads it.
TEST(IniFile, Utf16FilesReadLikeTheirWindows1251Form) {
    // ✓ is not in windows-1251 and reads as "?", in whichever encoding the file is saved, so all
    // forms share the section name "Музыка ?".
    const std::string catalogue = "; каталог\r\n[Фильмы]\r\nDir=films\r\nMask=%title% (%year%)\r\n"
                                  "[Музыка ✓]\nDir=Музыка 🎵\r\nAuthor=«Меломанъ» №1\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> sections;
        std::string dir;    // [Фильмы] Dir
        std::string author; // [Музыка ?] Author
    };
    // The bytes 3D D8 are the unit D83D, the first half of a pair with no second half; substr(2)
    // takes the mark off the "b" that follows. A UTF-8 mark spoils only its own line: before the
    // comment it costs nothing, but before "[Фильмы]" the line no longer starts with "[", so there
    // is no section and Dir belongs to none.
    const Case cases[] = {
        {"windows-1251", utf8ToCp1251(catalogue), {"Фильмы", "Музыка ?"}, "films", "«Меломанъ» №1"},
        {"UTF-16LE", utf16File(catalogue), {"Фильмы", "Музыка ?"}, "films", "«Меломанъ» №1"},
        {"UTF-16LE, odd last byte",
         utf16File(catalogue) + "x",
         {"Фильмы", "Музыка ?"},
         "films",
         "«Меломанъ» №1"},
        {"UTF-16LE, half a pair",
         utf16File("[a]\r\nk=") + std::string("\x3D\xD8", 2) + utf16File("b").substr(2),
         {"a"},
         "",
         ""},
        {"UTF-8 with a mark",
         "\xEF\xBB\xBF" + utf8ToCp1251(catalogue),
         {"Фильмы", "Музыка ?"},
         "films",
         "«Меломанъ» №1"},
        {"UTF-8 mark before a section", "\xEF\xBB\xBF[Фильмы]\r\nDir=films\r\n", {}, "", ""},
        {"only the mark", "\xFF\xFE", {}, "", ""},
    };
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        // Numbered by row, conf0.ini onwards, so each row has a path of its own.
        const auto file = folder.file("conf" + std::to_string(n++) + ".ini");
        put(file, c.bytes);
        EXPECT_EQ(ini::sectionNames(file), c.sections) << c.name;
        EXPECT_EQ(ini::readString(file, "фильмы", "dir"), c.dir) << c.name;
        EXPECT_EQ(ini::readString(file, "Музыка ?", "Author"), c.author) << c.name;
    }
    // The fourth row, "half a pair"; a row added above it shifts this number. The lone half
    // becomes one "?" and the letter behind it survives.
    const auto halfPair = folder.file("conf3.ini");
    EXPECT_EQ(ini::readString(halfPair, "a", "k"), "?b");
}

// A write to a "Unicode" file keeps it UTF-16LE: the editor that saved it opens it as before, and every
// other line stays as it was.
TEST(IniFile, AWriteKeepsAUtf16FileUtf16) {
    TempFolder folder;
    const auto file = folder.file("config.ini");
    // Both writes go to the same file: the second must find it still UTF-16LE after the first.
    put(file, utf16File("[net]\r\nusername=Вася\r\n[general]\r\nupdate_time=60000\r\n"));
    EXPECT_TRUE(ini::writeString(file, "general", "autoconnect", "1"));
    EXPECT_TRUE(ini::writeString(file, "net", "username", "Пётр €"));
    // Comparing the whole file shows that there is still just one mark at the start and that the
    // new key, too, is in two-byte units.
    EXPECT_EQ(get(file),
              utf16File("[net]\r\nusername=Пётр €\r\n[general]\r\nupdate_time=60000\r\nautoconnect=1\r\n"));
    EXPECT_EQ(ini::readString(file, "net", "username"), "Пётр €");
    EXPECT_EQ(ini::readInt(file, "general", "update_time"), 60000);
}

TEST(IniFile, AWriteThatFailsLeavesNoHalfFile) {
    TempFolder folder;
    const auto target = folder.file("sub"); // a folder stands where the file should go
    // The folder inside keeps the target from being empty, so it cannot simply be removed to make
    // room.
    fs::create_directories(target / "x");
    EXPECT_FALSE(ini::writeString(target, "a", "b", "c"));
    EXPECT_TRUE(fs::is_directory(target));
    // Anything but "sub" here would be a temporary file left by the failed write.
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename(), "sub");
}

TEST(IniFile, GarbageAndLargeFilesNeverCrash) {
    TempFolder folder;
    const auto file = folder.file("garbage.ini");
    // A fixed seed: the same 5 MiB of bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string bytes(5 * 1024 * 1024, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(random());
    // The leading line break ends whatever line the random bytes left open, so that "[ok]" starts
    // a line of its own.
    bytes += "\n[ok]\nkey=value"; // no final line break
    put(file, bytes);
    EXPECT_EQ(ini::readString(file, "ok", "key"), "value");
    EXPECT_FALSE(ini::sectionNames(file).empty());
    // The rewrite has to carry the garbage along and still give a file in which the key is found.
    EXPECT_TRUE(ini::writeString(file, "ok", "key", "new"));
    EXPECT_EQ(ini::readString(file, "ok", "key"), "new");
}

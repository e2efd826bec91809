/*
 * Writes release files and reads them back, checking the exact bytes on disk as well as the
 * values. serializeRelease() builds the text, with the section's name and the values as hex of
 * windows-1251 bytes in [main] and [Values] and the extras as hex in [relquill]; writeRelease()
 * puts it into a file, and the readRelease functions fetch one piece at a time. Text that is not
 * UTF-8 stops a write, while reading is lenient: what is missing comes back empty. Later tests
 * cover failed writes, file modes and the .rql name mask.
 */
#include "core/cp1251.h"
#include "core/file_io.h"
#include "core/hex.h"
#include "generator/release_file.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace relquill;
namespace fs = std::filesystem;

namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

fs::path inDir(const QTemporaryDir& dir, const std::string& name) {
    return pathFromUtf8(dir.path().toStdString()) / pathFromUtf8(name);
}

// Binary mode keeps CR LF and raw bytes as given; the temporary stream closes the file before
// put() returns.
void put(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be read gives a marker text, so it cannot pass for an empty one.
std::string contents(const fs::path& file) {
    return readFileBytes(file).value_or("<missing>");
}

} // namespace

TEST(ReleaseFile, WritesExactlyTheTwoSectionsInFieldOrderWithCrLf) {
    // Two hex digits stand for one windows-1251 byte: Ф is D4, abc is 616263, and the line break
    // inside descr is 0D0A, which keeps a value of several lines on one line of the file. An empty
    // value still gets its key.
    const std::string expected = "[main]\r\nType=D4E8EBFCECFB\r\n[Values]\r\n"
                                 "title=616263\r\ndescr=610D0A62\r\nempty=\r\n";
    EXPECT_EQ(serializeRelease("Фильмы", {{"title", "abc"}, {"descr", "a\r\nb"}, {"empty", ""}}), expected);

    QTemporaryDir dir;
    const fs::path file = inDir(dir, "r.rql");
    ASSERT_TRUE(writeRelease(file, "Фильмы", {{"title", "abc"}, {"descr", "a\r\nb"}, {"empty", ""}}));
    EXPECT_EQ(contents(file), expected);
    EXPECT_EQ(serializeRelease("", {}), "[main]\r\nType=\r\n[Values]\r\n");
}

TEST(ReleaseFile, ValuesComeBackAsTheyWereWritten) {
    const std::string longCyrillic(3000, 'x');
    std::string longText;
    for (int i = 0; i < 700; ++i)
        longText += "Ёж ";
    const Values values = {
        {"title", "Фильмы: Ёлка и ёж — «Ъ»"},
        {"descr", "line one\r\nline two\r\n\r\nпосле пустой"},
        {"empty", ""},
        {"long", longCyrillic},         // 3000 bytes, beyond the old 1023-byte reading limit
        {"longcyr", longText},          // 2100 windows-1251 bytes
        {"spaces", "  padded  "},       // blanks survive: they are inside the hex
        {"quotes", "\"quoted\""},       // so do quotes
        {"Поле", "кириллический ключ"}, // identifiers in Cyrillic
    };
    QTemporaryDir dir;
    const fs::path file = inDir(dir, "Релиз с пробелом.rql");
    ASSERT_TRUE(writeRelease(file, "Музыка / Lossless", values));
    EXPECT_EQ(readReleaseSection(file), "Музыка / Lossless");
    for (const auto& [key, value] : values)
        EXPECT_EQ(readReleaseValue(file, key), value) << key;
    EXPECT_EQ(readReleaseValue(file, "TITLE"), values[0].second) << "keys ignore letter case";
    EXPECT_EQ(readReleaseValue(file, "missing"), "");
}

// Identifiers come from the section names of a shared field file. One that cannot be a key would turn
// its line into a header or a comment, or split it, and lose the values after it: it is left out.
TEST(ReleaseFile, IdentifiersThatCannotBeKeysAreLeftOut) {
    const Values values = {
        {"[x", "header"}, {"title", "kept"}, {";note", "comment"}, {"year", "2008"},
        {"a=b", "split"}, {"", "nameless"},  {"genre", "Драма"},
    };
    // The four keys that would break the format are dropped with their values, and the write still
    // succeeds; the good keys around them keep their order.
    EXPECT_EQ(serializeRelease("S", values),
              "[main]\r\nType=53\r\n[Values]\r\ntitle=6B657074\r\nyear=32303038\r\ngenre=C4F0E0ECE0\r\n");
    QTemporaryDir dir;
    const fs::path file = inDir(dir, "r.rql");
    ASSERT_TRUE(writeRelease(file, "S", values));
    for (const auto& [key, value] : Values{{"title", "kept"}, {"year", "2008"}, {"genre", "Драма"}})
        EXPECT_EQ(readReleaseValue(file, key), value) << key;
}

TEST(ReleaseFile, DecodingIsForgiving) {
    struct Case {
        const char* stored;
        std::string expected;
    };
    // Pairs are decoded from the left until one is not hex. 61626 gives 61 and 62 and loses the
    // lone 6; 61G26263 stops at G2 and gives a, although 62 and 63 follow; 0x6162 fails at its
    // first pair and gives nothing.
    const Case cases[] = {
        {"616263", "abc"},
        {"6a6B6c", "jkl"}, // lower- and mixed-case hex
        {"61626", "ab"},
        {"6", ""}, // an odd last character is dropped
        {"6162ZZ6364", "ab"},
        {"61G26263", "a"}, // cut at the first pair that is not hex
        {"", ""},
        {"0x6162", ""}, // no prefix is understood
        {"D4E8EBFCECFB", "Фильмы"},
    };
    QTemporaryDir dir;
    const fs::path file = inDir(dir, "odd.rql");
    std::string bytes = "[main]\r\nType=d4e8ebfcecfb\r\n[Values]\r\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        bytes += "k" + std::to_string(i) + "=" + cases[i].stored + "\r\n";
    put(file, bytes);
    EXPECT_EQ(readReleaseSection(file), "Фильмы");
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(readReleaseValue(file, "k" + std::to_string(i)), cases[i].expected) << cases[i].stored;
}

TEST(ReleaseFile, FilesWithoutASectionGiveNothing) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"nomain.rql", "[Values]\r\nx=61\r\n"},
        {"notype.rql", "[main]\r\nKind=61\r\n[Values]\r\nx=61\r\n"},
        {"empty.rql", ""},
        {"lfonly.rql", "[main]\nType=\n[Values]\nx=\n"},
    };
    for (const Case& c : cases) {
        put(inDir(dir, c.name), c.bytes);
        EXPECT_EQ(readReleaseSection(inDir(dir, c.name)), "") << c.name;
    }
    // Reading a value does not depend on [main] being there.
    EXPECT_EQ(readReleaseValue(inDir(dir, "nomain.rql"), "x"), "a");
    EXPECT_EQ(readReleaseSection(inDir(dir, "missing.rql")), "");
    EXPECT_EQ(readReleaseSection(pathFromUtf8(dir.path().toStdString())), "") << "a folder";
}

TEST(ReleaseFile, LargeAndHostileFilesAreReadWithoutHarm) {
    QTemporaryDir dir;
    // 20 MB of noise, with a real-looking section line in the middle.
    std::mt19937 random(1251);
    std::string noise(20 * 1024 * 1024, '\0');
    // The generator's seed is fixed, so every run gets the same noise and a failure can be
    // repeated.
    for (char& c : noise)
        c = static_cast<char>(random() & 0xFF);
    // Replacing zero characters inserts without overwriting. The leading CR LF ends the noise
    // before it, so that [main] starts a line of its own.
    noise.replace(10 * 1024 * 1024, 0, "\r\n[main]\r\nType=41\r\n");
    const fs::path garbage = inDir(dir, "garbage.rql");
    put(garbage, noise);
    EXPECT_EQ(readReleaseSection(garbage), "A");
    EXPECT_EQ(readReleaseValue(garbage, "title"), "");

    // 10 000 keys, every one found.
    Values many;
    for (int i = 0; i < 10000; ++i)
        many.emplace_back("f" + std::to_string(i), std::to_string(i));
    const fs::path big = inDir(dir, "many.rql");
    ASSERT_TRUE(writeRelease(big, "S", many));
    EXPECT_EQ(readReleaseValue(big, "f0"), "0");
    EXPECT_EQ(readReleaseValue(big, "f9999"), "9999");
}

TEST(ReleaseFile, FailedWritesLeaveNothingBehind) {
    QTemporaryDir dir;
    const fs::path folder = inDir(dir, "folder.rql");
    fs::create_directory(folder);
    // Two ways to fail: here the target is itself a folder, below its parent is a plain file. Both
    // have to return false and leave what stands in the way untouched.
    EXPECT_FALSE(writeRelease(folder, "S", {{"a", "b"}}));
    EXPECT_TRUE(fs::is_directory(folder));

    const fs::path plain = inDir(dir, "plain");
    put(plain, "not a folder");
    EXPECT_FALSE(writeRelease(plain / "inside.rql", "S", {{"a", "b"}}));
    EXPECT_EQ(contents(plain), "not a folder");

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pathFromUtf8(dir.path().toStdString())))
        names.push_back(pathToUtf8(entry.path().filename()));
    // directory_iterator gives entries in no set order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.rql", "plain"})) << "no temporary file left";
}

TEST(ReleaseFile, ARewriteKeepsTheFilesMode) {
    QTemporaryDir dir;
    const fs::path file = inDir(dir, "private.rql");
    ASSERT_TRUE(writeRelease(file, "S", {{"a", "1"}}));
    // The two modes are owner read and write, then the same with group read. Each is set before a
    // rewrite, so a write that swapped in a new file without copying the mode would lose it.
    for (const auto mode : {fs::perms::owner_read | fs::perms::owner_write, static_cast<fs::perms>(0640)}) {
        fs::permissions(file, mode);
        ASSERT_TRUE(writeRelease(file, "S", {{"a", "2"}}));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, mode);
        EXPECT_EQ(readReleaseValue(file, "a"), "2");
    }
}

TEST(ReleaseFile, NamesMatchTheMaskWithoutRegardToCase) {
    struct Case {
        const char* path;
        bool matches;
    };
    // Only the last part of the path counts, so a folder named dir.rql does not make its contents
    // match. A bare .rql matches although std::filesystem sees no extension in it, so
    // path::extension() alone would not do.
    const Case cases[] = {
        {"a.rql", true},
        {"/tmp/Релиз.RQL", true},
        {"x.Rql", true},
        {".rql", true},
        {"dir with space/b.rql", true},
        {"x.rqlx", false},
        {"x.rq", false},
        {"rql", false},
        {"noextension", false},
        {"x.rql.txt", false},
        {"dir.rql/file", false},
        {"dir.rql/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isReleaseFileName(c.path), c.matches) << c.path;
}

TEST(ReleaseFile, AFileRewrittenAtOnceIsReadAfresh) {
    // Same size, same time stamp within the file system's granularity: must still not read stale.
    QTemporaryDir dir;
    const fs::path file = inDir(dir, "again.rql");
    // Each of these letters is two hex digits, so the 26 files have the same length and a cache
    // keyed on size and time could return the letter before.
    for (char c = 'a'; c <= 'z'; ++c) {
        ASSERT_TRUE(writeRelease(file, std::string(1, c), {{"v", std::string(1, c)}}));
        ASSERT_EQ(readReleaseSection(file), std::string(1, c));
        ASSERT_EQ(readReleaseValue(file, "v"), std::string(1, c));
    }
}

// A character windows-1251 cannot hold is kept as "&#N;" inside the windows-1251 bytes; text it holds
// is written exactly as before.
TEST(ReleaseFile, EveryCharacterIsKeptAndReadBack) {
    // A typed &#65; has to come back as typed, not as the letter A. Its ampersand is therefore
    // written as &#38;, so the reader can tell it from a character that was escaped on writing.
    const Values values = {
        {"title", "Amélie — 海洋 ½ 🎬"},
        {"typed", "&#65; stays &#65;"},
        {"plain", "Фильмы"},
    };
    const auto bytes = serializeRelease("Фильмы", values);
    ASSERT_TRUE(bytes);
    // é is written as number 233 and 海 as 28023, their decimal Unicode code points, while the dash
    // has a place in windows-1251 and stays the byte 97 hex.
    EXPECT_EQ(*bytes, "[main]\r\nType=D4E8EBFCECFB\r\n[Values]\r\n"
                      "title=" +
                          hexEncode("Am&#233;lie \x97 &#28023;&#27915; &#189; &#127916;") + "\r\ntyped=" +
                          hexEncode("&#38;#65; stays &#38;#65;") + "\r\nplain=D4E8EBFCECFB\r\n");

    QTemporaryDir dir;
    const fs::path file = inDir(dir, "r.rql");
    ASSERT_TRUE(writeRelease(file, "Фильмы", values));
    for (const auto& [key, value] : values)
        EXPECT_EQ(readReleaseValue(file, key), value) << key;
}

TEST(ReleaseFile, TextThatIsNotUtf8IsRefusedAndTheOldFileStays) {
    QTemporaryDir dir;
    const fs::path file = inDir(dir, "r.rql");
    ASSERT_TRUE(writeRelease(file, "S", {{"title", "old"}}));
    const std::string before = contents(file);

    std::string problem;
    // The message counts bytes from one: a is byte 1 and FF is byte 2. It names the field, and
    // writeRelease() hands back the same text in its problem.
    EXPECT_FALSE(serializeRelease("S", {{"title", "ok"}, {"descr", "a\xFF"}}, {}, &problem));
    EXPECT_EQ(problem,
              "поле «descr»: испорченный текст (байт 2 не из UTF-8) — сохранить его без потерь нельзя");
    const ReleaseWrite written = writeRelease(file, "S", {{"title", "new"}, {"descr", "a\xFF"}});
    EXPECT_FALSE(written);
    EXPECT_EQ(written.problem, problem);
    EXPECT_EQ(contents(file), before);
    // C3 opens a two-byte UTF-8 sequence that does not continue here, so a broken section name is
    // refused like a broken value.
    EXPECT_FALSE(writeRelease(file, "\xC3", {}));
    EXPECT_EQ(contents(file), before);
}

// The rest of the release goes into [relquill] after the values, as the hex of its UTF-8 bytes; a file
// without it (every file of older programs) has none, and one without extras is written as before.
TEST(ReleaseFile, TheWholeReleaseIsKeptAfterTheValues) {
    ReleaseExtras extras;
    extras.templateName = "краткий.tpl";
    extras.postEdited = true;
    extras.postTitle = "Amélie";
    extras.postText = "[b]海洋[/b]\n\nконец";
    extras.mediaPath = "/видео/a.mkv";
    extras.torrentPath = "/видео/a.torrent";
    extras.shots = "[img]http://127.0.0.1/1.png[/img]";
    extras.topicAddress = "http://127.0.0.1/viewtopic.php?t=7";
    const Values values = {{"title", "abc"}};

    const std::string plain = "[main]\r\nType=53\r\n[Values]\r\ntitle=616263\r\n";
    EXPECT_EQ(serializeRelease("S", values), plain);
    const auto whole = serializeRelease("S", values, extras);
    ASSERT_TRUE(whole);
    // No line carries postEdited itself, so the reader has to tell it from the post's own lines;
    // with postEdited unset, as in onlyMedia below, none are written.
    EXPECT_EQ(*whole,
              plain + "[relquill]\r\nTemplate=" + hexEncode(extras.templateName) +
                  "\r\nPostTitle=" + hexEncode(extras.postTitle) +
                  "\r\nPostText=" + hexEncode(extras.postText) + "\r\nMedia=" + hexEncode(extras.mediaPath) +
                  "\r\nTorrent=" + hexEncode(extras.torrentPath) + "\r\nShots=" + hexEncode(extras.shots) +
                  "\r\nTopic=" + hexEncode(extras.topicAddress) + "\r\n");
    ReleaseExtras onlyMedia;
    onlyMedia.mediaPath = "m";
    EXPECT_EQ(serializeRelease("S", values, onlyMedia), plain + "[relquill]\r\nMedia=6D\r\n");

    QTemporaryDir dir;
    const fs::path file = inDir(dir, "r.rql");
    ASSERT_TRUE(writeRelease(file, "S", values, extras));
    EXPECT_EQ(readReleaseExtras(file), extras);
    EXPECT_EQ(readReleaseValue(file, "title"), "abc");

    // An edited post with no text has to come back as edited, which a reader testing for non-empty
    // text would get wrong.
    ReleaseExtras emptiedPost; // the member emptied the post: still an edited post
    emptiedPost.postEdited = true;
    ASSERT_TRUE(writeRelease(file, "S", values, emptiedPost));
    EXPECT_EQ(readReleaseExtras(file), emptiedPost);

    put(file, plain); // as older programs write
    EXPECT_EQ(readReleaseExtras(file), ReleaseExtras());
    EXPECT_EQ(readReleaseExtras(inDir(dir, "missing.rql")), ReleaseExtras());
}

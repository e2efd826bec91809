/*
 * Checks how a section's field definitions, list files and a saved release become the values a
 * form shows. The first tests use tables of small inputs for the type names, the memo text rules
 * and the value each field kind yields. The later ones write list, definition and release files
 * into a ProgramFolder and read them back, ending with a whole release loaded as a form, where the
 * definitions set the order of the fields and the earlier rules shape their values.
 */
#include "form_fixture.h"

#include "core/cp1251.h"
#include "generator/field_definition.h"
#include "generator/field_model.h"
#include "generator/release_file.h"
#include "generator/release_form_model.h"

#include <gtest/gtest.h>

#include <map>

using namespace relquill;
using relquill::test::ProgramFolder;

// Matching is case-sensitive and trims nothing. Any other name gives no kind, and such a field
// ends up with an empty value.
TEST(FieldKind, OnlyTheThreeExactTypeNames) {
    const struct {
        const char* type;
        std::optional<FieldKind> kind;
    } cases[] = {
        {"word", FieldKind::Word}, {"combobox", FieldKind::Combobox},
        {"text", FieldKind::Text}, {"Word", std::nullopt},
        {"TEXT", std::nullopt},    {" word", std::nullopt},
        {"", std::nullopt},        {"memo", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldKindFromType(c.type), c.kind) << c.type;
}

// Line ends are made CR LF, then one final break is dropped if the line before it has text:
// "a\r\nb\r\n" loses its last break, while "a\r\n\r\n" and a lone "\r\n" stay whole.
TEST(FieldModel, TextFieldFinalLineBreakRule) {
    const struct {
        const char* memo;
        const char* value;
    } cases[] = {
        {"", ""},
        {"a", "a"},
        {"a\r\nb", "a\r\nb"},
        {"a\r\nb\r\n", "a\r\nb"},   // finished with Enter: nothing added
        {"a\nb\n", "a\r\nb"},       // the editor's own line ends become CR LF
        {"a\r\n\r\n", "a\r\n\r\n"}, // the line before the last break is empty: kept
        {"\r\n", "\r\n"},
        {"a\r\nb\r\n\r\n", "a\r\nb\r\n\r\n"},
        {"a\rb", "a\r\nb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textFieldValue(c.memo), c.value) << c.memo;
}

// A value starts on a line of its own: a break goes in first unless the memo is empty or already
// ends with one. An empty value follows the same rule, so "old" becomes "old\r\n".
TEST(FieldModel, SetValueAppendsToTheMemo) {
    const struct {
        const char* memo;
        const char* value;
        const char* after;
    } cases[] = {
        {"", "x", "x"},
        {"", "a\r\nb", "a\r\nb"},
        {"old", "new", "old\r\nnew"},
        {"old\r\n", "new", "old\r\nnew"}, // last line already empty: no extra break
        {"old\n", "new", "old\r\nnew"},
        {"old", "", "old\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(memoAfterSetValue(c.memo, c.value), c.after) << c.memo << "|" << c.value;
}

TEST(FieldModel, KindsTable) {
    struct Case {
        std::optional<FieldKind> kind;
        std::vector<std::string> setValues;
        const char* picked; // nullptr: no pick
        const char* value;
    };
    // Word and Combobox keep the last value set, Text gathers them all, and a pick counts only for
    // Combobox. The Text value also passes the final break rule, so setting "a\r\n" alone reads
    // back as "a".
    const Case cases[] = {
        {FieldKind::Word, {"a", "b"}, nullptr, "b"},
        {FieldKind::Word, {"x"}, "picked", "x"}, // no text line to fill
        {FieldKind::Combobox, {"a", "b"}, nullptr, "b"},
        {FieldKind::Combobox, {"a"}, "p, q", "p, q"},
        {FieldKind::Text, {"a", "b"}, nullptr, "a\r\nb"},
        {FieldKind::Text, {"a\r\n"}, nullptr, "a"},
        {FieldKind::Text, {"a\r\n", "b"}, nullptr, "a\r\nb"},
        {std::nullopt, {"ignored"}, "ignored", ""},
    };
    for (const auto& c : cases) {
        FieldModel model(c.kind);
        for (const std::string& v : c.setValues)
            model.setValue(v);
        // The pick comes after the set values, so the Combobox case shows it replacing "a" instead
        // of being added to it.
        if (c.picked)
            model.setPicked(c.picked);
        EXPECT_EQ(model.value(), c.value) << (c.kind ? static_cast<int>(*c.kind) : -1);
    }
}

TEST(ListFile, LineRules) {
    const struct {
        // Raw windows-1251 bytes, while the values are UTF-8. CR ends a line and takes a following
        // LF with it; byte 0x1A ends the whole list. The literals are split after \x1a because a
        // hex escape would otherwise swallow the "c" or "a" that follows.
        std::string bytes;
        std::vector<std::string> values;
    } cases[] = {
        {"x\r\n\r\ny\r\n", {"x", "", "y"}},
        {"x\ry", {"x", "y"}},
        {"a\nb\r\nc", {"a\nb", "c"}}, // a lone LF does not end a line
        {"a\r\nb\x1a"
         "c\r\nd\r\n",
         {"a", "b"}},
        {"\x1a"
         "a",
         {}},
        {"", {}},
        {"  spaced  \r\n", {"  spaced  "}},
        {"\r\n\r\n", {"", ""}},
        {"\xd4\xe8\xeb\xfc\xec\xfb", {"Фильмы"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseListFile(c.bytes), c.values) << c.bytes;
    EXPECT_TRUE(readListFile("/nonexistent/relquill/list.txt").empty());
}

TEST(ListFile, GarbageAndHugeFilesLoad) {
    ProgramFolder folder;
    std::string garbage(1 << 20, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated.
    unsigned state = 12345;
    for (char& c : garbage) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>((state >> 16) & 0xff);
    }
    // A 0x1A byte would end the list early, and the count of CRs below would no longer match the
    // values.
    garbage.erase(std::remove(garbage.begin(), garbage.end(), '\x1a'), garbage.end());
    folder.writeBytes("garbage.txt", garbage);
    const auto values = readListFile(folder.path() / "garbage.txt");
    std::size_t crs = static_cast<std::size_t>(std::count(garbage.begin(), garbage.end(), '\r'));
    // Each CR closes one value, and text after the last CR adds one more: "x\r" has one CR and one
    // value, "x\ry" one CR and two.
    EXPECT_GE(values.size(), crs);
    EXPECT_LE(values.size(), crs + 1);

    // Without a CR, all 20 MiB must come back as one uncut value.
    folder.writeBytes("huge.txt", std::string(20 << 20, 'z'));
    const auto huge = readListFile(folder.path() / "huge.txt");
    ASSERT_EQ(huge.size(), 1u);
    EXPECT_EQ(huge[0].size(), std::size_t(20) << 20);
}

TEST(FieldDefinitions, ReadInFileOrderWithTheirRules) {
    ProgramFolder folder;
    folder.writeText("release/films/null.ini", "[title]\r\nName=Название\r\nType=word\r\n"
                                               "[year]\r\nName=Год\r\nType=Word\r\nMultiple=2\r\n"
                                               "[genre]\r\nName=Жанр\r\nType=combobox\r\nFile=genres.txt\r\n"
                                               "Multiple=1\r\nHint=one/r/ntwo\r\n"
                                               "[descr]\r\nType=text\r\nMultiple=1abc\r\nFile=x.txt\r\n"
                                               "[stolen]\r\nType=combobox\r\nFile=../../../.ssh/id_rsa\r\n"
                                               "[root]\r\nType=combobox\r\nFile=/etc/passwd\r\n");
    const auto fields = readFieldDefinitions(folder.path(), "release/films/null.ini", "films");
    // The checks below index up to fields[5], so a wrong count has to stop the test here.
    ASSERT_EQ(fields.size(), 6u);
    // A type that is not an exact match leaves the field in place without a kind, as "Word" does
    // for year. In a hint, "/r/n" turns into a real line break.
    EXPECT_EQ(fields[0], (FieldDefinition{"title", "Название", FieldKind::Word, "", false, ""}));
    EXPECT_EQ(fields[1], (FieldDefinition{"year", "Год", std::nullopt, "", false, ""}));
    EXPECT_EQ(fields[2], (FieldDefinition{"genre", "Жанр", FieldKind::Combobox, "one\r\ntwo", true,
                                          "release/films/genres.txt"}));
    // Only combobox fields have a list; Multiple counts its leading digits.
    EXPECT_EQ(fields[3], (FieldDefinition{"descr", "", FieldKind::Text, "", true, ""}));
    // Field files are shared: a list outside the section's folder is no list at all.
    EXPECT_EQ(fields[4].listFile, "release/films/");
    EXPECT_EQ(fields[5].listFile, "release/films/");

    // A definition file that does not exist gives no fields, not an error.
    EXPECT_TRUE(readFieldDefinitions(folder.path(), "release/none/null.ini", "none").empty());
}

TEST(LoadReleaseAsForm, GivesTheValuesTheFormWould) {
    ProgramFolder folder;
    folder.writeText("release/conf.ini",
                     "[Фильмы]\r\nDir=фильмы\r\nMask=%title% (%year%)\r\nURL=http://x/\r\n");
    folder.writeText("release/фильмы/null.ini", "[title]\r\nType=word\r\n[descr]\r\nType=text\r\n"
                                                "[odd]\r\nType=memo\r\n[genre]\r\nType=combobox\r\n");
    // Written in reverse order, so the check of templateNames shows that the names come back
    // sorted.
    folder.writeText("release/фильмы/tpl/b.txt", "");
    folder.writeText("release/фильмы/tpl/a.txt", "");
    const std::filesystem::path rql = folder.path() / "r.rql";
    // Each value meets a different rule: descr loses its final break, odd has an unknown type and
    // comes out empty, and gone has no definition, so it is dropped. The defined genre is absent
    // here and still gets an empty value.
    ASSERT_TRUE(writeRelease(rql, "Фильмы",
                             {{"title", "Ёлки"}, {"descr", "a\r\nb\r\n"}, {"odd", "zz"}, {"gone", "x"}}));

    const LoadedRelease release = loadReleaseFileAsForm(folder.path(), rql);
    EXPECT_EQ(release.section.name, "Фильмы");
    EXPECT_EQ(release.section.releaseDir, "фильмы");
    EXPECT_EQ(release.section.titleMask, "%title% (%year%)");
    EXPECT_EQ(release.identifiers, (std::vector<std::string>{"title", "descr", "odd", "genre"}));
    EXPECT_EQ(release.values, (std::vector<std::string>{"Ёлки", "a\r\nb", "", ""}));
    EXPECT_EQ(release.templateNames, (std::vector<std::string>{"a.txt", "b.txt"}));

    // With no release file there is no section to find, so the folder part of the path stays empty
    // and no definitions are read.
    const LoadedRelease unknown = loadReleaseFileAsForm(folder.path(), folder.path() / "missing.rql");
    EXPECT_TRUE(unknown.fields.empty());
    EXPECT_EQ(unknown.section.releaseFile, "release//null.ini");
}

/*
 * Checks how the section list in release/conf.ini is read and how a chosen section becomes a
 * working form. Each test writes a small catalogue into its own program folder and reads it back
 * through the catalogue functions or a ReleaseFormModel. Loading a section also has effects
 * outside its result: it sets `release_file` and `release_dir` in the named values and moves the
 * process to the folder named by `curdir`. Tests that load therefore set `curdir` first and hold a
 * guard that puts the current folder back.
 */
#include "form_fixture.h"

#include "core/file_io.h"
#include "generator/release_form_model.h"
#include "generator/section_catalogue.h"

#include <gtest/gtest.h>

using namespace relquill;
using relquill::test::CurrentFolderGuard;
using relquill::test::ProgramFolder;

namespace {

// Restores the current folder, which the section loader changes on purpose.
} // namespace

TEST(Catalogue, SectionsInFileOrderNeverSorted) {
    ProgramFolder folder;
    // The order C, A, Б, B is neither alphabetical nor reversed, so any sorting would show.
    // Sections without a Dir are listed too.
    folder.writeText("release/conf.ini", "[C]\r\nDir=c\r\n[A]\r\n[Б]\r\n[B]\r\n");
    EXPECT_EQ(catalogueSections(folder.path()), (std::vector<std::string>{"C", "A", "Б", "B"}));

    // With no conf.ini at all the list is simply empty.
    ProgramFolder empty;
    EXPECT_TRUE(catalogueSections(empty.path()).empty());
}

TEST(Catalogue, SectionRecordTable) {
    ProgramFolder folder;
    // Longer than the 2047 characters kept of a value, so the record must hold a cut URL.
    const std::string longUrl(3000, 'u');
    folder.writeText("release/conf.ini",
                     "[Фильмы]\r\nDir=кино\r\nCaption=Фильм\r\nAuthor=Вася\r\nRules=http://r/\r\n"
                     "URL=http://new/\r\nMask=%title% [%year%]\r\nOther=ignored\r\n"
                     "[NoDir]\r\nCaption=c\r\n"
                     "[Long]\r\nDir=l\r\nURL=" +
                         longUrl +
                         "\r\n"
                         "[Pct]\r\nDir=a%1b%%c\r\nAuthor=%1\r\n"
                         "[Up]\r\nDir=../../home\r\n[Root]\r\nDir=/etc\r\n[Deep]\r\nDir=films/hd\r\n");
    struct Case {
        const char* section;
        SectionRecord record;
    };
    // Each record lists name, folder, template path, caption, author line, rules, URL and mask.
    // Absent keys give empty strings but the fixed parts stay: without a Dir the path is
    // "release//null.ini" with both slashes, and without an Author the line is "модуль by " with
    // its trailing space. An unknown section gives the same kind of record instead of an error.
    // "../../home" and "/etc" are treated as if Dir were empty, while "films/hd" is kept.
    const Case cases[] = {
        {"Фильмы",
         {"Фильмы", "кино", "release/кино/null.ini", "Фильм", "модуль by Вася", "http://r/", "http://new/",
          "%title% [%year%]"}},
        // Looked up without regard to letter case; the record keeps the name it was asked for.
        {"фИЛЬМЫ",
         {"фИЛЬМЫ", "кино", "release/кино/null.ini", "Фильм", "модуль by Вася", "http://r/", "http://new/",
          "%title% [%year%]"}},
        {"NoDir", {"NoDir", "", "release//null.ini", "c", "модуль by ", "", "", ""}},
        {"Missing", {"Missing", "", "release//null.ini", "", "модуль by ", "", "", ""}},
        {"Long", {"Long", "l", "release/l/null.ini", "", "модуль by ", "", std::string(2047, 'u'), ""}},
        // Values go in as they are: a "%1" inside a value is never replaced again.
        {"Pct", {"Pct", "a%1b%%c", "release/a%1b%%c/null.ini", "", "модуль by %1", "", "", ""}},
        // Catalogues are shared: a folder outside release/ is no folder at all; one below it is fine.
        {"Up", {"Up", "", "release//null.ini", "", "модуль by ", "", "", ""}},
        {"Root", {"Root", "", "release//null.ini", "", "модуль by ", "", "", ""}},
        {"Deep", {"Deep", "films/hd", "release/films/hd/null.ini", "", "модуль by ", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readSectionRecord(folder.path(), c.section), c.record) << c.section;
}

TEST(Catalogue, LoaderSideEffectsInOrder) {
    CurrentFolderGuard guard;
    ProgramFolder folder;
    folder.writeText("release/conf.ini", "[S]\r\nDir=sdir\r\nAuthor=me\r\nCaption=Title\r\nRules=r\r\n");
    NamedValues values;
    values.set("curdir", folder.pathText());
    // Starts somewhere else, so the check below proves that the loader itself changed the folder.
    std::filesystem::current_path("/");

    // The author callback records the named values as it sees them, which shows that both were set
    // before it ran. The title callback must come second.
    std::vector<std::string> seen;
    const SectionRecord record =
        loadSection(values, "S",
                    {[&](const std::string& line) {
                         seen.push_back("author:" + line + " file:" + values.text("release_file") +
                                        " dir:" + values.text("release_dir"));
                     },
                     [&](const std::string& caption) { seen.push_back("title:" + caption); }});
    EXPECT_EQ(seen, (std::vector<std::string>{"author:модуль by me file:release/sdir/null.ini dir:sdir",
                                              "title:Title"}));
    // canonical() resolves links in the temporary path; without it the same folder could compare
    // as different.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(folder.path()));
    EXPECT_EQ(record.rules, "r");
    EXPECT_EQ(values.text("release_file"), "release/sdir/null.ini");
    EXPECT_EQ(values.text("release_dir"), "sdir");
}

// The files are created as b, А, a and expected as a, b, А, so the result does not depend on
// creation order. The folder "sub" and the file in it are left out.
TEST(Catalogue, TemplateNamesAreFilesDirectlyInside) {
    ProgramFolder folder;
    folder.writeText("release/d/tpl/b.tpl", "x");
    folder.writeText("release/d/tpl/А-кириллица.tpl", "x");
    folder.writeText("release/d/tpl/a.tpl", "x");
    folder.writeText("release/d/tpl/sub/inner.tpl", "x");
    folder.writeText("release/file/tpl", "not a folder");
    EXPECT_EQ(templateNamesIn(folder.path() / "release/d/tpl"),
              (std::vector<std::string>{"a.tpl", "b.tpl", "А-кириллица.tpl"}));
    // A plain file in place of the folder and a missing folder both give an empty list, not an
    // exception.
    EXPECT_TRUE(templateNamesIn(folder.path() / "release/file/tpl").empty());
    EXPECT_TRUE(templateNamesIn(folder.path() / "release/none/tpl").empty());
}

// Positions run from 0 to lastFieldNumber(). With a single field both directions stay at 0; with
// three, next() goes from 2 to 0 and previous() from 0 to 2.
TEST(FormModel, NavigationWrapsAround) {
    ProgramFolder folder;
    folder.writeText("release/conf.ini", "[One]\r\nDir=one\r\n[Three]\r\nDir=three\r\n");
    folder.writeText("release/one/null.ini", "[a]\r\nType=word\r\n");
    folder.writeText("release/three/null.ini", "[a]\r\n[b]\r\n[c]\r\n");
    CurrentFolderGuard guard;
    NamedValues values;
    values.set("curdir", folder.pathText());

    ReleaseFormModel one;
    one.open(values, "One");
    EXPECT_EQ(one.lastFieldNumber(), 0);
    EXPECT_EQ(one.next(), 0);
    EXPECT_EQ(one.previous(), 0);

    ReleaseFormModel three;
    three.open(values, "Three");
    const struct {
        bool forward;
        int position;
    } steps[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}, {false, 2}};
    // The steps build on each other: starting at 0 the model visits 1, 2, 0, 2, 1, 0, 2, crossing
    // the end once and the start twice.
    for (const auto& step : steps)
        EXPECT_EQ(step.forward ? three.next() : three.previous(), step.position);

    // The first form keeps its own folders after the second one loaded.
    EXPECT_EQ(one.section().releaseDir, "one");
    EXPECT_EQ(one.templatePathFor("t"), "release/one/tpl/t");
    // The named values follow the section loaded last, so a form that stays open must use its own
    // record instead of reading them again.
    EXPECT_EQ(values.text("release_dir"), "three");
}

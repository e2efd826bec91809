/*
 * Starts the built relquill-cli with given arguments and compares its exit status, output bytes,
 * error text and the files it leaves with expected values. Most runs go through runCli with the
 * fixture folder put in front by rooted(); tests that need an altered or hand-made program folder
 * build one in a QTemporaryDir and pass it as --root. Releases the program writes are also read
 * back by relquill functions called in the test itself. The tests share only the fixture paths,
 * which they read or name in commands that must fail, so no test depends on another having run.
 */
#include "cli_run.h"
#include "core/cp1251.h"
#include "generator/release_file.h"
#include "media/media_format.h"
#include "support/test_files.h"
#include "support/test_media.h"

#include <gtest/gtest.h>

#include <QDir>
#include <filesystem>
#include <fstream>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// These three are built from top to bottom when the test program starts, so kFixtures has to stay
// first. RELQUILL_FIXTURES must be a string literal, because it is joined to "/post" at compile
// time.
const QString kFixtures = QStringLiteral(RELQUILL_FIXTURES "/post");
const QString kRoot = kFixtures + QStringLiteral("/app");
const QString kRelease = kFixtures + QStringLiteral("/ocean.rql");

using relquill::test::CliRun;
using relquill::test::runCli;

// Puts the option before the command, and an empty list gives "--root" and its folder with no
// command at all, which the exit status test uses.
QStringList rooted(QStringList arguments) {
    return QStringList{QStringLiteral("--root"), kRoot} + arguments;
}

// One release goes through three commands, so that the line ends can be compared: the post has CR
// LF after each line, while the title is a single line ended by LF alone.
TEST(RelquillCli, PostTitleAndPreviewOfTheWorkedExample) {
    const CliRun post = runCli(rooted({"post", kRelease, "example.tpl"}));
    EXPECT_EQ(post.status, 0) << post.err.toStdString();
    EXPECT_EQ(post.out, QByteArray("[b]Ocean Tales[/b] (2008)\r\nYear: 2008\r\nA\r\nB\r\nBoth\r\nBoth\r\n"));

    const CliRun title = runCli(rooted({"title", kRelease}));
    EXPECT_EQ(title.status, 0);
    EXPECT_EQ(title.out, QByteArray("Ocean Tales (2008) []\n")) << "a result ends with a line break";

    // The preview converts the post as the editor gives it back: the final line break is gone.
    const CliRun preview = runCli(rooted({"preview", kRelease, "example.tpl"}));
    EXPECT_EQ(preview.status, 0);
    // The post has six line ends and the preview only five <br>, since the one after the second
    // "Both" is dropped before conversion. The CR LF that follows "Both" here belongs to the
    // page's frame, not to the post.
    EXPECT_EQ(preview.out,
              QByteArray("<html><body>\r\n<b>Ocean Tales</b> (2008)<br>Year: 2008<br>A<br>B<br>Both<br>Both"
                         "\r\n</body></html>\r\n"));
}

// Listings print one name a line, in UTF-8 unless --cp1251 is given.
TEST(RelquillCli, CatalogueListings) {
    const CliRun sections = runCli(rooted({"sections"}));
    EXPECT_EQ(sections.status, 0);
    EXPECT_EQ(QString::fromUtf8(sections.out), QStringLiteral("Фильмы\nМузыка\n"));

    const CliRun cp1251 = runCli(rooted({"--cp1251", "sections"}));
    // The same two names at one byte a letter: six bytes for each name here against twelve in
    // UTF-8. The line break stays a single LF.
    EXPECT_EQ(cp1251.out, QByteArray("\xD4\xE8\xEB\xFC\xEC\xFB\n\xCC\xF3\xE7\xFB\xEA\xE0\n"));

    // The catalogue spells this section with a capital letter, so the lower-case name checks that
    // lookup ignores case for Cyrillic letters too.
    const CliRun templates = runCli(rooted({"templates", QStringLiteral("фильмы")}));
    EXPECT_EQ(templates.status, 0);
    EXPECT_EQ(templates.out, QByteArray("example.tpl\nshort.tpl\n"));
}

TEST(RelquillCli, BbcodeFromFileAndStandardInput) {
    // Covers three treatments in one text: a "<" that is plain text becomes &#060;, each CR LF
    // outside a tag becomes <br>, and tags inside [code] stay text, their brackets written as
    // &#091; and &#093; so that "[b]raw[/b]" is shown and not made bold.
    const QByteArray post = "[b]Hi[/b] <3\r\n[url]page.htm[/url]\r\n[code][b]raw[/b][/code]";
    const QByteArray page = "<html><body>\r\n<b>Hi</b> &#060;3<br><a href=page.htm>page.htm</a><br>"
                            "<pre>&#091;b&#093;raw&#091;/b&#093;</pre>\r\n</body></html>\r\n";
    // With no file argument the post is read from standard input, and "-" on the next line asks
    // for the same thing by name.
    EXPECT_EQ(runCli(rooted({"bbcode"}), post).out, page);
    EXPECT_EQ(runCli(rooted({"bbcode", "-"}), post).out, page);

    QTemporaryDir dir;
    QFile file(dir.filePath("post.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(post);
    // Closing writes out what QFile still buffers; the program opens the file by name in another
    // process and would otherwise find it short.
    file.close();
    // No input is passed this time, so the page can only have come from the file.
    EXPECT_EQ(runCli(rooted({"bbcode", file.fileName()})).out, page);
}

// The bundled sections with only the fields a release cannot do without: the title and every
// template's post come out clean (no empty brackets, dangling separators or doubled blank lines).
// The expected texts are windows-1251 files beside each section's release file.
TEST(RelquillCli, BundledSectionsGiveCleanTitlesAndPostsWithOnlyRequiredFields) {
    // The sections under test are the ones in the data folder, not the small fixture catalogue, so
    // these runs pass their own --root in place of rooted().
    const QString data = QStringLiteral(RELQUILL_DATA_DIR);
    const QString bundled = QStringLiteral(RELQUILL_FIXTURES "/bundled/");
    // The first member names both the release file and the folder of expected texts, "films"
    // giving films.rql and films/title.txt; the second is the name the program knows the section
    // by.
    const struct {
        const char* example;
        QString section;
    } sections[] = {
        {"films", QStringLiteral("Фильмы")},
        {"music", QStringLiteral("Музыка")},
        {"games", QStringLiteral("Игры")},
        {"soft", QStringLiteral("Программы")},
    };
    // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
    // lambda that returns one. When the file does not open, the result is empty, and the failure
    // has already been recorded with the file's name.
    const auto expected = [&](const QString& name) {
        QFile file(bundled + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    };
    for (const auto& s : sections) {
        const QString folder = QString::fromUtf8(s.example) + QLatin1Char('/');
        const QString release = bundled + QString::fromUtf8(s.example) + QStringLiteral(".rql");
        const CliRun title = runCli({"--root", data, "--cp1251", "title", release});
        EXPECT_EQ(title.status, 0) << s.example << title.err.toStdString();
        // The program ends the title with a line break that the expected file does not hold, so it
        // is added here.
        EXPECT_EQ(title.out, expected(folder + QStringLiteral("title.txt")) + '\n') << s.example;

        // Run without --cp1251, so the names arrive in UTF-8 and can be decoded and passed back as
        // arguments. The posts below are asked for in windows-1251, to match the expected files
        // byte for byte.
        const CliRun listed = runCli({"--root", data, "templates", s.section});
        const QStringList templates =
            QString::fromUtf8(listed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An empty listing would make the loop below check nothing and pass, so it ends the test
        // here.
        ASSERT_FALSE(templates.isEmpty()) << s.example;
        for (const QString& name : templates) {
            const CliRun post = runCli({"--root", data, "--cp1251", "post", release, name});
            EXPECT_EQ(post.status, 0) << s.example << post.err.toStdString();
            // The expected file has the template's own name, so a template added to a bundled
            // section also needs its text added under the fixtures, or this fails.
            EXPECT_EQ(post.out, expected(folder + name)) << s.example << " " << name.toStdString();
            // A blank separator (a line of one space) stands between two lines of text, never twice
            // in a row, never first or last.
            const QList<QByteArray> lines = post.out.split('\n');
            // A post ending in CR LF leaves an empty last piece after the split, which the bound
            // skips; it also keeps lines[i + 1] in range. "A\r\n \r\nB\r\n" gives four pieces, so
            // i runs from 0 to 2: the blank at 1 is allowed, and one at 2, where i + 2 equals 4,
            // would be the last line and fail.
            for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
                // The split takes away only the LF, so a line of one space still carries its CR.
                const bool blank = lines[i] == " \r";
                EXPECT_FALSE(blank && (i == 0 || i + 2 == lines.size() || lines[i + 1] == " \r"))
                    << s.example << " " << name.toStdString() << " line " << i + 1;
            }
        }
    }
}

TEST(RelquillCli, CheckPrintsProblemsAndFailsOnAny) {
    // Stands for a program folder that holds nothing. QTemporaryDir deletes the folder when it
    // goes out of scope, so it has to outlive the runs below.
    QTemporaryDir empty;
    const struct {
        const char* name;
        QStringList arguments;
        QByteArray post;
        // The whole of standard output. Problems are the command's result and so are printed here,
        // not on standard error. Bracketed text such as "[2008]" is not a problem, nor is anything
        // inside [code]; [code] itself is known even without a tag table.
        QByteArray out;
        int status;
    } cases[] = {
        {"clean post", rooted({"check"}), "[b]Hi[/b] [2008] [PC]\r\n[code][x][/code]", "", 0},
        {"empty post", rooted({"check", "-"}), "", "", 0},
        {"problems in text order", rooted({"check"}), "[b]Hi\r\n[url]page.htm[/url] [/i]\nёж[/b][/b]",
         "2:6: адрес должен начинаться с http://, https:// или ftp://\n"
         "2:21: неизвестный тег [/i]\n"
         "3:7: закрывающий тег [/b] без открывающего\n",
         1},
        {"windows-1251 in and out", rooted({"--cp1251", "check"}), "\xB8\xE6[b]",
         "1:3: \xF2\xE5\xE3 [b] \xED\xE5 \xE7\xE0\xEA\xF0\xFB\xF2\n", 1},
        {"program folder without a tag table",
         {"--root", empty.path(), "check"},
         "[b]x[/b] [code]y[/code]",
         "1:1: неизвестный тег [b]\n1:5: неизвестный тег [/b]\n",
         1},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.arguments, c.post);
        EXPECT_EQ(run.status, c.status) << c.name << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << c.name;
    }

    // A file gives what standard input gives.
    QTemporaryDir dir;
    QFile file(dir.filePath("post.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The tag stands on the second line after one space, which gives 2:2.
    file.write("x\r\n [b]");
    file.close();
    const CliRun fromFile = runCli(rooted({"check", file.fileName()}));
    EXPECT_EQ(fromFile.status, 1);
    EXPECT_EQ(fromFile.out, QByteArray("2:2: тег [b] не закрыт\n"));
}

// Template names with or without their ending; an unknown section or template lists the known ones.
TEST(RelquillCli, TemplatesByEitherNameAndTheKnownNamesOnAMiss) {
    // The full name is the reference: the run without the ending must give the same bytes, not
    // merely succeed.
    const CliRun full = runCli(rooted({"post", kRelease, "example.tpl"}));
    EXPECT_EQ(full.status, 0) << full.err.toStdString();
    const CliRun shorter = runCli(rooted({"post", kRelease, "example"}));
    EXPECT_EQ(shorter.status, 0) << shorter.err.toStdString();
    EXPECT_EQ(shorter.out, full.out);
    EXPECT_EQ(runCli(rooted({"preview", kRelease, "short"})).out,
              runCli(rooted({"preview", kRelease, "short.tpl"})).out);

    // "exam" shows that the start of a name is not enough, only the whole name with or without its
    // ending. "../null" is treated as an unknown name like any other and gets the same list of
    // templates, so the argument cannot lead out of the template folder.
    const struct {
        const char* name;
        QStringList arguments;
        QString error;
    } misses[] = {
        {"template", rooted({"post", kRelease, "exam"}),
         QStringLiteral("нет такого шаблона: exam (есть: example.tpl, short.tpl)\n")},
        {"template path", rooted({"post", kRelease, "../null"}),
         QStringLiteral("нет такого шаблона: ../null (есть: example.tpl, short.tpl)\n")},
        {"section", rooted({"templates", QStringLiteral("Игры")}),
         QStringLiteral("нет такого раздела: Игры (есть: Фильмы, Музыка)\n")},
        {"section of a new release", rooted({"new", QStringLiteral("Игры"), "x.rql"}),
         QStringLiteral("нет такого раздела: Игры (есть: Фильмы, Музыка)\n")},
    };
    for (const auto& miss : misses) {
        const CliRun run = runCli(miss.arguments);
        EXPECT_EQ(run.status, 1) << miss.name;
        // Compares all of standard error, so a second message or a usage text after the line would
        // fail.
        EXPECT_EQ(QString::fromUtf8(run.err), QStringLiteral("relquill-cli: ") + miss.error) << miss.name;
    }
}

// "new" and "set" write release files from values as saving does: atomically, each value through its
// field's rules, and an unknown field named together with the section's fields.
TEST(RelquillCli, NewAndSetWriteReleasesFromValues) {
    QTemporaryDir dir;
    // A Cyrillic letter and a space in the path check that file names pass through the command
    // line unharmed.
    const QString release = dir.filePath(QStringLiteral("новый релиз.rql"));
    const CliRun made = runCli(rooted(
        {"new", QStringLiteral("фильмы"), release, QStringLiteral("title=Океан"), "year=2008", "notes=a=b"}));
    // Ends the test on failure, since everything below reads or changes the file made here.
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.isEmpty());
    EXPECT_EQ(relquill::readReleaseSection(release.toStdString()), "Фильмы") << "the catalogue's spelling";
    EXPECT_EQ(relquill::readReleaseValue(release.toStdString(), "notes"), "a=b") << "split at the first =";
    EXPECT_EQ(runCli(rooted({"title", release})).out, QStringLiteral("Океан (2008) []\n").toUtf8());

    // Sets one field that had a value and one that had none, the latter given twice; a title that
    // is not mentioned must survive.
    const CliRun changed = runCli(rooted({"set", release, "year=2009", "parts=1", "parts=2"}));
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    EXPECT_EQ(relquill::readReleaseValue(release.toStdString(), "title"), "Океан") << "kept";
    EXPECT_EQ(relquill::readReleaseValue(release.toStdString(), "year"), "2009");
    EXPECT_EQ(relquill::readReleaseValue(release.toStdString(), "parts"), "2") << "the last one counts";
    // Hidden files are counted as well, so a temporary file left under a dotted name would show
    // up. The one entry is the release.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "nothing left beside it";

    // Taken after the last change that succeeds; each refused command below must leave exactly
    // these bytes.
    const QByteArray before = relquill::test::readTestFile(release);
    // Status 2 marks a command line that is wrongly formed, status 1 a well-formed one that cannot
    // be carried out. The first case puts a valid "year=1" before the unknown field, so the
    // unchanged file shows that nothing is written when any one value is refused.
    const struct {
        const char* name;
        QStringList arguments;
        int status;
        QString error;
    } refused[] = {
        {"unknown field", rooted({"set", release, "year=1", "colour=red"}), 1,
         QStringLiteral("в разделе Фильмы нет поля colour (есть: title, year, genre, notes, parts)")},
        {"not an assignment", rooted({"set", release, "year"}), 2,
         QStringLiteral("не ПОЛЕ=ЗНАЧЕНИЕ: year\nиспользование:")},
        {"no field name", rooted({"set", release, "=1"}), 2, QStringLiteral("не ПОЛЕ=ЗНАЧЕНИЕ: =1")},
        {"new over a file", rooted({"new", QStringLiteral("Фильмы"), release}), 1,
         QStringLiteral("уже есть")},
        {"set on a missing file", rooted({"set", dir.filePath("gone.rql"), "year=1"}), 1,
         QStringLiteral("нет такого файла")},
        {"set without values", rooted({"set", release}), 2,
         QStringLiteral("не хватает аргумента ПОЛЕ=ЗНАЧЕНИЕ\nиспользование:")},
        {"new without a file", rooted({"new", QStringLiteral("Фильмы")}), 2,
         QStringLiteral("не хватает аргумента ФАЙЛ.rql\nиспользование:")},
    };
    for (const auto& c : refused) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.name;
        // Only a part is looked for, because usage errors go on with the usage text. Where the
        // part runs over a line break into "использование:", it also checks that the usage follows
        // directly.
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.error)) << c.name << ": " << run.err.toStdString();
        EXPECT_EQ(relquill::test::readTestFile(release), before) << c.name << ": the release is unchanged";
    }
}

// Values keep every character, whatever windows-1251 holds; what cannot be kept is refused.
TEST(RelquillCli, NewAndSetKeepEveryCharacter) {
    QTemporaryDir dir;
    const QString release = dir.filePath(QStringLiteral("r.rql"));
    // Of the characters outside ASCII here only the long dash exists in windows-1251; the others
    // need another form in the file. The last one lies outside the Basic Multilingual Plane and
    // takes two QChars.
    const QString title = QStringLiteral("Amélie — 海洋 ½ 🎬");
    const CliRun made =
        runCli(rooted({"new", QStringLiteral("Фильмы"), release, "title=" + title, "notes=&#65;"}));
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_EQ(QString::fromStdString(relquill::readReleaseValue(release.toStdString(), "title")), title);
    // A value that already looks like a character reference must come back as typed and not turn
    // into "A".
    EXPECT_EQ(relquill::readReleaseValue(release.toStdString(), "notes"), "&#65;");
    // The file keeps a value as upper-case hexadecimal of its windows-1251 bytes, where "Am" is
    // 416D. A character the encoding lacks is first written as a decimal reference: "é" is U+00E9,
    // so &#233;, while the dash stays the single byte 97. The film character gives one reference,
    // 127916, and not one for each half of its surrogate pair.
    EXPECT_TRUE(relquill::test::readTestFile(release).contains(
        "title=" + QByteArray("Am&#233;lie \x97 &#28023;&#27915; &#189; &#127916;").toHex().toUpper() +
        "\r\n"));
    EXPECT_EQ(QString::fromUtf8(runCli(rooted({"title", release})).out), title + QStringLiteral(" () []\n"));

    // "set" keeps the other values and the rest of the release as they were.
    relquill::ReleaseExtras extras;
    // These settings are stored beside the field values. They are written straight through
    // writeRelease so that "set" meets a release with an edited post, its text again outside
    // windows-1251.
    extras.templateName = "short.tpl";
    extras.postEdited = true;
    extras.postText = "海洋";
    const std::vector<std::pair<std::string, std::string>> values = {{"title", title.toStdString()}};
    ASSERT_TRUE(relquill::writeRelease(release.toStdString(), "Фильмы", values, extras));
    const CliRun changed = runCli(rooted({"set", release, QStringLiteral("year=2008½")}));
    ASSERT_EQ(changed.status, 0) << changed.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(runCli(rooted({"title", release})).out),
              title + QStringLiteral(" (2008½) []\n"));
    // Compares the settings as a whole, so changing a field may not reset the edited post or the
    // chosen template.
    EXPECT_EQ(relquill::readReleaseExtras(release.toStdString()), extras);

    // Bytes that are not UTF-8 cannot be kept: status 1, the field named, the file as it was.
    const QByteArray before = relquill::test::readTestFile(release);
    // The path the refused "new" would create; it must still be free after both cases.
    const QString fresh = dir.filePath(QStringLiteral("n.rql"));
    const struct {
        const char* name;
        QString command; // $2 is the release, $3 a new file; the value's byte 0xFF comes last
    } cases[] = {{"set", QStringLiteral("set \"$2\"")}, {"new", QStringLiteral("new Фильмы \"$3\"")}};
    // QProcess takes its arguments as QString, which cannot carry a lone byte 0xFF through to the
    // program, so a shell builds this one with printf, where \377 is 255 in octal.
    for (const auto& c : cases) {
        QProcess shell;
        // With "sh -c" the first argument after the script becomes $0, here the program, followed
        // by $1 to $3 in the order of the list. Quoting them keeps paths with spaces whole, and
        // "exec" replaces the shell, so the exit code read below is the program's own.
        shell.start(
            QStringLiteral("/bin/sh"),
            {"-c", QStringLiteral("exec \"$0\" --root \"$1\" ") + c.command + " \"$(printf 'notes=a\\377')\"",
             QStringLiteral(RELQUILL_APP_DIR "/relquill-cli"), kRoot, release, fresh});
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(shell.exitCode(), 1) << c.name;
        EXPECT_TRUE(QString::fromUtf8(shell.readAllStandardError()).contains(QStringLiteral("поле «notes»")))
            << c.name;
        EXPECT_EQ(relquill::test::readTestFile(release), before) << c.name;
        EXPECT_FALSE(QFile::exists(fresh)) << c.name;
    }
}

// Each case fails, with 1 when the work cannot be done and 2 when the command line is wrong.
// Standard output must be empty, so a caller that redirects it to a file gets no partial result,
// and the reason must be on standard error.
TEST(RelquillCli, ExitStatuses) {
    QTemporaryDir empty;
    const struct {
        const char* name;
        QStringList arguments;
        int status;
    } cases[] = {
        {"missing release file", rooted({"post", "/nonexistent/x.rql", "example.tpl"}), 1},
        {"missing template", rooted({"post", kRelease, "nope.tpl"}), 1},
        {"template outside the folder", rooted({"preview", kRelease, "../null.ini"}), 1},
        {"missing section", rooted({"templates", "Нет такого"}), 1},
        {"missing title file", rooted({"title", "/nonexistent/x.rql"}), 1},
        {"missing bbcode file", rooted({"bbcode", "/nonexistent/post.txt"}), 1},
        {"missing file to check", rooted({"check", "/nonexistent/post.txt"}), 1},
        {"two files to check", rooted({"check", "a.txt", "b.txt"}), 2},
        {"no catalogue", {"--root", empty.path(), "sections"}, 1},
        {"release of a section the catalogue lacks", {"--root", empty.path(), "title", kRelease}, 1},
        {"no command", rooted({}), 2},
        {"unknown command", rooted({"publish"}), 2},
        {"missing argument", rooted({"post", kRelease}), 2},
        {"extra argument", rooted({"sections", "x"}), 2},
        {"root without folder", {"--root"}, 2},
        {"unknown option", rooted({"--fast", "sections"}), 2},
        {"fill without media", rooted({"fill", kRelease}), 2},
        {"fill from a path that is gone", rooted({"fill", kRelease, "/nonexistent/film.mkv"}), 1},
        {"fill a missing release file", rooted({"fill", "/nonexistent/x.rql", kRelease}), 1},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.name;
        EXPECT_TRUE(run.out.isEmpty()) << c.name;
        EXPECT_FALSE(run.err.isEmpty()) << c.name;
    }
}

// A shared section pack may link its files to kernel files: /proc/self/mem fails every read, and
// /proc/self/pagemap states no size and runs to terabytes. Each once aborted the program.
TEST(RelquillCli, FilesThatCannotBeReadAreNamedAndTheWorkGoesOn) {
    namespace fs = std::filesystem;
    QTemporaryDir temp;
    // A copy of the fixture folder, because the test replaces two of its files with links.
    const fs::path root = fs::path(temp.path().toStdString()) / "app";
    fs::copy(kRoot.toStdString(), root, fs::copy_options::recursive);
    const fs::path table = root / "preview" / "bbtags.tbl";
    const fs::path tpl = root / "release" / "ocean" / "tpl" / "example.tpl";
    // Both files have to go first, since create_symlink throws when the path already exists.
    fs::remove(table);
    fs::remove(tpl);
    // The two links differ in how they fail: the tag table cannot be read at all, while the
    // template opens and yields data without a stated end, so a reader that trusts the size or
    // reads to the end is caught.
    fs::create_symlink("/proc/self/mem", table);
    fs::create_symlink("/proc/self/pagemap", tpl);
    const QStringList rootArgs{"--root", QString::fromStdString(root.string())};

    // Without its tag table the post is checked and converted as with an empty one.
    const CliRun check = runCli(rootArgs + QStringList{"check"}, "[b]x[/b]");
    EXPECT_EQ(check.status, 1); // [b] is now unknown
    EXPECT_TRUE(check.err.contains(QByteArray::fromStdString(table.string()))) << check.err.toStdString();
    // An unreadable tag table costs only a message on standard error; the page is still made and
    // the status is 0. The status 1 of "check" above comes from the unknown tag.
    const CliRun bbcode = runCli(rootArgs + QStringList{"bbcode"}, "x");
    EXPECT_EQ(bbcode.status, 0);
    EXPECT_TRUE(bbcode.out.contains("x"));
    EXPECT_TRUE(bbcode.err.contains(QByteArray::fromStdString(table.string())));

    // A post cannot be made without its template, so here the same kind of failure ends the
    // command with status 1 and names the file.
    const CliRun post = runCli(rootArgs + QStringList{"post", kRelease, "example.tpl"});
    EXPECT_EQ(post.status, 1);
    EXPECT_TRUE(post.err.contains(QByteArray::fromStdString("не удалось прочитать " + tpl.string())))
        << post.err.toStdString();

    // The link that was tolerated as the tag table is now the input itself, and then it is an
    // error.
    const CliRun input = runCli(rootArgs + QStringList{"bbcode", QString::fromStdString(table.string())});
    EXPECT_EQ(input.status, 1);
    EXPECT_TRUE(QString::fromUtf8(input.err).contains(QStringLiteral("не удалось прочитать")))
        << input.err.toStdString();
}

TEST(RelquillCli, FillThenPostGivesTheFilledPost) {
    if (!relquill::test::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("app"));
    // The literals in this source are UTF-8, while the section files are read as windows-1251.
    const auto cp1251 = [](const char* utf8) {
        return QByteArray::fromStdString(relquill::utf8ToCp1251(utf8));
    };
    QDir().mkpath(root + QStringLiteral("/release/films/tpl"));
    relquill::test::writeTestFile(root + QStringLiteral("/release/conf.ini"),
                                  cp1251("[Фильмы]\r\nDir=films\r\nMask=%title%\r\n"));
    // Media= says what "fill" puts in a field: "%Video;Width%x%Video;Height%" becomes 320x240 for
    // the test clip, and "report" stands for the whole MediaInfo text. The title has no such line,
    // so "fill" leaves it alone.
    relquill::test::writeTestFile(
        root + QStringLiteral("/release/films/null.ini"),
        cp1251("[title]\r\nName=Название\r\nType=word\r\n"
               "[duration]\r\nName=Продолжительность\r\nType=word\r\nMedia=%Duration:time%\r\n"
               "[video]\r\nName=Видео\r\nType=word\r\nMedia=%Video;Width%x%Video;Height%\r\n"
               "[size]\r\nName=Размер\r\nType=word\r\nMedia=%FileSize:size%\r\n"
               "[mediainfo]\r\nName=MediaInfo\r\nType=text\r\nMedia=report\r\n"));
    // The part up to the first "=" names the field a line belongs to and is not printed:
    // "{title}=%title%" comes out as "Океан".
    relquill::test::writeTestFile(
        root + QStringLiteral("/release/films/tpl/post.tpl"),
        "{title}=%title%\r\n{duration}=%duration%\r\n{video}=%video%\r\n{size}=%size%\r\n"
        "{mediainfo}=[spoiler=MediaInfo][code]%mediainfo%[/code][/spoiler]\r\n");
    const QString release = dir.filePath(QStringLiteral("мой релиз.rql"));
    // The duration starts with a wrong value on purpose; the post below must show 00:00:02, which
    // proves that "fill" replaces a value already there.
    relquill::test::writeTestFile(
        release,
        QByteArray::fromStdString(
            relquill::serializeRelease("Фильмы", {{"title", "Океан"}, {"duration", "01:00:00"}}).value()));
    const std::filesystem::path clip = dir.filePath(QStringLiteral("Мой фильм 2.mkv")).toStdString();
    ASSERT_TRUE(relquill::test::makeTestClip(clip));
    const QStringList rootArgs = {QStringLiteral("--root"), root};

    // Not media: a clear reason, and the release file as it was.
    const QByteArray before = relquill::test::readTestFile(release);
    // The release file itself serves as the file that is neither video nor sound, so its unchanged
    // bytes also show that it was not written over.
    const CliRun notMedia = runCli(rootArgs + QStringList{"fill", release, release});
    EXPECT_EQ(notMedia.status, 1);
    EXPECT_TRUE(QString::fromUtf8(notMedia.err).contains(QStringLiteral("не видео и не звук")))
        << notMedia.err.toStdString();
    EXPECT_EQ(relquill::test::readTestFile(release), before);

    const CliRun fill =
        runCli(rootArgs + QStringList{"fill", release, QString::fromStdString(clip.string())});
    ASSERT_EQ(fill.status, 0) << fill.err.toStdString();
    // Fields are reported by their Name= label in the order of null.ini, and only those filled, so
    // the title is missing from the list.
    EXPECT_EQ(QString::fromUtf8(fill.out),
              QStringLiteral(
                  "MediaInfo: Мой фильм 2.mkv — заполнено: Продолжительность, Видео, Размер, MediaInfo\n"));
    // Saved in place, nothing left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    const CliRun post = runCli(rootArgs + QStringList{"post", release, "post.tpl"});
    ASSERT_EQ(post.status, 0) << post.err.toStdString();
    const QString text = QString::fromUtf8(post.out);
    // The clip is encoded on the spot and its size can differ between ffmpeg builds, so the
    // expected text is worked out from the actual file.
    const QString size = QString::fromStdString(relquill::formatMediaSize(std::filesystem::file_size(clip)));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Океан\r\n00:00:02\r\n320x240\r\n%1\r\n"
                                               "[spoiler=MediaInfo][code]General\r\n")
                                    .arg(size)))
        << post.out.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(": Мой фильм 2.mkv\r\n")));
    // The closing tags must be the last thing in the post, with the report whole between them.
    EXPECT_TRUE(text.endsWith(QStringLiteral("[/code][/spoiler]\r\n")));
}

TEST(RelquillCli, FillOnTheBundledFilmSectionShowsTheTechnicalBlock) {
    if (!relquill::test::haveFfmpeg())
        GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    const QString release = dir.filePath(QStringLiteral("фильм.rql"));
    // Gives only the two titles, so the technical lines looked for below have to come from "fill".
    relquill::test::writeTestFile(
        release,
        QByteArray::fromStdString(
            relquill::serializeRelease("Фильмы", {{"title", "Океан"}, {"title_orig", "Ocean"}}).value()));
    const std::filesystem::path clip = dir.filePath(QStringLiteral("Океан (2008).mkv")).toStdString();
    ASSERT_TRUE(relquill::test::makeTestClip(clip));
    const QStringList data = {QStringLiteral("--root"), QStringLiteral(RELQUILL_DATA_DIR)};
    const CliRun fill = runCli(data + QStringList{"fill", release, QString::fromStdString(clip.string())});
    ASSERT_EQ(fill.status, 0) << fill.err.toStdString();

    // This template ends in .txt and has a space and a Cyrillic letter in its name, and it is
    // asked for by its full name.
    const CliRun post = runCli(data + QStringList{"post", release, QStringLiteral("с MediaInfo.txt")});
    ASSERT_EQ(post.status, 0) << post.err.toStdString();
    const QString text = QString::fromUtf8(post.out);
    const QString size = QString::fromStdString(relquill::formatMediaSize(std::filesystem::file_size(clip)));
    // Looks for each line by itself, so other parts of the bundled template may change without
    // breaking this test.
    for (const QString& expected :
         {QStringLiteral("[b]Продолжительность:[/b] 00:00:02\r\n"),
          QStringLiteral("[b]Формат:[/b] Matroska\r\n"),
          // The clip has no bit rates and no language: their separators go with them.
          QStringLiteral("[b]Видео:[/b] MPEG-4 Visual, 320x240, 25.000 fps\r\n"),
          QStringLiteral("[b]Аудио:[/b]\r\nAAC, 1 ch\r\n"), QStringLiteral("[b]Размер:[/b] %1\r\n").arg(size),
          QStringLiteral("[spoiler=MediaInfo][code]General\r\n"), QStringLiteral(": Океан (2008).mkv\r\n")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << post.out.toStdString();
}

// Names of files in a shared section pack reach the terminal with their control characters escaped.
TEST(RelquillCli, FileNamesFromASectionPackArePrintedEscaped) {
    namespace fs = std::filesystem;
    QTemporaryDir temp;
    const fs::path root = fs::path(temp.path().toStdString()) / "app";
    fs::copy(kRoot.toStdString(), root, fs::copy_options::recursive);
    // The name holds two terminal sequences, one that sets the window title and one that clears
    // the screen. The stream is a temporary, so the file is closed by the end of this statement
    // and is there for the runs below.
    std::ofstream(root / "release" / "ocean" / "tpl" / "\x1b]0;pwned\x07\x1b[2J.tpl") << "x";
    const QStringList rootArgs{"--root", QString::fromStdString(root.string())};

    const CliRun listed = runCli(rootArgs + QStringList{"templates", QStringLiteral("Фильмы")});
    EXPECT_EQ(listed.status, 0);
    // The escape byte must be printed as the four characters \x1b, with the rest of the name as it
    // was.
    EXPECT_TRUE(listed.out.contains("\\x1b]0;pwned\\x07\\x1b[2J.tpl\n")) << listed.out.toStdString();
    // A template that is not found makes the program list the known ones, which takes the same
    // file name to standard error by another path.
    const CliRun missed = runCli(rootArgs + QStringList{"post", kRelease, "nothing"});
    EXPECT_EQ(missed.status, 1);
    EXPECT_TRUE(missed.err.contains("\\x1b]0;pwned\\x07\\x1b[2J.tpl")) << missed.err.toStdString();
    for (const CliRun& run : {listed, missed})
        EXPECT_FALSE(run.out.contains('\x1b') || run.err.contains('\x1b') || run.err.contains('\x07'));
}

} // namespace

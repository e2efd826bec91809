// relquill-cli's command line: what a usage error says and shows, the help, and the values the
// Release form's fields could not hold.
#include "cli_run.h"
#include "core/cp1251.h"
#include "generator/release_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

// The fixture release is named here only in commands that are expected to fail, so no run in these
// tests changes it.
const QString kFixtures = QStringLiteral(RELQUILL_FIXTURES "/post");
const QString kRoot = kFixtures + QStringLiteral("/app");
const QString kRelease = kFixtures + QStringLiteral("/ocean.rql");

// What the tool wrote, as text.
struct CliRun {
    // Taken over from the shared runner, so -1 still means that the program did not end normally.
    int status = -1;
    QString out;
    QString err;
};

// Hides the shared runner's type so that the tests can compare with QString literals. It sends no
// input, and output is decoded as UTF-8, so text printed under --cp1251 is not readable here and
// is only compared with another run.
CliRun runCli(const QStringList& arguments) {
    const relquill::test::CliRun run = relquill::test::runCli(arguments);
    return {run.status, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

// Ends with a space, so that a case's usage can start right at the command's name.
const QString kUsageHead = QStringLiteral("использование: relquill-cli [--root ПАПКА] [--cp1251] ");

// Each usage error: status 2, nothing on standard output, and on standard error what is wrong, then the
// usage of the command it is about (or the list of commands when there is none).
TEST(CliUsage, AUsageErrorNamesWhatIsWrongAndShowsItsCommandsUsage) {
    // File names such as a.rql and v.mkv need not exist, because a wrong command line is reported
    // before any file is opened. The numbers sit just outside their ranges: 0 for a count that
    // starts at 1, and 15 for a piece size that starts at 16.
    const struct {
        QStringList arguments;
        QString problem;
        QString usage; // the usage line's start after kUsageHead
    } cases[] = {
        {{},
         QStringLiteral("не указана команда"),
         QStringLiteral("КОМАНДА ...\nкоманды: sections, templates")},
        {{"bogus"}, QStringLiteral("неизвестная команда: bogus"), QStringLiteral("КОМАНДА ...")},
        {{"--fast", "sections"},
         QStringLiteral("неизвестный параметр: --fast"),
         QStringLiteral("КОМАНДА ...")},
        {{"--root"}, QStringLiteral("после --root нужно ПАПКА"), QStringLiteral("КОМАНДА ...")},
        {{"--count", "3", "shots", "v.mkv"},
         QStringLiteral("параметр --count ставится после команды"),
         QStringLiteral("КОМАНДА ...")},
        {{"sections", "x"}, QStringLiteral("лишний аргумент: x"), QStringLiteral("sections\n")},
        {{"templates"}, QStringLiteral("не хватает аргумента РАЗДЕЛ"), QStringLiteral("templates РАЗДЕЛ\n")},
        {{"post", "a.rql"},
         QStringLiteral("не хватает аргумента ШАБЛОН"),
         QStringLiteral("post ФАЙЛ.rql ШАБЛОН\n")},
        {{"title", "a.rql", "--force"},
         QStringLiteral("неизвестный параметр: --force"),
         QStringLiteral("title ФАЙЛ.rql\n")},
        {{"check", "a.txt", "b.txt"},
         QStringLiteral("лишний аргумент: b.txt"),
         QStringLiteral("check [ФАЙЛ|-]\n")},
        {{"fill", "a.rql"},
         QStringLiteral("не хватает аргумента МЕДИА"),
         QStringLiteral("fill ФАЙЛ.rql МЕДИА\n")},
        {{"shots", "v.mkv", "--count"},
         QStringLiteral("после --count нужно N"),
         QStringLiteral("shots МЕДИА")},
        {{"shots", "v.mkv", "--count", "0"},
         QStringLiteral("--count 0: нужно число от 1 до 50"),
         QStringLiteral("shots МЕДИА")},
        {{"torrent"}, QStringLiteral("не хватает аргумента ПУТЬ"), QStringLiteral("torrent ПУТЬ")},
        {{"torrent", "x", "--piece-size", "15"},
         QStringLiteral("--piece-size 15: нужна степень двойки от 16 до 262144 (КиБ)"),
         QStringLiteral("torrent ПУТЬ")},
        {{"new", QStringLiteral("Фильмы")},
         QStringLiteral("не хватает аргумента ФАЙЛ.rql"),
         QStringLiteral("new РАЗДЕЛ ФАЙЛ.rql [ПОЛЕ=ЗНАЧЕНИЕ ...]\n")},
        {{"set", kRelease, "year"},
         QStringLiteral("не ПОЛЕ=ЗНАЧЕНИЕ: year"),
         QStringLiteral("set ФАЙЛ.rql ПОЛЕ=ЗНАЧЕНИЕ ...\n")},
        {{"publish", "a.rql", "t", "--user"},
         QStringLiteral("после --user нужно ИМЯ"),
         QStringLiteral("publish ФАЙЛ.rql ШАБЛОН")},
    };
    for (const auto& c : cases) {
        // A valid folder comes first in each run, so the fault is the case's own. For the case
        // {"--root"} the program sees the option twice, the second time with no value after it.
        const QStringList arguments = QStringList{"--root", kRoot} + c.arguments;
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, QString());
        // Only the start is compared. A usage that ends with a line break pins the whole usage
        // line, as "sections\n" does, while one without it, such as "shots МЕДИА", leaves the
        // options after it free to change.
        EXPECT_TRUE(
            run.err.startsWith(QStringLiteral("relquill-cli: ") + c.problem + '\n' + kUsageHead + c.usage))
            << run.err.toStdString();
    }
}

// A command that cannot be done: status 1, nothing on standard output, and one line in Russian naming
// the cause (and what would have been accepted, where there is a choice).
TEST(CliUsage, AFailureNamesItsCauseInOneLine) {
    QTemporaryDir empty;
    // One empty folder serves three cases: a program folder without a catalogue, a path that is
    // not a file, and a media folder without a video.
    const QString folder = empty.path();
    // The "new" case gives the section in lower case, which is accepted, so the complaint is about
    // the file that already exists. The "fill" message shows only the file's name, while the other
    // missing files are shown with their full path.
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"--root", kRoot, "post", "/nonexistent/x.rql", "example"},
         QStringLiteral("нет такого файла: /nonexistent/x.rql")},
        {{"--root", kRoot, "templates", QStringLiteral("Нет такого")},
         QStringLiteral("нет такого раздела: Нет такого (есть: Фильмы, Музыка)")},
        {{"--root", folder, "sections"},
         QStringLiteral("нет каталога разделов: ") + folder + QStringLiteral("/release/conf.ini")},
        {{"--root", kRoot, "bbcode", folder}, folder + QStringLiteral(": это не файл")},
        {{"--root", kRoot, "check", "/nonexistent/post.txt"},
         QStringLiteral("нет такого файла: /nonexistent/post.txt")},
        {{"--root", kRoot, "new", QStringLiteral("фильмы"), kRelease},
         QStringLiteral("файл ") + kRelease + QStringLiteral(" уже есть (его значения меняет set)")},
        {{"--root", kRoot, "fill", kRelease, "/nonexistent/film.mkv"},
         QStringLiteral("MediaInfo: film.mkv — файл или папка не найдены")},
        {{"--root", kRoot, "shots", folder}, QStringLiteral("в ") + folder + QStringLiteral(" нет видео")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, QString());
        // The match is exact, unlike the usage errors above: one line and its line break, with no
        // usage text after it.
        EXPECT_EQ(run.err, QStringLiteral("relquill-cli: ") + c.message + '\n');
    }
}

// "--" ends the options; "-" is standard input; the tool's options may follow the command.
TEST(CliUsage, OptionsEndAtTwoDashesAndTheToolsOwnMayFollowTheCommand) {
    // Without the "--" this would be an unknown option with status 2. Status 1 and the missing
    // file's name show that "-x" was taken as a path.
    const CliRun dashed = runCli({"--root", kRoot, "check", "--", "-x"});
    EXPECT_EQ(dashed.status, 1);
    EXPECT_EQ(dashed.err, QStringLiteral("relquill-cli: нет такого файла: -x\n"));

    const CliRun after = runCli({"sections", "--cp1251", "--root", kRoot});
    EXPECT_EQ(after.status, 0) << after.err.toStdString();
    // The order of options must not matter. The next line makes sure that this match means
    // something: output equal to a run without --cp1251 would show that the option had been
    // ignored.
    EXPECT_EQ(after.out, runCli({"--root", kRoot, "--cp1251", "sections"}).out);
    EXPECT_NE(after.out, runCli({"--root", kRoot, "sections"}).out) << "--cp1251 after the command was lost";
}

TEST(CliUsage, HelpListsEveryCommandAndHelpAfterACommandShowsItsOwn) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, QString());
    // Each command stands on a line of its own after two spaces. The space or line break required
    // after the name keeps it from matching the start of a longer word, and allows for commands
    // shown with no arguments.
    for (const char* command : {"sections", "templates", "post", "title", "preview", "bbcode", "check",
                                "fill", "torrent", "shots", "new", "set", "publish"})
        EXPECT_TRUE(help.out.contains(QStringLiteral("\n  ") + QString::fromUtf8(command) + ' ') ||
                    help.out.contains(QStringLiteral("\n  ") + QString::fromUtf8(command) + '\n'))
            << command;
    EXPECT_TRUE(help.out.contains(QStringLiteral("коды выхода: 0 — сделано")));
    EXPECT_EQ(runCli({"-h"}).out, help.out);

    // The path this command needs is missing, yet the status is 0: a request for help is answered
    // before the arguments are checked.
    const CliRun torrent = runCli({"torrent", "--help"});
    EXPECT_EQ(torrent.status, 0);
    EXPECT_TRUE(torrent.out.startsWith(kUsageHead + QStringLiteral("torrent ПУТЬ [-o ФАЙЛ.torrent]")))
        << torrent.out.toStdString();
    // Another command's name must not appear, so this is the command's own help and not the full
    // list.
    EXPECT_FALSE(torrent.out.contains(QStringLiteral("shots")));

    const CliRun version = runCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("relquill-cli "))) << version.out.toStdString();
}

// new and set take only what the Release form's field could hold: a line in a one-line field, any text
// in a "text" field, nothing in a field of no kind. A refused value leaves the release as it was.
TEST(CliUsage, NewAndSetRefuseValuesTheFormsFieldCannotHold) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("app"));
    QDir().mkpath(root + QStringLiteral("/release/films/tpl"));
    const auto cp1251 = [](const char* utf8) {
        return QByteArray::fromStdString(relquill::utf8ToCp1251(utf8));
    };
    relquill::test::writeTestFile(root + QStringLiteral("/release/conf.ini"),
                                  cp1251("[Фильмы]\r\nDir=films\r\nMask=%title%\r\n"));
    // One field for each rule: two that hold a single line, of type word and combobox, one of type
    // text that may hold several, and "odd", which has no Type= at all.
    relquill::test::writeTestFile(root + QStringLiteral("/release/films/null.ini"),
                                  cp1251("[title]\r\nName=Название\r\nType=word\r\n"
                                         "[genre]\r\nName=Жанр\r\nType=combobox\r\nFile=genres.lst\r\n"
                                         "[notes]\r\nName=Заметки\r\nType=text\r\n"
                                         "[odd]\r\nName=Странное\r\n"));
    const QString release = dir.filePath(QStringLiteral("релиз.rql"));
    const QStringList rooted{"--root", root};
    const CliRun made =
        runCli(rooted + QStringList{"new", QStringLiteral("Фильмы"), release,
                                    QStringLiteral("notes=строка 1\nстрока 2"), "title=Океан"});
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    // The value was given with a bare LF and is stored with CR LF.
    EXPECT_EQ(relquill::readReleaseValue(release.toStdString(), "notes"), "строка 1\r\nстрока 2");
    // The longest line the form holds is taken whole.
    const QString longest = QString(19998, QLatin1Char('w')) + QStringLiteral("🎬");
    ASSERT_EQ(runCli(rooted + QStringList{"set", release, "title=" + longest}).status, 0);
    EXPECT_EQ(QString::fromStdString(relquill::readReleaseValue(release.toStdString(), "title")), longest);

    // Taken after the longest title has been stored, so the cases below must leave that value in
    // place too.
    const QByteArray before = relquill::test::readTestFile(release);
    const QString fresh = dir.filePath(QStringLiteral("новый.rql"));
    // A lone CR counts as a line break as well, as the genre case shows. Messages name a field by
    // its label and then by its key in brackets, so the user can find it both in the form and on
    // the command line.
    const struct {
        QStringList arguments;
        QString message;
    } refused[] = {
        {{"set", release, QStringLiteral("title=Океан\nВторая строка")},
         QStringLiteral("поле «Название» (title) — одна строка, а в значении перенос строки")},
        {{"set", release, QStringLiteral("genre=драма\r")},
         QStringLiteral("поле «Жанр» (genre) — одна строка, а в значении перенос строки")},
        {{"set", release, "odd=x"}, QStringLiteral("поле «Странное» (odd) без типа (Type=)")},
        {{"set", release, "title=" + QString(20001, QLatin1Char('w'))},
         QStringLiteral("поле «Название» (title): значение длиннее 20000 знаков")},
        // Characters outside the Basic Multilingual Plane count twice, as the form's control counts them.
        {{"set", release, "title=" + QString(19999, QLatin1Char('w')) + QStringLiteral("🎬")},
         QStringLiteral("поле «Название» (title): значение длиннее 20000 знаков")},
        {{"new", QStringLiteral("Фильмы"), fresh, "odd=x"},
         QStringLiteral("поле «Странное» (odd) без типа (Type=)")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const CliRun run = runCli(rooted + c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.startsWith(QStringLiteral("relquill-cli: ") + c.message))
            << run.err.toStdString();
        EXPECT_EQ(relquill::test::readTestFile(release), before);
        // Matters for the "new" case: a refused value must not leave a release behind, not even an
        // empty one.
        EXPECT_FALSE(QFile::exists(fresh));
    }
}

} // namespace

// Screenshots as the window takes them (on a thread, through the module loaded on first use) and as
// relquill-cli takes them.
#include "hosting/test_image_host.h"
#include "platform/job.h"
#include "shot_videos.h"
#include "shots/module_shot_taker.h"
#include "shots/shot_job.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace relquill {
namespace {

namespace fs = std::filesystem;

// A run that is stopped, or whose window goes, removes what it wrote: nothing waits for it to do so.
TEST(ShotJob, AStoppedRunOrOneWhoseWindowGoesRemovesItsFolder) {
    // A run can end early in two ways: through cancel() on its job, or by the destruction of the
    // object that receives its callbacks. Both must reach the taker's flag, or its loop would not
    // end.
    for (const bool windowGoes : {false, true}) {
        SCOPED_TRACE(windowGoes ? "the window goes" : "stopped");
        QTemporaryDir temp;
        const fs::path folder = fs::path(temp.path().toStdString()) / "run";
        fs::create_directory(folder);
        // Set by the taker on its own thread and read here, hence atomic.
        std::atomic<bool> started{false};
        // Stands in for the real taker: it writes one picture, reports 1 of 4 and then holds until
        // it is cancelled, so there is something to remove and the run cannot finish by itself.
        const ShotTaker taker = [&](const ShotRequest& request, const ShotProgress& progress,
                                    const std::atomic<bool>* cancelled) {
            std::ofstream(request.folder / "Фильм 00-00-00.png") << "picture";
            progress(1, request.count);
            started = true;
            // The flag is read without a null check, so takeShotsJob has to pass one.
            while (!*cancelled)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ShotsTaken taken;
            taken.cancelled = true;
            return taken;
        };
        // Held by pointer so that it can be destroyed while the run is still going.
        auto window = std::make_unique<QObject>();
        std::optional<ShotsTaken> taken;
        std::uint64_t done = 0;
        // The work holds copies of the taker and the folder because it runs on another thread.
        // "video.mkv" need not exist, as this taker does not open it.
        const Job job = runThenCallback(
            [taker, folder](const JobControl& control) {
                return takeShotsJob(taker, {"video.mkv", folder, 4}, control);
            },
            window.get(), [&](const ShotsTaken& result) { taken = result; },
            [&](std::uint64_t progress, std::uint64_t) { done = progress; });
        // qWaitFor keeps the event loop turning, so callbacks meant for this thread can arrive
        // during the wait. A plain sleep would hold them up.
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
        if (windowGoes) {
            window.reset();
        } else {
            // Waiting for the progress first shows that it was delivered while the run was still
            // going, and not only with its result.
            EXPECT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 30000));
            job.cancel();
            ASSERT_TRUE(QTest::qWaitFor([&] { return taken.has_value(); }, 30000));
            EXPECT_TRUE(taken->cancelled);
        }
        // Polled because the removal happens on the run's side: once the window is gone, no
        // callback tells that the run has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !fs::exists(folder); }, 30000));
    }
}

struct ModuleShots : ::testing::Test {
    void SetUp() override {
        // A skip in SetUp leaves SetUp and keeps the test body from running, so the bodies may
        // take the video for granted.
        if (!test::haveFfmpeg())
            GTEST_SKIP() << "no ffmpeg to make test videos with";
        ASSERT_TRUE(temp.isValid());
        // Two seconds at 25 frames a second. The file names expected below follow from this
        // length, so a change here changes them.
        ASSERT_TRUE(test::makeVideo(path("Фильм.mkv"), "testsrc=size=160x120:rate=25:duration=2"));
    }
    fs::path path(const std::string& name) const { return fs::path(temp.path().toStdString()) / name; }
    QTemporaryDir temp;
};

// Loaded on the window thread, as the window does before a run: the module's objects belong to a
// thread that lasts.
TEST_F(ModuleShots, TheJobTakesThemThroughTheModuleLoadedOnTheWindowThread) {
    ModuleShotTaker module({QStringLiteral(RELQUILL_SHOTS_MODULE)});
    const LoadedModule<ShotsModule> loaded = module.load();
    ASSERT_NE(loaded.module, nullptr) << module.error().toStdString();
    // The module's interface is cast across to QObject, whose thread is the one it was created on.
    EXPECT_EQ(dynamic_cast<QObject*>(loaded.module)->thread(), QThread::currentThread());
    QObject window;
    std::optional<ShotsTaken> taken;
    std::uint64_t done = 0;
    // The taker and the request are moved into the work's own captures, so it does not depend on
    // temporaries of this statement.
    runThenCallback(
        [taker = moduleShotTaker(loaded), request = ShotRequest{path("Фильм.mkv"), path("out"), 3}](
            const JobControl& control) { return takeShotsJob(taker, request, control); },
        &window, [&](const ShotsTaken& result) { taken = result; },
        [&](std::uint64_t progress, std::uint64_t total) {
            // The total is the number of pictures asked for, in each report.
            EXPECT_EQ(total, 3u);
            done = progress;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken.has_value(); }, 30000));
    EXPECT_EQ(taken->error, "");
    ASSERT_EQ(taken->files.size(), 3u);
    // A twentieth of the length is left out at either end: 0.1 to 1.9 s in three parts of 0.6 s,
    // with middles at 0.4, 1.0 and 1.6 s. The last two share a second, so the names carry
    // milliseconds.
    EXPECT_EQ(taken->files[0].filename().string(), "Фильм 00-00-00.400.png");
    // Checked without another wait, so the last progress must be delivered before the result.
    EXPECT_EQ(done, 3u);
}

TEST_F(ModuleShots, AMissingModuleIsAMessageNotACrash) {
    // Nothing lies at this path. Making the taker must still succeed, as the failure is expected
    // from take().
    ModuleShotTaker taker({path("relquill-shots.so").c_str()});
    const ShotsTaken taken = taker.take({path("Фильм.mkv"), path("out"), 3});
    EXPECT_NE(taken.error.find("снимки экрана недоступны"), std::string::npos) << taken.error;
    EXPECT_TRUE(taken.files.empty());
}

// A status of -1 means that the program did not exit normally or was not waited for to its end.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so comparing with "" does not prove that
// the file exists.
std::string readAll(const fs::path& file) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    return bytes.str();
}

// Runs the program inside `folder`, so relative paths in the arguments and in the messages stay
// short and predictable. `arguments` goes to the shell as it is: the caller must quote whatever
// the shell would otherwise split or expand.
CliRun cli(const fs::path& folder, const std::string& arguments) {
    const fs::path out = folder / "cli-out.txt", err = folder / "cli-err.txt";
    // Standard input is /dev/null so that the program cannot wait for a terminal. The two output
    // files are named by full path and land in the same folder.
    const std::string command = "cd " + test::shellQuoted(folder.string()) + " && " +
                                test::shellQuoted(RELQUILL_CLI) + " shots " + arguments + " >" +
                                test::shellQuoted(out.string()) + " 2>" + test::shellQuoted(err.string()) +
                                " </dev/null";
    CliRun run;
    const int status = std::system(command.c_str());
    // std::system gives a wait status and not the exit code: on Linux, an exit with 2 arrives as
    // 512.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readAll(out);
    run.err = readAll(err);
    return run;
}

TEST_F(ModuleShots, TheCommandLinePrintsTheFilesItWrote) {
    const CliRun run = cli(path(""), "Фильм.mkv --count 2 --out 'снимки'");
    EXPECT_EQ(run.status, 0) << run.err;
    // Two parts of 0.9 s have their middles at 0.55 and 1.45 s, in different seconds, so whole
    // seconds suffice. The paths are printed as --out gave them, not made absolute.
    EXPECT_EQ(run.out, "снимки/Фильм 00-00-00.png\nснимки/Фильм 00-00-01.png\n");
    EXPECT_TRUE(fs::exists(path("снимки/Фильм 00-00-01.png")));

    const CliRun here = cli(path(""), "Фильм.mkv");
    EXPECT_EQ(here.status, 0) << here.err;
    // One line for each file: without --count there are six pictures.
    EXPECT_EQ(std::count(here.out.begin(), here.out.end(), '\n'), 6);
}

TEST_F(ModuleShots, TheCommandLineFailsWithTheCauseAndUsageErrorsWithStatusTwo) {
    std::ofstream(path("notes.mkv")) << "text";
    fs::create_directory(path("пусто"));
    std::ofstream(path("пусто/notes.txt")) << "text";
    // Status 1 is for media that give no pictures, status 2 for a command line that is wrong in
    // itself. Each `err` is only the beginning of the expected text, so the usage that may follow
    // need not be repeated here.
    const struct {
        const char* arguments;
        int status;
        const char* err;
    } cases[] = {
        {"notes.mkv --out bad", 1, "relquill-cli: не видео или файл повреждён: notes.mkv\n"},
        {"пусто", 1, "relquill-cli: в пусто нет видео\n"},
        {"Фильм.mkv --count 0 --out bad", 2,
         "relquill-cli: --count 0: нужно число от 1 до 50\nиспользование:"},
        {"Фильм.mkv --count many --out bad", 2, "relquill-cli: --count many: нужно число от 1 до 50\n"},
        {"Фильм.mkv --count 60 --out bad", 2, "relquill-cli: --count 60: нужно число от 1 до 50\n"},
        {"", 2, "relquill-cli: не хватает аргумента МЕДИА\nиспользование:"},
        {"Фильм.mkv --count", 2, "relquill-cli: после --count нужно N\n"},
        {"Фильм.mkv --zoom 2", 2, "relquill-cli: неизвестный параметр: --zoom\n"},
        {"Фильм.mkv other.mkv", 2, "relquill-cli: лишний аргумент: other.mkv\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = cli(path(""), c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments;
        // Standard output is for results alone, so a failed run leaves nothing there for a script
        // to take as a file name.
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_TRUE(run.err.starts_with(c.err)) << c.arguments << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(path("bad/notes 00-00-00.png")));
}

// A release folder gives the screenshots of its largest video, as a folder dropped on the form does.
TEST_F(ModuleShots, TheCommandLineTakesTheLargestVideoOfAReleaseFolder) {
    fs::create_directories(path("Релиз/Sample"));
    fs::copy_file(path("Фильм.mkv"), path("Релиз/Фильм.mkv"));
    // Only the name is that of a video: had this one been chosen, the run would fail instead of
    // giving pictures.
    std::ofstream(path("Релиз/Sample/Отрывок.mkv")) << "small";
    std::ofstream(path("Релиз/Фильм.nfo")) << std::string(1 << 20, 'x'); // larger, but no video
    const CliRun run = cli(path(""), "Релиз --count 2 --out снимки");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "снимки/Фильм 00-00-00.png\nснимки/Фильм 00-00-01.png\n");
    // The video chosen is told on standard error, so standard output still holds nothing but file
    // names.
    EXPECT_EQ(run.err, "relquill-cli: скриншоты: снимаю Фильм.mkv…\n");
}

// --out never replaces a picture without --force, and never writes through a link even with it.
TEST_F(ModuleShots, TheCommandLineReplacesPicturesOnlyWithForceAndNeverThroughALink) {
    const CliRun made = cli(path(""), "Фильм.mkv --count 2 --out снимки");
    ASSERT_EQ(made.status, 0) << made.err;
    const fs::path first = path("снимки/Фильм 00-00-00.png"), second = path("снимки/Фильм 00-00-01.png");
    // Kept to compare with the forced run, which takes the same moment of the same video and must
    // give the same bytes.
    const std::string picture = readAll(second);
    std::ofstream(first, std::ios::binary) << "older";
    std::ofstream(path("secret")) << "the member's own";
    // create_symlink fails when the name is taken, so the picture has to go first.
    fs::remove(second);
    fs::create_symlink(path("secret"), second);

    const CliRun refused = cli(path(""), "Фильм.mkv --count 2 --out снимки");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // Both names are taken by now, but the run stops at the first and names only that one.
    EXPECT_EQ(refused.err, "relquill-cli: файл снимки/Фильм 00-00-00.png уже есть (--force заменяет его)\n");
    EXPECT_EQ(readAll(first), "older");

    const CliRun forced = cli(path(""), "Фильм.mkv --count 2 --out снимки --force");
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(forced.out, "снимки/Фильм 00-00-00.png\nснимки/Фильм 00-00-01.png\n");
    EXPECT_EQ(readAll(path("secret")), "the member's own");
    // symlink_status again: fs::is_regular_file on the path alone would follow a link and pass for
    // one that leads to a regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(second)));
    EXPECT_EQ(readAll(second), picture);
    EXPECT_NE(readAll(first), "older");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path("снимки")))
        names.push_back(entry.path().filename().string());
    // Just the two pictures: a file used on the way to a replacement would be counted here.
    EXPECT_EQ(names.size(), 2u) << "left over";

    // Built by hand because cli() puts "shots" before its arguments.
    const std::string help = "cd " + test::shellQuoted(path("").string()) + " && " +
                             test::shellQuoted(RELQUILL_CLI) + " --help >help.txt";
    ASSERT_EQ(std::system(help.c_str()), 0);
    EXPECT_NE(readAll(path("help.txt")).find("--force заменяет снимки с теми же именами"), std::string::npos);
}

// relquill-cli shots --upload, run while the test's image host answers (so not through std::system).
CliRun cliUploading(const fs::path& folder, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(QString::fromStdString(folder.string()));
    // The run's own folder goes where the test can see it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Made beforehand because a runtime folder that is missing would be passed over for the
    // temporary one, and the check that it is empty afterwards would prove nothing.
    fs::create_directories(folder / "run");
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString((folder / "run").string()));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(RELQUILL_CLI), QStringList{QStringLiteral("shots")} + arguments);
    CliRun run;
    // The image host answers from this process's event loop, so the wait must keep it turning.
    // After a minute the status stays -1, and the QProcess destructor kills the program.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000))
        return run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

TEST_F(ModuleShots, TheCommandLineUploadsAndPrintsTheBbcode) {
    test::TestImageHost host([](const test::HostRequest& request, int) {
        test::HostAnswer answer;
        if (request.header("Authorization") != "KEY") {
            answer.status = 401;
            answer.body = R"({"error":"no key"})";
            return answer;
        }
        // The link's number comes from the picture's name in the upload and not from the order of
        // arrival, so the printed order can be checked.
        const QByteArray n = request.body.contains("00-00-00") ? "0" : "1";
        answer.body = R"({"link":"http://127.0.0.1/i/)" + n + R"(.png"})";
        return answer;
    });
    // Written during the test because the host's address is known only then. The answer's "link"
    // and "error" fields are picked out by the {json:...} patterns.
    const auto uploader = [&](const std::string& file, const char* key) {
        std::ofstream(path(file)) << R"({"RequestURL":")" + host.address().toStdString() +
                                         R"(","FileFormName":"f","Headers":{"Authorization":")" + key +
                                         R"("},"URL":"{json:link}","ErrorMessage":"{json:error}"})";
    };
    uploader("good.sxcu", "KEY");
    uploader("wrong.sxcu", "nope");
    std::ofstream(path("evil.sxcu")) << R"({"RequestURL":"file:///etc/passwd","FileFormName":"f","URL":"x"})";

    // Without --out the pictures go to a folder of the run's own, gone after it.
    const CliRun run = cliUploading(path(""), {"Фильм.mkv", "--count", "2", "--upload", "good.sxcu"});
    EXPECT_EQ(run.status, 0) << run.err;
    // One tag a line, in the order of the moments.
    EXPECT_EQ(run.out, "[img]http://127.0.0.1/i/0.png[/img]\n[img]http://127.0.0.1/i/1.png[/img]\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_empty(path("run"))) << "the run's folder was left";
    EXPECT_FALSE(fs::exists(path("Фильм 00-00-00.png"))) << "written where the command ran";

    const CliRun refused =
        cliUploading(path(""), {"Фильм.mkv", "--count", "2", "--out", "wrong", "--upload", "wrong.sxcu"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    // "no key" is the host's own reason, taken from its answer through ErrorMessage.
    EXPECT_NE(refused.err.find("хост отказал (HTTP 401): no key"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("nope"), std::string::npos) << "a header's secret was shown";
    EXPECT_NE(refused.err.find("relquill-cli: снимки PNG оставлены в папке wrong\n"), std::string::npos)
        << refused.err;
    // A folder named with --out outlives a failed upload, unlike the run's own folder above.
    EXPECT_TRUE(fs::exists(path("wrong/Фильм 00-00-01.png")));

    const CliRun evil =
        cliUploading(path(""), {"Фильм.mkv", "--count", "2", "--out", "evil", "--upload", "evil.sxcu"});
    EXPECT_EQ(evil.status, 1);
    EXPECT_EQ(evil.err, "relquill-cli: evil.sxcu: адрес запроса не http:// и не https://\n");
    // The uploader is checked before any picture is taken, so not even the folder is made.
    EXPECT_FALSE(fs::exists(path("evil"))) << "screenshots taken for an unusable uploader";
    // Two pictures in each of the first two runs, the refused one included, and none from the
    // last. A retry would raise the count.
    EXPECT_EQ(host.requests().size(), 4);
}

} // namespace
} // namespace relquill

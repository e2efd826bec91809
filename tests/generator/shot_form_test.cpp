// Screenshots into the Release form: which field receives them, their BBCode, the strip's buttons, and
// uploads to a test image host on loopback that works, refuses or stalls.
#include "form_fixture.h"

#include "core/file_io.h"

#include "generator/field_panel.h"
#include "generator/release_form.h"
#include "generator/shot_fill.h"
#include "generator/shot_panel.h"
#include "hosting/test_image_host.h"
#include "shots/module_shot_taker.h"
#include "shots/shot_videos.h"
#include "shots/variable_guard.h"
#include "support/fake_platform.h"

#include <QComboBox>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

using namespace relquill;
namespace fs = std::filesystem;

namespace {

TEST(ShotFill, TheFirstFieldWithShotsReceivesThemAsBbcode) {
    // Freshly made definitions ask for no shots, so there is no receiving field. Once fields 1 and
    // 2 both ask for some, the lower index wins even though field 2 asks for more (6 against 4).
    std::vector<FieldDefinition> fields(3);
    EXPECT_EQ(shotsField(fields), std::nullopt);
    fields[1].shots = 4;
    fields[2].shots = 6;
    EXPECT_EQ(shotsField(fields), 1u);

    // The second picture has no thumbnail, and its address contains the text %thumb% itself. That
    // text must come out unchanged in every case below, which shows that an inserted address is
    // not searched for placeholders again.
    const std::vector<HostedShot> shots{{"https://i.example/1.png", "https://i.example/t1.png"},
                                        {"https://i.example/%thumb%.png", ""}};
    // An empty template means the default form: a thumbnail linked to the picture, or a plain
    // [img] when there is no thumbnail. A template without %thumb% is used for both pictures. The
    // last template needs a thumbnail, so the second picture falls back to [img] with its full
    // address.
    const struct {
        const char* shotTemplate;
        const char* bbcode;
    } cases[] = {
        {"", "[url=https://i.example/1.png][img]https://i.example/t1.png[/img][/url] "
             "[img]https://i.example/%thumb%.png[/img]"},
        {"[img]%url%[/img]", "[img]https://i.example/1.png[/img] [img]https://i.example/%thumb%.png[/img]"},
        {"[thumb=%thumb%]%url%", "[thumb=https://i.example/t1.png]https://i.example/1.png "
                                 "[img]https://i.example/%thumb%.png[/img]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shotsBbcode(c.shotTemplate, shots), c.bbcode) << c.shotTemplate;
    EXPECT_EQ(shotsBbcode("", {}), "");
    // The third argument replaces the single space that otherwise stands between pictures, and it
    // goes between them only, not after the last.
    EXPECT_EQ(shotsBbcode("%url%", shots, "\r\n"),
              "https://i.example/1.png\r\nhttps://i.example/%thumb%.png");
}

TEST(ShotFill, TheVideoOfADroppedFolderIsItsLargest) {
    QTemporaryDir temp;
    const fs::path root = temp.path().toStdString();
    // The sizes are chosen so that each wrong rule picks a different file: notes.txt (5000 bytes)
    // is the largest but no video, huge.mkv (900) lies three folders below the root, and e02.MP4
    // (400) beats e01.mkv (300) only if the upper-case extension counts.
    fs::create_directories(root / "Сезон 1" / "extra" / "deeper");
    std::ofstream(root / "notes.txt") << std::string(5000, 'x');
    std::ofstream(root / "Сезон 1" / "e01.mkv") << std::string(300, 'x');
    std::ofstream(root / "Сезон 1" / "e02.MP4") << std::string(400, 'x');
    std::ofstream(root / "Сезон 1" / "extra" / "deeper" / "huge.mkv") << std::string(900, 'x');
    // This link offers a shorter way to huge.mkv, by link/deeper. The search from the root must
    // not arrive at it this way either.
    fs::create_directory_symlink(root / "Сезон 1" / "extra", root / "link");
    EXPECT_EQ(shotVideo(root), root / "Сезон 1" / "e02.MP4");
    // A path that is a file is returned as it is, whatever its extension; the choice by type and
    // size applies to folders only.
    EXPECT_EQ(shotVideo(root / "notes.txt"), root / "notes.txt");
    // Started one level above it, the search does find huge.mkv, so the file was passed over
    // before because of where it lay and not because of what it is.
    EXPECT_EQ(shotVideo(root / "Сезон 1" / "extra"), root / "Сезон 1" / "extra" / "deeper" / "huge.mkv");
    EXPECT_EQ(shotVideo(root / "missing"), fs::path());
}

// Whether a library is mapped into this process.
bool mapped(const QByteArray& library) {
    // Linux lists the files mapped into the process here. If the list cannot be opened, the answer
    // is false, the same as for a library that is not mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

test::HostAnswer hostAnswer(int status, const QByteArray& body) {
    test::HostAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

// Gives each test an open Release form for a section with a screenshot field, together with fakes
// for the shell, dialogs and message boxes that record what the form asked of them. The order of
// the fields matters: the form is declared after the objects it was handed, so it is destroyed
// before them, and the variable guards go before the folders that their variables name.
class ShotForm : public ::testing::Test {
protected:
    void SetUp() override {
        // The runs' folders go into folders of this test's own, never the machine's shared ones.
        ASSERT_TRUE(places.isValid());
        fs::create_directories(place("runtime"));
        fs::create_directories(place("tmp"));
        // The guards are optionals because they can be built only now, once the folders they point
        // to exist. runFolders() counts in the runtime folder, so the run has to see this variable
        // before it starts.
        runtime.emplace("XDG_RUNTIME_DIR", place("runtime").string());
        tmp.emplace("TMPDIR", place("tmp").string());
        folder.writeText("release/conf.ini", "[Фильмы]\r\nDir=кино\r\n[Музыка]\r\nDir=музыка\r\n");
        // The music section has no field with Shots, which is what hides the strip for it. The
        // film section asks for two, the number of uploads and pictures that the tests below
        // expect.
        folder.writeText("release/музыка/null.ini", "[title]\r\nName=Название\r\nType=word\r\n");
        folder.writeText("release/кино/null.ini", "[title]\r\nName=Название\r\nType=word\r\n"
                                                  "[shots]\r\nName=Скриншоты\r\nType=text\r\nShots=2\r\n");
        values.set("curdir", folder.pathText());
        form = std::make_unique<ReleaseForm>(values, shell, dialogs, boxes);
        form->setShotModule(&taker); // as the program gives every form its one module
        // Kept short so that a host that does not answer ends the run well within the 30 seconds
        // that takeShots() waits.
        form->shotPanel()->setUploadTimeout(400);
        form->show();
        form->openForSection(QStringLiteral("Фильмы"));
        // Field 0 is the title and field 1 the screenshots; the tests reach them by these indexes
        // through panel(0) and panel(1).
        ASSERT_EQ(form->fieldCount(), 2);
    }

    // Writes an uploader file that sends pictures to the given test host. A test that starts
    // several hosts calls this again for each, as the address is part of the file; the default
    // name stays the same, so the cases do not pile up uploaders.
    void keepUploader(const test::TestImageHost& host, const char* name = "host.sxcu") {
        folder.writeBytes(
            std::string("uploaders/") + name,
            R"({"Name":"test","RequestURL":")" + host.address().toStdString() +
                R"(","FileFormName":"image","Headers":{"Authorization":"SECRET"},)"
                R"("URL":"{json:link}","ThumbnailURL":"{json:thumb}","ErrorMessage":"{json:error}"})");
        form->hide();
        form->show(); // the strip reads the kept uploaders as it shows
    }

    // Makes a two-second test video and says whether it worked. It reports false instead of
    // skipping by itself because GTEST_SKIP returns only from the function it stands in, so each
    // test must do that in its own body. The space and the Cyrillic letters in the name carry
    // through to the folder the pictures are kept in.
    bool makeClip() {
        if (!test::haveFfmpeg())
            return false;
        clip = fs::path(folder.path()) / "Мой фильм.mkv";
        return test::makeVideo(clip, "testsrc=size=160x120:rate=25:duration=2");
    }

    // Clicks "скриншоты" and waits until the strip is done.
    void takeShots() {
        ShotPanel* panel = form->shotPanel();
        QTest::mouseClick(panel->takeButton(), Qt::LeftButton);
        // The take button is disabled while a run lasts, so its being enabled again marks the end.
        // This holds only if the click has disabled it by the time it returns; a run that is
        // turned down at once leaves it enabled and the wait ends immediately. Waiting this way
        // keeps the event loop turning, which the run's signals need.
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->takeButton()->isEnabled(); }, 30000));
    }

    fs::path place(const std::string& name) const { return fs::path(places.path().toStdString()) / name; }

    // The runs' folders still there.
    int runFolders() const {
        // Adds 1 for each name with the prefix and 0 for others. The prefix ends in a dash, so the
        // link named relquill-shots that one test plants in this folder is not counted as a run's
        // folder.
        int count = 0;
        for (const auto& entry : fs::directory_iterator(place("runtime")))
            count += entry.path().filename().string().starts_with("relquill-shots-");
        return count;
    }

    QTemporaryDir places;
    std::optional<test::VariableGuard> runtime;
    std::optional<test::VariableGuard> tmp;
    test::CurrentFolderGuard guard;
    test::ProgramFolder folder;
    NamedValues values;
    test::FakeShellOpener shell;
    test::FakeFileDialogs dialogs;
    test::FakeMessageBoxes boxes;
    ModuleShotTaker taker{{QStringLiteral(RELQUILL_SHOTS_MODULE)}};
    std::unique_ptr<ReleaseForm> form;
    fs::path clip;
};

TEST_F(ShotForm, TheScreenshotsOfTheDroppedVideoGoUpAndTheirBbcodeIntoTheField) {
    if (!makeClip())
        GTEST_SKIP() << "no ffmpeg to make a test video with";
    // The host numbers its requests from 1 and builds the addresses from the number, so the two
    // pictures get different ones.
    test::TestImageHost host([](const test::HostRequest&, int number) {
        const QByteArray n = QByteArray::number(number);
        return hostAnswer(200, R"({"link":"http://127.0.0.1/i/)" + n +
                                   R"(.png","thumb":"http://127.0.0.1/t/)" + n + R"(.png"})");
    });
    // FFmpeg comes with the first screenshot (ctest runs each test in a process of its own).
    const bool loadedBefore = mapped("libavcodec");
    keepUploader(host);
    EXPECT_EQ(form->shotPanel()->uploaderList()->currentText(), "host.sxcu");
    form->shotPanel()->setMediaPath(QString::fromStdString(clip.string()));
    // Compared with the earlier state and not with false, since another test in the same process
    // may already have loaded the library.
    EXPECT_EQ(mapped("libavcodec"), loadedBefore) << "an open form maps FFmpeg";
    takeShots();
    EXPECT_TRUE(mapped("libavcodec"));
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_EQ(host.requests().size(), 2);
    const QString value = form->panel(1)->value();
    // The reply carries a thumbnail and the uploader file sets no template of its own, so the
    // default linked form is expected.
    EXPECT_TRUE(value.startsWith("[url=http://127.0.0.1/i/")) << value.toStdString();
    EXPECT_EQ(value.count("[img]http://127.0.0.1/t/"), 2);
    // Two pictures have one gap between them: the CR LF stands there once, and none follows the
    // last picture.
    EXPECT_EQ(value.count("[/url]\r\n[url="), 1) << "a text field takes one picture a line";
    EXPECT_TRUE(form->isModified());
    // A finished run puts the bar back to its start instead of leaving it full.
    EXPECT_EQ(form->shotPanel()->progress()->value(), 0);
}

TEST_F(ShotForm, NothingReachesTheFieldWhenTheHostRefusesOrStallsOrTheMemberStops) {
    if (!makeClip())
        GTEST_SKIP() << "no ffmpeg to make a test video with";
    // Text that was there beforehand shows a failed run leaving the field alone, which an empty
    // field could not tell from a run that cleared it.
    form->panel(1)->replaceValue("прежнее");
    const struct {
        const char* name;
        bool stop;
    } cases[] = {{"refuses", false}, {"stalls", false}, {"stopped", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case every request is refused. In the other two the first request gets no
        // answer and later ones are refused, so the stalled run ends by the upload timeout for one
        // picture and by a refusal for the other.
        test::TestImageHost host([&](const test::HostRequest&, int number) {
            if (std::string(c.name) == "refuses" || number > 1)
                return hostAnswer(403, R"({"error":"Неверный ключ"})");
            test::HostAnswer silent;
            silent.silent = true;
            return silent;
        });
        keepUploader(host);
        form->shotPanel()->setMediaPath(QString::fromStdString(clip.string()));
        if (c.stop) {
            QTest::mouseClick(form->shotPanel()->takeButton(), Qt::LeftButton);
            // Stop has to be usable as soon as the run begins, before any picture is taken; it is
            // pressed right away, with no wait in between.
            EXPECT_TRUE(form->shotPanel()->stopButton()->isEnabled());
            QTest::mouseClick(form->shotPanel()->stopButton(), Qt::LeftButton);
            // A stopped run still winds down on its own time, so the test waits for the take
            // button as takeShots() does before it looks at the results.
            ASSERT_TRUE(QTest::qWaitFor([&] { return form->shotPanel()->takeButton()->isEnabled(); }, 30000));
        } else {
            takeShots();
        }
        EXPECT_EQ(form->panel(1)->value(), "прежнее");
        EXPECT_FALSE(form->shotPanel()->stopButton()->isEnabled());
        // The folder of a run must go after a failure or a stop as it does after a success.
        EXPECT_EQ(runFolders(), 0) << "the run's folder was left behind";
    }
}

// Each run writes into a new folder of the member's own and removes it after the upload: a shared
// folder name someone planted as a link to elsewhere gets nothing.
TEST_F(ShotForm, EachRunWritesIntoAPrivateFolderOfItsOwnThatGoesAfterTheUpload) {
    if (!makeClip())
        GTEST_SKIP() << "no ffmpeg to make a test video with";
    fs::create_directories(place("elsewhere"));
    // Links stand at the plain name in both places where a run's folder could be made. Anything
    // written through them would land in elsewhere, which must still be empty at the end.
    fs::create_directory_symlink(place("elsewhere"), place("tmp/relquill-shots"));
    fs::create_directory_symlink(place("elsewhere"), place("runtime/relquill-shots"));
    test::TestImageHost host([](const test::HostRequest&, int number) {
        return hostAnswer(200, R"({"link":"http://127.0.0.1/i/)" + QByteArray::number(number) + R"(.png"})");
    });
    keepUploader(host);
    fs::path runFolder;
    fs::perms folderPermissions{};
    std::vector<fs::perms> filePermissions;
    // Wraps the real taker to look at the folder and the pictures while they exist, as both are
    // gone once the upload is over. The results go into the local variables above, which are read
    // only after the run has ended.
    form->shotPanel()->setTaker(
        [&](const ShotRequest& request, const ShotProgress& progress, const std::atomic<bool>* cancelled) {
            runFolder = request.folder;
            // symlink_status() looks at the entry itself, so a link in place of the folder would
            // not pass off its target's permissions as its own.
            folderPermissions = fs::symlink_status(request.folder).permissions() & fs::perms::mask;
            ShotsTaken taken = taker.take(request, progress, cancelled);
            for (const fs::path& file : taken.files)
                filePermissions.push_back(fs::symlink_status(file).permissions() & fs::perms::mask);
            return taken;
        });
    form->shotPanel()->setMediaPath(QString::fromStdString(clip.string()));
    takeShots();
    EXPECT_EQ(host.requests().size(), 2);
    // This host gives no thumbnail, so the field starts with a plain [img] and not with a link.
    EXPECT_TRUE(form->panel(1)->value().startsWith("[img]http://127.0.0.1/i/"));
    EXPECT_EQ(runFolder.parent_path(), place("runtime"));
    EXPECT_EQ(folderPermissions, fs::perms::owner_all);
    // Two pictures, each readable and writable by the owner alone (0600), inside a folder that
    // only the owner can enter (0700).
    EXPECT_EQ(filePermissions, std::vector<fs::perms>(2, fs::perms::owner_read | fs::perms::owner_write));
    EXPECT_FALSE(fs::exists(runFolder));
    EXPECT_EQ(runFolders(), 0);
    EXPECT_TRUE(fs::is_empty(place("elsewhere")));
}

// A form that closes, or whose changes are given up, stops its run: what the run still delivers goes
// nowhere (no upload, no field filled, no question from a hidden window).
TEST_F(ShotForm, AClosedFormStopsItsRunAndALateResultFillsNothing) {
    if (!makeClip())
        GTEST_SKIP() << "no ffmpeg to make a test video with";
    test::TestImageHost host([](const test::HostRequest&, int) {
        return hostAnswer(200, R"({"link":"http://127.0.0.1/i/1.png"})");
    });
    keepUploader(host);
    // Both ways of closing share one host, so its request count must stay at zero through the two
    // rounds. The first round closes an unchanged form; the second has an edited title, which
    // brings up the question whether to save.
    for (const bool givenUp : {false, true}) {
        SCOPED_TRACE(givenUp ? "changes given up" : "closed");
        form->show();
        // The taker raises started when it is entered and then holds until release is set. It has
        // to run off the window's thread, or the test could not go on to close the form meanwhile.
        std::atomic<bool> started{false}, release{false};
        // The pictures are taken whatever the stop says: their result is already on its way.
        form->shotPanel()->setTaker(
            [&](const ShotRequest& request, const ShotProgress& progress, const std::atomic<bool>*) {
                started = true;
                while (!release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return taker.take(request, progress, nullptr);
            });
        form->shotPanel()->setMediaPath(QString::fromStdString(clip.string()));
        if (givenUp) {
            form->panel(0)->replaceValue("Фильм");
            // The answer is set before close(), because the question is asked during that call.
            boxes.setNextSaveAnswer(MessageBoxes::SaveAnswer::Discard);
        }
        QTest::mouseClick(form->shotPanel()->takeButton(), Qt::LeftButton);
        // Closing must catch the run in the middle of its work; without this wait the form could
        // close before the taker was entered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, 30000));
        form->close();
        EXPECT_FALSE(form->isVisible());
        // Set only after the form is hidden, so the pictures are sure to arrive late.
        release = true;
        // Besides waiting for the end of the run, this keeps started and release alive for as long
        // as the taker, which holds them by reference, may use them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->shotPanel()->takeButton()->isEnabled(); }, 30000));
        EXPECT_EQ(host.requests().size(), 0);
        EXPECT_EQ(form->panel(1)->value(), "");
        EXPECT_FALSE(form->isModified());
        // The unchanged form closes without a question, so the count is 0 after the first round
        // and 1 after the second.
        EXPECT_EQ(boxes.shown.size(), givenUp ? 1u : 0u) << "only the question whether to save";
        EXPECT_EQ(runFolders(), 0);
    }
}

// Like MediaInfo and the torrent, the screenshots replace what the member put into their field only
// when the member says so.
TEST_F(ShotForm, AFilledFieldIsReplacedOnlyWhenTheMemberSaysSo) {
    if (!makeClip())
        GTEST_SKIP() << "no ffmpeg to make a test video with";
    test::TestImageHost host([](const test::HostRequest&, int number) {
        return hostAnswer(200, R"({"link":"http://127.0.0.1/i/)" + QByteArray::number(number) + R"(.png"})");
    });
    keepUploader(host);
    form->shotPanel()->setMediaPath(QString::fromStdString(clip.string()));
    // The refusal comes first. The same form and uploader serve both rounds, so only the answer
    // decides what the field holds.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        form->panel(1)->replaceValue("мои скриншоты");
        // The fake keeps what it was shown from one round to the next, so it is emptied to count
        // this round's question alone.
        boxes.shown.clear();
        boxes.setNextAnswer(yes);
        takeShots();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Заменить заполненные поля?\n— Скриншоты");
        EXPECT_TRUE(boxes.shown[0].question);
        if (yes)
            EXPECT_TRUE(form->panel(1)->value().startsWith("[img]http://127.0.0.1/i/"));
        else
            EXPECT_EQ(form->panel(1)->value(), "мои скриншоты");
    }
}

// The strip depends on the fields of the opened section: the film section has one with Shots=2,
// the music section only a title.
TEST_F(ShotForm, OnlyASectionWithAScreenshotFieldShowsTheStrip) {
    EXPECT_TRUE(form->shotPanel()->isVisible());
    ReleaseForm music(values, shell, dialogs, boxes);
    music.show();
    music.openForSection(QStringLiteral("Музыка"));
    EXPECT_FALSE(music.shotPanel()->isVisible());
}

TEST_F(ShotForm, WithoutMediaOrWithABrokenUploaderTheMemberIsToldWhatIsMissing) {
    // No media path has been given yet, so the run is turned down with a message and takeShots()
    // returns at once.
    takeShots();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Сначала перетащите на форму видео релиза.");
    const QString missing = QString::fromStdString((folder.path() / "film.mkv").string());
    form->shotPanel()->setMediaPath(missing);
    takeShots();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("В %1 нет видео.").arg(missing));
    // An uploader file that cannot be used is named, rather than the pictures kept without a word.
    folder.writeBytes("uploaders/сломан.sxcu", "{not json");
    takeShots();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_TRUE(boxes.shown[2].text.contains("сломан.sxcu")) << boxes.shown[2].text.toStdString();
}

// Without any uploader file the pictures are kept beside the release file, in a folder of their own
// each run; the member hears where, can open it, and decides whether the field gets their file names.
TEST_F(ShotForm, WithoutAnUploaderThePicturesAreKeptAndTheMemberIsToldWhere) {
    if (!makeClip())
        GTEST_SKIP() << "no ffmpeg to make a test video with";
    folder.writeBytes("релизы/мой.rql", "");
    // An empty release file is enough, as only its place matters: the pictures are to go beside
    // it.
    form->loadValues(QString::fromStdString((folder.path() / "релизы" / "мой.rql").string()));
    form->shotPanel()->setMediaPath(QString::fromStdString(clip.string()));
    EXPECT_FALSE(form->shotPanel()->folderButton()->isVisible());

    // The folder is named after the video without its extension: "Мой фильм.mkv" gives "Мой фильм
    // — скриншоты".
    const fs::path first = folder.path() / "релизы" / "Мой фильм — скриншоты";
    boxes.setNextAnswer(false); // the field stays as it is
    takeShots();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.shown[0].question);
    EXPECT_TRUE(boxes.shown[0].text.contains(QString::fromStdString(first.string())))
        << boxes.shown[0].text.toStdString();
    EXPECT_EQ(form->panel(1)->value(), QString());
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(first))
        pictures.push_back(entry.path());
    ASSERT_EQ(pictures.size(), 2u);
    // Refusing the file names loses nothing: the status line still tells where the pictures are,
    // and the button that opens the folder appears.
    EXPECT_TRUE(form->mediaStatus().contains(QString::fromStdString(first.string())))
        << form->mediaStatus().toStdString();
    EXPECT_TRUE(form->shotPanel()->folderButton()->isVisible());
    QTest::mouseClick(form->shotPanel()->folderButton(), Qt::LeftButton);
    EXPECT_EQ(shell.documents, QStringList{QString::fromStdString(first.string())});
    EXPECT_EQ(runFolders(), 0) << "nothing in the private folders";

    boxes.setNextAnswer(true); // the file names go into the field
    takeShots();
    // The first folder's name is taken by now, so the second run gets the same name with (2) added
    // and the first folder keeps its two pictures.
    const fs::path second = folder.path() / "релизы" / "Мой фильм — скриншоты (2)";
    EXPECT_EQ(std::distance(fs::directory_iterator(first), fs::directory_iterator()), 2) << "kept as it was";
    const QStringList names = form->panel(1)->value().split(QStringLiteral("\r\n"));
    ASSERT_EQ(names.size(), 2);
    // The field gets full paths, one a line, and they must lead to the second run's pictures, not
    // to the first's.
    for (const QString& name : names) {
        EXPECT_TRUE(name.startsWith(QString::fromStdString(second.string()))) << name.toStdString();
        EXPECT_TRUE(fs::exists(pathFromUtf8(name.toStdString())));
    }
}

TEST_F(ShotForm, UploaderFilesAreKeptAndOneIsChosen) {
    const fs::path good = fs::path(folder.path()) / "мой хостинг.sxcu";
    const fs::path bad = fs::path(folder.path()) / "evil.sxcu";
    std::ofstream(good) << R"({"RequestURL":"https://img.example/up","FileFormName":"f","URL":"{json:url}"})";
    // Everything in this file is well formed except the scheme of its request address, which must
    // be http or https.
    std::ofstream(bad) << R"({"RequestURL":"file:///etc/passwd","FileFormName":"f","URL":"{response}"})";
    ShotPanel* panel = form->shotPanel();
    dialogs.setNextPath(QString::fromStdString(bad.string()));
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "evil.sxcu: адрес запроса не http:// и не https://");
    // A refused file is not added to the list, so the good one below starts from an empty list.
    EXPECT_EQ(panel->uploaderList()->count(), 0);

    dialogs.setNextPath(QString::fromStdString(good.string()));
    QTest::mouseClick(panel->addButton(), Qt::LeftButton);
    // An empty path is how the fake dialog says that nothing was chosen; this must neither add an
    // entry nor show another message.
    dialogs.setNextPath(QString());
    QTest::mouseClick(panel->addButton(), Qt::LeftButton); // the dialog was cancelled
    EXPECT_EQ(boxes.shown.size(), 1u);
    ASSERT_EQ(panel->uploaderList()->count(), 1);
    EXPECT_EQ(panel->uploaderList()->currentText(), "мой хостинг.sxcu");
    // The chosen file is copied into the uploaders folder under its own name. Such a file can hold
    // a key in its headers, so the copy must not be readable by other users.
    EXPECT_TRUE(fs::exists(folder.path() / "uploaders" / "мой хостинг.sxcu"));
    EXPECT_EQ(
        (fs::status(folder.path() / "uploaders" / "мой хостинг.sxcu").permissions() & fs::perms::others_read),
        fs::perms::none);
}

} // namespace

/*
 * Drops clips, folders and broken files onto a Release form and checks what the reading puts into
 * the fields, the status line and the message boxes. MediaFormTest builds a seven-field form from
 * files it writes itself; MediaDropTest adds clips made by ffmpeg and a drop() helper that sends
 * Qt drag events and waits for the finished signal. The reading is asynchronous, so a test that
 * expects values has to see finished first. Tests that need no readable clip use the first
 * fixture, and picking a path from drag data is tested with no form at all.
 */
#include "form_fixture.h"

#include "core/contrast.h"
#include "generator/drop_highlight.h"
#include "generator/field_panel.h"
#include "generator/media_drop.h"
#include "generator/release_form.h"
#include "media/media_format.h"
#include "support/fake_platform.h"
#include "support/test_media.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace relquill;
using relquill::test::CurrentFolderGuard;
using relquill::test::ProgramFolder;
namespace fs = std::filesystem;

namespace {

// A Release form of a film section whose technical fields read dropped files.
class MediaFormTest : public ::testing::Test {
protected:
    // The section's files and curdir have to be in place before openForSection() looks for them.
    // The order of the sections in null.ini is the order of the panels, so the tests address
    // fields by index: 0 title, 1 duration, 2 format, 3 video, 4 audio, 5 size, 6 mediainfo.
    // Insert a section and those numbers shift in the tests below.
    void SetUp() override {
        folder.writeText("release/conf.ini", "[Фильмы]\r\nDir=кино\r\nAuthor=Вася\r\n");
        folder.writeText(
            "release/кино/null.ini",
            "[title]\r\nName=Название\r\nType=word\r\n"
            "[duration]\r\nName=Продолжительность\r\nType=word\r\nMedia=%Duration:time%\r\n"
            "[format]\r\nName=Формат\r\nType=combobox\r\nFile=formats.txt\r\nMedia=%Format%\r\n"
            "[video]\r\nName=Видео\r\nType=word\r\n"
            "Media=%Video;Format%, %Video;Width%x%Video;Height%, %Video;FrameRate% fps\r\n"
            "[audio]\r\nName=Аудио\r\nType=text\r\nMedia=[Audio|/r/n]%Format%, %Channel(s)% ch[/Audio]\r\n"
            "[size]\r\nName=Размер\r\nType=word\r\nMedia=%FileSize:size%\r\n"
            "[mediainfo]\r\nName=MediaInfo\r\nType=text\r\nMedia=report\r\n");
        // The list holds neither Matroska nor MPEG-4, which the format field later receives, so
        // the tests also cover a combobox value from outside its list.
        folder.writeText("release/кино/formats.txt", "AVI\r\nMKV\r\n");
        values.set("curdir", folder.pathText());
        form = std::make_unique<ReleaseForm>(values, shell, dialogs, boxes);
        form->show();
        form->openForSection(QStringLiteral("Фильмы"));
        ASSERT_EQ(form->fieldCount(), 7);
    }

    CurrentFolderGuard guard;
    ProgramFolder folder;
    NamedValues values;
    test::FakeShellOpener shell;
    test::FakeFileDialogs dialogs;
    test::FakeMessageBoxes boxes;
    // Declared last and so destroyed first, while the values and fakes handed to its constructor
    // still exist.
    std::unique_ptr<ReleaseForm> form;
};

// The same form, and clips made once for the suite.
class MediaDropTest : public MediaFormTest {
protected:
    static void SetUpTestSuite() {
        if (!test::haveFfmpeg())
            return;
        s_clips = std::make_unique<QTemporaryDir>();
        s_root = s_clips->path().toStdString();
        // The && stops at the first clip that cannot be made. The optional number is the length in
        // seconds, as the expected durations show: the film made without it reads as 00:00:02 and
        // e02.mp4, made with 3, as 00:00:03. The folder test also needs e02.mp4 to come out larger
        // than e01.mp4.
        s_made = test::makeTestClip(s_root / "Мой фильм 2.mkv") &&
                 test::makeTestClip(s_root / "Сезон 1" / "e01.mp4", 2) &&
                 test::makeTestClip(s_root / "Сезон 1" / "e02.mp4", 3);
    }
    static void TearDownTestSuite() { s_clips.reset(); }

    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so neither the form is built nor the test body run. This
        // check has to precede the one on s_made, which is false in this case too and would turn a
        // missing tool into a failure.
        if (!test::haveFfmpeg())
            GTEST_SKIP() << "ffmpeg is not installed (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(s_made) << "ffmpeg could not make the test clips";
        MediaFormTest::SetUp();
    }

    // Drops `path` onto `target` as a file manager does, and waits for the reading's answer.
    bool drop(const fs::path& path, QWidget* target = nullptr) {
        target = target ? target : form.get();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(path.string()))});
        mime.setText(QString::fromStdString(path.string())); // file managers send the path as text too
        QSignalSpy finished(form->mediaDrop(), &MediaDrop::finished);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Qt sends no drop to a target that refused the enter event, so the helper stops here as
        // well and reports false.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
        // The reading runs on its own thread: the drop has returned before it ends.
        EXPECT_EQ(finished.count(), 0);
        EXPECT_TRUE(form->mediaStatus().startsWith(QStringLiteral("MediaInfo: читаю ")))
            << form->mediaStatus().toStdString();
        // wait() runs the event loop, which lets the worker's answer reach the form. It returns
        // true once finished is emitted and false after 60 seconds without it; a true result says
        // that the reading ended, not that it succeeded.
        return finished.wait(60000);
    }

    QString value(int field) const { return form->panel(field)->value(); }
    std::vector<QString> allValues() const {
        std::vector<QString> all;
        for (int i = 0; i < form->fieldCount(); ++i)
            all.push_back(value(i));
        return all;
    }

    static inline std::unique_ptr<QTemporaryDir> s_clips;
    static inline fs::path s_root;
    static inline bool s_made = false;
};

} // namespace

TEST_F(MediaDropTest, AFilmDroppedOntoTheFormFillsEveryMediaField) {
    const QRect save = form->saveButton()->geometry();
    // Dropped onto an edit box, the file is not typed into it as text: the form takes it.
    ASSERT_TRUE(drop(s_root / "Мой фильм 2.mkv", form->panel(0)->edit()));
    EXPECT_EQ(form->mediaStatus().toStdString(), "MediaInfo: Мой фильм 2.mkv — заполнено: Продолжительность, "
                                                 "Формат, Видео, Аудио, Размер, MediaInfo");
    EXPECT_EQ(value(0), QString()); // no Media=: untouched
    EXPECT_EQ(value(1), QStringLiteral("00:00:02"));
    EXPECT_EQ(value(2), QStringLiteral("Matroska"));
    EXPECT_EQ(value(3), QStringLiteral("MPEG-4 Visual, 320x240, 25.000 fps"));
    EXPECT_EQ(value(4), QStringLiteral("AAC, 1 ch"));
    EXPECT_EQ(value(5), QString::fromStdString(formatMediaSize(fs::file_size(s_root / "Мой фильм 2.mkv"))));
    EXPECT_TRUE(value(6).startsWith(QStringLiteral("General\r\n"))) << value(6).toStdString();
    EXPECT_TRUE(value(6).contains(QStringLiteral(": Мой фильм 2.mkv\r\n")));
    // The value separates lines with CR LF while toPlainText() gives a bare line feed, so equal
    // counts mean that the memo neither lost nor doubled a line.
    EXPECT_EQ(form->panel(6)->memo()->toPlainText().count(u'\n'), value(6).count(QStringLiteral("\r\n")));
    EXPECT_TRUE(boxes.shown.empty()); // nothing was filled before: nothing to ask
    // The form looks as it did.
    EXPECT_EQ(form->saveButton()->geometry(), save);
    EXPECT_EQ(form->statusText(), QStringLiteral("модуль by Вася"));
}

TEST_F(MediaDropTest, FilledFieldsAreReplacedOnlyAfterYes) {
    // Both rounds run on one form, and the second starts from what the first left. Round one finds
    // the duration filled, gets no, and fills the other five media fields. Round two answers yes,
    // but format, video, audio and report already hold the clip's values, so the note names just
    // the duration and the size that was emptied again.
    const struct {
        bool yes;
        const char* duration;
        const char* filled; // as the status line names them
    } cases[] = {
        {false, "01:00:00", "Формат, Видео, Аудио, Размер, MediaInfo"},
        {true, "00:00:02", "Продолжительность, Размер"},
    };
    for (const auto& c : cases) {
        form->panel(1)->replaceValue(QStringLiteral("01:00:00"));
        form->panel(5)->replaceValue(QString());
        boxes.shown.clear();
        boxes.setNextAnswer(c.yes);
        ASSERT_TRUE(drop(s_root / "Мой фильм 2.mkv"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The question names the one filled field it would change, by its caption.
        EXPECT_EQ(boxes.shown[0].text.toStdString(), "Заменить заполненные поля?\n— Продолжительность");
        EXPECT_TRUE(boxes.shown[0].question);
        EXPECT_EQ(value(1), QString::fromUtf8(c.duration)) << c.yes;
        EXPECT_FALSE(value(5).isEmpty()) << "an empty field is filled either way";
        EXPECT_EQ(form->mediaStatus().toStdString(),
                  std::string("MediaInfo: Мой фильм 2.mkv — заполнено: ") + c.filled);
    }
    // The same file again changes nothing, so there is nothing to ask.
    boxes.shown.clear();
    ASSERT_TRUE(drop(s_root / "Мой фильм 2.mkv"));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(form->mediaStatus().toStdString(), "MediaInfo: Мой фильм 2.mkv — поля не изменились");
}

// A form closed while its drop is read is not filled by the reading afterwards, nor asks anything.
TEST_F(MediaDropTest, AClosedFormIsNotFilledByAReadingStillUnderWay) {
    form->show();
    QSignalSpy finished(form->mediaDrop(), &MediaDrop::finished);
    // read() is called directly because drop() would wait for the answer, and the form has to
    // close while the reading still runs.
    form->mediaDrop()->read(QString::fromStdString((s_root / "Мой фильм 2.mkv").string()));
    boxes.setNextSaveAnswer(MessageBoxes::SaveAnswer::Discard);
    form->close();
    // The clip is read in well under a second (the other tests here wait for the same reading).
    EXPECT_FALSE(finished.wait(5000));
    // wait() kept the event loop running for the full five seconds, so a late answer had the
    // chance to arrive; had it reached the form, the duration and the report would hold text.
    EXPECT_EQ(value(1), QString());
    EXPECT_EQ(value(6), QString());
    EXPECT_LE(boxes.shown.size(), 1u) << "at most the question whether to save";
}

TEST_F(MediaDropTest, AFolderIsItsLargestClipAndTheSumOfItsFiles) {
    ASSERT_TRUE(drop(s_root / "Сезон 1"));
    EXPECT_TRUE(form->mediaStatus().startsWith(QStringLiteral("MediaInfo: Сезон 1/e02.mp4 — заполнено: ")))
        << form->mediaStatus().toStdString();
    EXPECT_EQ(value(1), QStringLiteral("00:00:03"));
    EXPECT_EQ(value(2), QStringLiteral("MPEG-4"));
    const auto sum =
        fs::file_size(s_root / "Сезон 1" / "e01.mp4") + fs::file_size(s_root / "Сезон 1" / "e02.mp4");
    EXPECT_EQ(value(5), QString::fromStdString(formatMediaSize(sum)));
}

TEST_F(MediaDropTest, BadInputSaysWhyAndLeavesTheFieldsAlone) {
    const fs::path bad = folder.path() / "плохие файлы";
    fs::create_directories(bad);
    std::ofstream(bad / "заметки к фильму.txt") << "не фильм";
    std::ofstream(bad / "пусто.mkv");
    {
        std::ifstream in(s_root / "Мой фильм 2.mkv", std::ios::binary);
        // Keeps the first 20000 bytes, so the file begins like the real clip but ends early. The
        // clip has to be longer than that: the string starts as zeros, and a shorter clip would be
        // copied whole with zeros after it.
        std::string head(20000, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(bad / "обрезан.mkv", std::ios::binary) << head;
    }
    // The second member is a fragment that the status must contain. исчез.mkv is not created, so
    // its drop is accepted on the path alone and fails in the reading.
    const struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"заметки к фильму.txt", "не видео и не звук"},
        {"пусто.mkv", "пустой файл"},
        {"обрезан.mkv", "файл обрезан"},
        {"исчез.mkv", "не найдены"},
    };
    // A different text in each field makes a single overwritten or emptied field show up in the
    // comparison.
    for (int i = 0; i < form->fieldCount(); ++i)
        form->panel(i)->replaceValue(QStringLiteral("было %1").arg(i));
    const std::vector<QString> before = allValues();
    for (const auto& c : cases) {
        ASSERT_TRUE(drop(bad / c.name)) << c.name;
        EXPECT_TRUE(
            form->mediaStatus().startsWith(QStringLiteral("MediaInfo: %1 — ").arg(QString::fromUtf8(c.name))))
            << form->mediaStatus().toStdString();
        EXPECT_TRUE(form->mediaStatus().contains(QString::fromUtf8(c.why)))
            << form->mediaStatus().toStdString();
        EXPECT_EQ(allValues(), before) << c.name;
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MediaDropTest, AFolderOfTenThousandFilesIsReadInTheBackground) {
    const fs::path big = folder.path() / "big";
    fs::create_directories(big);
    for (int i = 0; i < 10000; ++i)
        std::ofstream(big / ("cover" + std::to_string(i) + ".jpg")) << "x";
    fs::copy_file(s_root / "Мой фильм 2.mkv", big / "film.mkv");
    // drop() expects no finished signal by the time sendEvent() returns, so scanning these files
    // inside the drop handler would fail here.
    ASSERT_TRUE(drop(big));
    EXPECT_TRUE(form->mediaStatus().startsWith(QStringLiteral("MediaInfo: big/film.mkv — заполнено: ")))
        << form->mediaStatus().toStdString();
    EXPECT_EQ(value(5), QString::fromStdString(formatMediaSize(10000 + fs::file_size(big / "film.mkv"))));

    // A form closed for good while a reading runs goes away at once and nothing answers it.
    form->mediaDrop()->read(QString::fromStdString(big.string()));
    // No expectation follows: the test passes if destroying the form in mid-reading neither
    // crashes nor hangs.
    form.reset();
}

TEST_F(MediaFormTest, TheFormIsOutlinedWhileAFileIsDraggedOverIt) {
    auto* outline = form->findChild<DropHighlight*>();
    ASSERT_NE(outline, nullptr);
    EXPECT_FALSE(outline->isVisible());
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder.path() / "нет такого.mkv").string()))});
    QMimeData text;
    text.setText(QStringLiteral("просто текст"));
    // The events go to the edit box, not to the form, so the form has to notice drags over its
    // children.
    QWidget* edit = form->panel(0)->edit();

    QDragEnterEvent textEnter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &textEnter);
    EXPECT_FALSE(outline->isVisible()) << "the form takes no text";

    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    ASSERT_TRUE(outline->isVisible());
    EXPECT_EQ(outline->geometry(), form->rect());
    EXPECT_EQ(form->children().last(), outline) << "above every control";
    const QImage picture = form->grab().toImage();
    EXPECT_EQ(picture.pixelColor(1, form->height() / 2).rgb(), outline->colour().rgb());
    // childAt() skips widgets that are transparent for mouse events; without that the outline,
    // lying on top, would be found instead of the edit box.
    EXPECT_EQ(form->childAt(edit->mapTo(form.get(), edit->rect().center())), edit)
        << "drags and clicks still reach the controls below";

    QDragLeaveEvent leave;
    QApplication::sendEvent(edit, &leave);
    EXPECT_FALSE(outline->isVisible());

    QApplication::sendEvent(edit, &enter);
    ASSERT_TRUE(outline->isVisible());
    QSignalSpy finished(form->mediaDrop(), &MediaDrop::finished);
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &dropEvent);
    EXPECT_FALSE(outline->isVisible());
    EXPECT_TRUE(finished.wait(10000));
}

TEST_F(MediaFormTest, TheOutlineStandsOutInLightAndDarkPalettes) {
    // In the last two rows the palette's highlight is close to the background, 1e3a5f on 2b2b2b
    // and e0e8f0 on f5f5f5. The plain highlight would not stand out there, so the outline has to
    // pick another colour.
    const struct {
        const char* name;
        QColor background;
        QColor highlight;
    } cases[] = {
        {"light", QColor(0xef, 0xef, 0xef), QColor(0x30, 0x8c, 0xc6)},
        {"dark", QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x82, 0xda)},
        {"highlight as dark as the form", QColor(0x2b, 0x2b, 0x2b), QColor(0x1e, 0x3a, 0x5f)},
        {"highlight as light as the form", QColor(0xf5, 0xf5, 0xf5), QColor(0xe0, 0xe8, 0xf0)},
    };
    auto* outline = form->findChild<DropHighlight*>();
    ASSERT_NE(outline, nullptr);
    for (const auto& c : cases) {
        QPalette palette = form->palette();
        palette.setColor(form->backgroundRole(), c.background);
        palette.setColor(QPalette::Highlight, c.highlight);
        form->setPalette(palette);
        const QColor mark = outline->colour();
        EXPECT_GE(contrastRatio({mark.red(), mark.green(), mark.blue()},
                                {c.background.red(), c.background.green(), c.background.blue()}),
                  3.0)
            << c.name;
    }
}

TEST_F(MediaFormTest, TheMediaInfoReportShowsInAFixedWidthFont) {
    // Nothing is dropped here: the font and wrapping come from the field's definition,
    // Media=report against an [Audio] template, before there is any text.
    const QPlainTextEdit* report = form->panel(6)->memo(); // Media=report
    const QPlainTextEdit* audio = form->panel(4)->memo();  // a template
    ASSERT_TRUE(report && audio);
    // Every letter as wide as the next (the font's own fixed-pitch flag is not to be trusted everywhere).
    const auto fixedWidth = [](const QWidget* control) {
        const QFontMetrics metrics(control->font());
        return metrics.horizontalAdvance(QStringLiteral("iiii")) ==
               metrics.horizontalAdvance(QStringLiteral("WWWW"));
    };
    EXPECT_TRUE(fixedWidth(report));
    EXPECT_EQ(report->lineWrapMode(), QPlainTextEdit::NoWrap) << "columns stay on their lines";
    EXPECT_FALSE(fixedWidth(audio));
    EXPECT_EQ(audio->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// droppedPath() takes a local file from the URL list, passing over a web address ahead of it, and
// gives an empty string when there is none or no data at all.
TEST(MediaDrop, TakesOnlyLocalFiles) {
    const struct {
        QList<QUrl> urls;
        QString text;
        QString path;
    } cases[] = {
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/фильм 1.mkv"))}, {}, QStringLiteral("/tmp/фильм 1.mkv")},
        {{QUrl(QStringLiteral("https://example.org/film.mkv")),
          QUrl::fromLocalFile(QStringLiteral("/tmp/b.mkv"))},
         {},
         QStringLiteral("/tmp/b.mkv")},
        {{QUrl(QStringLiteral("https://example.org/film.mkv"))}, {}, {}},
        {{}, QStringLiteral("/tmp/film.mkv"), {}}, // text is text, even when it looks like a path
    };
    for (const auto& c : cases) {
        QMimeData mime;
        if (!c.urls.isEmpty())
            mime.setUrls(c.urls);
        if (!c.text.isEmpty())
            mime.setText(c.text);
        EXPECT_EQ(MediaDrop::droppedPath(&mime), c.path);
    }
    EXPECT_EQ(MediaDrop::droppedPath(nullptr), QString());
}

/*
 * Drives a preview window with posts in tagged text and checks the page it hands to its view: tags
 * replaced from a table, the result put into a page template. Most tests pass in a fake view that
 * records pages and updates, while the last two pass in the real web engine view and question the
 * loaded page by script. Showing opens the window and loads a page; following changes the page
 * only while the window is open. The tables and templates come from a temporary folder, and the
 * tag table must be in place before the window is built.
 */
#include "core/named_values.h"
#include "platform/html_view.h"
#include "platform/webengine_html_view.h"
#include "post/bbcode_highlighter.h"
#include "post/post_window.h"
#include "post/preview_window.h"
#include "support/fake_html_view.h"
#include "support/fake_platform.h"
#include "support/page_script.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace relquill {
namespace {

using test::writeFile;

// Each test gets its own fixture, so a test may rewrite or delete these files without touching
// another test.
class PreviewWindowTest : public ::testing::Test {
protected:
    // Runs before the test body, so the files exist when a test builds its window. A test that
    // needs another table writes over this one first.
    PreviewWindowTest() {
        QDir(folder.path()).mkpath("preview");
        // One rule per line: the tag, a semicolon, then the text that replaces it.
        writeFile(folder.filePath("preview/bbtags.tbl"), "[b];<b>\r\n[/b];</b>\r\n");
        writeFile(folder.filePath("preview/style.htm"), "<body>%1</body>");
    }
    QTemporaryDir folder;
};

TEST_F(PreviewWindowTest, ShowConvertsAndCaptionFollows) {
    auto fake = std::make_unique<test::FakeHtmlView>();
    // The window takes over the pointer, so this reference is the test's only way to the fake
    // afterwards. It is valid only while the window keeps the view.
    test::FakeHtmlView& view = *fake;
    PreviewWindow window(std::move(fake), folder.path().toStdString());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("preview"));
    // The frame takes 8 from the width and 27 from the height: 400 - 8 = 392 and 300 - 27 = 273.
    EXPECT_EQ(window.size(), QSize(392, 273)) << "400 x 300 with a sizing frame";
    EXPECT_EQ(view.widgetCalls, 0); // the view is not touched before the first preview

    window.show(QStringLiteral("[b]Привет[/b]\r\nx"));
    window.caption(QStringLiteral("Тема"));

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Тема"));
    // The tags become <b> and </b>, the line break becomes <br>, and the result takes the place of
    // %1. The template file has no line end of its own, yet the page ends with one.
    EXPECT_EQ(view.pages, QStringList{QStringLiteral("<body><b>Привет</b><br>x</body>\r\n")});
    EXPECT_EQ(view.baseFolders, QStringList{folder.path()});

    window.close();
    EXPECT_FALSE(window.isVisible());
    // Closing only hides the window; its caption stays until the next call changes it.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Тема"));

    window.show(QStringLiteral("second"));
    window.caption(QString());
    EXPECT_EQ(view.pages.size(), 2);
    EXPECT_EQ(view.pages.last(), QStringLiteral("<body>second</body>\r\n"));
    // An empty caption is taken as given and does not bring back the first title, "preview".
    EXPECT_EQ(window.windowTitle(), QString());
    // Two shows ask for the widget once, so the window has to hold on to it.
    EXPECT_EQ(view.widgetCalls, 1);
}

TEST_F(PreviewWindowTest, TagTableReadOnceAtBuildPageTemplateAtEveryShow) {
    auto fake = std::make_unique<test::FakeHtmlView>();
    test::FakeHtmlView& view = *fake;
    PreviewWindow window(std::move(fake), folder.path().toStdString());
    // Both files change after the window is built. The table's change must not be seen and the
    // template's must: [b] still gives <b>, not <strong>, but inside <div>.
    writeFile(folder.filePath("preview/bbtags.tbl"), "[b];<strong>\r\n");
    writeFile(folder.filePath("preview/style.htm"), "<div>%1</div>");

    window.show(QStringLiteral("[b]"));
    EXPECT_EQ(view.pages.last(), QStringLiteral("<div><b></div>\r\n"));

    // With the template file gone, the one read at the last show stays in use. [/b] is still
    // replaced, though the rewritten table has no such rule.
    QFile::remove(folder.filePath("preview/style.htm"));
    window.show(QStringLiteral("[/b]"));
    EXPECT_EQ(view.pages.last(), QStringLiteral("<div></b></div>\r\n"));
}

TEST_F(PreviewWindowTest, FollowUpdatesAnOpenPreviewInPlace) {
    auto fake = std::make_unique<test::FakeHtmlView>();
    test::FakeHtmlView& view = *fake;
    PreviewWindow window(std::move(fake), folder.path().toStdString());

    window.follow(QStringLiteral("[b]never shown[/b]"));
    EXPECT_TRUE(view.pages.isEmpty());
    EXPECT_TRUE(view.updates.isEmpty());
    EXPECT_EQ(view.widgetCalls, 0);
    EXPECT_FALSE(window.isVisible());

    window.show(QStringLiteral("[b]a[/b]"));
    window.follow(QStringLiteral("[b]ab[/b]"));
    // The fake lists an update among the pages as well, so the difference counts full loads: 2
    // pages - 1 update = 1.
    EXPECT_EQ(view.pages.size() - view.updates.size(), 1); // one load, then an update in place
    EXPECT_EQ(view.updates, QStringList{QStringLiteral("<body><b>ab</b></body>\r\n")});
    EXPECT_EQ(view.baseFolders.last(), folder.path());
    EXPECT_EQ(window.page(), view.updates.last());

    window.follow(QStringLiteral("[b]ab[/b]")); // the same page: the reader's view is left alone
    EXPECT_EQ(view.updates.size(), 1);

    window.close();
    window.follow(QStringLiteral("[b]abc[/b]"));
    // A closed window ignores the new text, so the count stays at 1.
    EXPECT_EQ(view.updates.size(), 1);

    // "просмотр" still shows, and loads the page anew.
    window.show(QStringLiteral("[b]abc[/b]"));
    EXPECT_TRUE(window.isVisible());
    // Three pages less one update leaves two full loads, the first show and this one.
    EXPECT_EQ(view.pages.size() - view.updates.size(), 2);
    EXPECT_EQ(view.pages.last(), QStringLiteral("<body><b>abc</b></body>\r\n"));
}

TEST_F(PreviewWindowTest, UntilItsPageIsReadyThePreviewSaysLoading) {
    auto fake = std::make_unique<test::FakeHtmlView>();
    test::FakeHtmlView& view = *fake;
    // Keeps each page unready until finishLoading() is called, so the test can look at the window
    // in between.
    view.holdPages = true;
    PreviewWindow window(std::move(fake), folder.path().toStdString());
    // Looks for the note on screen, to check that showsLoading() agrees with what the reader sees.
    const auto loadingShown = [&window] {
        for (const QLabel* label : window.findChildren<QLabel*>()) {
            if (label->isVisible() && label->text() == QStringLiteral("загрузка…"))
                return true;
        }
        return false;
    };

    window.prepare(); // the view gets ready ahead, without being shown
    EXPECT_EQ(view.prepareCalls, 1);
    EXPECT_EQ(view.widgetCalls, 0);

    window.show(QStringLiteral("[b]a[/b]"));
    EXPECT_TRUE(window.showsLoading());
    EXPECT_TRUE(loadingShown());
    EXPECT_FALSE(view.widget()->isVisible());
    view.finishLoading();
    EXPECT_FALSE(window.showsLoading());
    EXPECT_FALSE(loadingShown());
    EXPECT_TRUE(view.widget()->isVisible());

    // While it is open, a new version of the post or another "просмотр" keeps the page in sight.
    window.follow(QStringLiteral("[b]ab[/b]"));
    // The fake has not finished this page, so the note stays away because a page is already in
    // sight, not because loading ended.
    EXPECT_FALSE(window.showsLoading());
    window.show(QStringLiteral("[b]abc[/b]"));
    EXPECT_FALSE(window.showsLoading());

    // Closed and opened again, the old page is not shown as the new one.
    window.close();
    window.show(QStringLiteral("[b]d[/b]"));
    EXPECT_TRUE(window.showsLoading());
    view.finishLoading();
    EXPECT_FALSE(window.showsLoading());
}

// The Post window and the Preview window wired as the program wires them.
TEST_F(PreviewWindowTest, TypingUpdatesAnOpenPreviewOncePerPause) {
    NamedValues named;
    test::FakePlatform fakes;
    PostWindow post(named, fakes.clipboard, fakes.shell, fakes.messageBoxes, folder.path().toStdString());
    auto fake = std::make_unique<test::FakeHtmlView>();
    test::FakeHtmlView& view = *fake;
    PreviewWindow preview(std::move(fake), folder.path().toStdString());
    QObject::connect(&post, &PostWindow::previewRequested, &preview, &PreviewWindow::show);
    QObject::connect(&post, &PostWindow::postEdited, &preview, &PreviewWindow::follow);
    post.show();
    QCoreApplication::processEvents();
    post.editor()->setPlainText(QStringLiteral("[b]x[/b]"));
    QTest::mouseClick(post.button(QStringLiteral("просмотр")), Qt::LeftButton);
    ASSERT_EQ(view.pages.size(), 1);
    // Drops a pause that setting the text may have started; its signal would otherwise be counted
    // with those of the typing below.
    post.editPauseTimer().stop();

    QSignalSpy edited(&post, &PostWindow::postEdited);
    // Setting the text leaves the cursor at the start, and the typed text would land before [b].
    post.editor()->moveCursor(QTextCursor::End);
    QTest::keyClicks(post.editor(), QStringLiteral(" abc"));
    EXPECT_TRUE(post.editPauseTimer().isActive());
    EXPECT_EQ(post.editPauseTimer().interval(), PostWindow::kEditPause);
    EXPECT_EQ(PostWindow::kEditPause, 300);
    EXPECT_TRUE(view.updates.isEmpty()); // nothing while typing

    ASSERT_TRUE(edited.wait(10000)); // the pause after the last keystroke
    QCoreApplication::processEvents();
    // Four keystrokes give one signal, since each comes before the 300 ms of the one before have
    // run out.
    EXPECT_EQ(edited.size(), 1);
    EXPECT_EQ(view.updates, QStringList{QStringLiteral("<body><b>x</b> abc</body>\r\n")});
    EXPECT_EQ(view.pages.size() - view.updates.size(), 1);

    // Marking problems changes colours, not the text: no update follows.
    post.highlighter().checkNow();
    EXPECT_FALSE(post.editPauseTimer().isActive());

    // Driving the pause by hand sends the text as it stands; an unchanged page is not reloaded.
    QTest::keyClicks(post.editor(), QStringLiteral("!"));
    post.editsPaused();
    EXPECT_FALSE(post.editPauseTimer().isActive());
    EXPECT_EQ(view.updates.size(), 2);
    // The text has not changed since the last call, so the page comes out the same and the view
    // gets no third update.
    post.editsPaused();
    EXPECT_EQ(view.updates.size(), 2);
}

using test::evaluate;

TEST_F(PreviewWindowTest, WebEngineShowsLargePageOnceWithPictures) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir(folder.path()).mkpath("img");
    ASSERT_TRUE(picture.save(folder.filePath("img/local.png")));
    ASSERT_TRUE(picture.save(folder.filePath("img/far.png")));
    // Written before the window is built, because the table is read then. The $ carries the text
    // between the tags into the address.
    writeFile(folder.filePath("preview/bbtags.tbl"), "[img]$[/img];<img src=\"$\">\r\n");

    auto real = std::make_unique<WebEngineHtmlView>();
    WebEngineHtmlView& view = *real;
    PreviewWindow window(std::move(real), folder.path().toStdString());
    EXPECT_EQ(view.webView(), nullptr); // built on first use only

    // Over 2 MB of text, Cyrillic included, with a picture by relative address and one by file://.
    QString post = QStringLiteral("[img]img/local.png[/img][img]%1[/img]\r\n")
                       .arg(QUrl::fromLocalFile(folder.filePath("img/far.png")).toString());
    const QString line = QStringLiteral("Строка текста, достаточно длинная для большой страницы.\r\n");
    const qsizetype lineBytes = line.toUtf8().size();
    // Counts UTF-8 bytes, not characters, as a Cyrillic letter takes two. The loop ends at 2200 *
    // 1024 = 2252800 bytes or more, past the 2097152 of 2 MB.
    for (qsizetype bytes = post.toUtf8().size(); bytes < 2200 * 1024; bytes += lineBytes)
        post += line;
    // Marks the end of the post; finding it last in the page shows that nothing was cut off.
    post += QStringLiteral("КОНЕЦ");

    window.show(post);
    ASSERT_NE(view.webView(), nullptr);
    EXPECT_TRUE(window.showsLoading());
    // The web view exists only after show(), so the spy cannot be attached sooner. The end of
    // loading is reported through the event loop, which has not run yet.
    QSignalSpy finished(view.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.showsLoading(); }, 5000))
        << "the page replaces the note";
    EXPECT_TRUE(view.webView()->isVisible());

    QWebEnginePage* page = view.webView()->page();
    EXPECT_TRUE(evaluate(page, "document.body.innerText.endsWith('КОНЕЦ')").toBool());
    // The length is in UTF-16 units, not bytes. At two bytes a letter, 2 MB of text is at least
    // 1048576 of them.
    EXPECT_GT(evaluate(page, "document.body.innerText.length").toInt(), 2 * 1024 * 1024 / 2);
    // A picture that failed to load has a natural width of 0, so 3 shows that the file was found
    // and decoded.
    EXPECT_EQ(evaluate(page, "document.images[0].naturalWidth").toInt(), 3);
    EXPECT_EQ(evaluate(page, "document.images[1].naturalWidth").toInt(), 3);

    // Leaves time for a second load to show up in the count.
    QTest::qWait(500);
    EXPECT_EQ(finished.size(), 1); // loaded once, no second load
}

TEST_F(PreviewWindowTest, WebEngineFollowKeepsTheReadersPlaceAndRunsNoPageScript) {
    // Gives the post a way to put a script into the page. If it ran, the title would change from
    // "post" to "ran".
    writeFile(folder.filePath("preview/bbtags.tbl"), "[s];<script>document.title='ran'</script>\r\n");
    writeFile(folder.filePath("preview/style.htm"),
              "<html><head><title>post</title></head><body>%1</body></html>");
    auto real = std::make_unique<WebEngineHtmlView>();
    WebEngineHtmlView& view = *real;
    PreviewWindow window(std::move(real), folder.path().toStdString());
    // A small window, so that 400 lines are far taller than it and there is room to scroll.
    window.resize(400, 300);

    QString post;
    for (int i = 0; i < 400; ++i)
        post += QStringLiteral("Строка %1\r\n").arg(i);
    window.show(post);
    ASSERT_NE(view.webView(), nullptr);
    QWebEnginePage* page = view.webView()->page();
    QSignalSpy finished(view.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(finished.wait(120000));
    evaluate(page, QStringLiteral("window.scrollTo(0, 2000)"));
    // Scrolling reaches the page object with a delay, so the position is polled. The place is then
    // read back, not assumed to be 2000.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->scrollPosition().y() > 1500; }, 20000));
    const qreal place = page->scrollPosition().y();

    // The addition goes at the end, so the lines above keep their positions and the old place
    // still means the same text.
    window.follow(post + QStringLiteral("[s]КОНЕЦ"));
    // A script sent while the page is replaced may never be answered: ask the new page only.
    ASSERT_TRUE(finished.size() > 1 || finished.wait(120000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(page, QStringLiteral("document.body.innerText.includes('КОНЕЦ')")).toBool(); },
        60000));
    // The place may be restored after the new text appears, so this waits for it, allowing less
    // than one pixel of difference.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(page->scrollPosition().y() - place) < 1; }, 20000));
    EXPECT_EQ(evaluate(page, QStringLiteral("document.title")).toString(), QStringLiteral("post"));
}

} // namespace
} // namespace relquill

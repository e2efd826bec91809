#include "platform/html_view.h"
#include "platform/webengine_html_view.h"
#include "post/preview_window.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace relquill {
namespace {

// WebEngine wants its URL schemes before QApplication exists, which the shared test main builds.
const bool kSchemeRegistered = (registerHtmlViewScheme(), true);

class FakeHtmlView : public HtmlView {
public:
    QWidget* widget() override {
        ++widgetCalls;
        return &m_widget;
    }
    void setPage(const QString& html, const QString& baseFolder) override {
        pages << html;
        this->baseFolder = baseFolder;
    }
    void showBlank() override { ++blanks; }

    int widgetCalls = 0;
    int blanks = 0;
    QStringList pages;
    QString baseFolder;

private:
    QWidget m_widget;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_FALSE(test::writeTestFile(path, bytes).isEmpty()) << path.toStdString();
}

class PreviewWindowTest : public ::testing::Test {
protected:
    PreviewWindowTest() {
        QDir(folder.path()).mkpath("preview");
        writeFile(folder.filePath("preview/bbtags.tbl"), "[b];<b>\r\n[/b];</b>\r\n");
        writeFile(folder.filePath("preview/style.htm"), "<body>%1</body>");
    }
    QTemporaryDir folder;
};

TEST_F(PreviewWindowTest, ShowConvertsAndCaptionFollows) {
    auto fake = std::make_unique<FakeHtmlView>();
    FakeHtmlView& view = *fake;
    PreviewWindow window(std::move(fake), folder.path().toStdString());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("preview"));
    EXPECT_EQ(window.size(), QSize(392, 273)) << "400 x 300 with a sizing frame";
    EXPECT_EQ(view.widgetCalls, 0); // the view is not touched before the first preview

    window.show(QStringLiteral("[b]Привет[/b]\r\nx"));
    window.caption(QStringLiteral("Тема"));

    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Тема"));
    EXPECT_EQ(view.pages, QStringList{QStringLiteral("<body><b>Привет</b><br>x</body>\r\n")});
    EXPECT_EQ(view.baseFolder, folder.path());

    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Тема"));

    window.show(QStringLiteral("second"));
    window.caption(QString());
    EXPECT_EQ(view.pages.size(), 2);
    EXPECT_EQ(view.pages.last(), QStringLiteral("<body>second</body>\r\n"));
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_EQ(view.widgetCalls, 1);
}

TEST_F(PreviewWindowTest, TagTableReadOnceAtBuildPageTemplateAtEveryShow) {
    auto fake = std::make_unique<FakeHtmlView>();
    FakeHtmlView& view = *fake;
    PreviewWindow window(std::move(fake), folder.path().toStdString());
    writeFile(folder.filePath("preview/bbtags.tbl"), "[b];<strong>\r\n");
    writeFile(folder.filePath("preview/style.htm"), "<div>%1</div>");

    window.show(QStringLiteral("[b]"));
    EXPECT_EQ(view.pages.last(), QStringLiteral("<div><b></div>\r\n"));

    QFile::remove(folder.filePath("preview/style.htm"));
    window.show(QStringLiteral("[/b]"));
    EXPECT_EQ(view.pages.last(), QStringLiteral("<div></b></div>\r\n"));
}

// Runs a script in the page and waits for its answer.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant answer;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        answer = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
    return answer;
}

TEST_F(PreviewWindowTest, WebEngineShowsLargePageOnceWithPictures) {
    ASSERT_TRUE(kSchemeRegistered);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir(folder.path()).mkpath("img");
    ASSERT_TRUE(picture.save(folder.filePath("img/local.png")));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(picture.save(elsewhere.filePath("far.png")));
    writeFile(folder.filePath("preview/bbtags.tbl"), "[img]$[/img];<img src=\"$\">\r\n");

    auto real = std::make_unique<WebEngineHtmlView>();
    WebEngineHtmlView& view = *real;
    PreviewWindow window(std::move(real), folder.path().toStdString());
    EXPECT_EQ(view.webView(), nullptr); // built on first use only

    // Over 2 MB of text, Cyrillic included, with a picture by relative address and one by file://.
    QString post = QStringLiteral("[img]img/local.png[/img][img]%1[/img]\r\n")
                       .arg(QUrl::fromLocalFile(elsewhere.filePath("far.png")).toString());
    const QString line = QStringLiteral("Строка текста, достаточно длинная для большой страницы.\r\n");
    while (post.toUtf8().size() < 2200 * 1024)
        post += line;
    post += QStringLiteral("КОНЕЦ");

    window.show(post);
    ASSERT_NE(view.webView(), nullptr);
    QSignalSpy finished(view.webView(), &QWebEngineView::loadFinished);
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    QWebEnginePage* page = view.webView()->page();
    EXPECT_TRUE(evaluate(page, "document.body.innerText.endsWith('КОНЕЦ')").toBool());
    EXPECT_GT(evaluate(page, "document.body.innerText.length").toInt(), 2 * 1024 * 1024 / 2);
    EXPECT_EQ(evaluate(page, "document.images[0].naturalWidth").toInt(), 3);
    EXPECT_EQ(evaluate(page, "document.images[1].naturalWidth").toInt(), 3);

    QTest::qWait(500);
    EXPECT_EQ(finished.size(), 1); // loaded once, no second load
}

TEST_F(PreviewWindowTest, WebEngineViewKeepsFilesOutsideTheBaseFolder) {
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("secret.txt"), "secret");
    auto real = std::make_unique<WebEngineHtmlView>();
    WebEngineHtmlView& view = *real;
    QWidget* widget = view.widget();
    QSignalSpy finished(static_cast<QWebEngineView*>(widget), &QWebEngineView::loadFinished);
    const QString relative = QDir(folder.path()).relativeFilePath(elsewhere.filePath("secret.txt"));
    view.setPage(QStringLiteral("<iframe src=\"%1\"></iframe><p>page</p>").arg(relative), folder.path());
    ASSERT_TRUE(finished.wait(120000));
    // The relative address climbs out of the base folder: nothing is served.
    const QVariant text = evaluate(view.webView()->page(),
                                   "(function(){try{return document.querySelector('iframe').contentDocument"
                                   ".body.innerText}catch(e){return 'blocked'}})()");
    EXPECT_NE(text.toString(), QStringLiteral("secret"));
}

} // namespace
} // namespace relquill

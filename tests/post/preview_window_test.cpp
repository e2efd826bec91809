#include "platform/html_view.h"
#include "platform/webengine_html_view.h"
#include "post/preview_window.h"
#include "support/fake_html_view.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

namespace relquill {
namespace {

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
    auto fake = std::make_unique<test::FakeHtmlView>();
    test::FakeHtmlView& view = *fake;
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
    EXPECT_EQ(view.baseFolders, QStringList{folder.path()});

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
    auto fake = std::make_unique<test::FakeHtmlView>();
    test::FakeHtmlView& view = *fake;
    PreviewWindow window(std::move(fake), folder.path().toStdString());
    writeFile(folder.filePath("preview/bbtags.tbl"), "[b];<strong>\r\n");
    writeFile(folder.filePath("preview/style.htm"), "<div>%1</div>");

    window.show(QStringLiteral("[b]"));
    EXPECT_EQ(view.pages.last(), QStringLiteral("<div><b></div>\r\n"));

    QFile::remove(folder.filePath("preview/style.htm"));
    window.show(QStringLiteral("[/b]"));
    EXPECT_EQ(view.pages.last(), QStringLiteral("<div></b></div>\r\n"));
}

// Runs a script of ours (the application world: page script is off) in the page and waits for its answer.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    QVariant answer;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        answer = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
    return answer;
}

TEST_F(PreviewWindowTest, WebEngineShowsLargePageOnceWithPictures) {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QDir(folder.path()).mkpath("img");
    ASSERT_TRUE(picture.save(folder.filePath("img/local.png")));
    ASSERT_TRUE(picture.save(folder.filePath("img/far.png")));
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
    for (qsizetype bytes = post.toUtf8().size(); bytes < 2200 * 1024; bytes += lineBytes)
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

} // namespace
} // namespace relquill

// The program's own start: an application object without Qt::AA_ShareOpenGLContexts, which would make
// the shared OpenGL context (and load the whole OpenGL stack) at once. The context is made with the
// first page, by the web engine module as it loads, and not at all when there is no module.
#include "platform/module_html_view.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTest>

namespace relquill {
namespace {

TEST(FirstPage, WithoutTheModuleNoSharedOpenGlContextIsMade) {
    test::FakeMessageBoxes boxes;
    test::FakeShellOpener shell;
    QTemporaryDir folder;
    ModuleHtmlViewFactory views(boxes, shell, {folder.filePath(QStringLiteral("no-such-module.so"))});
    const std::unique_ptr<HtmlView> view = views.create();
    view->setPage(QStringLiteral("<b>страница</b>"), folder.path());
    EXPECT_EQ(boxes.shown.size(), 1u) << "the member hears why there are no pages";
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
}

TEST(FirstPage, TheSharedOpenGlContextIsMadeWithTheFirstPageAsTheEngineLoads) {
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "made with the application object";
    test::FakeMessageBoxes boxes;
    test::FakeShellOpener shell;
    ModuleHtmlViewFactory views(boxes, shell, {QStringLiteral(RELQUILL_WEBENGINE_MODULE)});
    const std::unique_ptr<HtmlView> view = views.create();
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "made before any page was asked for";

    QTemporaryDir folder;
    view->setPage(QStringLiteral("<b>страница</b>"), folder.path());
    QTest::qWait(200);
    // The engine says in the log that it was loaded late, which it was, on purpose.
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    ASSERT_NE(shared, nullptr);
    EXPECT_TRUE(boxes.shown.empty());
    // Offscreen there is no OpenGL and the engine draws without; on a real display the context works.
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        EXPECT_TRUE(shared->isValid());
    }
}

} // namespace
} // namespace relquill

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1"); // tests run as root in CI
    QApplication app(argc, argv);                    // as relquill's main: no shared OpenGL context asked for
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// The program's own start: an application object without Qt::AA_ShareOpenGLContexts, which would make
// the shared OpenGL context (and load the whole OpenGL stack) at once. The HTML views make that context
// with the first page, before the web engine is loaded, so the engine starts as if it had been there
// from the beginning.
#include "platform/module_html_view.h"
#include "support/fake_platform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QTemporaryDir>
#include <QTest>

namespace relquill {
namespace {

QStringList warnings;

TEST(FirstPage, TheSharedOpenGlContextIsMadeWithTheFirstPageBeforeTheEngineLoads) {
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "made with the application object";
    test::FakeMessageBoxes boxes;
    test::FakeShellOpener shell;
    ModuleHtmlViewFactory views(boxes, shell, {QStringLiteral(RELQUILL_WEBENGINE_MODULE)});
    const std::unique_ptr<HtmlView> view = views.create();
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr) << "made before any page was asked for";

    const QtMessageHandler saved =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    QTemporaryDir folder;
    view->setPage(QStringLiteral("<b>страница</b>"), folder.path());
    QTest::qWait(200);
    qInstallMessageHandler(saved);

    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    EXPECT_TRUE(boxes.shown.empty());
    // The engine names both when it is loaded without a shared context to start from. (Whether the
    // context itself works depends on the display: offscreen it does not, and the engine draws without.)
    for (const QString& warning : warnings) {
        EXPECT_FALSE(warning.contains(QStringLiteral("initialized from a plugin")) ||
                     warning.contains(QStringLiteral("AA_ShareOpenGLContexts")))
            << warning.toStdString();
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

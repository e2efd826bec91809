/*
 * Asks the shell opener whether the desktop has a program for a document, using a desktop setup
 * that belongs to the test alone. PrivateDesktop must exist before the question is asked, because
 * it redirects the environment variables that lead to the lists of programs. The answer arrives
 * later through a callback tied to a context object, so one helper waits for it in the event loop,
 * and another test destroys the context first.
 */
#include "platform/qt_desktop_services.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Points the desktop's lists of programs (as xdg-mime reads them) at empty folders of the test's own,
// and puts everything back afterwards.
class PrivateDesktop {
public:
    PrivateDesktop() {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_DIRS",
                                 "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"}) {
            // The flag is needed because qgetenv returns an empty array both for an unset variable
            // and for an empty one, and the destructor has to restore the right state.
            m_saved.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
            qunsetenv(name);
        }
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", dataHome().toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_folder.filePath(QStringLiteral("none")).toLocal8Bit());
        // The system's file types stay known (Qt reads them there too); its programs do not.
        QDir().mkpath(m_folder.filePath(QStringLiteral("system")));
        QFile::link(QStringLiteral("/usr/share/mime"), m_folder.filePath(QStringLiteral("system/mime")));
        qputenv("XDG_DATA_DIRS", m_folder.filePath(QStringLiteral("system")).toLocal8Bit());
    }
    ~PrivateDesktop() {
        for (const auto& [name, value, set] : m_saved)
            set ? qputenv(name, value) : qunsetenv(name);
    }
    QString dataHome() const { return m_folder.filePath(QStringLiteral("data")); }

private:
    QTemporaryDir m_folder;
    std::vector<std::tuple<const char*, QByteArray, bool>> m_saved;
};

// The answer, waited for in the event loop as the window's own would be.
std::optional<bool> answerOf(relquill::QtShellOpener& shell, const QString& path) {
    QObject context;
    std::optional<bool> answer;
    // The callback writes to a local variable of this function, and context is a local as well, so
    // the question is tied to an object that goes away with it.
    shell.askCanOpenDocument(path, &context, [&answer](bool viewable) { answer = viewable; });
    EXPECT_FALSE(answer) << "the question never waits on the window thread";
    (void)QTest::qWaitFor([&answer] { return answer.has_value(); }, 10000);
    // Still empty if no answer came within 10 seconds. An empty optional equals neither true nor
    // false, so a timeout fails both kinds of comparison in the tests.
    return answer;
}

TEST(HelpViewer, TheDesktopsOwnProgramListDecidesWhetherHelpChmOpens) {
    PrivateDesktop desktop;
    relquill::QtShellOpener shell;
    EXPECT_EQ(answerOf(shell, QStringLiteral("help.chm")), false) << "no program for compiled help";

    ASSERT_TRUE(QDir().mkpath(desktop.dataHome() + QStringLiteral("/applications")));
    ASSERT_FALSE(
        relquill::test::writeTestFile(desktop.dataHome() + QStringLiteral("/applications/chmview.desktop"),
                                      "[Desktop Entry]\nType=Application\nName=CHM viewer\n"
                                      "Exec=true %f\nMimeType=application/vnd.ms-htmlhelp;\n")
            .isEmpty());
    // The same shell object said no a moment ago, so an earlier answer must not hide a program
    // installed since.
    EXPECT_EQ(answerOf(shell, QStringLiteral("help.chm")), true);
    EXPECT_EQ(answerOf(shell, QStringLiteral("release.rql")), false) << "the viewer only takes its own kind";
}

TEST(HelpViewer, AQuestionWhoseWindowIsGoneIsNeverAnswered) {
    PrivateDesktop desktop;
    relquill::QtShellOpener shell;
    bool answered = false;
    {
        QObject window;
        shell.askCanOpenDocument(QStringLiteral("help.chm"), &window, [&answered](bool) { answered = true; });
    }
    // The window is already destroyed; these 300 ms of event loop give a late answer the chance to
    // show up.
    QTest::qWait(300);
    EXPECT_FALSE(answered);
}

} // namespace

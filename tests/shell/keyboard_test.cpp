// The program from the keyboard alone: Return creates a release in the main window, the form saves
// and generates with Ctrl+S and Ctrl+G, the Post window's buttons have their keys, and Ctrl+O, F1 and
// Ctrl+Q work from every working window, even with the main window in the tray.
#include "forum/login_window.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "post/post_window.h"
#include "shell_fixture.h"
#include "support/test_files.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace relquill;

namespace {

class KeyboardTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The data has to be in the folder before startProgram runs. If the copy fails, the
        // assertion ends SetUp and Google Test skips the test body.
        ASSERT_TRUE(test::copyTree(QStringLiteral(RELQUILL_DATA_DIR), m_folder.path()));
        startProgram();
    }

    // Sends the key where a real one would go: to the widget with the focus if it is in this
    // window, otherwise to the window itself. Activating the window first matters, because the
    // focus may still be in another one.
    void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QApplication::setActiveWindow(window);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window ? focus : window, key, modifiers);
    }

    // A section picked and "создать" pressed with Return, as a keyboard user does it.
    ReleaseForm& createFormWithReturn() {
        SectionChooser& chooser = m_root->sectionChooser();
        QApplication::setActiveWindow(&window());
        EXPECT_EQ(window().focusWidget(), chooser.sectionList()) << "the keys start at the section list";
        // Down moves the selection to a section, so that Return has something to create a form
        // for.
        QTest::keyClick(chooser.sectionList(), Qt::Key_Down);
        press(&window(), Qt::Key_Return);
        EXPECT_EQ(m_root->releaseForms().size(), 1u);
        return *m_root->releaseForms().back();
    }

    // Counts the recorded file dialogs of one kind, true for saving and false for opening, so a
    // test can tell which one a key brought up.
    std::size_t dialogs(bool save) const {
        return std::count_if(m_fakes.fileDialogs.calls.begin(), m_fakes.fileDialogs.calls.end(),
                             [save](const auto& call) { return call.save == save; });
    }
};

TEST_F(KeyboardTest, ReturnCreatesAFormThatSavesAndGeneratesByKeys) {
    ReleaseForm& form = createFormWithReturn();
    form.fieldList()->setFocus();

    // The same key is pressed twice in this test. Here, with no template chosen, it must do
    // nothing; after setCurrentIndex(0) it must open the post window.
    press(&form, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(m_root->postWindow(), nullptr) << "no template picked: nothing to generate";
    press(&form, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs(true), 1u) << "Ctrl+S saves as \"сохранить\" does";
    EXPECT_TRUE(form.saveButton()->toolTip().contains(QStringLiteral("Ctrl+S")));

    press(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible()) << "Esc never hides a form, which could not be shown again";

    form.templateList()->setCurrentIndex(0);
    press(&form, Qt::Key_G, Qt::ControlModifier);
    ASSERT_NE(m_root->postWindow(), nullptr);
    EXPECT_TRUE(m_root->postWindow()->isVisible());
}

TEST_F(KeyboardTest, ThePostWindowsButtonsHaveKeysAndEscClosesIt) {
    ReleaseForm& form = createFormWithReturn();
    form.templateList()->setCurrentIndex(0);
    form.generateButton()->click();
    PostWindow* post = m_root->postWindow();
    ASSERT_NE(post, nullptr);

    QPlainTextEdit* editor = post->editor();
    editor->setPlainText(QStringLiteral("word"));
    editor->selectAll();
    editor->setFocus();
    press(post, Qt::Key_B, Qt::ControlModifier);
    // The whole text is selected again so that the second tag goes around the first: word becomes
    // [b]word[/b] and then [u][b]word[/b][/u].
    editor->selectAll();
    // Ctrl+U deletes a line in an X11 editor; here it is the toolbar's.
    press(post, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("[u][b]word[/b][/u]"));
    press(post, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The clipboard is a fake, so the test reads the copied text from it without touching the
    // clipboard of the desktop.
    EXPECT_EQ(m_fakes.clipboard.text, QStringLiteral("[u][b]word[/b][/u]"));
    EXPECT_EQ(post->button(QStringLiteral("b"))->toolTip(), QStringLiteral("Ctrl+B"));
    EXPECT_TRUE(
        post->button(QStringLiteral("копировать"))->toolTip().contains(QStringLiteral("Ctrl+Shift+C")));

    press(post, Qt::Key_Escape);
    EXPECT_FALSE(post->isVisible());
}

TEST_F(KeyboardTest, ProgramKeysWorkFromTheWorkingWindowsWithTheMainWindowInTheTray) {
    ReleaseForm& form = createFormWithReturn();
    // Closing the main window only hides it. The keys pressed from here on go to the form, so they
    // have to work without a visible main window.
    window().close(); // into the tray
    ASSERT_FALSE(window().isVisible());
    form.fieldList()->setFocus();

    press(&form, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(dialogs(false), 1u) << "Ctrl+O opens a release";

    // The count is compared with the one before the key, so documents opened earlier do not
    // matter.
    const QStringList documentsBefore = m_fakes.shell.documents;
    press(&form, Qt::Key_F1);
    EXPECT_EQ(m_fakes.shell.documents.size(), documentsBefore.size() + 1) << "F1 opens the help";

    press(&form, Qt::Key_Q, Qt::ControlModifier); // answered No
    ASSERT_FALSE(m_fakes.messageBoxes.shown.empty());
    // The question must appear and the program must keep running after No, so both the text and
    // hasEnded are checked.
    EXPECT_EQ(m_fakes.messageBoxes.shown.back().text, QStringLiteral("Выйти?"));
    EXPECT_FALSE(m_root->hasEnded());
}

TEST_F(KeyboardTest, ReturnLogsInAndEscClosesTheLogInWindow) {
    LoginWindow& login = m_root->loginWindow();
    login.show();
    QSignalSpy logIn(&login, &LoginWindow::logInRequested);
    QApplication::setActiveWindow(&login);
    // Return is pressed inside a text field, where a user would be after typing, so it has to log
    // in from there and not only from a button.
    login.findChild<QLineEdit*>()->setFocus();
    press(&login, Qt::Key_Return);
    EXPECT_EQ(logIn.count(), 1);
    EXPECT_FALSE(login.isVisible()) << "a log-in hides the window";

    // The same window is shown again after the log-in hid it. Escape must hide it without sending
    // a second request, so the count stays at 1.
    login.show();
    press(&login, Qt::Key_Escape);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(logIn.count(), 1);
}

} // namespace

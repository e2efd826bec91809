// The Post and Preview windows open where the member last had them: their frames go to config.ini
// when the program ends and come back at the next start.
#include "core/file_io.h"
#include "core/ini_file.h"
#include "generator/release_form.h"
#include "generator/section_chooser.h"
#include "post/post_window.h"
#include "post/preview_window.h"
#include "shell/status_panel.h"
#include "shell_fixture.h"
#include "support/test_files.h"

#include <QComboBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace relquill;

namespace {

// Starts and ends the program several times over one folder, so config.ini is all that carries the
// window places across.
class WindowPlacesTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(test::copyTree(QStringLiteral(RELQUILL_DATA_DIR), m_folder.path()));
    }

    // Goes from a section to a form to its Post window, and returns null if none was built. The
    // `activated` signal is emitted by hand because Qt sends it only for a user's choice, not for
    // `setCurrentIndex`.
    PostWindow* generate() {
        m_root->sectionChooser().sectionList()->setCurrentIndex(0);
        emit m_root->sectionChooser().sectionList()->activated(0);
        m_root->sectionChooser().createButton()->click();
        ReleaseForm& form = *m_root->releaseForms().back();
        form.templateList()->setCurrentIndex(0);
        form.generateButton()->click();
        return m_root->postWindow();
    }

    // Ends by the exit button, its question answered Yes beforehand. The root is dropped here so
    // that the next start does not overlap with the old one; window pointers from before are dead
    // afterwards.
    void endProgram() {
        m_fakes.messageBoxes.setNextAnswer(true);
        window().statusPanel()->exitButton()->click();
        ASSERT_TRUE(m_root->hasEnded());
        m_root.reset();
    }

    // Reads the file itself, not the program's view of it.
    std::string stored(const char* key) {
        return ini::readString(pathFromUtf8(configPath().toStdString()), "windows", key);
    }
};

TEST_F(WindowPlacesTest, PostAndPreviewComeBackWhereTheyWere) {
    startProgram();
    PostWindow* post = generate();
    ASSERT_NE(post, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(post));
    post->button(QStringLiteral("просмотр"))->click();
    PreviewWindow& preview = m_root->previewWindow();
    ASSERT_TRUE(preview.isVisible());
    // Overlap is a fault only if both widths fit side by side: 500 and 350 must stay apart on a
    // screen 1920 wide, but may overlap on one of 800.
    EXPECT_FALSE(preview.frameGeometry().intersects(post->frameGeometry()) &&
                 preview.frameGeometry().width() + post->frameGeometry().width() <=
                     preview.screen()->availableGeometry().width())
        << "the preview opens beside the Post window where there is room";
    EXPECT_GE(preview.frameGeometry().height(), preview.screen()->availableGeometry().height() / 2)
        << "a readable size, the first time";

    post->setGeometry(60, 70, 500, 300);
    preview.setGeometry(300, 200, 350, 250);
    // Frames are noted before the end, as the windows go with the program.
    const QRect postFrame = post->frameGeometry();
    const QRect previewFrame = preview.frameGeometry();
    endProgram();
    EXPECT_FALSE(stored("post").empty());
    EXPECT_FALSE(stored("preview").empty());

    startProgram();
    post = generate();
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->frameGeometry(), postFrame);
    post->button(QStringLiteral("просмотр"))->click();
    EXPECT_EQ(m_root->previewWindow().frameGeometry(), previewFrame);
}

TEST_F(WindowPlacesTest, WindowsNeverShownLeaveNothingAndNonsenseIsIgnored) {
    // One value is not numeric, the other has no size. Both must survive a run that shows neither
    // window.
    test::writeTestFile(configPath(), "[windows]\r\npost=a,b,c,d\r\npreview=-5,-5,0,0\r\n");
    startProgram();
    endProgram();
    EXPECT_EQ(stored("post"), "a,b,c,d") << "the Post window was never built";
    EXPECT_EQ(stored("preview"), "-5,-5,0,0") << "the preview was never shown";
    startProgram();
    PostWindow* post = generate();
    ASSERT_NE(post, nullptr);
    EXPECT_TRUE(post->screen()->availableGeometry().contains(post->frameGeometry()));
}

} // namespace

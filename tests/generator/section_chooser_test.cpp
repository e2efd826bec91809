/*
 * Drives the section chooser through its widgets, against a program folder made for each test, and
 * listens to its two signals. The chooser takes that folder's path when built, but the list is
 * filled only by fill(), which takes the section names from release/conf.ini. A pick enables the
 * create button, and pressing the button emits createRequested with the picked name. A right press
 * on the panel's own surface emits openRequested instead.
 */
#include "form_fixture.h"

#include "generator/section_chooser.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace relquill;
using relquill::test::ProgramFolder;

namespace {

QStringList items(const QComboBox* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

} // namespace

TEST(SectionChooser, FillsInFileOrderAndEnablesCreateOnPickForGood) {
    ProgramFolder folder;
    folder.writeText("release/conf.ini", "[C]\r\nDir=c\r\n[A]\r\nDir=a\r\n[Фильмы]\r\nDir=f\r\n");
    SectionChooser chooser(QString::fromStdString(folder.pathText()));
    EXPECT_EQ(chooser.size(), QSize(271, 60));
    EXPECT_EQ(chooser.sectionList()->geometry(), QRect(10, 20, 170, 21));
    EXPECT_EQ(chooser.createButton()->geometry(), QRect(185, 20, 70, 20));
    EXPECT_EQ(chooser.createButton()->text(), QStringLiteral("создать"));
    EXPECT_FALSE(chooser.sectionList()->isEditable());
    chooser.fill();
    EXPECT_EQ(items(chooser.sectionList()), (QStringList{"C", "A", QStringLiteral("Фильмы")}));
    // Filling must leave nothing picked, as the disabled button below depends on there being no
    // current section.
    EXPECT_EQ(chooser.sectionList()->currentIndex(), -1);
    EXPECT_FALSE(chooser.createButton()->isEnabled());

    QSignalSpy created(&chooser, &SectionChooser::createRequested);
    chooser.show();
    chooser.sectionList()->setCurrentIndex(2);
    // In Qt, setCurrentIndex() from code does not emit activated(), so the signal is raised by
    // hand after the index is set.
    emit chooser.sectionList()->activated(2); // what a member's pick raises
    EXPECT_TRUE(chooser.createButton()->isEnabled());
    EXPECT_EQ(created.count(), 0); // picking alone opens nothing

    QTest::mouseClick(chooser.createButton(), Qt::LeftButton);
    QTest::mouseClick(chooser.createButton(), Qt::LeftButton);
    ASSERT_EQ(created.count(), 2); // every press asks for one more form
    EXPECT_EQ(created.at(1).at(0).toString(), QStringLiteral("Фильмы"));
    EXPECT_TRUE(chooser.createButton()->isEnabled());
}

TEST(SectionChooser, NoCatalogueLeavesItEmpty) {
    ProgramFolder folder;
    SectionChooser chooser(QString::fromStdString(folder.pathText()));
    // With no conf.ini written, fill() must cope with the absent file and leave the button
    // disabled.
    chooser.fill();
    EXPECT_EQ(chooser.sectionList()->count(), 0);
    EXPECT_FALSE(chooser.createButton()->isEnabled());
}

TEST(SectionChooser, RightPressOnThePanelItselfAsksToOpen) {
    ProgramFolder folder;
    SectionChooser chooser(QString::fromStdString(folder.pathText()));
    chooser.show();
    QSignalSpy opened(&chooser, &SectionChooser::openRequested);
    QTest::mousePress(&chooser, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(&chooser, Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_EQ(opened.count(), 0);
    // A right click on the (disabled) button travels up to the panel, but it is not the panel.
    QTest::mousePress(chooser.createButton(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(opened.count(), 0);
    // The same point as the left and middle presses above, so only the button differs.
    QTest::mousePress(&chooser, Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(opened.count(), 1);
}

/*
 * Drives the window in which values are marked for a field. pick() reads a list file, shows its
 * lines without any marks and opens the window; a click on a line toggles its mark; OK emits
 * picked with the marked values joined in list order and hides the window. Clicks are sent to the
 * real widgets, found by object name, so the tests cover the handling of the mouse as well as the
 * result.
 */
#include "generator/value_picker.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace relquill;

namespace {

class ValuePickerTest : public ::testing::Test {
protected:
    // Writes the bytes exactly as given, since line ends and encoding are part of what is tested.
    // Using a name again replaces that list, which is how a test changes a file between two picks.
    QString writeList(const QString& name, const QByteArray& bytes) {
        const QString path = test::writeTestFile(m_dir.filePath(name), bytes);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }
    QListWidget* list() { return m_picker.findChild<QListWidget*>("values"); }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        // Item views take mouse events on their viewport, and visualItemRect() gives its position
        // in the viewport's coordinates.
        const QRect rect = list()->visualItemRect(list()->item(row));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void pressOk() { QTest::mouseClick(m_picker.findChild<QPushButton*>("ok"), Qt::LeftButton); }

    QTemporaryDir m_dir;
    ValuePicker m_picker;
};

} // namespace

TEST_F(ValuePickerTest, StartsHiddenAndShowsTheListFileOnPick) {
    EXPECT_FALSE(m_picker.isVisible());
    EXPECT_EQ(m_picker.windowTitle(), QString("выделите значения:"));
    EXPECT_FALSE(m_picker.isModal());
    EXPECT_EQ(m_picker.size(), QSize(224, 203)) << "232 x 227 with a sizing tool-window frame";
    // Five bytes become the five letters of "Драма", so the file is read in a single-byte Cyrillic
    // encoding. Only CR LF ends a value: the empty line counts as one, the lone LF stays inside
    // "x\ny", and the last CR LF adds no further value.
    m_picker.pick(writeList("genres.txt", "\xC4\xF0\xE0\xEC\xE0\r\n\r\nx\ny\r\n"));
    EXPECT_TRUE(m_picker.isVisible());
    EXPECT_EQ(m_picker.values(), (QStringList{"Драма", "", "x\ny"}));
    EXPECT_TRUE(m_picker.markedRows().isEmpty());
}

TEST_F(ValuePickerTest, ClicksToggleMarksAndOkHandsThemOverInListOrder) {
    m_picker.pick(writeList("l.txt", "x\r\ny\r\nz\r\n"));
    QSignalSpy picked(&m_picker, &ValuePicker::picked);
    // Row 1 is marked before row 0, yet both the marks and the joined text follow the list's
    // order.
    click(1);
    click(0);
    EXPECT_EQ(m_picker.markedRows(), (QList<int>{0, 1}));
    // Row 2 gets four clicks here: on, off, on with Shift, off with Ctrl. It ends unmarked, so
    // only "x" and "y" are handed over.
    click(2);
    click(2); // toggled off again
    click(2, Qt::ShiftModifier);
    click(2, Qt::ControlModifier); // modifiers add nothing: still one toggle each
    EXPECT_EQ(m_picker.markedRows(), (QList<int>{0, 1}));
    pressOk();
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).toString(), QString("x, y"));
    EXPECT_FALSE(m_picker.isVisible());
}

TEST_F(ValuePickerTest, ShiftClickMakesNoRange) {
    m_picker.pick(writeList("l.txt", "a\r\nb\r\nc\r\nd\r\n"));
    click(0);
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(m_picker.markedRows(), (QList<int>{0, 3}));
}

TEST_F(ValuePickerTest, DraggingOverValuesTogglesOnlyThePressedOne) {
    m_picker.pick(writeList("l.txt", "a\r\nb\r\nc\r\nd\r\n"));
    click(1); // b marked: a drag that starts on it unmarks it and leaves the rest alone
    // Marks carry over from one drag to the next. From {1}, pressing row 0 adds it, {0, 1};
    // pressing row 3 adds it, {0, 1, 3}; pressing row 1 removes it, {0, 3}. The rows passed over
    // or released on do not change.
    const struct {
        int from;
        int to;
        QList<int> marked;
    } drags[] = {{0, 3, {0, 1}}, {3, 0, {0, 1, 3}}, {1, 2, {0, 3}}};
    QWidget* viewport = list()->viewport();
    for (const auto& d : drags) {
        const QPoint from = list()->visualItemRect(list()->item(d.from)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (int row = d.from; row != d.to;) {
            row += d.to > d.from ? 1 : -1;
            const QPoint over = list()->visualItemRect(list()->item(row)).center();
            // The move is built by hand so that it reports the left button as held, which makes it
            // a drag; it visits each row on the way, as a real pointer would.
            QMouseEvent move(QEvent::MouseMove, over, viewport->mapToGlobal(over), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {},
                            list()->visualItemRect(list()->item(d.to)).center());
        EXPECT_EQ(m_picker.markedRows(), d.marked) << d.from << " to " << d.to;
    }
}

TEST_F(ValuePickerTest, EveryPickReloadsAndForgetsTheMarks) {
    const QString path = writeList("l.txt", "a\r\nb\r\n");
    m_picker.pick(path);
    click(0);
    writeList("l.txt", "a\r\nb\r\nc,\r\n");
    m_picker.pick(path); // a second "+" before "OK"
    EXPECT_EQ(m_picker.values(), (QStringList{"a", "b", "c,"}));
    EXPECT_TRUE(m_picker.markedRows().isEmpty());
    click(2);
    // The mark set on row 0 before the reload is gone, so the result is row 2 alone, "c,", with
    // its trailing comma trimmed.
    EXPECT_EQ(m_picker.result(), QString("c"));
}

TEST_F(ValuePickerTest, AMissingListOffersNothingAndOkGivesTheEmptyText) {
    // A missing file, an empty path and a folder in place of a file are treated alike: the window
    // offers no values, and OK still emits once.
    for (const QString& path : {m_dir.filePath("missing.txt"), QString(), m_dir.path()}) {
        m_picker.pick(path);
        EXPECT_TRUE(m_picker.values().isEmpty()) << path.toStdString();
        QSignalSpy picked(&m_picker, &ValuePicker::picked);
        pressOk();
        ASSERT_EQ(picked.count(), 1);
        EXPECT_EQ(picked.at(0).at(0).toString(), QString());
    }
}

TEST_F(ValuePickerTest, OnlyOkCloses) {
    m_picker.pick(writeList("l.txt", "a\r\n"));
    QSignalSpy picked(&m_picker, &ValuePicker::picked);
    QTest::keyClick(&m_picker, Qt::Key_Escape);
    EXPECT_TRUE(m_picker.isVisible());
    // Escape and close() both leave the window open and emit nothing, so a caller waiting for
    // picked hears from it only through OK.
    m_picker.close();
    EXPECT_TRUE(m_picker.isVisible());
    EXPECT_EQ(picked.count(), 0);
    EXPECT_FALSE(m_picker.windowFlags() & Qt::WindowCloseButtonHint);
}

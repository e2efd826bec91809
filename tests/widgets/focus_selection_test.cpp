#include "widgets/focus_selection.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>

namespace relquill {
namespace {

// The colour of the selected row, right of its text.
QColor selectedRowColour(QListWidget& list) {
    const QRect row = list.visualItemRect(list.currentItem());
    const QImage picture = list.viewport()->grab().toImage();
    return picture.pixelColor(row.right() - 4, row.center().y());
}

// The style may shade a selection a little (Fusion lightens its highlight).
bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 48;
}

// With the focus, the selected field reads as the highlight; without it, as a pale tint of it that still
// stands out from the list, in a light and in a dark palette alike.
TEST(FocusSelection, TheSelectedRowIsHighlightedOnlyWhileTheListHasTheFocus) {
    const QColor highlight(0x2A, 0x82, 0xDA);
    const struct {
        QColor base, tint;
    } cases[] = {{Qt::white, QColor(180, 211, 241)}, {QColor(0x24, 0x24, 0x24), QColor(38, 69, 100)}};
    for (const auto& c : cases) {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Base, c.base);
        palette.setColor(QPalette::Highlight, highlight);
        window.setPalette(palette);
        auto* list = new QListWidget(&window);
        list->addItems({QStringLiteral("Название"), QStringLiteral("Год"), QStringLiteral("Жанр")});
        list->setCurrentRow(1);
        auto* box = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(box);
        showFocusInSelection(*list);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        list->setFocus();
        ASSERT_TRUE(list->hasFocus());
        EXPECT_TRUE(near(selectedRowColour(*list), highlight))
            << selectedRowColour(*list).name().toStdString();
        box->setFocus();
        ASSERT_TRUE(box->hasFocus());
        EXPECT_TRUE(near(selectedRowColour(*list), c.tint)) << selectedRowColour(*list).name().toStdString();
        EXPECT_FALSE(near(selectedRowColour(*list), c.base)) << "the current row still shows";
        EXPECT_EQ(list->currentRow(), 1) << "the selection stays where it was";
    }
}

} // namespace
} // namespace relquill

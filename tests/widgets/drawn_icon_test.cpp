// An icon drawn ahead of time: the size painted is the smallest drawn one that covers it, scaled down,
// never up; only the classic sizes are listed; and no image format plugin is loaded to read it.
#include "widgets/drawn_icon.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>

namespace relquill {
namespace {

void drawSquare(const QString& path, int side, QColor colour) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG")) << path.toStdString();
}

QColor centre(const QPixmap& picture) {
    const QImage image = picture.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(DrawnIcon, PaintsTheSmallestCoveringSizeAndListsTheClassicOnes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    drawSquare(folder.filePath("16.png"), 16, Qt::red);
    drawSquare(folder.filePath("24.png"), 24, Qt::green);
    drawSquare(folder.filePath("48.png"), 48, Qt::blue);
    drawSquare(folder.filePath("notes.png"), 20, Qt::black); // not a size: left out
    QFile text(folder.filePath("32.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    const QIcon icon = drawnIcon(folder.path());
    ASSERT_FALSE(icon.isNull());

    const struct {
        int asked;
        int side;
        QColor colour;
    } cases[] = {
        {16, 16, Qt::red},   {12, 12, Qt::red},  {20, 20, Qt::green},
        {24, 24, Qt::green}, {32, 32, Qt::blue}, {100, 48, Qt::blue}, // never blown up
    };
    for (const auto& c : cases) {
        const QPixmap picture = icon.pixmap(QSize(c.asked, c.asked), 1.0);
        EXPECT_EQ(picture.size(), QSize(c.side, c.side)) << c.asked;
        EXPECT_EQ(centre(picture), c.colour) << c.asked;
    }
    // At twice the scale the 12-pixel icon is drawn from the 24-pixel picture, not a blown-up 16.
    const QPixmap sharp = icon.pixmap(QSize(12, 12), 2.0);
    EXPECT_EQ(sharp.size(), QSize(24, 24));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    EXPECT_EQ(centre(sharp), QColor(Qt::green));

    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {48, 48}}));
}

// The program's own icon, drawn at build time, as the window and the tray take it: read without any
// image format plugin (each test runs in a process of its own).
// Reads what the process has mapped: it needs a process of its own, as ctest gives it.
TEST(DrawnIcon, TheProgramIconIsReadByThePngReaderAlone) {
    const QIcon icon = drawnIcon(QStringLiteral(":/relquill/program"));
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
    for (const int side : {16, 22, 32, 64, 256})
        EXPECT_EQ(icon.pixmap(QSize(side, side), 1.0).size(), QSize(side, side)) << side;
    EXPECT_FALSE(pngPixmap(QStringLiteral(":/relquill/program/16.png")).isNull());

    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("imageformats")) << "an image format plugin was loaded";
    EXPECT_FALSE(mapped.contains("libQt6Svg")) << "the SVG library was loaded";
}

TEST(DrawnIcon, AFolderWithoutPicturesIsANullIcon) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(drawnIcon(folder.path()).isNull());
    EXPECT_TRUE(drawnIcon(folder.filePath("missing")).isNull());
    EXPECT_TRUE(pngPixmap(folder.filePath("missing.png")).isNull());
}

} // namespace
} // namespace relquill

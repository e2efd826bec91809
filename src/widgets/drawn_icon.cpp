/*
 * Serves icons from a folder of square PNGs through a QIconEngine. The folder is listed once, when
 * the engine is built, into a sorted list of sizes; no picture is read then. A request picks a
 * size from that list, gets the picture through QPixmapCache, scales it down where needed and
 * applies the style's look for the icon mode. Painting takes the same path after converting to
 * device pixels.
 */
#include "widgets/drawn_icon.h"

#include <QApplication>
#include <QDir>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace relquill {

namespace {

// The sizes the icon lists, of those drawn: the classic three. The X11 window icon carries every listed
// size, each read and sent at start; any other size is still drawn when asked for.
constexpr int kListedSizes[] = {16, 32, 48};

class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(const QString& folder)
        : m_folder(folder) {
        // No name filter: QDir matches one with a regular expression, and compiling it costs more than
        // the listing.
        for (const QString& file : QDir(folder, QString(), QDir::NoSort, QDir::Files).entryList()) {
            bool number = false;
            // Dropping the four characters of ".png" turns "32.png" into 32; a name such as
            // "logo.png" does not parse and is skipped.
            const int size =
                file.endsWith(QLatin1String(".png")) ? QStringView(file).chopped(4).toInt(&number) : 0;
            if (number && size > 0)
                m_sizes.push_back(size);
        }
        // drawnSide() does a binary search here and takes the last entry as the largest, so the
        // order must stay ascending.
        std::sort(m_sizes.begin(), m_sizes.end());
    }

    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("relquill-drawn"); }
    bool isNull() override { return m_sizes.isEmpty(); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : kListedSizes)
            if (m_sizes.contains(size))
                sizes.push_back(QSize(size, size));
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        if (m_sizes.isEmpty() || size.isEmpty())
            return {};
        // With 16, 32 and 48 drawn, a request for 24x40 gives 24, and one for 100x100 stops at 48.
        const int side = std::min({size.width(), size.height(), drawnSide(size)});
        return QSize(side, side);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize actual = actualSize(size, mode, state);
        // Leaving here also keeps drawnSide() from calling back() on an empty list.
        if (actual.isEmpty())
            return {};
        QPixmap picture = drawn(drawnSide(size));
        if (picture.size() != actual)
            picture = picture.scaled(actual, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Palette and style belong to QApplication; under a plainer application object the picture
        // keeps its normal look.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        // At a ratio of 2, a 16x16 rectangle asks for 32x32 pixels, which are then drawn into the
        // 16x16 rectangle.
        const QPixmap picture = pixmap(rect.size() * ratio, mode, state);
        if (!picture.isNull())
            painter->drawPixmap(rect, picture);
    }

private:
    // The smallest drawn size that covers the one asked for; the largest when none does.
    int drawnSide(const QSize& size) const {
        const int wanted = std::max(size.width(), size.height());
        const auto covering = std::lower_bound(m_sizes.begin(), m_sizes.end(), wanted);
        return covering != m_sizes.end() ? *covering : m_sizes.back();
    }

    QPixmap drawn(int side) const {
        // The path doubles as the cache key, so clones and other engines on the same folder share
        // one picture.
        const QString path = QStringLiteral("%1/%2.png").arg(m_folder).arg(side);
        QPixmap picture;
        if (!QPixmapCache::find(path, &picture)) {
            picture = pngPixmap(path);
            // A failed read is not cached, so the next request tries the file again.
            if (!picture.isNull())
                QPixmapCache::insert(path, picture);
        }
        return picture;
    }

    QString m_folder;
    QList<int> m_sizes;
};

} // namespace

QIcon drawnIcon(const QString& folder) {
    // QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(folder));
}

QPixmap pngPixmap(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace relquill

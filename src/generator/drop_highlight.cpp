/*
 * Lays a tinted, outlined overlay on a window while a drag hovers over it. The drop object's
 * signal shows or hides it through setHovering(), and an event filter on the window keeps its size
 * in step. Painting asks colour() afresh, so a changed palette counts from the next repaint.
 */
#include "generator/drop_highlight.h"

#include "core/contrast.h"
#include "generator/media_drop.h"

#include <QEvent>
#include <QPainter>

namespace relquill {

namespace {
constexpr int kOutline = 4;
constexpr int kTint = 40; // of 255: the window shows through
} // namespace

DropHighlight::DropHighlight(QWidget& window, MediaDrop& drop)
    : QWidget(&window) {
    setAttribute(Qt::WA_TransparentForMouseEvents); // drags and clicks go to the controls below
    setFocusPolicy(Qt::NoFocus);
    hide();
    window.installEventFilter(this);
    connect(&drop, &MediaDrop::hovering, this, &DropHighlight::setHovering);
}

QColor DropHighlight::colour() const {
    const QWidget* window = parentWidget();
    const QColor highlight = window->palette().color(QPalette::Highlight);
    const QColor background = window->palette().color(window->backgroundRole());
    const Rgb mark = readableOn({highlight.red(), highlight.green(), highlight.blue()},
                                {background.red(), background.green(), background.blue()}, 3.0);
    return QColor(mark.red, mark.green, mark.blue);
}

void DropHighlight::setHovering(bool over) {
    if (!over) {
        hide();
        return;
    }
    setGeometry(parentWidget()->rect());
    raise(); // above the field panels, which come after it
    show();
}

bool DropHighlight::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The base class returns false, so the window still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void DropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor tint = colour();
    painter.setPen(Qt::NoPen);
    painter.fillRect(rect(), QColor(tint.red(), tint.green(), tint.blue(), kTint));
    // The four bands meet without overlapping. In a 100 by 60 window `inner` spans x 4 to 95 and y
    // 4 to 55; QRect's right() and bottom() are the last pixels inside, so + 1 starts the outer
    // bands at x 96 and y 56.
    const QRect inner = rect().adjusted(kOutline, kOutline, -kOutline, -kOutline);
    for (const QRect& band : {QRect(0, 0, width(), kOutline), QRect(0, inner.bottom() + 1, width(), kOutline),
                              QRect(0, kOutline, kOutline, inner.height()),
                              QRect(inner.right() + 1, kOutline, kOutline, inner.height())})
        painter.fillRect(band, tint);
}

} // namespace relquill

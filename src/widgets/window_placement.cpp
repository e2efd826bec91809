#include "widgets/window_placement.h"

#include "widgets/window_sizing.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace relquill {

QRect fittedInto(const QRect& frame, const QRect& area, const QSize& minimum) {
    const QSize size = frame.size().boundedTo(area.size()).expandedTo(minimum);
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

QRect besideOf(const QSize& size, const QRect& anchor, const QRect& area) {
    const QRect candidates[] = {
        {QPoint(anchor.right() + 1, anchor.top()), size},
        {QPoint(anchor.left() - size.width(), anchor.top()), size},
        {QPoint(anchor.left(), anchor.bottom() + 1), size},
        {QPoint(anchor.left(), anchor.top() - size.height()), size},
    };
    for (const QRect& candidate : candidates) {
        if (area.contains(candidate))
            return candidate;
    }
    return fittedInto(candidates[0], area);
}

namespace {

constexpr const char* kName = "relquill-window-placement";

// Whether the desktop has told the window its frame (it has not before the window's first show).
bool frameKnown(const QWidget& window) {
    return window.frameGeometry() != window.geometry();
}

// The frame around the client area: the real one once the desktop has drawn it, the classic one
// before (a window's first show).
QMargins frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (frameKnown(window))
        return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                frame.bottom() - client.bottom()};
    const QSize classic = QSize(400, 400) - clientSize(QSize(400, 400), WindowFrame::Sizeable);
    return {classic.width() / 2, classic.height() - classic.width() / 2, classic.width() / 2,
            classic.width() / 2};
}

// The available area of the screen that holds the middle of `place`, else of the screen it overlaps
// most; of the window's own screen when it is on none (the screens have changed since).
QRect availableArea(const QRect& place, const QWidget& window) {
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (!screen) {
        qint64 most = 0;
        for (QScreen* each : QGuiApplication::screens()) {
            const QRect overlap = each->geometry().intersected(place);
            const qint64 shared = qint64(overlap.width()) * overlap.height();
            if (!overlap.isEmpty() && shared > most) {
                most = shared;
                screen = each;
            }
        }
    }
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

class Placement : public QObject {
public:
    Placement(QWidget& window, std::function<const QWidget*()> anchor)
        : QObject(&window)
        , m_window(window)
        , m_anchor(std::move(anchor)) {
        setObjectName(QString::fromLatin1(kName));
        window.installEventFilter(this);
    }

    void remembered(const QRect& frame) {
        m_remembered = frame;
        m_firstShow = false;
    }
    bool everShown() const { return m_everShown; }
    void openAtLeast(double share) { m_heightShare = share; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window)
            return false;
        if (event->type() == QEvent::Show) {
            place();
            m_everShown = true;
        } else if (m_frameGuessed && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
                   frameKnown(m_window)) {
            m_frameGuessed = false;
            refit();
        }
        return false;
    }

private:
    // The area comes from the screen where the window is going (its remembered place, its anchor's
    // screen), not from the one it happens to be on before it moves.
    void place() {
        if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return; // the desktop sizes those itself
        const QMargins margins = frameMargins(m_window);
        QRect frame = m_window.geometry().marginsAdded(margins);
        const QWidget* anchor = m_firstShow && m_anchor && !m_remembered.isValid() ? m_anchor() : nullptr;
        if (anchor && !anchor->isVisible())
            anchor = nullptr;
        if (m_remembered.isValid())
            frame = m_remembered;
        const QRect area = availableArea(anchor ? anchor->frameGeometry() : frame, m_window);
        if (area.isEmpty())
            return;
        if (m_firstShow && !m_remembered.isValid())
            frame.setSize(grownToShare(frame.size(), area));
        if (anchor)
            frame = besideOf(frame.size(), anchor->frameGeometry(), area);
        m_remembered = {};
        m_firstShow = false;
        const QSize minimumFrame = m_window.minimumSize().grownBy(margins);
        const QRect fitted = fittedInto(frame, area, minimumFrame.boundedTo(area.size()));
        const QRect client = fitted.marginsRemoved(margins);
        const QSize clientSize = client.size().expandedTo(m_window.minimumSize());
        if (frameKnown(m_window)) {
            m_window.resize(clientSize);
            m_window.move(fitted.topLeft());
            return;
        }
        // Before the desktop has framed a window, Qt takes a position as the client area's: the client
        // goes where the guessed frame leaves it, and the real frame is checked once it is known.
        m_window.setGeometry(QRect(client.topLeft(), clientSize));
        m_frameGuessed = true;
    }

    // At least the share of the area's height, the width grown in step; never beyond the area.
    QSize grownToShare(const QSize& size, const QRect& area) const {
        const int height = static_cast<int>(area.height() * m_heightShare);
        if (size.height() <= 0 || height <= size.height())
            return size;
        const int width = static_cast<int>(qint64(size.width()) * height / size.height());
        return QSize(width, height).boundedTo(area.size());
    }

    // The real frame, where it turned out taller or wider than the guess, moved back into the area.
    void refit() {
        const QRect frame = m_window.frameGeometry();
        const QRect area = availableArea(frame, m_window);
        if (area.isEmpty() || area.contains(frame) ||
            (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return;
        const QMargins margins = frameMargins(m_window);
        const QRect fitted =
            fittedInto(frame, area, m_window.minimumSize().grownBy(margins).boundedTo(area.size()));
        m_window.resize(fitted.marginsRemoved(margins).size().expandedTo(m_window.minimumSize()));
        m_window.move(fitted.topLeft());
    }

    QWidget& m_window;
    std::function<const QWidget*()> m_anchor;
    QRect m_remembered;
    bool m_firstShow = true;
    bool m_everShown = false;
    bool m_frameGuessed = false; // placed with the classic frame, the desktop's not known yet
    double m_heightShare = 0;    // of the screen's height, the first time
};

Placement* placementOf(const QWidget& window) {
    return dynamic_cast<Placement*>(
        window.findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly));
}

} // namespace

void keepOnScreen(QWidget& window, std::function<const QWidget*()> anchor) {
    if (!placementOf(window))
        new Placement(window, std::move(anchor));
}

void openAtLeast(QWidget& window, double share) {
    keepOnScreen(window);
    placementOf(window)->openAtLeast(share);
}

void rememberedPlace(QWidget& window, const QRect& frame) {
    keepOnScreen(window);
    if (frame.isValid())
        placementOf(window)->remembered(frame);
}

QRect placeToRemember(const QWidget& window) {
    const Placement* placement = placementOf(window);
    return placement && placement->everShown() ? window.frameGeometry() : QRect();
}

} // namespace relquill

#include "monitor/new_message_popup.h"

#include "core/named_values.h"
#include "monitor/popup_layout.h"
#include "platform/sound_player.h"
#include "widgets/desktop_look.h"

#include <QFrame>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>

namespace relquill {

namespace {

constexpr int kTextMargin = 4;

QRegion frameRegion(const ClipRect& frame) {
    return QRegion(frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top);
}

// A mask that shows nothing: an empty region would mean "no mask", that is the whole window.
QRegion nothingVisible() {
    return QRegion(-1, -1, 1, 1);
}

// The text wrapped at word boundaries into the room given; when it does not all fit, the last line
// that fits ends with an ellipsis.
QStringList fitLines(const QString& text, const QFont& font, int width, int height) {
    QString display = text;
    display.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    display.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const QFontMetrics metrics(font);
    QTextLayout layout(display, font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    const int maxLines = std::max(1, height / metrics.lineSpacing());
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() + 1 == maxLines) {
            QString rest = display.mid(line.textStart());
            const bool more = line.textStart() + line.textLength() < display.size();
            if (more) {
                rest.replace(QChar::LineSeparator, QLatin1Char(' '));
                lines << metrics.elidedText(rest, Qt::ElideRight, width);
            } else {
                lines << display.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
            }
            break;
        }
        lines << display.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
    }
    layout.endLayout();
    return lines;
}

// The panel that fills the popup and shows its text.
class TextPanel : public QFrame {
public:
    explicit TextPanel(QWidget* parent)
        : QFrame(parent) {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        setFont(classicFont(true));
        QPalette look = palette();
        look.setColor(QPalette::Window, look.color(QPalette::Button));
        setPalette(look);
        setAutoFillBackground(true);
    }

    void setText(const QString& text) {
        m_text = text;
        update();
    }

    QRect textArea() const { return contentsRect().adjusted(kTextMargin, 0, -kTextMargin, 0); }
    QStringList lines() const { return fitLines(m_text, font(), textArea().width(), textArea().height()); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::ButtonText)); // the panel is drawn in the button colour
        painter.setFont(font());
        const QStringList shown = lines();
        const int spacing = fontMetrics().lineSpacing();
        const QRect area = textArea();
        int top = area.top() + (area.height() - spacing * static_cast<int>(shown.size())) / 2;
        for (const QString& line : shown) {
            painter.drawText(QRect(area.left(), top, area.width(), spacing), Qt::AlignLeft | Qt::AlignVCenter,
                             line);
            top += spacing;
        }
    }

private:
    QString m_text;
};

} // namespace

NewMessagePopup::NewMessagePopup(NamedValues& values, SoundPlayer& sound, QString soundPath, QWidget* parent)
    // A notice, not a window of its own: the window manager leaves it alone, so no panel gives it a
    // task-bar button (on X11 it is drawn above the managed windows, as notices are).
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint)
    , m_values(values)
    , m_sound(sound)
    , m_soundPath(std::move(soundPath)) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kPopupWidth, kPopupHeight);
    setWindowOpacity(kOpacity / 255.0);
    m_panel = new TextPanel(this);
    m_panel->setGeometry(0, 0, kPopupWidth, kPopupHeight);

    // Placed once, from the whole screen rather than the work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect full = screen->geometry();
        const PopupPlace place = popupPlace(full.width(), full.height());
        move(place.left, place.top);
    }

    m_timer.setInterval(kStepMs);
    connect(&m_timer, &QTimer::timeout, this, &NewMessagePopup::animationStep);
}

void NewMessagePopup::raisePopup() {
    m_text = QString::fromStdString(popupText(m_values.text("msg")));
    static_cast<TextPanel*>(m_panel)->setText(m_text);
    if (m_animation == Animation::Reveal)
        return; // the running reveal shows the new text and plays the sound when it ends
    m_animation = Animation::Reveal;
    m_frame = 0;
    m_soundPending = true;
    setMask(nothingVisible());
    show();
    raise();
    m_timer.start();
}

void NewMessagePopup::foldAway() {
    if (m_animation == Animation::FoldAway || !isVisible())
        return;
    if (m_animation == Animation::Reveal)
        playPendingSound();
    m_animation = Animation::FoldAway;
    m_frame = 0;
    m_timer.start();
}

void NewMessagePopup::animationStep() {
    static const auto kFrames = foldAwayFrames();
    switch (m_animation) {
    case Animation::None:
        m_timer.stop();
        return;
    case Animation::Reveal:
        if (m_frame < kPopupFrameCount) {
            setMask(frameRegion(kFrames[static_cast<std::size_t>(kPopupFrameCount - 1 - m_frame)]));
            ++m_frame;
        } else {
            finishReveal();
        }
        return;
    case Animation::FoldAway:
        if (m_frame < kPopupFrameCount) {
            setMask(frameRegion(kFrames[static_cast<std::size_t>(m_frame)]));
            ++m_frame;
        } else {
            m_timer.stop();
            m_animation = Animation::None;
            hide();
            clearMask();
        }
        return;
    }
}

void NewMessagePopup::finishReveal() {
    m_timer.stop();
    m_animation = Animation::None;
    clearMask();
    playPendingSound();
}

void NewMessagePopup::playPendingSound() {
    if (!m_soundPending)
        return;
    m_soundPending = false;
    m_sound.play(m_soundPath); // does not wait; silence when the file or the audio output is missing
}

QStringList NewMessagePopup::shownLines() const {
    return static_cast<const TextPanel*>(m_panel)->lines();
}

void NewMessagePopup::mouseReleaseEvent(QMouseEvent* event) {
    switch (event->button()) {
    case Qt::LeftButton:
        emit openInbox();
        foldAway();
        break;
    case Qt::RightButton:
        foldAway();
        break;
    default:
        break;
    }
    event->accept();
}

} // namespace relquill

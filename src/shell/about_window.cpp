/*
 * Builds a small fixed-layout tool window once and then only shows and hides it, so its labels and
 * texts last as long as the window. The labels are placed by hand, without a layout. Presses on
 * the background reach the window itself, while the picture and the address are watched through an
 * event filter, which hides the window or opens the forum's page through the shell opener.
 */
#include "shell/about_window.h"

#include "platform/shell_opener.h"
#include "shell/shell_resources.h"
#include "widgets/desktop_look.h"
#include "widgets/fixed_colours.h"
#include "widgets/keyboard_access.h"
#include "widgets/window_sizing.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace relquill {

AboutWindow::AboutWindow(const QString& title, const QString& forumHost, ShellOpener& shell, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_shell(shell)
    , m_forumHost(forumHost) {
    setWindowTitle(QStringLiteral("about"));
    // Size and font come before the labels: the title label takes its width from width(), and each
    // label inherits the window's font when it is created.
    setOuterSize(*this, {294, 266}, WindowFrame::Tool);
    paintOnColour(this, Qt::white);
    setFont(classicFont(true));

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText); // the version comes from config.ini
    m_title->setText(title);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setGeometry(0, 0, width(), 19);
    fitFontToWidth(m_title);

    m_picture = new QLabel(this);
    m_picture->setGeometry(0, 20, 280, 190);
    m_picture->setPixmap(shellPixmap(ShellPicture::Bitmap0));
    // A press on the picture would otherwise reach mousePressEvent, where childAt finds the label
    // and nothing closes.
    m_picture->installEventFilter(this);

    m_madeFor = new QLabel(QStringLiteral("Создано специально для:"), this);
    m_madeFor->setGeometry(20, 215, 157, 17);
    fitFontToWidth(m_madeFor);

    m_address = new QLabel(QStringLiteral("www.") + forumHost, this);
    m_address->setGeometry(180, 215, 95, 17);
    fitFontToWidth(m_address);
    m_address->setCursor(Qt::PointingHandCursor);
    m_address->installEventFilter(this);
    useWindowKeys(*this, {.closeOnEscape = true});
}

void AboutWindow::showWindow() {
    moveToScreenCentre(this);
    show();
    raise();
    activateWindow(); // also when shown already, behind another window: Esc closes it at once
}

void AboutWindow::mousePressEvent(QMouseEvent* event) {
    // A label lets a press fall through to the window; only the background itself closes it.
    if (!childAt(event->position().toPoint()))
        hide();
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picture && event->type() == QEvent::MouseButtonPress) {
        hide();
        return true;
    }
    if (watched == m_address) {
        switch (event->type()) {
        case QEvent::Enter:
            setAddressHighlighted(true);
            break;
        case QEvent::Leave:
            setAddressHighlighted(false);
            break;
        case QEvent::MouseButtonRelease:
            // Qt sends the release to the label that took the press, even when the pointer has
            // since left it. Checking the position lets the member cancel by dragging off: with
            // the label 95 wide, a release at x = 120 opens nothing.
            if (m_address->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                m_shell.openUrl(QStringLiteral("http://") + m_forumHost);
            return true;
        case QEvent::MouseButtonPress:
            return true; // not the background: it must not close the window
        default:
            break;
        }
    }
    // Enter and Leave also end here, so the label still receives them after the highlight changes.
    return QWidget::eventFilter(watched, event);
}

void AboutWindow::setAddressHighlighted(bool on) {
    QFont font = m_address->font();
    font.setUnderline(on);
    m_address->setFont(font);
    QPalette colours = m_address->palette();
    // Switching off takes the colour from the window's palette, since the label's own may still
    // hold the blue.
    colours.setColor(QPalette::WindowText,
                     on ? QColor(0x00, 0x00, 0xFF) : palette().color(QPalette::WindowText));
    m_address->setPalette(colours);
}

} // namespace relquill

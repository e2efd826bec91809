#include "platform/qt_tray_icon.h"

#include <QSystemTrayIcon>

#include <utility>

namespace relquill {

QtTrayIcon::QtTrayIcon(QObject* parent)
    : TrayIcon(parent) {}

QtTrayIcon::~QtTrayIcon() = default;

QSystemTrayIcon& QtTrayIcon::icon() {
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setToolTip(m_toolTip);
        // Qt reports a click, a context-menu request or a middle click on the icon (on X11 already when
        // the button goes down); a double click comes after a click and needs no answer of its own.
        // The answer to a click hides this icon, which on X11 deletes the icon's window, and Qt is still
        // inside that window's mouse handler (after a right click it goes on to ask the same window for
        // its context menu): the click is passed on from the event loop, once Qt is done with it.
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
            case QSystemTrayIcon::Context:
            case QSystemTrayIcon::MiddleClick:
                if (!std::exchange(m_releasePending, true))
                    QMetaObject::invokeMethod(this, &QtTrayIcon::passRelease, Qt::QueuedConnection);
                break;
            default:
                break;
            }
        });
    }
    return *m_icon;
}

void QtTrayIcon::passRelease() {
    m_releasePending = false;
    emit released();
}

bool QtTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::setIcon(const QIcon& picture) {
    icon().setIcon(picture);
}

void QtTrayIcon::setToolTip(const QString& text) {
    m_toolTip = text;
    if (m_icon)
        m_icon->setToolTip(text);
}

QString QtTrayIcon::toolTip() const {
    return m_toolTip;
}

void QtTrayIcon::show() {
    icon().show();
}

void QtTrayIcon::hide() {
    if (m_icon)
        m_icon->hide();
}

bool QtTrayIcon::isVisible() const {
    return m_icon && m_icon->isVisible();
}

} // namespace relquill

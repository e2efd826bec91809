#include "platform/qt_tray_icon.h"

#include <QSystemTrayIcon>

namespace relquill {

QtTrayIcon::QtTrayIcon(QObject* parent)
    : TrayIcon(parent) {}

QtTrayIcon::~QtTrayIcon() = default;

QSystemTrayIcon& QtTrayIcon::icon() {
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(this);
        m_icon->setToolTip(m_toolTip);
        // Qt reports a click, a context-menu request or a middle click when a button is released over
        // the icon; a double click comes after a click and needs no answer of its own.
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
            case QSystemTrayIcon::Context:
            case QSystemTrayIcon::MiddleClick:
                emit released();
                break;
            default:
                break;
            }
        });
    }
    return *m_icon;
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

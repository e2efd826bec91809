#include "platform/qt_tray_icon.h"

#include <QSystemTrayIcon>

namespace relquill {

QtTrayIcon::QtTrayIcon(QObject* parent)
    : TrayIcon(parent)
    , m_icon(new QSystemTrayIcon(this)) {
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

QtTrayIcon::~QtTrayIcon() = default;

bool QtTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void QtTrayIcon::setIcon(const QIcon& icon) {
    m_icon->setIcon(icon);
}

void QtTrayIcon::setToolTip(const QString& text) {
    m_icon->setToolTip(text);
}

QString QtTrayIcon::toolTip() const {
    return m_icon->toolTip();
}

void QtTrayIcon::show() {
    m_icon->show();
}

void QtTrayIcon::hide() {
    m_icon->hide();
}

bool QtTrayIcon::isVisible() const {
    return m_icon->isVisible();
}

} // namespace relquill

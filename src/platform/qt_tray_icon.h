#pragma once

#include "platform/tray_icon.h"

#include <QString>

class QSystemTrayIcon;

namespace relquill {

class QtTrayIcon : public TrayIcon {
    Q_OBJECT
public:
    explicit QtTrayIcon(QObject* parent = nullptr);
    ~QtTrayIcon() override;

    bool isAvailable() const override;
    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    QString toolTip() const override;
    void show() override;
    void hide() override;
    bool isVisible() const override;

private:
    QSystemTrayIcon& icon();
    void passRelease();

    // Made the first time the icon is given or shown: making it asks the session bus whether the
    // desktop has a tray, a round trip the main window need not wait for at start.
    QSystemTrayIcon* m_icon = nullptr;
    QString m_toolTip;
    bool m_releasePending = false; // one click is one release, however many reasons Qt gives for it
};

} // namespace relquill

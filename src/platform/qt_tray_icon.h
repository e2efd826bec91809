#pragma once

#include "platform/tray_icon.h"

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
    QSystemTrayIcon* m_icon;
};

} // namespace relquill

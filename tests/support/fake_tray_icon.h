#pragma once

#include "platform/tray_icon.h"

namespace relquill::test {

// A tray that exists (or not) as a test says; `release()` plays a mouse button released over it.
class FakeTrayIcon : public TrayIcon {
public:
    explicit FakeTrayIcon(bool available = true)
        : m_available(available) {}

    bool isAvailable() const override { return m_available; }
    void setIcon(const QIcon& icon) override { this->icon = icon; }
    void setToolTip(const QString& text) override { m_toolTip = text; }
    QString toolTip() const override { return m_toolTip; }
    void show() override { m_visible = true; }
    void hide() override { m_visible = false; }
    bool isVisible() const override { return m_visible; }

    void release() { emit released(); }

    QIcon icon;

private:
    bool m_available;
    bool m_visible = false;
    QString m_toolTip;
};

} // namespace relquill::test

#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

namespace relquill {

// The icon in the desktop's system tray. `released` is raised when a mouse button (left, right or
// middle) is released over the icon; other mouse actions are not reported.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrayIcon() override = default;

    // False on a desktop without a tray: a window hidden there could never come back.
    virtual bool isAvailable() const = 0;
    virtual void setIcon(const QIcon& icon) = 0;
    virtual void setToolTip(const QString& text) = 0;
    virtual QString toolTip() const = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;

signals:
    void released();
};

} // namespace relquill

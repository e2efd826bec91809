#pragma once

#include <QObject>
#include <QString>

namespace relquill {

// The desktop's own place for "something happened": notices with history and do-not-disturb. Nothing
// here waits for the desktop; answers arrive as signals.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~DesktopNotifier() override = default;

    // True while a notification service is known to be there (as last seen, never asked on the spot).
    virtual bool isAvailable() const = 0;
    // Sends a notice in plain text with the program icon and one action, "Открыть".
    virtual void notify(const QString& summary, const QString& body) = 0;

signals:
    // The service took the notice.
    void shown();
    // The service refused the notice, vanished or did not answer in time: show it another way.
    void failed();
    // The member chose "Открыть" (or the notice itself) on a notice sent by this run.
    void openRequested();
};

} // namespace relquill
